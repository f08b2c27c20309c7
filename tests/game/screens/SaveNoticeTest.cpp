// The failed-save notice on the real screens: the first failed save of a run shows the language
// table's text over the scene, for a few seconds of real time; later failures show nothing more.
#include <fstream>

#include "engine/services/SaveStatus.h"
#include "game/screens/SaveNotice.h"
#include "tests/game/screens/ScreensTestSupport.h"

using namespace screenstest;

namespace {

class SaveNoticeTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        SaveNotice::resetForTests();
    }
    void TearDown() override {
        SaveNotice::resetForTests();
        ScreensTest::TearDown();
    }
    static eng::GameObject* box() {
        eng::GameObject* notice = eng::GameObject::find("SaveNotice");
        if (!notice) return nullptr;
        eng::Transform* t = notice->transform().find("box");
        return t ? &t->gameObject() : nullptr;
    }
};

TEST_F(SaveNoticeTest, TheFirstFailedSaveOfARunShowsTheNoticeOnce) {
    std::ofstream(dataDir_ / "not-a-folder") << "x";
    for (const char* scene : {"MainMenu", "LevelMenu", "Game"}) {
        SCOPED_TRACE(scene);
        resetAll();
        SaveNotice::resetForTests();
        ASSERT_TRUE(eng::SceneManager::loadSceneNow(scene).ok);
        frames(2);
        ASSERT_TRUE(box()) << "every screen scene has the notice";
        EXPECT_FALSE(box()->activeSelf()) << "nothing to say while saves work";

        eng::SettingsStore::resetForTests(dataDir_ / "not-a-folder");
        eng::SettingsStore::get().setInt("levelPassed", 2);
        EXPECT_FALSE(eng::SettingsStore::get().save());
        frames(1);
        ASSERT_TRUE(box()->activeSelf());
        eng::Text* text = box()->getComponentInChildren<eng::Text>(true);
        ASSERT_TRUE(text);
        EXPECT_EQ(text->text, "Progress cannot be saved right now: check the game's data folder.")
            << "the language table's text";
        eng::Time::setTimeScale(0);  // real time: a paused game still sees it go
        frames(60 * 5 + 2);
        EXPECT_FALSE(box()->activeSelf());
        eng::Time::setTimeScale(1);

        EXPECT_FALSE(eng::SettingsStore::get().save());
        frames(2);
        EXPECT_FALSE(box()->activeSelf()) << "once a run";
        EXPECT_EQ(eng::SaveStatus::failures(), 2u);
        eng::SettingsStore::resetForTests(dataDir_);
    }
}

}  // namespace
