// The HUD icons: unlock notices, dimming by price, hires and skills with their costs and scores,
// cool-downs per icon, the population cap, and taps in one frame that must not overspend.
#include <map>

#include "game/battle/TestGenerator.h"
#include "game/screens/IconHero.h"
#include "tests/game/screens/ScreensTestSupport.h"

using namespace screenstest;

namespace {

// Taps the icons through touchme and checks what each tap spends, spawns and reports. An icon's
// name chooses its action, GameData holds the coins, rage, population and level that all icons
// share, and probes stand for the top bar, tank, plane, notice and dialog. A physics step
// refreshes the dimming and empties the cool-down cover, so tests change the balance, run a step
// and then tap. A tap still has to check the balance itself, because another icon may have spent
// it since that step.
class IconTest : public ScreensTest {
protected:
    // The probes are made before the icons because makeIcon stores the notice and the dialog in
    // each one. The closing frame comes last, so the icons start with everything in place and
    // GameData at its initial values.
    void SetUp() override {
        ScreensTest::SetUp();
        object("GameMain").addComponent<TestGenerator>();
        for (const char* t : {"blademan", "pistolman", "bombman", "gunman", "sawman"}) {
            eng::GameObject& tmpl = object(t);
            tmpl.transform().setPosition({50, 0, 0});
        }
        topBar = &probe("PanelTopBar");
        tank = &probe("tank");
        plane = &probe("plane");
        tip = &probe("PanelTip");
        // The notice starts hidden, so a tap has to activate it before telling it anything.
        tip->gameObject().setActive(false);
        dialog = &probe("PanelConfirmSupport");
        dialog->gameObject().setActive(false);
        root = &canvas();
        for (const char* n : {"h1", "h2", "h3", "h4", "h5", "s1", "s2", "s3", "superBox", "other"}) icons[n] = &makeIcon(n);
        GameData& d = data();
        d.init();
        frames(1);
    }

    // The CanvasGroup and the image carry the dimming, and the filled iconmask child is the
    // cool-down cover. "other" has a name without an action and serves as the contrast to the
    // working icons.
    IconHero& makeIcon(const std::string& name) {
        eng::GameObject& g = ui(name, root);
        g.addComponent<eng::UIImage>();
        g.addComponent<eng::CanvasGroup>();
        auto* icon = g.addComponent<IconHero>();
        icon->panelTip = &tip->gameObject();
        icon->PanelConfirmSupport = &dialog->gameObject();
        auto& mask = image("iconmask", &g);
        mask.type = eng::ImageType::Filled;
        return *icon;
    }
    // 1 right after a use, 0 when the icon is ready again.
    float cover(const char* n) { return icons[n]->maskImage->fillAmount(); }
    static std::size_t heroes() { return eng::GameObject::findGameObjectsWithTag("Player").size(); }

