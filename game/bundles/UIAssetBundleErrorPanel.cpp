/*
 * Drives a message panel with two failure texts and the buttons that leave it. The methods are
 * exposed by name in describe so that events can call them, and the panel and message references
 * are tested separately, so an unset one is skipped while the other still works.
 */
#include "game/bundles/UIAssetBundleErrorPanel.h"

#include "engine/app/Application.h"
#include "game/bundles/AssetBundleManager.h"

namespace Quenbrix {

void UIAssetBundleErrorPanel::describe(eng::TypeBuilder<UIAssetBundleErrorPanel>& t) {
    t.field("panel", &UIAssetBundleErrorPanel::panel)
        .field("message", &UIAssetBundleErrorPanel::message)
        .field("manifestMessage", &UIAssetBundleErrorPanel::manifestMessage)
        .field("bundleMessage", &UIAssetBundleErrorPanel::bundleMessage);
    t.handler("ShowManifestFailure", &UIAssetBundleErrorPanel::ShowManifestFailure);
    t.handler("ShowBundleFailure", &UIAssetBundleErrorPanel::ShowBundleFailure);
    t.handler("Hide", &UIAssetBundleErrorPanel::Hide);
    t.handler("Retry", &UIAssetBundleErrorPanel::Retry);
    t.handler("Quit", &UIAssetBundleErrorPanel::Quit);
}

void UIAssetBundleErrorPanel::ShowManifestFailure() {
    if (auto* m = message.get()) m->text = manifestMessage;
    if (auto* p = panel.get()) p->setActive(true);
}

void UIAssetBundleErrorPanel::ShowBundleFailure() {
    if (auto* m = message.get()) m->text = bundleMessage;
    if (auto* p = panel.get()) p->setActive(true);
}

void UIAssetBundleErrorPanel::Hide() {
    if (auto* p = panel.get()) p->setActive(false);
}

void UIAssetBundleErrorPanel::Retry() {
    // Hiding comes before the new run: if that run reported a failure during the call, hiding
    // afterwards would close the panel it had just opened.
    Hide();
    if (auto* m = AssetBundleManager::Singleton.get()) m->LoadAssetBundle();
}

void UIAssetBundleErrorPanel::Quit() { eng::Application::quit(); }

}  // namespace Quenbrix
