// The app manager and the scene loader on small scenes of their own.
#include <fstream>

#include "engine/fx/FeedbackPlayer.h"
#include "tests/game/shell/ShellTestSupport.h"

namespace fs = std::filesystem;
using namespace shelltest;

namespace {

class LoaderTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        assets_ = basekeep_test::makeTempDir("loader-assets");
        fs::create_directories(assets_ / "scenes");
        write("build.json", R"({"scenes": ["A", "B", "C", "D"], "first": "A"})");
        // A: two app managers and an auto-loading loader with a bar and a closing effect.
        write("scenes/A.json", R"({"objects": [
            {"name": "Studio1", "components": [{"type": "StudioManager"}]},
            {"name": "Studio2", "components": [{"type": "StudioManager"}]},
            {"name": "Loader", "components": [
                {"type": "SceneLoadManager", "sceneName": "B", "Slider": {"ref": "/Loader/Bar", "component": "Slider"},
                 "Close": [{"ref": "/Loader", "component": "FeedbackPlayer"}]},
                {"type": "FeedbackPlayer", "steps": [{"kind": "PunchScale", "duration": 2}]}],
             "children": [{"name": "Bar", "components": [{"type": "RectTransform"}, {"type": "Slider"}]}]}]})");
        // B: a second loader that would load C if it were the first.
        write("scenes/B.json", R"({"objects": [
            {"name": "Loader2", "components": [{"type": "SceneLoadManager", "sceneName": "C"}]}]})");
        write("scenes/C.json", R"({"objects": [{"name": "Marker"}]})");
        // D: a loader that waits for a binding, without a bar.
        write("scenes/D.json", R"({"objects": [
            {"name": "Loader", "components": [
                {"type": "SceneLoadManager", "autoLoadScene": false, "sceneName": "B",
                 "Close": [{"ref": "/Loader", "component": "FeedbackPlayer"}]},
                {"type": "FeedbackPlayer", "steps": [{"kind": "PunchScale", "duration": 2}]}]}]})");
        root_ = std::make_unique<basekeep_test::ScopedAssetsRoot>(assets_);
    }
    void TearDown() override {
        ShellTest::TearDown();
        root_.reset();
    }
    void write(const std::string& rel, const std::string& text) { std::ofstream(assets_ / rel) << text; }

    fs::path assets_;
    std::unique_ptr<basekeep_test::ScopedAssetsRoot> root_;
};

}  // namespace

TEST_F(LoaderTest, FirstLoaderLoadsItsSceneBehindTheBarAndLaterCopiesStayIdle) {
    ASSERT_TRUE(eng::SceneManager::loadSceneNow("A"));
    eng::GameObject* loader = find("Loader");
    auto* bar = loader->transform().find("Bar")->gameObject().getComponent<eng::Slider>();
    std::vector<float> shown;
    bar->onValueChanged.addListener([&](float v) { shown.push_back(v); });

    frames(1);
    EXPECT_EQ(SceneLoadManager::instance.get(), loader->getComponent<SceneLoadManager>());
    EXPECT_TRUE(loader->getComponent<eng::FeedbackPlayer>()->isPlaying());
    EXPECT_TRUE(eng::Log::contains("sceneName:B"));
    ASSERT_TRUE(framesUntil([] { return eng::SceneManager::activeSceneName() == "B"; }));
    frames(30);

    // B's loader did not load C, and the first loader, both app managers and the bar survived.
    EXPECT_EQ(eng::SceneManager::activeSceneName(), "B");
    EXPECT_EQ(eng::Log::count("sceneName:C"), 0u);
    ASSERT_NE(find("Loader2"), nullptr);
    EXPECT_NE(SceneLoadManager::instance.get(), find("Loader2")->getComponent<SceneLoadManager>());
    EXPECT_EQ(SceneLoadManager::instance.get(), find("Loader")->getComponent<SceneLoadManager>());
    ASSERT_NE(find("Studio1"), nullptr);
    ASSERT_NE(find("Studio2"), nullptr);
    EXPECT_EQ(StudioManager::instance.get(), find("Studio1")->getComponent<StudioManager>());
    EXPECT_EQ(eng::Time::targetFrameRate(), 30);

    ASSERT_FALSE(shown.empty());
    EXPECT_FLOAT_EQ(shown.back(), 1.0f);
    for (std::size_t i = 0; i + 1 < shown.size(); ++i) {
        EXPECT_LE(shown[i], 0.8f) << i;
        EXPECT_LE(shown[i], shown[i + 1]) << "the bar never goes back";
    }
}

TEST_F(LoaderTest, RefusedRequestsPlayNothingAndLoadNothing) {
    ASSERT_TRUE(eng::SceneManager::loadSceneNow("D"));
    frames(5);
    eng::GameObject* loaderObject = find("Loader");
    auto* loader = loaderObject->getComponent<SceneLoadManager>();
    auto* close = loaderObject->getComponent<eng::FeedbackPlayer>();
    EXPECT_EQ(SceneLoadManager::instance.get(), loader);
    EXPECT_EQ(eng::SceneManager::activeSceneName(), "D") << "autoLoadScene off: it only registers";

    // Outside the build list, and indices outside the loaded scenes: logged, nothing plays or loads.
    loader->LoadSceneAsync("Nope");
    loader->LoadSceneAsync(std::int32_t{5});
    loader->LoadSceneAsync(std::int32_t{-1});
    EXPECT_TRUE(eng::Log::containsPart("scene 'Nope' is not in the build list"));
    EXPECT_TRUE(eng::Log::contains("LoadSceneAsync:5"));
    EXPECT_TRUE(eng::Log::containsPart("no loaded scene at index -1"));
    EXPECT_FALSE(close->isPlaying());
    EXPECT_FALSE(eng::SceneManager::loadPending());
    frames(3);
    EXPECT_EQ(eng::SceneManager::activeSceneName(), "D");

    // A request during a load is ignored: C loads, B never does.
    loader->LoadSceneAsync("C");
    EXPECT_TRUE(close->isPlaying());
    close->stop();
    loader->LoadSceneAsync("B");
    EXPECT_TRUE(eng::Log::containsPart("the load of 'C' is still running; 'B' is ignored"));
    EXPECT_FALSE(close->isPlaying()) << "a refused request plays no closing effect";
    ASSERT_TRUE(framesUntil([] { return eng::SceneManager::activeSceneName() == "C"; }));
    frames(5);
    EXPECT_EQ(eng::SceneManager::activeSceneName(), "C");
    EXPECT_EQ(eng::Log::count("sceneName:B"), 0u);

    // Index 0 is the scene now loaded: it reloads, through the surviving loader.
    ASSERT_EQ(SceneLoadManager::instance.get(), loader);
    loader->LoadSceneAsync(std::int32_t{0});
    EXPECT_TRUE(eng::Log::contains("LoadSceneAsync:0"));
    EXPECT_TRUE(eng::Log::contains("C"));
    ASSERT_TRUE(framesUntil([] { return !SceneLoadManager::loading(); }));
    EXPECT_EQ(eng::Log::count("sceneName:C"), 2u);
    EXPECT_EQ(eng::SceneManager::activeSceneName(), "C");
}
