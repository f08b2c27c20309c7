// The high-score tables: rows and podium, avatars, placing the player, ranks.
#include <gtest/gtest.h>

#include "game/online/score/HighScoreTable.h"
#include "game/online/score/HighscoreSlot.h"
#include "game/online/score/ScoreManager.h"
#include "tests/game/online/score/ScoreTestSupport.h"

namespace scoretest {
namespace {

// Checks how score lists become table rows, with records made in memory instead of a server. The
// fixture builds a small canvas holding a panel, a row container and a row template, and the tests
// pass lists to HighScoreTable directly, through hub events to a ScoreManager, or through an
// uploader's own list. The results are read back from the container's children and from the
// manager's list. The scene pointers are valid only until the engine is reset, after which the
// scene must be built again.
const eng::Color kGold{1, 0.8f, 0, 1}, kSilver{0.8f, 0.8f, 0.8f, 1}, kBronze{0.8f, 0.5f, 0.2f, 1}, kPlain{0, 0, 1, 1};

class TableTest : public ScoreTest {
protected:
    void SetUp() override {
        ScoreTest::SetUp();
        SetUpScene();
    }
    // Kept apart from SetUp so that a test which resets the engine between its cases can rebuild
    // the objects without repeating the whole fixture set-up.
    void SetUpScene() {
        canvas_ = &eng::createUiObject("Canvas");
        canvas_->addComponent<eng::Canvas>();
        panel_ = &eng::createUiObject("Panel", &canvas_->transform());
        content_ = &eng::createUiObject("Content", &panel_->transform());
        slot_ = &makeSlot(true);
        // Sprite "aN" sits at index N, so an expected sprite name gives the avatar index directly.
        sprites_ = SpriteSettings::of(SpriteScriptObject{{"a0", "a1", "a2", "a3"}});
    }

    // A row template (inactive, outside the container) with three stars, four colours, captions.
    HighscoreSlot& makeSlot(bool withStatusText) {
        eng::GameObject& row = eng::createUiObject("Row", &panel_->transform());
        auto* slot = row.addComponent<HighscoreSlot>();
        auto text = [&](const char* name) { return eng::createUiObject(name, &row.transform()).addComponent<eng::Text>(); };
        slot->rank = text("rank");
        slot->namePlayer = text("name");
        slot->score = text("score");
        slot->avatar = eng::createUiObject("avatar", &row.transform()).addComponent<eng::UIImage>();
        slot->panelItem = eng::createUiObject("panelItem", &row.transform()).addComponent<eng::UIImage>();
        for (int i = 0; i < 3; ++i) {
            eng::GameObject& star = eng::createUiObject("star" + std::to_string(i), &row.transform());
            star.addComponent<eng::UIImage>();
            // Stars start switched off, so an active star in a finished row was switched on by the
            // build.
            star.setActive(false);
            slot->stars.push_back(star.getComponent<eng::UIImage>());
        }
        slot->colors = {kGold, kSilver, kBronze, kPlain};
        slot->status = {"Vô địch", "Á quân", "Hạng ba"};
        eng::GameObject& ps = eng::createUiObject("panelStatus", &row.transform());
        slot->panelStatus = &ps;
        // Without it the slot's statusText stays null, which the build has to accept.
        if (withStatusText) slot->statusText = eng::createUiObject("statusText", &ps.transform()).addComponent<eng::Text>();
        row.setActive(false);
        return *slot;
    }

    // The index must be below rows(); the result is null if that child has no HighscoreSlot.
    HighscoreSlot* row(int i) {
        return content_->transform().getChild(i)->gameObject().getComponent<HighscoreSlot>();
    }
    int rows() { return content_->transform().childCount(); }
    // levelName stays empty here, which later tells these records from an entry the manager
    // creates.
    static UploadScoreData rec(const std::string& name, std::int32_t score, const std::string& id = "",
                               const std::string& description = "") {
        UploadScoreData r;
        r.deviceuniqueidentifier = id;
        r.playerName = name;
        r.score = score;
        r.description = description;
        return r;
    }

