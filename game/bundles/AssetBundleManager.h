#pragma once
// Brings the app's content bundles onto the device before the app goes on to its next scene.
//
// On start (with `loadAssetBundleOnStart`) or on `LoadAssetBundle()`, one run: the manifest
// bundle "<base>/<platform>/<platform>" (a plain GET, opened from memory), then every bundle it
// lists, dependencies first, each once, through the HTTP client's bundle cache keyed by the
// manifest's version hash and checked against the manifest's size and SHA-256 before it is
// published; each loaded bundle goes into `Dependencies` and into eng::AssetBundles (so Resources
// finds its assets); after the last, `delayBeforeLoadInitScene` seconds of real time, then the
// scene `initSceneName`. In local-folder mode the same layout is read from
// "<working directory>/<LocalFolderPath>", only inside that folder (links followed).
//
// One manager per process: the first that wakes is `Singleton` and survives scene loads; a later
// one destroys its own object. One run at a time: a new run stops the old one (its request is
// aborted; a partial download stays for resuming), and a stopped run touches no state again.
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/app/Application.h"
#include "engine/core/CallList.h"
#include "engine/core/Core.h"
#include "engine/data/AssetBundle.h"
#include "engine/net/HttpClient.h"

namespace Quenbrix {

// One request of the manager: over HTTP(S) (`http` set), or a file of the local folder.
class BundleWebRequest {
public:
    std::string url;
    eng::HttpRequestPtr http;  // null in local-folder mode
    bool done = false;
    bool failed = false;
    std::string errorText;
    std::shared_ptr<eng::AssetBundle> assetBundle;  // the bundle it produced, if any
    float progress = 0;                              // local-folder mode (and tests)

    float downloadProgress() const;
    bool isDone() const { return http ? http->isDone() : done; }
    // Connection, protocol or data-processing error.
    bool isError() const;
    std::string error() const;
};
using BundleWebRequestPtr = std::shared_ptr<BundleWebRequest>;

class AssetBundleManager : public eng::Component {
public:
    enum class LoadMode : std::int32_t { None = 0, FromServerUrl = 1, FromLocalPath = 2 };
    enum class LoadState : std::int32_t { None = 0, LoadManifest = 1, LoadAssetBundles = 2, Done = 3 };

    struct AssetBundleSetting {
        std::string overrideServerUrl;
        std::string overrideLocalFolderPath;
        LoadMode overrideLoadMode = LoadMode::None;
        std::string platformFolderName;
        static void describe(eng::RecordBuilder<AssetBundleSetting>& r);
    };

    struct AssetBundleInfo {
        std::string url;
        std::string hash;
        std::uint64_t size = 0;  // from the manifest, checked before the download is published
        std::string sha256;
    };

    static eng::Ref<AssetBundleManager> Singleton;

    // Editor settings.
    std::string serverUrl = "https://127.0.0.1:8443/AssetBundles";
    std::string localFolderPath = "AssetBundles/";
    std::string initSceneName = "init";
    float delayBeforeLoadInitScene = 0.5f;
    LoadMode loadMode = LoadMode::FromServerUrl;
    LoadMode editorLoadMode = LoadMode::FromLocalPath;
    bool loadAssetBundleOnStart = true;
    AssetBundleSetting androidSetting{"", "", LoadMode::None, "Android"};
    AssetBundleSetting iosSetting{"", "", LoadMode::None, "iOS"};
    AssetBundleSetting windowsSetting{"", "", LoadMode::None, "StandaloneWindows64"};
    AssetBundleSetting osxSetting{"", "", LoadMode::None, "StandaloneOSXIntel64"};
    AssetBundleSetting linuxSetting{"", "", LoadMode::None, "StandaloneLinux64"};
    AssetBundleSetting serverSetting{"", "", LoadMode::FromLocalPath, "StandaloneLinux64"};
    eng::CallList onManifestLoaded;
    eng::CallList onManifestLoadedFail;
    eng::CallList onAssetBundlesLoaded;
    eng::CallList onAssetBundlesLoadedFail;

