#pragma once
// Shared between the UI's own .cpp files.
#include <cstdint>
#include <vector>

#include "engine/core/Core.h"

namespace eng {
class RectTransform;
class Canvas;
}  // namespace eng

namespace eng::detail {

// Every element taking presses at a screen point, topmost first (runs the UI pass first when it
// has not run this frame).
void uiRaycastAll(Vec2 screen, std::vector<GameObject*>& out);

// What a component is, as far as the UI passes care. The passes visit every component of every
// UI object each frame; a dynamic_cast per question would dominate, so the answer is worked out
// once per component type and looked up by its TypeInfo.
enum UiKind : std::uint32_t {
    kUiRect = 1u << 0,
    kUiCanvas = 1u << 1,
    kUiCanvasGroup = 1u << 2,
    kUiSelectable = 1u << 3,
    kUiGraphic = 1u << 4,
    kUiInputField = 1u << 5,
    kUiLayoutGroup = 1u << 6,
    kUiFitter = 1u << 7,
    kUiLayoutElement = 1u << 8,
    kUiScaler = 1u << 9,
};
std::uint32_t uiKinds(const Component& c);

// The first live component of that kind on the object (T must be the kind's type or a base).
template <class T>
T* uiFind(const GameObject& g, std::uint32_t kind) {
    for (Component* c : g.components())
        if (c->alive() && (uiKinds(*c) & kind)) return static_cast<T*>(c);
    return nullptr;
}

RectTransform* rectOf(const GameObject& g);

}  // namespace eng::detail
