#pragma once
// Small helpers shared by the game's screens: labels from the language table, the first text
// inside an object, lookups by name and the level count of the scene's spawner.
#include <cstdint>
#include <string_view>

#include "engine/core/Core.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIImage.h"

class LevelGenerator;

namespace screens {

// Writes the language table's text of `key` into `label`. Without a language table in the scene
// (or without a label) the label keeps what it shows.
void setLabel(eng::Text* label, std::string_view key);
inline void setLabel(const eng::Ref<eng::Text>& label, std::string_view key) { setLabel(label.get(), key); }

// The text of `key` from the scene's language table; the key itself without a table.
std::string text(std::string_view key);

// The first text on `object` or below it, inactive ones included; null when there is none.
eng::Text* firstText(eng::GameObject* object);
inline eng::Text* firstText(const eng::Ref<eng::GameObject>& object) { return firstText(object.get()); }

// The object of that name: an active one first (GameObject::find), else the first one of the
// loaded scenes' hierarchy, inactive ones included. Null when there is none.
eng::GameObject* findAny(std::string_view name);

// The image on `object`, or null.
eng::UIImage* imageOf(eng::GameObject* object);

// Shows or hides an object that may be unset.
void setActive(const eng::Ref<eng::GameObject>& object, bool active);

// The number of levels: the wave tables of `generator`, else of the scene's spawner; 0 when the
// scene has none.
std::int32_t levelCount(LevelGenerator* generator);

// The time scale that a pause should restore: the current one, unless the game is already
// paused, in which case the last saved nonzero scale stays.
void saveTimeScale();

}  // namespace screens
