// The game record, its per-level reset, the stored settings read by GameManager's first use, and
// the once-only set-up.
#include <array>

#include "BattleTestSupport.h"
#include "game/battle/Localization.h"

using namespace battletest;

namespace {

using Levels = std::array<std::int32_t, 3>;

// Checks the game record and how stored settings get into it. A test puts values into the settings
// store, or hands a text straight to processState, then runs GameManager::getInstance or loadPrefs
// and reads the outcome from the GameData singleton. The BattleTest base resets engine and game
// state before and after a test, which is what lets the checks count on a fresh record. Store
// values that getInstance should pick up have to be written before its first call in the test,
// since the set-up runs once.
class GameStateTest : public BattleTest {};

}  // namespace

TEST_F(GameStateTest, FreshRecordAndPerLevelReset) {
    GameData& d = GameData::getInstance();
    EXPECT_EQ(&d, &GameData::getInstance());
    EXPECT_EQ(d.people, 5);
    EXPECT_EQ(d.timeScale, 1.0f);
    // 0 here and 100 after init() below, so the later check on coin shows that init() really
    // writes it.
    EXPECT_EQ(d.coin, 0) << "a record never reset has no coins";
    EXPECT_TRUE(GameData::isAds);

    // A won level: the lasting part set, the per-level part dirty.
    d.levelPassed = 4, d.nCrystal = 7, d.nSuperBox = 1, d.cLevel = 3, d.bestScore = 900;
    // The sound flags start at 0, so 1 is a value that init() would visibly wipe if it touched the
    // lasting part.
    d.isSoundOn = 1, d.isSfxOn = 1, d.hero3State = {1, 2, 3};
    d.coin = 5, d.people = 20, d.timeScale = 3, d.nPeople = 4, d.rage = 30, d.timeelaspe = 61;
    d.heroBuild = 6, d.heroDied = 2, d.enemyKilled = 12, d.beKilled = 1, d.unitScore = 80, d.otherScore = 9;
    d.isLock = d.isPause = d.isWin = true, d.isFail = true;
    d.init();

    EXPECT_EQ(d.coin, 100);
    EXPECT_EQ(d.people, 5);
    EXPECT_EQ(d.timeScale, 1.0f);
    for (std::int32_t v : {d.nPeople, d.rage, d.timeelaspe, d.heroBuild, d.heroDied, d.enemyKilled, d.beKilled,
                           d.unitScore, d.otherScore})
        EXPECT_EQ(v, 0);
    EXPECT_FALSE(d.isLock || d.isPause || d.isWin || d.isFail);
    EXPECT_EQ(d.levelPassed, 4);
    EXPECT_EQ(d.nCrystal, 7);
    EXPECT_EQ(d.nSuperBox, 1);
    EXPECT_EQ(d.cLevel, 3);
    EXPECT_EQ(d.bestScore, 900);
    EXPECT_EQ(d.isSoundOn, 1);
    EXPECT_EQ(d.isSfxOn, 1);
    // The extra parentheses keep the commas inside the braces from being read as separators of
    // macro arguments.
    EXPECT_EQ(d.hero3State, (Levels{1, 2, 3}));
    // heroState hands out the address of the field itself, not a copy, and nullptr for an index
    // outside 0..4.
    EXPECT_EQ(d.heroState(3), &d.hero3State);
    EXPECT_EQ(d.heroState(5), nullptr);
    EXPECT_EQ(d.heroState(-1), nullptr);
}

TEST_F(GameStateTest, EmptyStoreGivesTheDefaults) {
    GameManager::getInstance();
    GameData& d = GameData::getInstance();
    EXPECT_EQ(d.levelPassed, 0);
    EXPECT_EQ(d.nCrystal, 0);
    // An absent key gives 2 here, not 0.
    EXPECT_EQ(d.nSuperBox, 2);
    EXPECT_EQ(d.isSoundOn, 0);
    EXPECT_EQ(d.isSfxOn, 0);
    for (int k = 0; k < 5; ++k) EXPECT_EQ(*d.heroState(k), (Levels{0, 0, 0})) << "hero " << k;
    EXPECT_TRUE(GameData::isAds);
}

