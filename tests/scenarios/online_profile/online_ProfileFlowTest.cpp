// The profile and the top scores through the real screens, headless, against the HTTPS score
// fixture: the title screen's badge opens the profile editor, avatar 3 is picked and a name typed
// and saved; level 0 is won; the upload reaches the server with the name, "3", the level and the
// score; the result screen's table shows the seeded records and the player's. A second process on
// the same data folder shows the badge with the saved profile. Pictures: the editor and the table.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "engine/app/Application.h"
#include "engine/base/Log.h"
#include "engine/core/Core.h"
#include "engine/data/SceneManager.h"
#include "engine/fx/FxTypes.h"
#include "engine/input/Input.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/physics3d/Collider3D.h"
#include "engine/render/Graphics.h"
#include "engine/render/Image.h"
#include "engine/services/SaveFile.h"
#include "engine/ui/TextInput.h"
#include "engine/ui/Ui.h"
#include "game/GameRegistry.h"
#include "game/battle/GameData.h"
#include "game/online/OnlineSettings.h"
#include "game/online/profile/UIAvatar.h"
#include "game/online/profile/UIUserinfo_Small.h"
#include "game/online/score/HighscoreSlot.h"
#include "game/shared/SharedRegistry.h"
#include "tests/fixtures/score-server/TestHttpServer.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kDataEnv = "BASEKEEP_PROFILE_FLOW_SECOND_RUN";

class Player {
public:
    explicit Player(const fs::path& dataDir) {
        eng::registerPhysics2DTypes();
        eng::registerPhysics3DComponents();
        eng::registerFxTypes();
        registerSharedTypes();
        registerGameTypes();
        OnlineSettings::resetForTests();
        eng::AppOptions o;
        o.headless = true;
        o.scene = "MainMenu";  // the title itself, past the start-up scene's terms gate
        o.dataDir = dataDir;
        o.width = 640;
        o.height = 360;
        app_ = std::make_unique<eng::Application>(o);
        started = app_->start();
        // A player who has seen the guide's intro and reward talks: no dialogue covers the screens.
        eng::SaveFile::get().setBool("TUTQuillet", true);
        eng::SaveFile::get().setBool("TUTNhanThuong", true);
    }
    ~Player() { finish(); }
    int finish() { return app_ ? app_->finish() : 0; }
    void frames(int n) {
        for (int i = 0; i < n; ++i) app_->step();
    }
    bool until(const std::function<bool()>& done, int limit) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            app_->step();
        }
        return done();
    }
    bool scene(const char* name) { return until([&] { return eng::SceneManager::activeSceneName() == name; }, 600); }
    static eng::GameObject* find(const std::string& name) { return eng::GameObject::find(name); }
    bool tap(const std::string& name) {
        eng::GameObject* g = find(name);
        if (!g) {
            ADD_FAILURE() << "no control named " << name;
            return false;
        }
        return tap(*g);
    }
    bool tap(eng::GameObject& g) {
        eng::Canvas::forceUpdateCanvases();
        eng::Vec2 at = g.getComponent<eng::RectTransform>()->screenRect().center();
        eng::Input::injectTouchDown(1, at.x, at.y);
        frames(1);
        eng::Input::injectTouchUp(1);
        frames(1);
        return true;
    }
    void picture(const fs::path& file) {
        eng::Graphics::current()->captureOnPresent(file);
        frames(1);
        if (const char* keep = std::getenv("BASEKEEP_ONLINE_PICTURES"))
            fs::copy_file(file, fs::path(keep) / file.filename(), fs::copy_options::overwrite_existing);
    }
    bool started = false;

private:
    std::unique_ptr<eng::Application> app_;
};

bool playUntilWon(Player& p, int frameLimit) {
    GameData& d = GameData::getInstance();
    for (int f = 0; f < frameLimit; f += 3) {
        if (d.isWin) return true;
        if (d.isFail) return false;
        for (const char* icon : {"h2", "h1"}) {
            eng::GameObject* g = Player::find(icon);
            auto* mask = g ? g->transform().find("iconmask") : nullptr;
            auto* cover = mask ? mask->gameObject().getComponent<eng::UIImage>() : nullptr;
            std::int32_t price = std::string(icon) == "h2" ? 40 : 20;
            if (cover && cover->fillAmount() == 0 && d.coin >= price && d.nPeople < d.people) {
                p.tap(*g);
                break;
            }
        }
        p.frames(1);
    }
    return d.isWin;
}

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

void expectPicture(const fs::path& file) {
    auto img = eng::Image::load(file);
    ASSERT_TRUE(img) << file;
    EXPECT_GT(img->distinctColours(), 24u) << file;
}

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

    fs::path log = dir / "second.log";
    std::string cmd = std::string(kDataEnv) + "='" + data.string() + "' '" + fs::read_symlink("/proc/self/exe").string() +
                      "' --gtest_filter=OnlineScenario.* > '" + log.string() + "' 2>&1";
    int rc = std::system(cmd.c_str());
    std::stringstream out;
    out << std::ifstream(log).rdbuf();
    EXPECT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 0) << out.str();
    EXPECT_NE(out.str().find("[  PASSED  ] 1 test"), std::string::npos) << out.str();
    ::unsetenv("BASEKEEP_SCORE_URL");
    ::unsetenv("BASEKEEP_CA_FILE");
}

}  // namespace
