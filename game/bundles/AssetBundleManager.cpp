/*
 * Loads a platform's asset bundles from a server or a local folder, then opens the initial scene.
 * startRun() launches a routine that fetches the manifest, lists its bundles with dependencies
 * first, and loads them one at a time through the same helper routine, which reports through
 * events and hands its bundle back in _tempAssetBundle. Starting or stopping a run raises the
 * counter run_; since the runs share the manager's members, a routine must check stale(run) after
 * every wait before it touches them. update() meanwhile estimates speed and remaining time from
 * the current request.
 */
#include "game/bundles/AssetBundleManager.h"

#include <charconv>
#include <fstream>
#include <iterator>
#include <set>
#include <system_error>

#include "engine/base/Log.h"
#include "engine/base/Paths.h"
#include "engine/base/Uri.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/data/SceneManager.h"
#include "game/shared/TessaryUtils.h"

namespace fs = std::filesystem;
using eng::Log;

namespace Quenbrix {

namespace {
// 64 MiB (67,108,864 bytes), the limit for a manifest bundle read from the local folder into
// memory.
constexpr std::uint64_t kMaxManifestBytes = 64u << 20;

// A macro, because both describe() functions need the same braced name-to-value list as an
// argument. The names are the text form of the modes, so a new mode has to be added here too.
#define BUNDLE_LOAD_MODES                                              \
    {{"None", AssetBundleManager::LoadMode::None},                     \
     {"FromServerUrl", AssetBundleManager::LoadMode::FromServerUrl},   \
     {"FromLocalPath", AssetBundleManager::LoadMode::FromLocalPath}}

// An absent header gives 0, while one that is present but unusable gives -1. Spaces and tabs
// around the number are dropped, so " 1024 " gives 1024; an empty value, "12a", a negative number
// or one too large for 64 bits gives -1.
std::int64_t parseLength(const std::optional<std::string>& header) {
    if (!header) return 0;
    std::string_view s = *header;
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    std::int64_t v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size() || v < 0) return -1;
    return v;
}
}  // namespace

eng::Ref<AssetBundleManager> AssetBundleManager::Singleton;

std::int64_t AssetBundleManager::ContentLength(const std::optional<std::string>& header) { return parseLength(header); }

// ---- BundleWebRequest ----

float BundleWebRequest::downloadProgress() const {
    // A server request answers from its http object. A local one has none and goes by the done,
    // failed and errorText values that the load routine fills in.
    if (http) return http->downloadProgress();
    return done ? 1.0f : progress;
}

bool BundleWebRequest::isError() const {
    // An error is reported only once the request has finished, so a running request does not count
    // as failed.
    if (http) return http->isDone() && http->isError();
    return done && failed;
}

std::string BundleWebRequest::error() const {
    if (http) return http->error();
    return errorText;
}

// ---- describe ----

void AssetBundleManager::AssetBundleSetting::describe(eng::RecordBuilder<AssetBundleSetting>& r) {
    r.field("overrideServerUrl", &AssetBundleSetting::overrideServerUrl)
        .field("overrideLocalFolderPath", &AssetBundleSetting::overrideLocalFolderPath)
        .enumField("overrideLoadMode", &AssetBundleSetting::overrideLoadMode, BUNDLE_LOAD_MODES)
        .field("platformFolderName", &AssetBundleSetting::platformFolderName);
}

