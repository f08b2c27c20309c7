/*
 * Null-tolerant helpers that let screens work in scenes lacking a language table, a spawner or a
 * named object. Labels and texts go through the scene's Localization instance, fetched anew on
 * each call, so no table pointer is kept here.
 */
#include "game/screens/ScreenUtil.h"

#include <string>

#include "engine/data/SceneManager.h"
#include "game/battle/GameData.h"
#include "game/battle/LevelGenerator.h"
#include "game/battle/Localization.h"

namespace screens {

void setLabel(eng::Text* label, std::string_view key) {
    if (!label) return;
    Localization* table = Localization::Instance();
    if (!table) return;
    label->text = table->GetString(key);
}

std::string text(std::string_view key) {
    Localization* table = Localization::Instance();
    return table ? table->GetString(key) : std::string(key);
}

eng::Text* firstText(eng::GameObject* object) {
    return object ? object->getComponentInChildren<eng::Text>(true) : nullptr;
}

eng::GameObject* findAny(std::string_view name) {
    if (eng::GameObject* g = eng::GameObject::find(name)) return g;
    // Each root's own name is tested before its descendants, and the roots are searched in order,
    // so with duplicate names the earlier root's match wins.
    for (eng::GameObject* root : eng::SceneManager::rootObjects()) {
        if (root->name() == name) return root;
        if (eng::Transform* t = root->transform().findInDescendants(name)) return &t->gameObject();
    }
    return nullptr;
}

eng::UIImage* imageOf(eng::GameObject* object) { return object ? object->getComponent<eng::UIImage>() : nullptr; }

void setActive(const eng::Ref<eng::GameObject>& object, bool active) {
    if (eng::GameObject* g = object.get()) g->setActive(active);
}

std::int32_t levelCount(LevelGenerator* generator) {
    if (!generator) generator = eng::findObjectOfType<LevelGenerator>();
    return generator ? static_cast<std::int32_t>(generator->danhSachWave.size()) : 0;
}

void saveTimeScale() {
    // At speed 3 this stores 3; called again at scale 0, it leaves that 3 in place.
    float now = eng::Time::timeScale();
    if (now != 0) GameData::getInstance().timeScale = now;
}

}  // namespace screens
