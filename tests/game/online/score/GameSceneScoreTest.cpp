// The uploader and the table as the "Game" scene places them: the result screen's uploader, the
// graph that asks for the table after the upload and shows it, the rows under the scrolled table.
#include <gtest/gtest.h>

#include "engine/data/SceneManager.h"
#include "engine/fx/FxTypes.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/physics3d/Collider3D.h"
#include "game/online/score/HighscoreSlot.h"
#include "game/screens/PanelGameOver.h"
#include "tests/game/online/score/ScoreTestSupport.h"

using basekeep_test::ServerCert;
using basekeep_test::TestHttpServer;

namespace scoretest {
namespace {

// Loads the real "Game" scene, points its uploader at a local fixture server and follows one
// upload through to the rows on screen. The scene's wiring is checked first, then the score is
// sent through the reference that the game-over panel holds. The test never requests the first
// download itself, so rows can appear only if the scene reacts to the finished upload. Both
// addresses must be replaced before SendScoreLevel, or the requests would not reach the fixture.
TEST_F(ScoreTest, GameSceneUploadsThenShowsTheTable) {
    eng::registerPhysics2DTypes();
    eng::registerPhysics3DComponents();
    eng::registerFxTypes();
    auto loaded = eng::SceneManager::loadSceneNow("Game");
    ASSERT_TRUE(loaded.ok) << loaded.error;
    // The panel is hidden when the uploader starts, so a frame has to run before the check on
    // activeSelf below.
    eng::Engine::runFrame(1.0f / 60.0f);

    eng::GameObject* root = eng::GameObject::find("HUD/HighScore");
    ASSERT_TRUE(root);
    auto* u = root->getComponent<UploadScore>();
    ASSERT_TRUE(u);
    auto* panel = root->transform().find("PanelHighScore");
    ASSERT_TRUE(panel);
    EXPECT_FALSE(panel->gameObject().activeSelf()) << "hidden when the uploader starts";
    auto* over = eng::GameObject::find("HUD")->transform().find("PanelGameOver")->gameObject().getComponent<PanelGameOver>();
    ASSERT_TRUE(over);
    EXPECT_EQ(over->uploadScore.get(), u);
    EXPECT_EQ(over->hightScore.get(), &panel->gameObject());
    ASSERT_TRUE(u->SpritesOject);
    EXPECT_EQ(u->SpritesOject->sprites.size(), 8u);

    TestHttpServer server(ServerCert::Good);
    server.seedScore(R"({"softwareId":"basekeep","levelName":"0","playerName":"Lan","score":900,"description":"5"})");
    // This score beats both others but belongs to level "1"; a third row would show that the level
    // was not filtered.
    server.seedScore(R"({"softwareId":"basekeep","levelName":"1","playerName":"Other level","score":999})");
    u->apiUrl = server.url("/api/score");
    u->baseUrl = server.url("");
    eng::SettingsStore::get().setString("playerName", "Mai");
    eng::SettingsStore::get().setInt("avatarIndex", 3);

    auto* port = dynamic_cast<ScoreUploadPort*>(over->uploadScore.get());
    ASSERT_TRUE(port);
    port->setUploadLevelName("0");
    port->setUploadScore(120);
    port->SendScoreLevel();
    eng::Transform* content = panel->find("Scroll/Viewport/Content");
    ASSERT_TRUE(content);
    // Two rows mean the seeded 900 and the uploaded 120 both came back, so this one condition
    // covers the upload, the download and the rebuild.
    ASSERT_TRUE(runUntil([&] { return content->childCount() == 2; }));
    EXPECT_TRUE(panel->gameObject().activeSelf());
    auto* first = content->getChild(0)->gameObject().getComponent<HighscoreSlot>();
    auto* second = content->getChild(1)->gameObject().getComponent<HighscoreSlot>();
    EXPECT_EQ(first->namePlayer->text, "Lan");
    EXPECT_EQ(first->avatar->sprite, "ui/online/avatar5");
    EXPECT_TRUE(first->stars[0]->gameObject().activeSelf());
    EXPECT_EQ(second->namePlayer->text, "Mai");
    EXPECT_EQ(second->score->text, "120");
    // The stored avatar index 3 travels as the record's description and comes back as the sprite.
    EXPECT_EQ(second->avatar->sprite, "ui/online/avatar3");
    EXPECT_EQ(second->rank->text, "2");

    // The refresh button downloads again.
    int before = server.requestCount("/api/top-scores");
    panel->find("btnRefresh")->gameObject().getComponent<eng::Button>()->press();
    // The count is compared with its earlier value because the first download has already been
    // counted.
    ASSERT_TRUE(runUntil([&] { return server.requestCount("/api/top-scores") == before + 1 && u->finishLoadHighscore; }));
}

}  // namespace
}  // namespace scoretest