void AssetBundleManager::describe(eng::TypeBuilder<AssetBundleManager>& t) {
    t.field("serverUrl", &AssetBundleManager::serverUrl)
        .field("localFolderPath", &AssetBundleManager::localFolderPath)
        .field("initSceneName", &AssetBundleManager::initSceneName)
        .field("delayBeforeLoadInitScene", &AssetBundleManager::delayBeforeLoadInitScene)
        .enumField("loadMode", &AssetBundleManager::loadMode, BUNDLE_LOAD_MODES)
        .enumField("editorLoadMode", &AssetBundleManager::editorLoadMode, BUNDLE_LOAD_MODES)
        .field("loadAssetBundleOnStart", &AssetBundleManager::loadAssetBundleOnStart)
        .field("androidSetting", &AssetBundleManager::androidSetting)
        .field("iosSetting", &AssetBundleManager::iosSetting)
        .field("windowsSetting", &AssetBundleManager::windowsSetting)
        .field("osxSetting", &AssetBundleManager::osxSetting)
        .field("linuxSetting", &AssetBundleManager::linuxSetting)
        .field("serverSetting", &AssetBundleManager::serverSetting)
        .field("onManifestLoaded", &AssetBundleManager::onManifestLoaded)
        .field("onManifestLoadedFail", &AssetBundleManager::onManifestLoadedFail)
        .field("onAssetBundlesLoaded", &AssetBundleManager::onAssetBundlesLoaded)
        .field("onAssetBundlesLoadedFail", &AssetBundleManager::onAssetBundlesLoadedFail);
    // These names let scene events and messages start a load, for example a retry after a failure
    // event.
    t.handler("LoadAssetBundle", &AssetBundleManager::LoadAssetBundle);
    t.handler("LoadAssetBundleFromServer", &AssetBundleManager::LoadAssetBundleFromServer);
    t.handler("LoadAssetBundleFromLocalFolder", &AssetBundleManager::LoadAssetBundleFromLocalFolder);
}

// ---- settings and properties ----

std::optional<AssetBundleManager::AssetBundleSetting> AssetBundleManager::SettingFor(const AssetBundleManager& m,
                                                                                   eng::RuntimePlatform platform,
                                                                                   bool hasGraphicsDevice) {
    // A process without a graphics device takes the server setting whatever its platform is, so
    // this test comes before the switch.
    if (!hasGraphicsDevice) return m.serverSetting;
    switch (platform) {
        case eng::RuntimePlatform::Android: return m.androidSetting;
        case eng::RuntimePlatform::IPhonePlayer: return m.iosSetting;
        case eng::RuntimePlatform::WindowsPlayer: return m.windowsSetting;
        case eng::RuntimePlatform::OSXPlayer: return m.osxSetting;
        case eng::RuntimePlatform::LinuxPlayer:
        case eng::RuntimePlatform::Headless: return m.linuxSetting;
    }
    // A platform without a case has no setting; awake() then leaves CurrentSetting as it was.
    return std::nullopt;
}

AssetBundleManager::LoadMode AssetBundleManager::CurrentLoadMode() const {
    // In the editor only editorLoadMode counts: neither the platform's override nor the one
    // awake() takes from the environment changes the mode there.
    if (eng::Application::isEditor()) return editorLoadMode;
    return CurrentSetting.overrideLoadMode != LoadMode::None ? CurrentSetting.overrideLoadMode : loadMode;
}

std::string AssetBundleManager::ServerUrl() const {
    return CurrentSetting.overrideServerUrl.empty() ? serverUrl : CurrentSetting.overrideServerUrl;
}

std::string AssetBundleManager::LocalFolderPath() const {
    return CurrentSetting.overrideLocalFolderPath.empty() ? localFolderPath : CurrentSetting.overrideLocalFolderPath;
}

float AssetBundleManager::TotalLoadProgress() const {
    // Equal counts include 0 of 0, before any bundle is listed, which would otherwise divide by
    // zero. Three of four bundles give 0.75.
    if (LoadedAssetBundlesCount == LoadingAssetBundlesCount) return 1.0f;
    return static_cast<float>(LoadedAssetBundlesCount) / static_cast<float>(LoadingAssetBundlesCount);
}

// Joins the parts with exactly one slash each: a base ending in "b//" with the paths "/p" and "x"
// ends in "b/p/x". A path that is empty or made of slashes alone adds a bare slash.
std::string AssetBundleManager::UriAppend(const std::string& uri, const std::vector<std::string>& paths) {
    std::string text = eng::Uri::absolute(uri);
    for (const auto& p : paths) {
        while (!text.empty() && text.back() == '/') text.pop_back();
        std::size_t lead = p.find_first_not_of('/');
        text += "/" + (lead == std::string::npos ? std::string() : p.substr(lead));
    }
    return text;
}