    Probe *topBar = nullptr, *tank = nullptr, *plane = nullptr, *tip = nullptr, *dialog = nullptr;
    eng::GameObject* root = nullptr;
    std::map<std::string, IconHero*> icons;
};

TEST_F(IconTest, LockedIconsNameTheLevelThatUnlocksThem) {
    GameData& d = GameData::getInstance();
    // With coins and rage in plenty, only the level can be what stops a tap.
    d.coin = 100000;
    d.rage = 100000;
    steps(1);
    // The notice counts levels from one while cLevel counts from zero: s1 announces 2 and opens at
    // cLevel 1.
    std::vector<std::pair<const char*, std::int32_t>> locked = {{"h3", 2}, {"s1", 2}, {"superBox", 2}, {"h4", 3},
                                                                {"s2", 3}, {"h5", 4}, {"s3", 4}};
    for (auto [name, notice] : locked) {
        SCOPED_TRACE(name);
        tip->notUnlocked.clear();
        // Hidden again before each tap, so every icon has to show the notice on its own.
        tip->gameObject().setActive(false);
        icons[name]->touchme();
        EXPECT_TRUE(tip->gameObject().activeSelf()) << "the notice is shown before it is told";
        EXPECT_EQ(tip->notUnlocked, std::vector<std::int32_t>{notice});
    }
    EXPECT_EQ(heroes(), 0u);
    EXPECT_EQ(tank->startMoves + plane->startMoves, 0);
    EXPECT_EQ(d.rage, 100000);
    EXPECT_EQ(eng::Time::timeScale(), 1.0f);

    // A level further every lock opens in turn: at level 3 nothing is locked.
    d.cLevel = 3;
    // The cap is raised because the squad alone adds fifteen people.
    d.people = 1000;
    tip->notUnlocked.clear();
    for (const char* n : {"h3", "h4", "h5", "s1", "s2", "s3"}) icons[n]->touchme();
    EXPECT_TRUE(tip->notUnlocked.empty());
    // One hero each from h3, h4 and h5, and fifteen from the squad of s1.
    EXPECT_EQ(heroes(), 3u + 15u);
    EXPECT_EQ(tank->startMoves, 1);
    EXPECT_EQ(plane->startMoves, 1);
}

TEST_F(IconTest, AnIconIsDimmedWhileItsPriceIsNotMetAndATapThenDoesNothing) {
    GameData& d = GameData::getInstance();
    // One coin short of the price of 20.
    d.coin = 19;
    steps(1);
    EXPECT_FLOAT_EQ(icons["h1"]->img->color.a, 0.5f);
    EXPECT_FLOAT_EQ(icons["h1"]->canvasGroup->alpha, 0.3f);
    // Taken before the tap, since the refresh count keeps growing through the test.
    int refreshes = topBar->refreshViews;
    icons["h1"]->touchme();
    EXPECT_EQ(heroes(), 0u);
    EXPECT_EQ(d.coin, 19);
    EXPECT_FLOAT_EQ(cover("h1"), 0.0f);
    EXPECT_EQ(topBar->refreshViews, refreshes) << "a failed use stops the tap";

    // Exactly the price is enough, and the hire leaves 0.
    d.coin = 20;
    steps(1);
    EXPECT_FLOAT_EQ(icons["h1"]->img->color.a, 1.0f);
    EXPECT_FLOAT_EQ(icons["h1"]->canvasGroup->alpha, 1.0f);
    icons["h1"]->touchme();
    ASSERT_EQ(heroes(), 1u);
    EXPECT_TRUE(eng::GameObject::find("new_blademan"));
    EXPECT_EQ(d.coin, 0);
    EXPECT_EQ(d.nPeople, 1);
    EXPECT_EQ(d.heroBuild, 1);
    EXPECT_EQ(d.unitScore, 100);
    EXPECT_FLOAT_EQ(cover("h1"), 1.0f);

    // Rage skills dim by rage; superBox and other names keep their look.
    d.cLevel = 3;
    d.rage = 999;
    // An odd value that the step would overwrite if it dimmed this icon too.
    icons["superBox"]->img->color.a = 0.7f;
    steps(1);
    EXPECT_FLOAT_EQ(icons["s3"]->img->color.a, 0.5f);
    EXPECT_FLOAT_EQ(icons["superBox"]->img->color.a, 0.7f);
    EXPECT_FLOAT_EQ(icons["other"]->canvasGroup->alpha, 1.0f);
}

TEST_F(IconTest, EachIconCoolsDownInItsOwnNumberOfSteps) {
    GameData& d = GameData::getInstance();
    d.cLevel = 3;
    d.people = 100000;
    const std::pair<const char*, int> table[] = {{"h1", 51},  {"h2", 101},  {"h3", 501},  {"h4", 401},
                                                 {"h5", 2000}, {"s1", 2101}, {"s2", 1800}, {"s3", 2000}};
    for (auto [name, expected] : table) {
        SCOPED_TRACE(name);
        // Refilled for each icon, because the uses before it have spent from the same balance.
        d.coin = 100000;
        d.rage = 100000;
        steps(1);
        icons[name]->touchme();
        ASSERT_FLOAT_EQ(cover(name), 1.0f);
        // Counted after the first tap, so the units it brought are not mistaken for those of a
        // second one.
        std::size_t before = heroes();
        int n = 0;
        // The limit lies above the longest cool-down, 2101 steps, and ends the loop if a cover
        // never empties.
        while (cover(name) > 0 && n < 3000) {
            steps(1);
            ++n;
            if (n == 1) {
                icons[name]->touchme();
                EXPECT_EQ(heroes(), before) << "no use while the cover is not empty";
            }
        }
        EXPECT_EQ(n, expected);
    }
}

TEST_F(IconTest, HiresStopAtThePopulationCapButTheSquadDoesNot) {
    GameData& d = GameData::getInstance();
    d.coin = 1000;
    // The population sits exactly at its cap, which already refuses a hire.
    d.nPeople = d.people;
    steps(1);
    icons["h1"]->touchme();
    EXPECT_EQ(tip->peopleLimits, 1);
    EXPECT_TRUE(tip->gameObject().activeSelf());
    EXPECT_EQ(heroes(), 0u);
    // A refused hire takes neither coins nor a cool-down, so the icon can be used as soon as there
    // is room.
    EXPECT_EQ(d.coin, 1000);
    EXPECT_FLOAT_EQ(cover("h1"), 0.0f);

    d.cLevel = 1;
    d.rage = 1500;
    steps(1);
    icons["s1"]->touchme();
    EXPECT_EQ(d.rage, 0);
    EXPECT_EQ(d.otherScore, 1500);
    // The squad goes in on top of a full population of 5, past the cap.
    EXPECT_EQ(d.nPeople, 5 + 15);
    EXPECT_EQ(d.coin, 1000) << "the squad is free";
    auto blades = eng::GameObject::findGameObjectsWithTag("Player");
    ASSERT_EQ(blades.size(), 15u);
    std::vector<float> xs;
    for (auto* h : blades) xs.push_back(h->transform().position().x);
    float x0 = eng::GameObject::find("GameMain")->transform().position().x;
    // The first ten stand from the GameMain position to 0.9 right of it; the eleventh opens a
    // second group 1.0 to the left, which ends at 0.8 left. The indexes rely on the order in which
    // the tag search returns the heroes.
    EXPECT_NEAR(xs[0], x0, 1e-5);
    EXPECT_NEAR(xs[9], x0 + 0.9f, 1e-5);
    EXPECT_NEAR(xs[10], x0 - 1.0f, 1e-5);
    EXPECT_NEAR(xs[14], x0 - 0.8f, 1e-5);
    EXPECT_EQ(blades[0]->name(), "new_blademan");
    EXPECT_EQ(blades[14]->name(), "new_pistolman");
}

TEST_F(IconTest, TwoTapsInOneFrameNeverSpendTheSameCoinsOrRageTwice) {
    GameData& d = GameData::getInstance();
    d.cLevel = 3;
    d.people = 100;
    d.coin = 50;
    d.rage = 2000;
    steps(1);  // h1, h2, s1 and s3 are all judged affordable now
    // The first tap costs 40 and leaves 10, so the second, at 20, must be refused although the
    // last step found it affordable.
    icons["h2"]->touchme();
    icons["h1"]->touchme();
    EXPECT_EQ(d.coin, 10);
    EXPECT_EQ(heroes(), 1u);
    // Rage follows the same rule: 2000 - 1500 = 500, too little for s3, so the plane must not
    // start.
    icons["s1"]->touchme();
    icons["s3"]->touchme();
    EXPECT_EQ(d.rage, 500);
    EXPECT_EQ(plane->startMoves, 0);
}

TEST_F(IconTest, TankAndPlaneSkillsSpendRageAndScore) {
    GameData& d = GameData::getInstance();
    d.cLevel = 3;
    // Just enough for both skills together, and the rage spent returns one for one as score.
    d.rage = 3000;
    steps(1);
    icons["s2"]->touchme();
    icons["s3"]->touchme();
    EXPECT_EQ(tank->startMoves, 1);
    EXPECT_EQ(plane->startMoves, 1);
    EXPECT_EQ(d.rage, 0);
    EXPECT_EQ(d.otherScore, 3000);
    EXPECT_FLOAT_EQ(cover("s2"), 1.0f);
}

TEST_F(IconTest, TheSupportBoxIconPausesOpensTheDialogAndScoresEveryTime) {
    GameData& d = GameData::getInstance();
    d.cLevel = 1;
    // The second pass runs no step in between, so it also shows that this icon has no cool-down.
    for (int i = 1; i <= 2; ++i) {
        eng::Time::setTimeScale(1);
        dialog->gameObject().setActive(false);
        icons["superBox"]->touchme();
        EXPECT_EQ(eng::Time::timeScale(), 0.0f);
        EXPECT_TRUE(dialog->gameObject().activeSelf());
        // The probe's count adds up over the passes, one refresh for each opening.
        EXPECT_EQ(dialog->refreshViews, i);
        EXPECT_EQ(d.otherScore, 1000 * i);
    }
    EXPECT_FLOAT_EQ(d.timeScale, 1.0f) << "the icon pauses without saving the time scale";

    // A name without an action still refreshes the top bar, unlike a refused use, and adds no
    // score.
    int refreshes = topBar->refreshViews;
    icons["other"]->touchme();
    EXPECT_EQ(topBar->refreshViews, refreshes + 1);
    EXPECT_EQ(d.otherScore, 2000);
}

}  // namespace