TEST_F(GameStateTest, StoredSettingsLoadIntoTheRecord) {
    auto& s = eng::SettingsStore::get();
    s.setString("hero0state", "1_2_3");
    s.setString("hero2state", "3_0_5_6");  // pieces after the third are ignored
    s.setString("hero4state", "6_6_6");
    s.setInt("cystalnum", 11);
    // A stored 0 has to win over the default of 2, so presence of the key decides, not its value.
    s.setInt("nSuperBox", 0);
    s.setInt("levelPassed", 9);
    s.setInt("sound", 1);
    s.setInt("sfx", 1);
    // The sense is inverted: a stored 1 turns isAds to false.
    s.setInt("isAds", 1);
    s.save();
    eng::SettingsStore::reload();  // read back from the file, as a new process would

    GameData& before = GameData::getInstance();
    EXPECT_EQ(before.levelPassed, 0) << "nothing is read before GameManager's first use";

    GameManager::getInstance();
    GameData& d = GameData::getInstance();
    EXPECT_EQ(d.hero0State, (Levels{1, 2, 3}));
    // No text was stored for hero 1, and a missing key leaves the three levels at zero.
    EXPECT_EQ(d.hero1State, (Levels{0, 0, 0}));
    EXPECT_EQ(d.hero2State, (Levels{3, 0, 5}));
    EXPECT_EQ(d.hero4State, (Levels{6, 6, 6}));
    EXPECT_EQ(d.nCrystal, 11);
    EXPECT_EQ(d.nSuperBox, 0);
    EXPECT_EQ(d.levelPassed, 9);
    EXPECT_EQ(d.isSoundOn, 1);
    EXPECT_EQ(d.isSfxOn, 1);
    EXPECT_FALSE(GameData::isAds);
}

TEST_F(GameStateTest, AdsFlagFollowsTheStoredValue) {
    struct Case {
        const char* name;
        bool stored;
        std::int32_t value;
        bool ads;
    };
    // Whatever is not zero turns ads off, negative numbers too: -3 gives false, while 0 and a
    // missing key give true.
    for (const Case& c : {Case{"absent", false, 0, true}, Case{"zero", true, 0, true}, Case{"one", true, 1, false},
                          Case{"other", true, -3, false}}) {
        SCOPED_TRACE(c.name);
        // Starting from the opposite of the expected value makes loadPrefs write the flag in each
        // case, instead of passing on a value left over.
        GameData::isAds = !c.ads;
        // Drops the value stored by the previous case, which "absent" style cases depend on.
        eng::SettingsStore::get().deleteAll();
        if (c.stored) eng::SettingsStore::get().setInt("isAds", c.value);
        // Called directly because getInstance would read the store only on its first use, and this
        // loop needs four reads.
        GameManager::loadPrefs();
        EXPECT_EQ(GameData::isAds, c.ads);
    }
}

