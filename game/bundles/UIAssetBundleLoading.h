#pragma once
// The bundle download panel: mirrors AssetBundleManager::Singleton every frame (the current file's
// and the overall progress, the count, the name, the speed, the time left and the file size) and
// switches the "loading" and "loaded" signal objects. Widgets may be left empty; without a manager
// the panel hides its parts and shows the loading signs.
#include <array>
#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIImage.h"
#include "game/bundles/AssetBundleManager.h"

namespace Quenbrix {

class UIAssetBundleLoading : public eng::Component {
public:
    std::string formatLoadingAssetBundleFileName = "Downloading.. {0}";
    std::string formatLoadedAssetBundles = "{0}/{1}";
    std::string formatLoadingSpeedPerSeconds = "{0} {1}/s";
    std::string formatLoadingRemainingSeconds = "{0} Seconds";
    std::string formatLoadingAssetBundleFileSize = "{0} {1}";
    eng::Ref<eng::GameObject> rootObject;
    eng::Ref<eng::TextBase> uiTextProgress;
    eng::Ref<eng::UIImage> imageGage;
    eng::Ref<eng::GameObject> totalRootObject;
    eng::Ref<eng::TextBase> uiTextTotalProgress;
    eng::Ref<eng::UIImage> imageGageTotal;
    eng::Ref<eng::TextBase> textLoadingAssetBundleFileName;
    eng::Ref<eng::TextBase> textLoadedAssetBundlesCount;
    eng::Ref<eng::TextBase> textLoadingSpeedPerSeconds;
    eng::Ref<eng::TextBase> textLoadingRemainingSeconds;
    eng::Ref<eng::TextBase> textLoadingAssetBundleFileSize;
    std::vector<eng::Ref<eng::GameObject>> loadingSignalObjects;
    std::vector<eng::Ref<eng::GameObject>> loadedSignalObjects;

    static const std::array<std::string, 9>& SizeSuffixes();

    static void describe(eng::TypeBuilder<UIAssetBundleLoading>& t);
    void awake() override;
    void update() override;

    // `format` with {0} the number ("N" with `decimalPlaces` decimals) and {1} the unit.
    static std::string SizeSuffix(const std::string& format, double value, int decimalPlaces = 2);
    // The number format "N<decimals>": group separators and a decimal point, halves to even.
    static std::string FormatNumber(double value, int decimals);
    // {0} and {1} of a format replaced.
    static std::string Format(const std::string& format, const std::string& arg0, const std::string& arg1 = {});
};

// Relays the manager's two failure events to events of its own, which the scene wires to its
// error panel (Retry bound to AssetBundleManager.LoadAssetBundle, Quit). Without a manager it
// does nothing.
class UIAssetBundleErrorHandler : public eng::Component {
public:
    eng::CallList onManifestLoadedFail;
    eng::CallList onAssetBundlesLoadedFail;

    static void describe(eng::TypeBuilder<UIAssetBundleErrorHandler>& t);
    void start() override;
    void onDestroy() override;
    void OnManifestLoadedFail();
    void OnAssetBundlesLoadedFail();

private:
    void removeListeners();
    eng::CallList::ListenerId manifestListener_ = 0, bundlesListener_ = 0;
    eng::Ref<AssetBundleManager> registeredWith_;
};

}  // namespace Quenbrix
