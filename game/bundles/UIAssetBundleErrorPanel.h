#pragma once
// The error panel of the bundle download: shown by UIAssetBundleErrorHandler's events (`Show`),
// hidden again by Retry (`Retry`: hides it and calls AssetBundleManager.LoadAssetBundle), and
// `Quit` ends the app. Its message names what failed: the manifest or a bundle.
#include <string>

#include "engine/core/Core.h"
#include "engine/ui/Text.h"

namespace Quenbrix {

class UIAssetBundleErrorPanel : public eng::Component {
public:
    eng::Ref<eng::GameObject> panel;
    eng::Ref<eng::TextBase> message;
    std::string manifestMessage = "Could not reach the content server.";
    std::string bundleMessage = "Could not download the content.";

    static void describe(eng::TypeBuilder<UIAssetBundleErrorPanel>& t);
    void ShowManifestFailure();
    void ShowBundleFailure();
    void Hide();
    // Hides the panel and starts a new run of the manager (nothing without one).
    void Retry();
    void Quit();
};

}  // namespace Quenbrix
