// The screens' scene data: the title screen, the level menu and the battle HUD load without errors,
// and at a 16:9, a 4:3, a 19.5:9 and a portrait screen every button and toggle of every panel lies
// on the screen without covering another one that shows at the same time; and every text, as the
// screens fill it from the language table, fits its box.
#include <functional>
#include <sstream>

#include "tests/game/screens/ScreensTestSupport.h"

using namespace screenstest;

namespace {

struct Screen {
    int w, h;
};
constexpr Screen kScreens[] = {{1280, 720}, {1024, 768}, {2340, 1080}, {720, 1280}};

// Each panel of `root` as in play, one pass each: the tree as it first shows, then each inactive
// subtree shown alone (it and its parents active); `check` sees the panel, then the flags go back.
void forEachPanelShownAlone(eng::GameObject& root, const std::function<void(eng::GameObject&)>& check) {
    std::vector<eng::GameObject*> all;
    std::function<void(eng::GameObject&)> collect = [&](eng::GameObject& g) {
        all.push_back(&g);
        for (int i = 0; i < g.transform().childCount(); ++i) collect(g.transform().getChild(i)->gameObject());
    };
    collect(root);
    for (eng::GameObject* panel : all) {
        if (panel != &root && panel->activeSelf()) continue;  // each inactive subtree once, shown alone
        std::vector<std::pair<eng::GameObject*, bool>> shown;
        for (eng::Transform* t = &panel->transform(); t; t = t->parent()) {
            shown.emplace_back(&t->gameObject(), t->gameObject().activeSelf());
            t->gameObject().setActive(true);
        }
        check(*panel);
        for (auto it = shown.begin(); it != shown.end(); ++it) it->first->setActive(it->second);
    }
}

class LayoutTest : public ScreensTest {
protected:
    // The tree as it first shows, then each inactive subtree shown alone (with its parents): every
    // control on the screen, and none covering another of the same pass. Controls that take each
    // other's place (yes and no over start and continue, play over next) are never in one pass.
    static void checkControls(eng::GameObject& root, const std::string& where) {
        forEachPanelShownAlone(root, [&](eng::GameObject& panel) {
            eng::Canvas::forceUpdateCanvases();
            checkVisible(panel, where + " / " + panel.name());
        });
    }
    static void checkVisible(eng::GameObject& panel, const std::string& where) {
        std::vector<eng::Selectable*> controls;
        for (eng::Selectable* s : panel.getComponentsInChildren<eng::Selectable>(false)) controls.push_back(s);
        const float w = static_cast<float>(eng::Screen::width()), h = static_cast<float>(eng::Screen::height());
        for (std::size_t i = 0; i < controls.size(); ++i) {
            eng::Rect r = controls[i]->getComponent<eng::RectTransform>()->screenRect();
            const std::string name = controls[i]->gameObject().name();
            EXPECT_TRUE(r.xMin() >= -0.5f && r.yMin() >= -0.5f && r.xMax() <= w + 0.5f && r.yMax() <= h + 0.5f)
                << where << ": " << name << " leaves the screen";
            for (std::size_t j = i + 1; j < controls.size(); ++j) {
                eng::Rect o = controls[j]->getComponent<eng::RectTransform>()->screenRect();
                EXPECT_FALSE(r.overlaps(o))
                    << where << ": " << name << " covers " << controls[j]->gameObject().name();
            }
        }
    }
};

// Each panel of `root` shown as in play (the tree as it first shows, then each inactive subtree
// alone, with a frame so the screens fill their labels), its texts checked against their boxes.
void checkTexts(eng::GameObject& root, const std::string& where) {
    forEachPanelShownAlone(root, [&](eng::GameObject& panel) {
        eng::Engine::runFrames(1, 1.0f / 60.0f);
        eng::Canvas::forceUpdateCanvases();
        for (eng::Text* t : panel.getComponentsInChildren<eng::Text>(false)) {
            if (t->text.empty()) continue;
            const std::string label = where + " / " + panel.name() + ": " + t->gameObject().name() + " \"" + t->text + "\"";
            const eng::Rect box = t->getComponent<eng::RectTransform>()->rect();
            const std::string full = t->text;
            // No word wider than the box (wrapping would split it between letters)...
            std::istringstream words(full);
            for (std::string word; words >> word;) {
                t->text = word;
                EXPECT_LE(t->preferredWidth(), box.width + 1) << label << ": \"" << word << "\" is wider than its box";
            }
            t->text = full;
            // ...and the lines, as wrapped, no taller than it (or, not wrapping, no wider).
            if (t->horizontalOverflow == eng::HorizontalWrapMode::Overflow) {
                EXPECT_LE(t->preferredWidth(), box.width + 1) << label << " is wider than its box";
            }
            EXPECT_LE(t->preferredHeight(), box.height + 1) << label << " is taller than its box";
        }
    });
}

TEST_F(LayoutTest, EveryTextFromTheLanguageTableFitsItsBox) {
    for (const Screen& s : kScreens) {
        for (const char* scene : {"MainMenu", "LevelMenu"}) {
            const std::string where = std::string(scene) + " " + std::to_string(s.w) + "x" + std::to_string(s.h);
            SCOPED_TRACE(where);
            resetAll();
            eng::Screen::setSize(s.w, s.h);
            ASSERT_TRUE(eng::SceneManager::loadSceneNow(scene).ok);
            frames(1);
            // Every canvas of the scene: the screens' own and the shell's and dialogue's prefabs.
            // (Looked up again each time: a panel's frame may move on to another scene.)
            std::vector<std::string> canvases;
            for (eng::GameObject* root : eng::SceneManager::rootObjects())
                if (root->getComponent<eng::Canvas>()) canvases.push_back(root->name());
            for (const std::string& name : canvases) {
                ASSERT_EQ(eng::SceneManager::activeSceneName(), scene);
                for (eng::GameObject* root : eng::SceneManager::rootObjects())
                    if (root->name() == name) {
                        checkTexts(*root, where);
                        break;
                    }
            }
        }
        const std::string where = "GameHUD " + std::to_string(s.w) + "x" + std::to_string(s.h);
        SCOPED_TRACE(where);
        resetAll();
        eng::Screen::setSize(s.w, s.h);
        Localization* table = eng::GameObject::create("Localization").addComponent<Localization>();
        table->languages = {"texts/English.txt"};
        eng::LoadResult result;
        eng::GameObject* hud = eng::SceneManager::instantiatePrefabFromJson(
            eng::Resources::readText("prefabs/ui/GameHUD.json").value_or(""), nullptr, "prefabs/ui/GameHUD.json", &result);
        ASSERT_TRUE(hud) << result.error;
        frames(1);
        checkTexts(*hud, where);
        eng::GameObject* saveNotice = eng::SceneManager::instantiatePrefab("prefabs/ui/SaveNotice.json");
        ASSERT_TRUE(saveNotice);
        saveNotice->transform().find("box/Text")->gameObject().getComponent<eng::Text>()->text = Localization::Get("saveFailed");
        checkTexts(*saveNotice, where);
    }
}

TEST_F(LayoutTest, EveryControlFitsEachScreenShape) {
    for (const Screen& s : kScreens) {
        for (const char* scene : {"MainMenu", "LevelMenu"}) {
            const std::string where = std::string(scene) + " " + std::to_string(s.w) + "x" + std::to_string(s.h);
            SCOPED_TRACE(where);
            resetAll();
            eng::Screen::setSize(s.w, s.h);
            auto r = eng::SceneManager::loadSceneNow(scene);
            ASSERT_TRUE(r.ok) << r.error;
            frames(1);
            checkControls(*eng::GameObject::find("Canvas"), where);
        }
        const std::string where = "GameHUD " + std::to_string(s.w) + "x" + std::to_string(s.h);
        SCOPED_TRACE(where);
        resetAll();
        eng::Screen::setSize(s.w, s.h);
        eng::LoadResult result;
        eng::GameObject* hud = eng::SceneManager::instantiatePrefabFromJson(
            eng::Resources::readText("prefabs/ui/GameHUD.json").value_or(""), nullptr, "prefabs/ui/GameHUD.json", &result);
        ASSERT_TRUE(hud) << result.error;
        frames(1);
        checkControls(*hud, where);
    }
}

}  // namespace
