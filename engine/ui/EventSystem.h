#pragma once
// Pointer events for the UI, and the current selection.
//
// Each frame (the UI's BeginFrame hook, see UiSystem.h) every touch of Input — the mouse is the
// first touch — is routed:
// - the press goes to the topmost element under the pointer that takes presses: canvases by
//   sorting order, then hierarchy order inside a canvas (later siblings on top). Graphics with
//   `raycastTarget` on enabled components of active objects take presses, whatever their alpha;
//   a CanvasGroup with blocksRaycasts off lets presses through its subtree; clipping
//   (RectMask2D, scroll views) hides the clipped parts from presses too.
// - handlers are found from the pressed object upwards: the first object (itself or a parent)
//   with an enabled component implementing the handler receives it — pressing a button's label
//   presses the button. Every enabled component on that object implementing it is called.
// - a click is a press and a release on the same click handler; a drag that begins on another
//   object (a scroll view under a button) cancels the press (pointer up, no click).
// - the press changes the selection: the pressed selectable is selected (an input field then
//   takes the keyboard); a press elsewhere clears it.
// - the wheel scrolls the scroll handler under the mouse.
//
// Components receive events by implementing these interfaces next to Component, e.g.
// `class Knob : public eng::Component, public eng::PointerClickHandler`. Callbacks may destroy
// objects; an exception thrown by one is logged and the routing goes on.
#include <cstdint>
#include <vector>

#include "engine/core/Core.h"

namespace eng {

struct PointerEventData {
    std::int32_t pointerId = 0;  // the touch's finger id
    Vec2 position;               // screen pixels, origin bottom-left
    Vec2 delta;                  // movement since the previous frame
    Vec2 pressPosition;
    Vec2 scrollDelta;
    float clickTime = 0;         // unscaled time of the last click
    std::int32_t clickCount = 0;
    bool dragging = false;
    bool eligibleForClick = false;
    bool useDragThreshold = true;  // a handler may clear it in onInitializePotentialDrag
    Ref<GameObject> pointerEnter;    // the object under the pointer
    Ref<GameObject> pointerPress;    // the object that took the press (null once cancelled)
    Ref<GameObject> rawPointerPress; // the object hit at the press
    Ref<GameObject> pointerDrag;     // the object that takes the drag
};

class PointerDownHandler {
public:
    virtual ~PointerDownHandler() = default;
    virtual void onPointerDown(PointerEventData& e) = 0;
};
class PointerUpHandler {
public:
    virtual ~PointerUpHandler() = default;
    virtual void onPointerUp(PointerEventData& e) = 0;
};
class PointerClickHandler {
public:
    virtual ~PointerClickHandler() = default;
    virtual void onPointerClick(PointerEventData& e) = 0;
};
class InitializePotentialDragHandler {
public:
    virtual ~InitializePotentialDragHandler() = default;
    virtual void onInitializePotentialDrag(PointerEventData& e) = 0;
};
class BeginDragHandler {
public:
    virtual ~BeginDragHandler() = default;
    virtual void onBeginDrag(PointerEventData& e) = 0;
};
class DragHandler {
public:
    virtual ~DragHandler() = default;
    virtual void onDrag(PointerEventData& e) = 0;
};
class EndDragHandler {
public:
    virtual ~EndDragHandler() = default;
    virtual void onEndDrag(PointerEventData& e) = 0;
};
class ScrollHandler {
public:
    virtual ~ScrollHandler() = default;
    virtual void onScroll(PointerEventData& e) = 0;
};
class SelectHandler {
public:
    virtual ~SelectHandler() = default;
    virtual void onSelect() = 0;
};
class DeselectHandler {
public:
    virtual ~DeselectHandler() = default;
    virtual void onDeselect() = 0;
};

class EventSystem {
public:
    // The selected object (null when none, or once it is destroyed or deactivated).
    static GameObject* currentSelected();
    // Selects `object` (null clears): the old selection's DeselectHandlers run, then the new one's
    // SelectHandlers (an InputField takes the keyboard). Selecting the current selection again
    // does nothing.
    static void setSelected(GameObject* object);

    // Is the pointer over an element that takes presses? pointerId -1 means the mouse (or the
    // first touch); otherwise the touch with that finger id (false when there is none).
    static bool isPointerOverUI(std::int32_t pointerId = -1);
    // The topmost element taking presses at a screen point, or null.
    static GameObject* raycast(Vec2 screen);
    // Every element taking presses at the point, topmost first.
    static void raycastAll(Vec2 screen, std::vector<GameObject*>& out);

    // One frame of routing (the UI hook runs it after Input::update).
    static void process();
    // Forgets the pointers in flight and the selection (Engine::reset does it too).
    static void reset();

    // Pixels a pointer must travel before a drag begins.
    static float dragThreshold();
    static void setDragThreshold(float pixels);

    // The first object from `object` upwards with an enabled component implementing H.
    template <class H>
    static GameObject* handlerFor(GameObject* object) {
        for (GameObject* g = object; g; g = g->transform().parent() ? &g->transform().parent()->gameObject() : nullptr)
            if (hasHandler<H>(*g)) return g;
        return nullptr;
    }
    template <class H>
    static bool hasHandler(const GameObject& g) {
        for (Component* c : g.components())
            if (c->alive() && c->isActiveAndEnabled() && dynamic_cast<H*>(c)) return true;
        return false;
    }
};

}  // namespace eng