// Walks the dependencies depth first with its own stack and lists a bundle when all its
// dependencies have been handled. If A needs B and C, and B needs C, the order is C, B, A. Each
// name is listed once, even when several bundles depend on it.
std::vector<std::string> AssetBundleManager::DownloadOrder(const eng::AssetBundleManifest& manifest) {
    std::vector<std::string> out;
    std::set<std::string> listed, visiting;
    for (const auto& root : manifest.getAllAssetBundles()) {
        if (listed.count(root)) continue;
        std::vector<std::pair<std::string, std::size_t>> stack{{root, 0}};
        visiting.insert(root);
        while (!stack.empty()) {
            const eng::ManifestBundle* b = manifest.find(stack.back().first);
            std::size_t& i = stack.back().second;
            if (b && i < b->dependencies.size()) {
                // The name is copied and the index advanced before the push below, because growing
                // the stack can move its elements and leave `i` dangling.
                std::string d = b->dependencies[i++];
                // A name still on the stack is skipped, which ends dependency cycles: if A and B
                // need each other and A comes first, the result is B, A.
                if (!listed.count(d) && !visiting.count(d)) {
                    visiting.insert(d);
                    stack.emplace_back(std::move(d), 0);
                }
                continue;
            }
            std::string name = stack.back().first;
            stack.pop_back();
            visiting.erase(name);
            if (listed.insert(name).second) out.push_back(std::move(name));
        }
    }
    return out;
}

// ---- lifecycle ----

void AssetBundleManager::awake() {
    // A second manager, such as one brought by a scene loaded later, removes itself and leaves the
    // first one's state and running load alone.
    if (Singleton && Singleton.get() != this) {
        eng::destroy(gameObject());
        return;
    }
    Singleton = this;
    eng::dontDestroyOnLoad(gameObject());
    // Headless runs and windows have a graphics device; plain engine use (tests, tools) has none.
    if (auto s = SettingFor(*this, eng::Application::platform(), eng::Application::current() != nullptr))
        CurrentSetting = *s;
    // The desktop's --bundle-server option (tools/play) points the manager at a server.
    if (const char* url = std::getenv("BASEKEEP_BUNDLE_SERVER"); url && *url) {
        // This has to follow the choice of the platform setting above, which would overwrite both
        // values.
        CurrentSetting.overrideServerUrl = url;
        CurrentSetting.overrideLoadMode = LoadMode::FromServerUrl;
    }
    // A certificate file that was set earlier wins over the environment variable.
    if (const char* ca = std::getenv("BASEKEEP_CA_FILE"); ca && *ca && eng::HttpClient::extraCaFile().empty())
        eng::HttpClient::setExtraCaFile(ca);
}

void AssetBundleManager::start() {
    // A duplicate that awake() has marked for destruction must not start a load of its own.
    if (Singleton.get() != this) return;
    if (loadAssetBundleOnStart) LoadAssetBundle();
}

void AssetBundleManager::onDestroy() {
    // Only the owner clears the singleton; the end of a duplicate must neither stop the running
    // load nor make the first manager unreachable.
    if (Singleton.get() == this) {
        stopRun();
        Singleton = nullptr;
    }
}

void AssetBundleManager::update() { stepMeter(eng::Time::deltaTime()); }