TEST_F(GameStateTest, UpgradeTextsAreParsedOrReadAsZeroWithAWarning) {
    struct Case {
        const char* text;
        Levels levels;
        bool warns;
    };
    // One bad piece among the first three zeroes the whole set: "99999999999_1_1" gives {0, 0, 0},
    // not {0, 1, 1}. A sign is accepted, a leading space or a decimal point is not.
    const Case cases[] = {
        {"3_0_2", {3, 0, 2}, false},
        {"+1_-0_4", {1, 0, 4}, false},
        {"1_2_3_", {1, 2, 3}, false},     // an empty fourth piece is ignored
        {"3_0_12", {3, 0, 12}, false},    // taken as it stands; the screens guard their tables
        {"-2_1_1", {-2, 1, 1}, false},
        {"1_2_3_x_y", {1, 2, 3}, false},  // pieces after the third are ignored
        {"1_2", {0, 0, 0}, true},         // too few pieces
        {"1__2", {0, 0, 0}, true},        // an empty piece
        {"a_b_c", {0, 0, 0}, true},
        {"1.5_2_3", {0, 0, 0}, true},
        {" 1_2_3", {0, 0, 0}, true},
        {"99999999999_1_1", {0, 0, 0}, true},  // beyond int32
        {"", {0, 0, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        // Without this, a warning from an earlier case would count for the current one.
        eng::Log::clear();
        // The old levels are neither zero nor one of the expected results, so a rejected text is
        // shown to overwrite them with zeros rather than leave them.
        GameData::getInstance().hero1State = {5, 5, 5};
        GameManager::processState(1, c.text);
        EXPECT_EQ(GameData::getInstance().hero1State, c.levels);
        // Works in both directions: a rejected text must warn, and an accepted one must log
        // nothing at warning level or above.
        EXPECT_EQ(!eng::Log::linesAtLeast(eng::LogLevel::Warning).empty(), c.warns);
    }
    // Indexes outside 0..4 change nothing.
    GameManager::processState(5, "1_1_1");
    GameManager::processState(-1, "1_1_1");
    // Hero 1 is skipped because the loop above wrote to it; the others still hold the zeros of the
    // reset.
    for (int k = 0; k < 5; ++k) {
        if (k != 1) {
            EXPECT_EQ(*GameData::getInstance().heroState(k), (Levels{0, 0, 0}));
        }
    }
}

TEST_F(GameStateTest, NegativeStoredLevelIsReadAsZero) {
    eng::SettingsStore::get().setInt("levelPassed", -4);
    GameManager::loadPrefs();
    EXPECT_EQ(GameData::getInstance().levelPassed, 0);
    // The log has to name the key, so that the odd stored value can be found.
    EXPECT_TRUE(eng::Log::containsPart("levelPassed"));
}

TEST_F(GameStateTest, SetUpRunsOnceAndSelectsLanguageZero) {
    // Has to exist before getInstance, which looks the object up once and keeps the result.
    eng::GameObject& music = makeMusic();
    auto* loc = eng::GameObject::create("Localization").addComponent<Localization>();
    loc->languages = {"texts/English"};
    eng::SettingsStore::get().setInt("cystalnum", 4);

    GameManager& gm = GameManager::getInstance();
    EXPECT_EQ(gm.music.get(), &music);
    ASSERT_NE(loc->CurrentData(), nullptr) << "the set-up selects language 0";
    // A missing key would also answer "Base", so it is the CurrentData check above that shows a
    // table was selected.
    EXPECT_EQ(loc->GetString("Base"), "Base");
    EXPECT_EQ(GameData::getInstance().nCrystal, 4);

    // A second call neither reloads the store nor looks for "music" again.
    eng::SettingsStore::get().setInt("cystalnum", 40);
    eng::destroyImmediate(music);
    makeMusic();
    EXPECT_EQ(&GameManager::getInstance(), &gm);
    EXPECT_EQ(GameData::getInstance().nCrystal, 4);
    // The reference turns false once its object is destroyed, although a new object with the same
    // name exists by now.
    EXPECT_FALSE(gm.music) << "the first lookup's object is gone and is not replaced";
}

TEST_F(GameStateTest, SetUpWithoutLanguageTableOrMusicGoesOn) {
    GameManager& gm = GameManager::getInstance();
    EXPECT_TRUE(eng::Log::contains("An instance of Localization is needed in the scene, but there is none."));
    EXPECT_FALSE(gm.music);
    // With no music object, playSfx answers nullptr and playMusic leaves bgMusic empty.
    EXPECT_EQ(gm.playSfx("explosion"), nullptr);
    gm.playMusic("bgmusic", true);
    EXPECT_FALSE(gm.bgMusic);
    EXPECT_EQ(GameData::getInstance().nSuperBox, 2) << "the stored settings still load";
}