    ScoreManager& manager(std::int32_t score) {
        eng::GameObject& g = eng::GameObject::create("ScoreManager");
        auto* m = g.addComponent<ScoreManager>();
        m->rankingPanel = panel_;
        m->target = &content_->transform();
        m->highscoreSlot = slot_;
        m->SpritesOject = sprites_;
        m->score = score;
        // The level becomes the text "2" in the levelName of the entry that the manager adds.
        m->level = 2;
        g.setActive(false);
        g.setActive(true);  // enabled with its fields set: sprites taken, panel hidden
        return *m;
    }

    // Plain pointers to objects the engine owns; Engine::reset leaves them dangling until
    // SetUpScene runs again.
    eng::GameObject* canvas_ = nullptr;
    eng::GameObject* panel_ = nullptr;
    eng::GameObject* content_ = nullptr;
    HighscoreSlot* slot_ = nullptr;
    SpriteSettings sprites_;
};

TEST_F(TableTest, RowsShowRankNameScoreAvatarAndThePodium) {
    std::vector<UploadScoreData> list;
    // Scores run from 100 down to 80 and the descriptions cycle through "0" to "3", so row 5 must
    // show score 95 and sprite "a1".
    for (int i = 0; i < 21; ++i) list.push_back(rec("p" + std::to_string(i), 100 - i, "", std::to_string(i % 4)));
    // The literal is split because the "e" of "evil" is a hex digit and would otherwise be read as
    // part of the \xAE escape.
    list[4].playerName = "\xE2\x80\xAE" "evil<b>name</b> that is far too long to show";
    HighScoreTable::buildRows(&content_->transform(), slot_, list, &sprites_->sprites);
    ASSERT_EQ(rows(), 21);
    const eng::Color podium[] = {kGold, kSilver, kBronze};
    for (int i = 0; i < 21; ++i) {
        HighscoreSlot* r = row(i);
        ASSERT_TRUE(r);
        EXPECT_TRUE(r->gameObject().activeSelf());
        EXPECT_EQ(r->rank->text, std::to_string(i + 1));
        EXPECT_EQ(r->score->text, std::to_string(100 - i));
        EXPECT_EQ(r->avatar->sprite, "a" + std::to_string(i % 4));
        // Row i of the podium shows star i alone: row 1 has only its second star on, and rows from
        // index 3 have none.
        for (int s = 0; s < 3; ++s) EXPECT_EQ(r->stars[s]->gameObject().activeSelf(), i == s) << i << "/" << s;
        EXPECT_EQ(r->panelItem->color, i < 3 ? podium[i] : kPlain) << i;
        EXPECT_EQ(r->statusText->text, i < 3 ? slot_->status[i] : "") << i;
        EXPECT_EQ(r->panelStatus->activeSelf(), i < 3) << i;
    }
    EXPECT_EQ(row(0)->gameObject().name(), "p0");
    EXPECT_EQ(row(4)->namePlayer->text, "evil<b>name</b> that is ") << "no bidi override, 24 characters";
    // With rich text off, the tags in a player's name are shown as plain characters instead of
    // being applied.
    EXPECT_FALSE(row(4)->namePlayer->richText);

    // A rebuild replaces the rows; a template without a status text keeps its status panel.
    slot_ = &makeSlot(false);
    // One star and two colours for five rows: rows 1 and 2 have no star of their own and row 2 no
    // colour, so the build must cope with lists shorter than the podium.
    slot_->stars.resize(1);
    slot_->colors.resize(2);
    HighScoreTable::buildRows(&content_->transform(), slot_, {list.begin(), list.begin() + 5}, &sprites_->sprites);
    ASSERT_EQ(rows(), 5);
    // Row 4 is off the podium, where the first template's status panel was hidden.
    EXPECT_TRUE(row(4)->panelStatus->activeSelf());
    EXPECT_TRUE(row(0)->stars[0]->gameObject().activeSelf());
}

TEST_F(TableTest, AvatarIndexesFromTheDescription) {
    // Surrounding spaces and a plus sign are accepted. A negative index, one past the four
    // sprites, a fraction, plain text, and 2147483648, which is one more than a signed 32-bit
    // integer holds, all end at the first sprite.
    struct Case {
        const char* description;
        const char* sprite;
    } cases[] = {{"3", "a3"}, {" 3", "a3"}, {"+2 ", "a2"}, {"-1", "a0"}, {"99", "a0"},
                 {"abc", "a0"}, {"2147483648", "a0"}, {"", "a0"}, {"1.5", "a0"}};
    for (const Case& c : cases) {
        const std::string* s = HighScoreTable::avatarSprite(&sprites_->sprites, HighScoreTable::avatarIndex(c.description));
        ASSERT_TRUE(s) << c.description;
        EXPECT_EQ(*s, c.sprite) << '"' << c.description << '"';
    }
    // The fallback to the first sprite needs a first sprite, so an empty or null list gives a null
    // pointer that callers must check.
    std::vector<std::string> none;
    EXPECT_EQ(HighScoreTable::avatarSprite(&none, 0), nullptr);
    EXPECT_EQ(HighScoreTable::avatarSprite(nullptr, 0), nullptr);
}

TEST_F(TableTest, PlacingThePlayer) {
    // The player's own records are recognised by this id, the device id with "test" appended, and
    // not by name.
    const std::string me = std::string(kDeviceId) + "test";
    // Scores fall in steps of ten: others(5, 500) gives 500, 490, 480, 470, 460.
    auto others = [](int n, int top) {
        std::vector<UploadScoreData> l;
        for (int i = 0; i < n; ++i) l.push_back(rec("o" + std::to_string(i), top - i * 10));
        return l;
    };
    struct Case {
        const char* what;
        std::vector<UploadScoreData> list;
        std::int32_t score;
        std::size_t size;
        int playerAt;        // index of the player's new entry (-1: not placed)
        std::int32_t lastScore;
    };
    auto twice = others(5, 500);
    // This leaves the list out of order, 500, 490, 300, 480, 470, 460, 10. A score of 420 replaces
    // the 300, and sorting then puts it at index 5 while the old 10 stays last.
    twice.insert(twice.begin() + 2, rec("Tôi", 300, me));
    twice.push_back(rec("Tôi", 10, me));
    auto lower = others(5, 500);
    lower.push_back(rec("Tôi", 50, me));
    auto higher = others(5, 500);
    higher.insert(higher.begin(), rec("Tôi", 900, me));
    // The table holds at most 20 entries. With 1000 down to 810, a score of 900 goes behind the
    // equal 900 at index 10, so it lands at 11 and the 810 drops out, leaving 820 last. A score of
    // 810 only equals the last entry and is not placed.
    const Case cases[] = {
        {"19 + player", others(19, 1000), 5, 20, 19, 5},
        {"20, last below", others(20, 1000), 900, 20, 11, 820},
        {"20, last equal", others(20, 1000), 810, 20, -1, 810},
        {"20, last above", others(20, 1000), 0, 20, -1, 810},
        {"own record lower", lower, 450, 6, 5, 450},
        {"own record higher", higher, 450, 6, -1, 460},
        {"own record twice: the best replaced", twice, 420, 7, 5, 10},
        {"tie: after its equals", others(3, 500), 490, 4, 2, 480},
    };
    eng::SettingsStore::get().setString("playerName", "Tôi");
    eng::SettingsStore::get().setInt("avatarIndex", 2);
    for (const Case& c : cases) {
        eng::Engine::reset();
        // The reset has destroyed the old scene, so the pointers must be renewed before manager()
        // copies them into its fields.
        SetUpScene();
        ScoreManager& m = manager(c.score);
        eng::EventHub::get().raise("onHighScoreDownloaded", c.list);
        ASSERT_EQ(m.highScore.size(), c.size) << c.what;
        EXPECT_EQ(rows(), static_cast<int>(c.size)) << c.what << ": the rows are shown either way";
        EXPECT_TRUE(panel_->activeSelf()) << c.what;
        int at = -1;
        // The level is part of the match because the player's older records carry the same name
        // but an empty level.
        for (std::size_t i = 0; i < m.highScore.size(); ++i)
            if (m.highScore[i].playerName == "Tôi" && m.highScore[i].score == c.score && m.highScore[i].levelName == "2")
                at = static_cast<int>(i);
        EXPECT_EQ(at, c.playerAt) << c.what;
        EXPECT_EQ(m.highScore.back().score, c.lastScore) << c.what;
        for (std::size_t i = 1; i < m.highScore.size(); ++i)
            EXPECT_GE(m.highScore[i - 1].score, m.highScore[i].score) << c.what << " sorted at " << i;
        if (at >= 0) {
            // The new entry takes its avatar from the stored index 2, not from the downloaded
            // list.
            EXPECT_EQ(row(at)->avatar->sprite, "a2") << c.what;
        }
    }
}

TEST_F(TableTest, WithoutANameTheTableWaitsForTheProfile) {
    // The settings are fresh and no playerName is set, which is what sends the manager into the
    // waiting state.
    ScoreManager& m = manager(300);
    int asked = 0;
    eng::EventHub::get().addListener("ShowCharacterInfo", [&] { ++asked; });
    eng::EventHub::get().raise("onHighScoreDownloaded", std::vector<UploadScoreData>{rec("a", 500), rec("b", 100)});
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(m.state, "WaitForName");
    // The score of 300 would have earned a place, but the list stays as downloaded until a name
    // exists.
    EXPECT_EQ(m.highScore.size(), 2u);
    // The profile is saved: the player is placed.
    eng::SettingsStore::get().setString("playerName", "Mai");
    // Saving the profile resumes the placing: 300 goes between 500 and 100, so the player stands
    // at index 1 of three rows.
    eng::EventHub::get().raise("OnAvatarSave", std::string("Mai"), std::int32_t(1));
    EXPECT_EQ(m.state, "ShowHighScore");
    ASSERT_EQ(m.highScore.size(), 3u);
    EXPECT_EQ(m.highScore[1].playerName, "Mai");
    EXPECT_EQ(rows(), 3);
}

TEST_F(TableTest, RanksInsertsAndTheUploadersTable) {
    std::vector<UploadScoreData> twenty;
    for (int i = 0; i < 20; ++i) twenty.push_back(rec("o", 1000 - i));
    EXPECT_EQ(HighScoreTable::CheckRank(5000, twenty), 1);
    // Scores run from 1000 to 981 and ten of them are above 990, so the rank is 11, shared with
    // the equal entry. When an entry is placed it goes behind its equals instead.
    EXPECT_EQ(HighScoreTable::CheckRank(990, twenty), 11);
    // The rank is worked out and logged as 21, but a rank beyond the twentieth is reported as -1.
    EXPECT_EQ(HighScoreTable::CheckRank(0, twenty), -1);
    EXPECT_TRUE(logged("rank: 21"));

    ScoreManager& m = manager(0);
    std::vector<UploadScoreData> mine{rec("x", 3)};
    UploadScoreData entry = rec("", 7);
    // An empty name is replaced by a default that is also written to the settings. The 7 goes
    // ahead of the 3 because the list is kept in descending order.
    m.Nhapten(entry, mine);
    ASSERT_EQ(mine.size(), 2u) << "the caller's list grows";
    EXPECT_EQ(mine[0].playerName, "Player Name");
    EXPECT_EQ(eng::SettingsStore::get().getString("playerName"), "Player Name");

    // The uploader's table: an empty list leaves the rows; a list rebuilds them and shows the panel.
    eng::GameObject& g = eng::GameObject::create("U");
    auto* u = g.addComponent<UploadScore>();
    u->rankingPanel = panel_;
    u->target = &content_->transform();
    u->highscoreSlot = slot_;
    u->SpritesOject = sprites_;
    // A null sprite list still gives a row; this single row is the marker that the empty list
    // below must not remove.
    HighScoreTable::buildRows(&content_->transform(), slot_, {rec("keep", 1)}, nullptr);
    panel_->setActive(false);
    // The uploader has downloaded nothing yet, so its list is empty, and the hidden panel must
    // stay hidden.
    u->ShowHighScore();
    EXPECT_EQ(rows(), 1);
    EXPECT_FALSE(panel_->activeSelf());
    u->scores = {rec("a", 2, "", "3"), rec("b", 1)};
    u->ShowHighScore();
    EXPECT_TRUE(panel_->activeSelf());
    ASSERT_EQ(rows(), 2);
    EXPECT_EQ(row(0)->avatar->sprite, "a3");
    u->DeleteListHighScore();
    EXPECT_EQ(rows(), 0);
}

}  // namespace
}  // namespace scoretest