// Measures about once a second, and only while a listed bundle is downloading; the manifest is not
// metered.
void AssetBundleManager::stepMeter(float deltaTime) {
    if (CurrentLoadState != LoadState::LoadAssetBundles || LoadingAssetBundleFileName.empty() || !CurrentWebRequest ||
        CurrentWebRequest->isDone())
        return;
    _oneSecondsCounter += deltaTime;
    if (_oneSecondsCounter < 1.0f) return;
    // The real time gathered is added, which may be more than one second, so a slow frame does not
    // inflate the rate.
    _secondsCount += _oneSecondsCounter;
    _oneSecondsCounter = 0;
    float p = CurrentWebRequest->downloadProgress();
    _sumDeltaProgress += p - _downloadProgressFromLastOneSeconds;
    // The average since the request began, as a fraction of the file per second. With 0.25 done
    // after 1 s and a size of 8,000,000 bytes, the speed is 2,000,000 bytes per second and 0.75 /
    // 0.25 = 3 s remain. With nothing received yet the rate is 0 and the division gives infinity,
    // the value a load starts with.
    float rate = _sumDeltaProgress / _secondsCount;
    LoadingSpeedPerSeconds = static_cast<double>(rate * static_cast<float>(LoadingAssetBundleFileSize));
    LoadingRemainingSeconds = static_cast<double>((1.0f - p) / rate);
    _downloadProgressFromLastOneSeconds = p;
}

// ---- runs ----

void AssetBundleManager::LoadAssetBundle() {
    switch (CurrentLoadMode()) {
        case LoadMode::FromLocalPath: LoadAssetBundleFromLocalFolder(); break;
        case LoadMode::FromServerUrl: LoadAssetBundleFromServer(); break;
        case LoadMode::None: break;
    }
}

void AssetBundleManager::LoadAssetBundleFromServer() {
    // Set before the run starts, because the routines read it to choose between web requests and
    // files.
    runLocal_ = false;
    startRun(ServerUrl());
}

std::string AssetBundleManager::LocalFolderBase() const {
    // The local folder is taken relative to the working directory.
    std::string base = eng::Paths::workingDirectory().generic_string() + "/" + LocalFolderPath();
#ifdef _WIN32
    // A Windows path starts with a drive letter, not a slash, so the third slash of the file URI
    // has to be supplied here.
    base = "file:///" + base;
#endif
    return base;
}

void AssetBundleManager::LoadAssetBundleFromLocalFolder() {
    runLocal_ = true;
    startRun(LocalFolderBase());
}

void AssetBundleManager::stopRun() {
    ++run_;  // the old run sees it is stale at its next step and touches nothing more
    // Aborting ends the transfer now; the counter alone would let it go on until the old run next
    // wakes.
    if (CurrentWebRequest && CurrentWebRequest->http && !CurrentWebRequest->http->isDone())
        CurrentWebRequest->http->abort();
}

void AssetBundleManager::startRun(std::string url) {
    stopRun();
    // run_ is read after stopRun() has raised it, so the new routine holds the one number that is
    // not stale.
    startRoutine(LoadAssetBundlesFromUrlRoutine(std::move(url), run_), "LoadAssetBundlesFromUrlRoutine");
}

bool AssetBundleManager::WebRequestIsError(const BundleWebRequest& request) { return request.isError(); }

// True means the failure has already been logged and its event invoked, so the caller only has to
// return.
bool AssetBundleManager::IsWebRequestLoadedFail(const std::string& key, eng::CallList& evt) {
    if (!CurrentWebRequest || !WebRequestIsError(*CurrentWebRequest)) return false;
    OnAssetBundleLoadedFail(key, evt, "");
    return true;
}

void AssetBundleManager::OnAssetBundleLoadedFail(const std::string& key, eng::CallList& evt, std::string error) {
    // The outer routine reads this flag after its wait; it is how a failure inside the helper
    // routine ends the whole run.
    _tempErrorOccuring = true;
    // State and log first: a Retry bound to the event then starts clean.
    CurrentLoadState = LoadState::None;
    // The request's own message, when it has one, replaces the text the caller passed.
    if (CurrentWebRequest && !CurrentWebRequest->error().empty()) error = CurrentWebRequest->error();
    Log::error("[AssetBundleManager] Load " + key + " from " + (CurrentWebRequest ? CurrentWebRequest->url : std::string()) +
               ", error: " + error);
    evt.invoke();
}

