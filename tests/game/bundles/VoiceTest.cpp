// The guide's voice clips come with the "voices" bundle: the intro's statements name them, the
// dialogue canvas plays them from the bundle, and without the bundle the lines are typed quietly.
#include <cstdlib>

#include "engine/audio/AudioClip.h"
#include "engine/graph/DialogueTree.h"
#include "game/dialogue/UGUIDialogue.h"
#include "tests/game/shell/ShellTestSupport.h"

namespace fs = std::filesystem;
using namespace shelltest;

namespace {

// The shipped bundles, packed by the real tool once per run.
const fs::path& packedShippedBundles() {
    static fs::path dir = [] {
        fs::path d = basekeep_test::makeTempDir("voice_bundles");
        std::string cmd = std::string("'") + MAKE_BUNDLES_EXE + "' '" +
                          (basekeep_test::sourceDir() / "assets" / "bundles").string() + "' '" + d.string() + "' >/dev/null";
        if (std::system(cmd.c_str()) != 0) d.clear();
        return d;
    }();
    return dir;
}

class VoiceBundleTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        eng::AssetBundles::unloadAll();
        eng::AudioClip::clearCache();
        ASSERT_TRUE(eng::SceneManager::loadSceneFromJson(R"({"objects": [{"name": "Tutorial"}]})"));
        canvas = eng::SceneManager::instantiatePrefab("prefabs/dialogue/DialogueCanvas.json");
        ASSERT_NE(canvas, nullptr);
        d = canvas->getComponent<UGUIDialogue>();
        d->skipOnInput = false;
        frames(1);
        auto tree = eng::DialogueTree::load("TUTQuillet");
        ASSERT_TRUE(tree);
        for (const auto& n : tree->nodes)
            if (n.kind == eng::DialogueNodeKind::Say && !n.voice.empty()) voiced.push_back(n);
    }
    void TearDown() override {
        eng::AssetBundles::unloadAll();
        eng::AudioClip::clearCache();
        ShellTest::TearDown();
    }
    void loadBundles() {
        ASSERT_FALSE(packedShippedBundles().empty());
        for (const char* name : {"common", "voices"}) {
            std::string error;
            auto b = eng::AssetBundle::openFile(packedShippedBundles() / "StandaloneLinux64" / name, error);
            ASSERT_TRUE(b) << name << ": " << error;
            b->setIdentity(name, "test");
            eng::AssetBundles::add(b);
        }
    }
    // Says a statement of the intro; the label after each frame until it continues.
    std::vector<std::string> sayAndRun(const eng::DialogueNode& n) {
        eng::SubtitlesRequestInfo info;
        info.actor.name = "Quillet";
        info.statement = {n.term, n.voice};
        int continues = 0;
        info.Continue = [&continues] { ++continues; };
        eng::DialogueEvents::raiseSubtitles(info);
        std::vector<std::string> shown{d->actorSpeech->text};
        for (int i = 0; i < 600 && continues == 0; ++i) {
            frames(1);
            shown.push_back(d->actorSpeech->text);
        }
        EXPECT_EQ(continues, 1) << n.id;
        return shown;
    }

    eng::GameObject* canvas = nullptr;
    UGUIDialogue* d = nullptr;
    std::vector<eng::DialogueNode> voiced;
};

TEST_F(VoiceBundleTest, TheIntroSpeaksFromTheBundleAndIsTypedWithoutIt) {
    ASSERT_GE(voiced.size(), 3u) << "the intro names its voice clips";

    // No bundle: no clip, the line is typed, and nothing is logged as a fault.
    for (const auto& n : voiced) EXPECT_FALSE(eng::AudioClip::resolveName(n.voice)) << n.voice;
    auto typed = sayAndRun(voiced.front());
    EXPECT_FALSE(d->playSource);
    EXPECT_GT(typed.size(), 10u);
    EXPECT_LT(typed[1].size(), typed.back().size()) << "typed letter by letter";
    EXPECT_TRUE(eng::Log::linesAtLeast(eng::LogLevel::Warning).empty()) << eng::Log::linesAtLeast(eng::LogLevel::Warning)[0].text;

    // With it: every named clip reads from the bundle, and the canvas plays it with the whole line.
    loadBundles();
    auto voices = eng::AssetBundles::get("voices");
    for (const auto& n : voiced) {
        auto clip = eng::AudioClip::load(n.voice);
        ASSERT_TRUE(clip) << n.voice;
        EXPECT_EQ(eng::Resources::mountFor(clip->assetPath()), voices) << n.voice;
        EXPECT_GT(clip->length(), 0.5f) << n.voice;
        EXPECT_LT(clip->length(), 2.0f) << n.voice;
    }
    auto spoken = sayAndRun(voiced.front());
    ASSERT_TRUE(d->playSource);
    EXPECT_EQ(d->playSource->clip(), eng::AudioClip::load(voiced.front().voice));
    EXPECT_EQ(spoken.front(), typed.back()) << "the whole line at once";
    EXPECT_GE(static_cast<float>(spoken.size()) / 60.0f, eng::AudioClip::load(voiced.front().voice)->length());
}

}  // namespace
