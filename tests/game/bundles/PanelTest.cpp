// The download panel and the error relay, driven by a manager whose state the tests set.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/Core.h"
#include "engine/core/Engine.h"
#include "game/bundles/AssetBundleManager.h"
#include "game/bundles/BundleRegistry.h"
#include "game/bundles/UIAssetBundleLoading.h"

using namespace eng;
using Quenbrix::AssetBundleManager;
using Quenbrix::UIAssetBundleErrorHandler;
using Quenbrix::UIAssetBundleLoading;
using LoadState = AssetBundleManager::LoadState;

namespace {

// A value moves up a unit as soon as its integer part would need four digits, not at 1024: 999
// stays in bytes, while 1000 is divided once, 1000 / 1024 = 0.977, and shows as 0.98 KB. {0} takes
// the number and {1} the unit, so the /s after them is kept. Infinity and NaN give an empty
// string.
TEST(BundlePanel, SizeSuffixTable) {
    struct Case {
        const char* format;
        double value;
        int decimals;
        const char* want;
    } cases[] = {
        {"{0} {1}", 999, 2, "999.00 bytes"},
        {"{0} {1}", 1000, 2, "0.98 KB"},
        {"{0} {1}", 1023, 2, "1.00 KB"},
        {"{0} {1}", 1536, 2, "1.50 KB"},
        {"{0} {1}", 1048576, 2, "1.00 MB"},
        {"{0} {1}", -1, 2, "-1.00 bytes"},
        {"{0} {1}", 0, 2, "0.00 bytes"},
        {"{0} {1}/s", 2048, 2, "2.00 KB/s"},
        {"{0} {1}", 1536, -1, "1.50 KB"},                    // negative decimals count as 2
        {"{0} {1}", 1536, 0, "2 KB"},                        // 1.5 to the even neighbour
        {"{0} {1}", 1.5 * 1024 * 1024 * 1024, 1, "1.5 GB"},
        {"{0} {1}", 0.0005, 2, "0.00 bytes"},                // below 1/1024: bytes
        {"{0} {1}", std::numeric_limits<double>::infinity(), 2, ""},
        {"{0} {1}", std::nan(""), 2, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UIAssetBundleLoading::SizeSuffix(c.format, c.value, c.decimals), c.want) << c.value;
    // A unit never shows four integer digits: 1023 PB shows as 1.00 EB.
    EXPECT_EQ(UIAssetBundleLoading::SizeSuffix("{0} {1}", 1023.0 * std::pow(1024.0, 5), 2), "1.00 EB");
    EXPECT_EQ(UIAssetBundleLoading::FormatNumber(1234567.891, 2), "1,234,567.89");
    // A small negative that rounds to zero loses its sign, so no -0.00 reaches a label.
    EXPECT_EQ(UIAssetBundleLoading::FormatNumber(-0.001, 2), "0.00");
}

class BundlePanelTest : public ::testing::Test {
protected:
    // Resetting before as well as after each test keeps a manager made by one test out of the
    // next, which the test without a manager depends on.
    void SetUp() override {
        Engine::reset();
        registerBundleTypes();
    }
    void TearDown() override { Engine::reset(); }

    // The object is inactive while the component is added, so loadAssetBundleOnStart is already
    // false when activation lets the manager wake. Otherwise it could begin a load of its own and
    // overwrite the state that the tests write by hand.
    AssetBundleManager* manager() {
        GameObject& g = GameObject::create("AssetBundleManager");
        g.setActive(false);
        auto* m = g.addComponent<AssetBundleManager>();
        m->loadAssetBundleOnStart = false;
        g.setActive(true);
        return m;
    }

    struct Panel {
        UIAssetBundleLoading* panel;
        GameObject *root, *totalRoot, *loading, *loaded;
        Text *progress, *total, *name, *count, *speed, *left, *size;
        UIImage *gage, *gageTotal;
    };
    // Wires the fields while the object is inactive, so the panel's own code first runs at
    // setActive(true) with the widgets below already in place. A field added to the panel needs
    // its widget before that line.
    Panel panel() {
        Panel p{};
        GameObject& g = GameObject::create("Panel");
        g.setActive(false);
        p.panel = g.addComponent<UIAssetBundleLoading>();
        auto obj = [&](const char* n) { return &GameObject::create(n, &g.transform()); };
        auto text = [&](const char* n) { return obj(n)->addComponent<Text>(); };
        p.root = obj("root");
        p.totalRoot = obj("totalRoot");
        p.loading = obj("loading");
        p.loaded = obj("loaded");
        p.progress = text("progress");
        p.total = text("total");
        p.name = text("name");
        p.count = text("count");
        p.speed = text("speed");
        p.left = text("left");
        p.size = text("size");
        p.gage = obj("gage")->addComponent<UIImage>();
        p.gageTotal = obj("gageTotal")->addComponent<UIImage>();
        auto* u = p.panel;
        u->rootObject = p.root;
        u->totalRootObject = p.totalRoot;
        u->uiTextProgress = p.progress;
        u->uiTextTotalProgress = p.total;
        u->textLoadingAssetBundleFileName = p.name;
        u->textLoadedAssetBundlesCount = p.count;
        u->textLoadingSpeedPerSeconds = p.speed;
        u->textLoadingRemainingSeconds = p.left;
        u->textLoadingAssetBundleFileSize = p.size;
        u->imageGage = p.gage;
        u->imageGageTotal = p.gageTotal;
        u->loadingSignalObjects = {p.loading};
        u->loadedSignalObjects = {p.loaded};
        g.setActive(true);
        return p;
    }
};

TEST_F(BundlePanelTest, ShowsTheManagersStateAsTexts) {
    auto* m = manager();
    Panel p = panel();
    // No frame has run yet, so root is hidden by the activation itself, not by an update.
    EXPECT_FALSE(p.root->activeSelf());
    m->CurrentLoadState = LoadState::LoadAssetBundles;
    m->LoadingAssetBundlesCount = 4;
    // Three of four bundles give 3 / 4 = 75.00% in total. The half-done current file is left out;
    // counting it would give 3.5 / 4 = 87.50%.
    m->LoadedAssetBundlesCount = 3;
    m->LoadingAssetBundleFileName = "voices";
    m->LoadingAssetBundleFileSize = 1536;
    auto req = std::make_shared<Quenbrix::BundleWebRequest>();
    req->progress = 0.5f;
    m->CurrentWebRequest = req;
    Engine::runFrames(1);
    EXPECT_TRUE(p.root->activeSelf() && p.totalRoot->activeSelf());
    EXPECT_EQ(p.progress->text, "50.00%");
    EXPECT_FLOAT_EQ(p.gage->fillAmount(), 0.5f);
    EXPECT_EQ(p.total->text, "75.00%");
    EXPECT_FLOAT_EQ(p.gageTotal->fillAmount(), 0.75f);
    EXPECT_EQ(p.count->text, "3/4");
    EXPECT_EQ(p.name->text, "Downloading.. voices");
    EXPECT_EQ(p.speed->text, "") << "before the first tick";
    EXPECT_EQ(p.left->text, "");
    EXPECT_EQ(p.size->text, "1.50 KB");
    EXPECT_TRUE(p.loading->activeSelf());
    EXPECT_FALSE(p.loaded->activeSelf());

    // 250000 / 1024 = 244.14, so the speed shows in KB/s; 1234.6 seconds round to 1235 and get a
    // thousands comma.
    m->LoadingSpeedPerSeconds = 250000;
    m->LoadingRemainingSeconds = 1234.6;
    Engine::runFrames(1);
    EXPECT_EQ(p.speed->text, "244.14 KB/s");
    EXPECT_EQ(p.left->text, "1,235 Seconds");
    m->LoadingSpeedPerSeconds = -5;  // a failed probe's size makes it negative: none shown
    // The size is not filtered by sign as the speed is: -1 goes through the formatter and stays in
    // bytes.
    m->LoadingAssetBundleFileSize = -1;
    Engine::runFrames(1);
    EXPECT_EQ(p.speed->text, "");
    EXPECT_EQ(p.size->text, "-1.00 bytes");

    m->CurrentLoadState = LoadState::Done;
    Engine::runFrames(1);
    EXPECT_FALSE(p.root->activeSelf() || p.totalRoot->activeSelf());
    EXPECT_EQ(p.name->text, "");
    EXPECT_EQ(p.count->text, "");
    EXPECT_FALSE(p.loading->activeSelf());
    EXPECT_TRUE(p.loaded->activeSelf());

    m->CurrentLoadState = LoadState::LoadAssetBundles;  // a listed count of 0 changes no widget
    // With nothing listed there is no ratio to show, so root stays as Done left it, while the
    // signal objects still follow the state and loading comes back on.
    m->LoadingAssetBundlesCount = 0;
    Engine::runFrames(1);
    EXPECT_FALSE(p.root->activeSelf());
    EXPECT_TRUE(p.loading->activeSelf());
}

TEST_F(BundlePanelTest, WithoutAManagerThePanelHidesAndTheHandlerDoesNothing) {
    Panel p = panel();
    GameObject& h = GameObject::create("Errors");
    auto* handler = h.addComponent<UIAssetBundleErrorHandler>();
    Engine::runFrames(2);
    EXPECT_FALSE(p.root->activeSelf());
    EXPECT_TRUE(p.loading->activeSelf());
    EXPECT_FALSE(p.loaded->activeSelf());
    (void)handler;
    // destroy only queues the object; the next frame carries the destruction out, so the handler's
    // cleanup also runs with no manager to unsubscribe from.
    destroy(h);
    Engine::runFrames(1);
}

TEST_F(BundlePanelTest, TheHandlerRelaysFailuresUntilItIsDestroyed) {
    auto* m = manager();
    GameObject& h = GameObject::create("Errors");
    auto* handler = h.addComponent<UIAssetBundleErrorHandler>();
    int manifest = 0, bundles = 0;
    handler->onManifestLoadedFail.addListener([&] { ++manifest; });
    handler->onAssetBundlesLoadedFail.addListener([&] { ++bundles; });
    // This frame lets the handler start and subscribe to the manager, which had to exist first.
    Engine::runFrames(1);
    handler->start();  // starting again registers once, not twice
    m->onManifestLoadedFail.invoke();
    m->onAssetBundlesLoadedFail.invoke();
    m->onAssetBundlesLoadedFail.invoke();
    // A second registration would show here as 2 and 4 instead of 1 and 2.
    EXPECT_EQ(manifest, 1);
    EXPECT_EQ(bundles, 2);
    destroy(h);
    Engine::runFrames(1);
    // The manager outlives the handler, so a listener left behind would call into a destroyed
    // component on the next failure.
    EXPECT_EQ(m->onManifestLoadedFail.listenerCount(), 0u);
    EXPECT_EQ(m->onAssetBundlesLoadedFail.listenerCount(), 0u);
}

}  // namespace