std::optional<fs::path> AssetBundleManager::localFile(const std::string& url, std::string& error) const {
    auto path = eng::Uri::toFilePath(url);
    if (!path) {
        error = "not a file URI: " + url;
        return std::nullopt;
    }
    std::error_code ec;
    // Resolving links and ".." first makes the comparison below work on the file's real place, not
    // on how the URL spells it.
    fs::path real = fs::canonical(*path, ec);
    if (ec || !fs::is_regular_file(real, ec)) {
        error = "no file " + path->string();
        return std::nullopt;
    }
    std::string r = localRoot_.native(), f = real.native();
    // The character after the shared prefix must be a slash, or the root "/data/b" would accept
    // "/data/bc/x". An empty root, left when the folder could not be resolved, rejects every file.
    if (localRoot_.empty() || f.size() <= r.size() || f.compare(0, r.size(), r) != 0 || f[r.size()] != '/') {
        error = path->string() + " lies outside the bundle folder";
        return std::nullopt;
    }
    return real;
}

eng::Routine AssetBundleManager::LoadAssetBundlesFromUrlRoutine(std::string url, std::uint64_t run) {
    // Results of an earlier run are dropped first, so the tests after the manifest load cannot
    // pass on an old manifest or stop on an old error.
    Dependencies.clear();
    _tempErrorOccuring = false;
    _tempAssetBundle.reset();
    manifest_.reset();
    CurrentLoadState = LoadState::LoadManifest;
    url = eng::Uri::absolute(url);
    const std::string platform = CurrentSetting.platformFolderName;
    if (platform.empty() || (runLocal_ && !eng::Uri::toFilePath(url))) {
        // Nothing has been requested yet, but the failure report takes its URL and error text from
        // the current request; a fresh one keeps those of an earlier run out of the log.
        CurrentWebRequest = std::make_shared<BundleWebRequest>();
        CurrentWebRequest->url = url;
        OnAssetBundleLoadedFail("manifest", onManifestLoadedFail,
                                platform.empty() ? "no platform folder for this platform" : "not a file URI");
        co_return;
    }
    if (runLocal_) {
        std::error_code ec;
        localRoot_ = fs::canonical(*eng::Uri::toFilePath(url), ec);
        if (ec) localRoot_.clear();
    }

    // The manifest bundle bears the name of its folder: for the platform folder "linux" it is the
    // file "linux" inside it.
    std::string manifestUrl = UriAppend(url, std::vector<std::string>{platform, platform});
    co_await LoadAssetBundleFromUrlRoutine(manifestUrl, std::string("manifest"), &onManifestLoaded, &onManifestLoadedFail,
                                           std::optional<AssetBundleInfo>(), std::string(), run);
    // The stale test comes first, because the error flag and the manifest may by now belong to a
    // newer run.
    if (stale(run) || _tempErrorOccuring || !manifest_) co_return;

    _loadingAssetBundles.clear();
    LoadingAssetBundlesCount = 0;
    for (const auto& name : DownloadOrder(*manifest_)) {
        const eng::ManifestBundle* b = manifest_->find(name);
        AssetBundleInfo info;
        info.url = UriAppend(url, std::vector<std::string>{platform, name});
        info.hash = b->hash;
        info.size = b->size;
        info.sha256 = b->sha256;
        _loadingAssetBundles.emplace_back(name, std::move(info));
        ++LoadingAssetBundlesCount;
    }
    LoadedAssetBundlesCount = 0;
    CurrentLoadState = LoadState::LoadAssetBundles;

    // The loop walks its own copy, since a newer run clears the member list while this routine is
    // suspended.
    auto list = _loadingAssetBundles;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::string name = list[i].first;
        LoadingAssetBundleFileName = name;
        // The success event fires once for each bundle, inside this call, so a handler runs before
        // the bundle is in Dependencies and before the loaded count goes up.
        co_await LoadAssetBundleFromUrlRoutine(list[i].second.url, "dependency: " + name, &onAssetBundlesLoaded,
                                               &onAssetBundlesLoadedFail, std::optional<AssetBundleInfo>(list[i].second),
                                               name, run);
        if (stale(run) || _tempErrorOccuring) co_return;
        // _tempAssetBundle is shared between runs and may be read only after the stale test above.
        Dependencies[name] = _tempAssetBundle;
        ++LoadedAssetBundlesCount;
    }
    CurrentLoadState = LoadState::Done;
    // Waits in real time, so a time scale of 0 does not hold it up. A new run can start during the
    // wait, and then this one must not load the scene.
    co_await eng::waitRealSeconds(delayBeforeLoadInitScene);
    if (stale(run)) co_return;
    ++initLoads_;
    eng::SceneManager::loadScene(initSceneName);
}

