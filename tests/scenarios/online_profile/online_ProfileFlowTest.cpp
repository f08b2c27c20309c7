// The profile and the top scores through the real screens, headless, against the HTTPS score
// fixture: the title screen's badge opens the profile editor, avatar 3 is picked and a name typed
// and saved; level 0 is won; the upload reaches the server with the name, "3", the level and the
// score; the result screen's table shows the seeded records and the player's. A second process on
// the same data folder shows the badge with the saved profile. Pictures: the editor and the table.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/core/Core.h"
#include "engine/ui/TextInput.h"
#include "engine/ui/Ui.h"
#include "game/battle/GameData.h"
#include "game/online/OnlineSettings.h"
#include "game/online/profile/UIAvatar.h"
#include "game/online/profile/UIUserinfo_Small.h"
#include "game/online/score/HighscoreSlot.h"
#include "tests/fixtures/score-server/TestHttpServer.h"
#include "tests/support/AppRun.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kDataEnv = "BASEKEEP_PROFILE_FLOW_SECOND_RUN";

class Player : public basekeep_test::AppRun {
public:
    explicit Player(const fs::path& dataDir)
        : AppRun({.dataDir = dataDir,
                  .scene = "MainMenu",  // the title itself, past the start-up scene's terms gate
                  .guideSeen = true,
                  .picturesEnv = "BASEKEEP_ONLINE_PICTURES",
                  .beforeStart = [] { OnlineSettings::resetForTests(); }}) {}
};

using basekeep_test::playUntilWon;

UIUserinfo_Small* badge() {
    eng::GameObject* g = Player::find("Profile/Badge");
    return g ? g->getComponent<UIUserinfo_Small>() : nullptr;
}

void badgeShowsTheSavedProfile(const char* data) {
    Player p(data);
    ASSERT_TRUE(p.started);
    ASSERT_TRUE(p.scene("MainMenu"));
    p.frames(2);
    ASSERT_TRUE(badge());
    EXPECT_EQ(badge()->text->text, "Hải Đăng");
    EXPECT_EQ(badge()->image->sprite, "ui/online/avatar3");
    EXPECT_EQ(p.finish(), 0);
}

void expectPicture(const fs::path& file) { basekeep_test::expectPicture(file, 24); }

TEST(OnlineScenario, ProfileThenAWonLevelUploadsAndShowsTheTable) {
    if (const char* data = std::getenv(kDataEnv)) return badgeShowsTheSavedProfile(data);
    fs::path dir = basekeep_test::makeTempDir("online-flow");
    fs::path data = dir / "data";
    basekeep_test::TestHttpServer server(basekeep_test::ServerCert::Good);
    server.seedScore(R"({"deviceuniqueidentifier":"x","softwareId":"basekeep","levelName":"0","playerName":"Lan","score":99999,"description":"5"})");
    server.seedScore(R"({"deviceuniqueidentifier":"y","softwareId":"basekeep","levelName":"0","playerName":"Minh","score":-50,"description":"1"})");
    ::setenv("BASEKEEP_SCORE_URL", server.url("").c_str(), 1);
    ::setenv("BASEKEEP_CA_FILE", basekeep_test::TestCertificates::get().caCert.c_str(), 1);
    {
        Player p(data);
        ASSERT_TRUE(p.started);
        ASSERT_TRUE(p.scene("MainMenu"));
        p.frames(3);
        ASSERT_TRUE(badge());
        EXPECT_EQ(badge()->image->sprite, "ui/online/badge_empty") << "a placeholder until a profile exists";

        // The badge opens the editor; avatar 3; a name typed; Save.
        p.tap("Profile/Badge");
        eng::GameObject* panel = Player::find("Profile/AvatarEditor/Panel");
        ASSERT_TRUE(panel) << "the editor opens";
        p.frames(2);
        auto* editor = Player::find("Profile/AvatarEditor")->getComponent<UIAvatar>();
        ASSERT_EQ(editor->content->childCount(), 8);
        p.tap(editor->content->getChild(3)->gameObject());
        p.tap("Profile/AvatarEditor/Panel/box/NameInput");
        for (int i = 0; i < 10; ++i) eng::TextInput::injectKey(eng::TextKey::Backspace);  // "Lucky star"
        eng::TextInput::injectText("Hải Đăng");
        p.frames(2);
        EXPECT_EQ(editor->NameInputField->text(), "Hải Đăng");
        p.picture(dir / "profile-editor.png");
        p.tap("Profile/AvatarEditor/Panel/box/btnSave");
        EXPECT_FALSE(panel->activeSelf());
        EXPECT_EQ(badge()->text->text, "Hải Đăng");
        EXPECT_EQ(badge()->image->sprite, "ui/online/avatar3");

        // Level 0, won.
        p.tap("btnStart");
        ASSERT_TRUE(p.scene("LevelMenu"));
        p.frames(2);
        p.tap("btnTitle");
        ASSERT_TRUE(p.scene("Game"));
        ASSERT_TRUE(p.until([] { return Player::find("btnStart") != nullptr; }, 120));
        p.tap("btnStart");
        p.tap("btnYes");
        ASSERT_TRUE(p.until([] { return Player::find("PanelTutorial") != nullptr; }, 10));
        p.frames(2);
        for (int i = 0; i < 3; ++i) p.tap("btnNext");
        p.tap("btnPlay");
        p.tap("ToggleSpeed");
        ASSERT_TRUE(playUntilWon(p, 60 * 60 * 10));
        GameData& d = GameData::getInstance();
        const std::int32_t total = d.bestScore;  // set by the result screen as it uploads
        ASSERT_TRUE(p.until([] { return Player::find("PanelGameOver") != nullptr; }, 10));

        // The upload, then the table.
        eng::Transform* content = nullptr;
        ASSERT_TRUE(p.until([&] {
            eng::GameObject* c = Player::find("HUD/HighScore/PanelHighScore/Scroll/Viewport/Content");
            content = c ? &c->transform() : nullptr;
            return content && content->childCount() == 3;
        }, 600)) << "the table shows the seeded records and the player's";
        auto posts = server.requestLog("/api/score");
        ASSERT_EQ(posts.size(), 1u);
        EXPECT_NE(posts[0].body.find(R"("levelName":"0","playerName":"Hải Đăng","score":)" + std::to_string(total) +
                                     R"(,"description":"3"})"),
                  std::string::npos)
            << posts[0].body;
        EXPECT_EQ(posts[0].body.find(R"({"deviceuniqueidentifier":")"), 0u);
        auto row = [&](int i) { return content->getChild(i)->gameObject().getComponent<HighscoreSlot>(); };
        EXPECT_EQ(row(0)->namePlayer->text, "Lan");
        EXPECT_EQ(row(1)->namePlayer->text, "Hải Đăng");
        EXPECT_EQ(row(1)->avatar->sprite, "ui/online/avatar3");
        EXPECT_EQ(row(1)->score->text, std::to_string(total));
        EXPECT_EQ(row(2)->namePlayer->text, "Minh");
        p.frames(2);
        p.picture(dir / "result-table.png");
        EXPECT_EQ(p.finish(), 0);
    }
    for (const char* pic : {"profile-editor.png", "result-table.png"}) expectPicture(dir / pic);

    basekeep_test::runAgainInAnotherProcess(kDataEnv, data.string(), "OnlineScenario.*", dir / "second.log");
    ::unsetenv("BASEKEEP_SCORE_URL");
    ::unsetenv("BASEKEEP_CA_FILE");
}

}  // namespace