    // Run-time state.
    LoadState CurrentLoadState = LoadState::None;
    std::int32_t LoadingAssetBundlesCount = 0;
    std::int32_t LoadedAssetBundlesCount = 0;
    std::int64_t LoadingAssetBundleFileSize = 0;
    double LoadingSpeedPerSeconds = 0;
    double LoadingRemainingSeconds = std::numeric_limits<double>::infinity();
    std::string LoadingAssetBundleFileName;
    AssetBundleSetting CurrentSetting;
    std::map<std::string, std::shared_ptr<eng::AssetBundle>> Dependencies;
    BundleWebRequestPtr CurrentWebRequest;

    bool _tempErrorOccuring = false;
    std::shared_ptr<eng::AssetBundle> _tempAssetBundle;
    std::vector<std::pair<std::string, AssetBundleInfo>> _loadingAssetBundles;  // insertion order
    float _downloadProgressFromLastOneSeconds = 0;
    float _sumDeltaProgress = 0;
    float _oneSecondsCounter = 0;
    float _secondsCount = 0;

    static void describe(eng::TypeBuilder<AssetBundleManager>& t);

    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;
    // The speed meter's step for one frame of `deltaTime` scaled seconds (update calls it).
    void stepMeter(float deltaTime);

    LoadMode CurrentLoadMode() const;
    std::string ServerUrl() const;
    std::string LocalFolderPath() const;
    float TotalLoadProgress() const;

    void LoadAssetBundle();
    void LoadAssetBundleFromServer();
    void LoadAssetBundleFromLocalFolder();
    // The local-folder base: the working directory, "/" and LocalFolderPath (file:/// first on Windows).
    std::string LocalFolderBase() const;

    static bool WebRequestIsError(const BundleWebRequest& request);
    bool IsWebRequestLoadedFail(const std::string& key, eng::CallList& evt);
    void OnAssetBundleLoadedFail(const std::string& key, eng::CallList& evt, std::string error);
    // A "Content-Length" header as a size: 0 when absent, -1 when it is not a number.
    static std::int64_t ContentLength(const std::optional<std::string>& header);
    static std::string UriAppend(const std::string& uri, const std::vector<std::string>& paths);

    // The setting chosen on waking: the server setting without a graphics device, else by platform;
    // nothing on a platform outside the table. Headless runs count as the Linux player.
    static std::optional<AssetBundleSetting> SettingFor(const AssetBundleManager& m, eng::RuntimePlatform platform,
                                                        bool hasGraphicsDevice);
    // The list of the run: every bundle once, each after its dependencies (a cycle's bundles once
    // each), else in the manifest's order.
    static std::vector<std::string> DownloadOrder(const eng::AssetBundleManifest& manifest);

    // For tests: the run's number (a new run gets the next one), and how often init was loaded.
    std::uint64_t runNumber() const { return run_; }
    int initLoads() const { return initLoads_; }

private:
    eng::Routine LoadAssetBundlesFromUrlRoutine(std::string url, std::uint64_t run);
    eng::Routine LoadAssetBundleFromUrlRoutine(std::string url, std::string loadKey, eng::CallList* successEvt,
                                               eng::CallList* errorEvt, std::optional<AssetBundleInfo> info,
                                               std::string bundleName, std::uint64_t run);
    eng::Routine GetAssetBundleSize(std::string url, std::string loadKey, std::uint64_t run);
    void startRun(std::string url);
    void stopRun();
    bool stale(std::uint64_t run) const { return run != run_ || !Singleton || Singleton.get() != this; }
    bool localMode() const { return runLocal_; }
    std::optional<std::filesystem::path> localFile(const std::string& url, std::string& error) const;
    std::shared_ptr<eng::AssetBundle> openDownloaded(const BundleWebRequest& req, const AssetBundleInfo* info,
                                                     const std::string& name, std::string& error, bool& cachedBad);

    std::uint64_t run_ = 0;
    bool runLocal_ = false;
    std::optional<eng::AssetBundleManifest> manifest_;
    std::filesystem::path localRoot_;  // real path of the local folder of the run
    int initLoads_ = 0;
};

}  // namespace Quenbrix