// Finds the size that the speed estimate uses. A failure is not reported as a load error: the size
// becomes -1 and the load goes on.
eng::Routine AssetBundleManager::GetAssetBundleSize(std::string url, std::string loadKey, std::uint64_t run) {
    std::int64_t size = -1;
    if (runLocal_) {
        std::string error;
        std::error_code ec;
        if (auto file = localFile(url, error)) {
            auto n = fs::file_size(*file, ec);
            if (!ec) size = static_cast<std::int64_t>(n);
        }
    } else {
        auto head = eng::HttpRequest::head(url);
        head->send();
        co_await head;
        if (stale(run)) co_return;
        // A reply without the header gives 0, a failed request or an unusable header gives -1.
        size = head->isError() ? -1 : parseLength(head->responseHeader("Content-Length"));
    }
    LoadingAssetBundleFileSize = size;
    Log::info("[AssetBundleManager] Get Asset Bundle Size " + loadKey + " Content-Length: " + std::to_string(size));
}

// Turns a finished request into an open bundle, or returns null with the reason in `error`.
// Without `info` it is the manifest and manifest_ is set as well; with `info` the bundle is
// registered under its name. `cachedBad` tells the caller that a cached file failed to open and
// that fetching it again may help.
std::shared_ptr<eng::AssetBundle> AssetBundleManager::openDownloaded(const BundleWebRequest& req, const AssetBundleInfo* info,
                                                                     const std::string& name, std::string& error,
                                                                     bool& cachedBad) {
    cachedBad = false;
    std::shared_ptr<eng::AssetBundle> bundle;
    if (!info) {  // the manifest bundle, from memory
        std::string bytes;
        if (req.http) {
            bytes = req.http->data();
        } else if (auto file = localFile(req.url, error)) {
            std::error_code ec;
            // Checked before the file is read into memory. If the size cannot be determined,
            // file_size() returns the largest value of its type, so that case is refused here too.
            if (fs::file_size(*file, ec) > kMaxManifestBytes) {
                error = "manifest bundle is too large";
                return nullptr;
            }
            std::ifstream in(*file, std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        } else {
            return nullptr;
        }
        bundle = eng::AssetBundle::openMemory(std::move(bytes), error);
        if (!bundle) return nullptr;
        manifest_ = bundle->loadManifest(error);
        if (!manifest_) return nullptr;
        return bundle;
    }
    // Loaded already with the same version: that one (a retry succeeds).
    if (auto loaded = eng::AssetBundles::get(name); loaded && loaded->hash() == info->hash) return loaded;
    fs::path file;
    if (req.http) {
        file = req.http->bundlePath();
    } else {
        auto local = localFile(req.url, error);
        if (!local) return nullptr;
        file = *local;
        std::error_code ec;
        auto size = fs::file_size(file, ec);
        auto sha = ec ? std::nullopt : eng::sha256OfFile(file);
        // The web request was given the expected size and hash when it was made; a local file has
        // had no such check, so it is compared with the manifest here.
        if (ec || size != info->size || !sha || *sha != info->sha256) {
            error = file.string() + " does not match the manifest's size and SHA-256";
            return nullptr;
        }
    }
    bundle = eng::AssetBundle::openFile(file, error);
    if (!bundle) {
        // Only a downloaded file is deleted; one in the local folder is left in place.
        if (req.http) {
            // Never keep a cache entry that does not open.
            cachedBad = req.http->fromCache();
            std::error_code ec;
            fs::remove(file, ec);
        }
        return nullptr;
    }
    // The identity is set before registration, because a later load looks the bundle up by name
    // and compares its hash to decide whether it can be reused.
    bundle->setIdentity(name, info->hash);
    eng::AssetBundles::add(bundle);
    return bundle;
}

// The strings and `info` are passed by value so that the routine keeps its own copies while
// suspended. The events are pointers and must outlive it; here they are members of the manager.
eng::Routine AssetBundleManager::LoadAssetBundleFromUrlRoutine(std::string url, std::string loadKey,
                                                               eng::CallList* successEvt, eng::CallList* errorEvt,
                                                               std::optional<AssetBundleInfo> info, std::string bundleName,
                                                               std::uint64_t run) {
    Log::info("[AssetBundleManager] Load " + loadKey);
    co_await GetAssetBundleSize(url, loadKey, run);
    if (stale(run)) co_return;
    // The second attempt is used only when a cached bundle did not open; other failures end the
    // load at once.
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto req = std::make_shared<BundleWebRequest>();
        req->url = url;
        CurrentWebRequest = req;
        // The meter starts again for each attempt, or the progress of the previous request would
        // distort the average.
        _downloadProgressFromLastOneSeconds = _sumDeltaProgress = _oneSecondsCounter = _secondsCount = 0;
        LoadingSpeedPerSeconds = 0;
        LoadingRemainingSeconds = std::numeric_limits<double>::infinity();
        if (!runLocal_) {
            // A listed bundle is requested with the hash, size and SHA-256 from the manifest. The
            // manifest itself has no such values and is fetched with a plain request.
            if (info) {
                eng::BundleOptions options;
                options.versionHash = info->hash;
                options.expectedSize = info->size;
                options.expectedSha256 = info->sha256;
                req->http = eng::HttpRequest::bundle(url, std::move(options));
            } else {
                req->http = eng::HttpRequest::get(url);
            }
            TessaryUtils::CustomCertificateHandler::attachTo(*req->http);
            req->http->send();
            // The local `req` keeps the request alive during the wait, even if a newer run
            // replaces CurrentWebRequest.
            co_await req->http;
            if (stale(run)) co_return;
        } else {
            std::string error;
            // There is nothing to download, so this only checks that the file can be used;
            // openDownloaded() reads it.
            if (!localFile(url, error)) {
                req->failed = true;
                req->errorText = error;
            }
            req->done = true;
        }
        Log::info("url: " + url);
        if (IsWebRequestLoadedFail(loadKey, *errorEvt)) co_return;
        std::string error;
        bool cachedBad = false;
        _tempAssetBundle = openDownloaded(*req, info ? &*info : nullptr, bundleName, error, cachedBad);
        // openDownloaded() has already removed the bad cache file, so the next pass has to
        // download it again.
        if (!_tempAssetBundle && cachedBad && attempt == 0) {
            Log::warning("[AssetBundleManager] cached " + loadKey + " no longer opens (" + error + "); fetching it again");
            continue;
        }
        if (!_tempAssetBundle) {
            OnAssetBundleLoadedFail(loadKey, *errorEvt, error.empty() ? "No Asset Bundle" : "No Asset Bundle: " + error);
            co_return;
        }
        break;
    }
    successEvt->invoke();
    // A success handler may itself have started a new run, so this one is tested again before it
    // reports completion.
    if (stale(run)) co_return;
    Log::info("[AssetBundleManager] Load " + loadKey + " done");
}

}  // namespace Quenbrix
