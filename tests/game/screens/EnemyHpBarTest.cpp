// The enemy base's health bar: damage by name, the fill, one win per level (even after the fader's
// reset of the lock flag), the final blow to every enemy, and health by level.
#include "game/screens/EnemyHpBar.h"
#include "game/shared/FeedBackManager.h"
#include "tests/game/screens/ScreensTestSupport.h"

using namespace screenstest;

namespace {

// Drives the health bar the way the battle does, by sending "hurt" with a unit's name, and reads
// the result from the bar, from GameData and from probes that record the messages they get.
// makeBar comes first in each test: it fixes the level, puts the GameMain probe in place and runs
// the frame that starts the bar. The win tests then check that crossing zero is reported once and
// that later hits change nothing.
class EnemyHpBarTest : public ScreensTest {
protected:
    // The level is written before the bar's first frame because its health is derived from it:
    // level 0 gives 250, level 3 gives 2350.
    EnemyHpBar& makeBar(std::int32_t level) {
        data().cLevel = level;
        main = &probe("GameMain");
        eng::GameObject& bar = ui("enemyhppbr", &canvas());
        bar.addComponent<eng::UIImage>()->type = eng::ImageType::Filled;
        auto* hp = bar.addComponent<EnemyHpBar>();
        frames(1);
        return *hp;
    }
    // The tag is what makes a probe count as an enemy for the final blow.
    static Probe& enemy() {
        Probe& p = probe("zombie");
        p.gameObject().setTag("enemy");
        return p;
    }
    static void hit(EnemyHpBar& bar, const std::string& name) { eng::sendMessage(bar.gameObject(), "hurt", name); }

    Probe* main = nullptr;
};

TEST_F(EnemyHpBarTest, TheThirteenthBlademanWinsTheFirstLevelOnce) {
    EnemyHpBar& bar = makeBar(0);
    Probe& a = enemy();
    Probe& b = enemy();
    EXPECT_EQ(bar.OriginHP, 250);
    // Twelve hits of 20 take 240 from 250, which leaves 10 and a fill of 0.04, just short of a
    // win.
    for (int i = 0; i < 12; ++i) hit(bar, "new_blademan");
    EXPECT_EQ(bar.HP, 10);
    EXPECT_FLOAT_EQ(bar.enemyHPbar->fillAmount(), 10.0f / 250.0f);
    EXPECT_EQ(main->gameWins, 0);
    EXPECT_FALSE(GameData::getInstance().isWin);

    hit(bar, "new_blademan");
    GameData& d = GameData::getInstance();
    EXPECT_TRUE(d.isWin);
    EXPECT_TRUE(d.isLock);
    EXPECT_EQ(main->gameWins, 1);
    // One entry per enemy, so the blow reaches both of them and is not repeated.
    EXPECT_EQ(a.hurts, std::vector<std::int32_t>{100000});
    EXPECT_EQ(b.hurts, std::vector<std::int32_t>{100000});
    EXPECT_FLOAT_EQ(bar.enemyHPbar->fillAmount(), 0.0f);

    // A tank normally costs 300; health staying at -10 shows that hits after the win are dropped
    // whole.
    hit(bar, "tank");
    EXPECT_EQ(bar.HP, -10);
    EXPECT_EQ(main->gameWins, 1);

    // The fader clears the lock before the old battle is gone (an asynchronous load): still one win.
    d.init();
    // With the lock cleared, the bar itself has to remember the win, or this hit would take 200
    // more and report a second one.
    hit(bar, "new_sawman");
    EXPECT_EQ(bar.HP, -10);
    EXPECT_EQ(main->gameWins, 1);
    EXPECT_EQ(a.hurts.size(), 1u);
}

TEST_F(EnemyHpBarTest, EachArrivingNameCostsItsOwnAmount) {
    EnemyHpBar& bar = makeBar(3);
    // The table costs 680 in all, so 2350 never reaches zero; after a win every further name would
    // read as 0 damage.
    ASSERT_EQ(bar.HP, 2350);
    // Names match exactly: a different case, a missing prefix or a trailing space costs nothing.
    const std::pair<const char*, std::int32_t> table[] = {
        {"new_blademan", 20}, {"new_pistolman", 40}, {"new_bombman", 60}, {"new_gunman", 60}, {"new_sawman", 200},
        {"tank", 300},        {"Tank", 0},           {"blademan", 0},     {"new_blademan ", 0}, {"", 0}};
    for (auto [name, damage] : table) {
        std::int32_t before = bar.HP;
        hit(bar, name);
        EXPECT_EQ(before - bar.HP, damage) << '"' << name << '"';
    }
    EXPECT_FLOAT_EQ(bar.enemyHPbar->fillAmount(), static_cast<float>(bar.HP) / 2350.0f);
}

TEST_F(EnemyHpBarTest, ATankOvershootShowsAnEmptyBarAndWins) {
    EnemyHpBar& bar = makeBar(0);
    bar.HP = 200;
    hit(bar, "tank");
    // Health is not clamped, 200 - 300 = -100, while the fill stops at 0.
    EXPECT_EQ(bar.HP, -100);
    EXPECT_FLOAT_EQ(bar.enemyHPbar->fillAmount(), 0.0f);
    EXPECT_EQ(main->gameWins, 1);
}

TEST_F(EnemyHpBarTest, EveryHitShakesTheWallEvenWithoutDamage) {
    object("FeedBack").addComponent<FeedBackManager>();  // a hub without the wall's player
    EnemyHpBar& bar = makeBar(0);
    hit(bar, "nobody");
    hit(bar, "new_gunman");
    // One log line per hit is the trace of the shake, so "nobody" counts too although only the
    // gunman's 60 comes off 250.
    EXPECT_EQ(eng::Log::count("    Tuong gman rung not found"), 2u);
    EXPECT_EQ(bar.HP, 190);
}

TEST_F(EnemyHpBarTest, HealthFollowsTheLevel) {
    EnemyHpBar& bar = makeBar(0);
    EXPECT_EQ(bar.HP, 250);
    GameData::getInstance().cLevel = 1;
    // initHP reads the level anew on each call and sets both the full and the current health.
    bar.initHP();
    EXPECT_EQ(bar.OriginHP, 950);
    EXPECT_EQ(bar.HP, 950);
    GameData::getInstance().cLevel = -1;  // the driver's test mode plays as the first level
    bar.initHP();
    EXPECT_EQ(bar.HP, 250);
}

}  // namespace
