/*
 * Turns each frame's touches and wheel movement into handler calls on UI objects, and keeps the
 * single selection. process() drives it: pointers are routed first and typed text is delivered
 * afterwards, so the text goes to whichever field holds the focus once the presses are done. Each
 * finger has a record through which press, drag and release hand state to one another until its
 * touch ends. Callbacks may destroy objects, so targets are held in Ref and read again after a
 * call. A reset during routing is deferred, because the record in use must stay in place.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>
#include <exception>
#include <string>

#include "engine/base/Log.h"
#include "engine/input/Input.h"
#include "engine/ui/InputField.h"
#include "engine/ui/TextInput.h"
#include "engine/ui/UiInternal.h"
#include "engine/ui/UiSystem.h"

namespace eng {

namespace {

struct Pointer {
    PointerEventData data;
    // Marks that this frame's touch list contained the pointer; a record left unmarked has lost
    // its touch.
    bool seen = false;
};

// The last press of each finger, for click counts (a pointer's record ends with its touch).
struct LastPress {
    std::int32_t pointerId = 0;
    Ref<GameObject> object;
    float time = 0;
    std::int32_t count = 0;
};

struct State {
    std::vector<Pointer> pointers;
    std::vector<LastPress> lastPresses;
    Ref<GameObject> selected;
    // Refuses a setSelected() made from inside onSelect or onDeselect, which would nest one
    // selection change in another.
    bool selecting = false;
    bool processing = false;
    bool resetPending = false;  // a reset asked for by a callback while routing
    float dragThreshold = 10;
    std::vector<GameObject*> hits;
};

State& st() {
    static State s;
    return s;
}

void report(const Component& c, const char* callback, const char* what) {
    Log::error("Exception in " + c.typeName() + "." + callback + ": " + what);
}

// Calls `fn` on every enabled component of `g` implementing H. False when none did.
template <class H, class Fn>
bool execute(GameObject* g, const char* name, Fn&& fn) {
    if (!g) return false;
    // Turns null when a callback destroys the object, which ends the loop before `g` is read
    // again.
    Ref<GameObject> keep(g);
    bool any = false;
    // Indexed, with the size read each round, because a callback may add or remove components and
    // invalidate iterators.
    for (std::size_t i = 0; keep && i < g->components().size(); ++i) {
        Component* c = g->components()[i];
        if (!c->alive() || !c->isActiveAndEnabled()) continue;
        // The handler interfaces do not derive from Component, so only a dynamic cast can reach
        // them from one.
        H* h = dynamic_cast<H*>(c);
        if (!h) continue;
        any = true;
        try {
            fn(*h);
        } catch (const std::exception& e) {
            report(*c, name, e.what());
        } catch (...) {
            report(*c, name, "unknown exception");
        }
    }
    return any;
}

GameObject* hitAt(Vec2 p) {
    State& s = st();
    detail::uiRaycastAll(p, s.hits);
    return s.hits.empty() ? nullptr : s.hits.front();
}

// The reference lasts until a record is added or erased. Handlers cannot cause either while it is
// in use: nested process() calls return at once and reset() waits.
Pointer& pointerFor(std::int32_t id) {
    State& s = st();
    for (Pointer& p : s.pointers)
        if (p.data.pointerId == id) return p;
    s.pointers.emplace_back();
    s.pointers.back().data.pointerId = id;
    return s.pointers.back();
}

void press(Pointer& p, GameObject* over) {
    PointerEventData& e = p.data;
    e.eligibleForClick = true;
    e.delta = {};
    e.dragging = false;
    // Restored at each press, so a handler that clears it in onInitializePotentialDrag affects
    // that one press only.
    e.useDragThreshold = true;
    e.pressPosition = e.position;

    // A press on anything that is not the selection's own selectable clears the selection.
    Ref<GameObject> overRef(over);
    GameObject* selectable = EventSystem::handlerFor<SelectHandler>(over);
    if (selectable != EventSystem::currentSelected()) EventSystem::setSelected(nullptr);
    over = overRef.get();  // a deselect callback may have destroyed it

    GameObject* down = EventSystem::handlerFor<PointerDownHandler>(over);
    Ref<GameObject> downRef(down);
    execute<PointerDownHandler>(down, "onPointerDown", [&](PointerDownHandler& h) { h.onPointerDown(e); });
    over = overRef.get();
    down = downRef.get();
    // A pointer-down handler takes the press ahead of a click handler. If a child handles only the
    // down and its parent only the click, the child is recorded and release() finds no matching
    // click target.
    GameObject* pressed = down ? down : EventSystem::handlerFor<PointerClickHandler>(over);

    float now = Time::unscaledTime();
    LastPress* last = nullptr;
    for (LastPress& l : st().lastPresses)
        if (l.pointerId == e.pointerId) last = &l;
    if (!last) {
        st().lastPresses.push_back({e.pointerId, nullptr, 0, 0});
        last = &st().lastPresses.back();
    }
    // Counts quick presses on the same object: presses at 1.00, 1.20 and 1.45 s give 1, 2 and 3,
    // and one at 1.80 s, 0.35 s after the last, starts again at 1.
    last->count = (pressed && last->object.get() == pressed && now - last->time < 0.3f) ? last->count + 1 : 1;
    last->object = pressed;
    last->time = now;
    e.clickCount = last->count;
    e.clickTime = now;
    e.pointerPress = pressed;
    e.rawPointerPress = over;

    // Looked up separately from the press, so a button can hold the press while a scroll view
    // above it in the hierarchy holds the drag.
    e.pointerDrag = EventSystem::handlerFor<DragHandler>(over);
    execute<InitializePotentialDragHandler>(e.pointerDrag.get(), "onInitializePotentialDrag",
                                            [&](InitializePotentialDragHandler& h) { h.onInitializePotentialDrag(e); });
}

void drag(Pointer& p) {
    PointerEventData& e = p.data;
    GameObject* target = e.pointerDrag.get();
    if (!target || e.delta.sqrLength() <= 0) return;
    if (!e.dragging) {
        // Measured straight from the press point. With a threshold of 10, moving 6 pixels does
        // nothing; 5 more in the same direction make 11 and begin the drag, with onDrag following
        // in the same frame.
        float moved = (e.position - e.pressPosition).length();
        if (e.useDragThreshold && moved < st().dragThreshold) return;
        execute<BeginDragHandler>(target, "onBeginDrag", [&](BeginDragHandler& h) { h.onBeginDrag(e); });
        e.dragging = true;
    }
    // A drag taken by another object (a scroll view under a button) cancels the press.
    if (GameObject* pressed = e.pointerPress.get(); pressed && pressed != target) {
        execute<PointerUpHandler>(pressed, "onPointerUp", [&](PointerUpHandler& h) { h.onPointerUp(e); });
        e.eligibleForClick = false;
        e.pointerPress = nullptr;
        e.rawPointerPress = nullptr;
    }
    // Read again, since the callbacks above may have destroyed the target.
    if (e.pointerDrag)
        execute<DragHandler>(e.pointerDrag.get(), "onDrag", [&](DragHandler& h) { h.onDrag(e); });
}

// Calls pointer up, then click, then end drag. A null `over` has no click handler, so it can never
// produce a click.
void release(Pointer& p, GameObject* over, bool clickAllowed) {
    PointerEventData& e = p.data;
    GameObject* pressed = e.pointerPress.get();
    Ref<GameObject> overRef(over);
    execute<PointerUpHandler>(pressed, "onPointerUp", [&](PointerUpHandler& h) { h.onPointerUp(e); });
    pressed = e.pointerPress.get();  // either may have been destroyed by the handler
    GameObject* clickTarget = EventSystem::handlerFor<PointerClickHandler>(overRef.get());
    if (clickAllowed && pressed && pressed == clickTarget && e.eligibleForClick)
        execute<PointerClickHandler>(pressed, "onPointerClick", [&](PointerClickHandler& h) { h.onPointerClick(e); });
    // A press that never passed the threshold had no onBeginDrag, so it gets no onEndDrag either.
    if (e.dragging && e.pointerDrag)
        execute<EndDragHandler>(e.pointerDrag.get(), "onEndDrag", [&](EndDragHandler& h) { h.onEndDrag(e); });
    e.eligibleForClick = false;
    e.pointerPress = nullptr;
    e.rawPointerPress = nullptr;
    e.pointerDrag = nullptr;
    e.dragging = false;
}

void routePointers();
void deliverText();

}  // namespace

GameObject* EventSystem::currentSelected() {
    GameObject* g = st().selected.get();
    // An inactive selection is only hidden here, not forgotten: it is reported again if the object
    // is reactivated before the selection changes.
    return g && g->activeInHierarchy() ? g : nullptr;
}

void EventSystem::setSelected(GameObject* object) {
    State& s = st();
    if (s.selecting) {
        Log::warning("EventSystem::setSelected called while the selection is changing; ignored");
        return;
    }
    GameObject* current = s.selected.get();
    if (current == object) return;
    s.selecting = true;
    // Stored before the callbacks run, so onDeselect already sees the new selection and onSelect
    // finds its own object selected.
    s.selected = object;
    if (current) execute<DeselectHandler>(current, "onDeselect", [](DeselectHandler& h) { h.onDeselect(); });
    // The new object may have been destroyed, or the selection reset, by onDeselect; then onSelect
    // is skipped.
    if (object && s.selected.get() == object)
        execute<SelectHandler>(object, "onSelect", [](SelectHandler& h) { h.onSelect(); });
    s.selecting = false;
}

GameObject* EventSystem::raycast(Vec2 screen) { return hitAt(screen); }

void EventSystem::raycastAll(Vec2 screen, std::vector<GameObject*>& out) { detail::uiRaycastAll(screen, out); }

bool EventSystem::isPointerOverUI(std::int32_t pointerId) {
    if (pointerId < 0) return hitAt(Input::mousePosition()) != nullptr;
    for (const Touch& t : Input::touches())
        if (t.fingerId == pointerId) return hitAt(t.position) != nullptr;
    return false;
}

float EventSystem::dragThreshold() { return st().dragThreshold; }
// With 0, the first movement after the press begins a drag.
void EventSystem::setDragThreshold(float px) { st().dragThreshold = px >= 0 ? px : 0; }

void EventSystem::reset() {
    State& s = st();
    // Cleared directly, so no DeselectHandler runs.
    s.selected = nullptr;
    s.selecting = false;
    s.lastPresses.clear();
    // The pointers being routed stay valid until the routing ends.
    if (s.processing) s.resetPending = true;
    else s.pointers.clear();
}

void EventSystem::process() {
    State& s = st();
    if (s.processing) return;
    s.processing = true;
    routePointers();
    s.processing = false;
    if (s.resetPending) {
        s.resetPending = false;
        s.pointers.clear();
    }
    // Runs with `processing` already lowered, so a reset() from a text callback clears the
    // pointers at once.
    deliverText();
}

namespace {

void routePointers() {
    State& s = st();
    const std::vector<Touch>& touches = Input::touches();
    Vec2 scroll = Input::mouseScrollDelta();
    bool anyPointer = !touches.empty() || !s.pointers.empty() || scroll.sqrLength() > 0;
    // Hit tests need current rectangles, so layout comes first; a frame without pointers or wheel
    // movement skips it.
    if (anyPointer) UiSystem::updateLayout();

    for (Pointer& p : s.pointers) p.seen = false;
    for (std::size_t i = 0; i < touches.size() && !s.resetPending; ++i) {
        Touch t = touches[i];
        Pointer& p = pointerFor(t.fingerId);
        p.seen = true;
        PointerEventData& e = p.data;
        e.position = t.position;
        e.delta = t.deltaPosition;
        GameObject* over = hitAt(t.position);
        e.pointerEnter = over;
        switch (t.phase) {
            case TouchPhase::Began: press(p, over); break;
            case TouchPhase::Moved:
            case TouchPhase::Stationary: drag(p); break;
            case TouchPhase::Ended: release(p, over, true); break;
            case TouchPhase::Canceled: release(p, over, false); break;
        }
    }
    // Pointers whose touch is gone (ended and forgotten, or input reset): released without a click.
    for (std::size_t i = 0; i < s.pointers.size() && !s.resetPending;) {
        Pointer& p = s.pointers[i];
        bool ended = !p.seen;
        if (!ended) {
            for (const Touch& t : touches)
                if (t.fingerId == p.data.pointerId)
                    ended = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
        }
        if (ended) {
            // Touches that ended normally were released in the loop above and are only dropped
            // here. This call serves those that vanished while still holding a press or drag.
            if (!p.seen && (p.data.pointerPress || p.data.pointerDrag)) release(p, nullptr, false);
            // Erasing moves the next record into slot `i`, so the index advances only when nothing
            // was erased.
            s.pointers.erase(s.pointers.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }

    if (scroll.sqrLength() > 0 && !s.resetPending) {
        GameObject* over = hitAt(Input::mousePosition());
        GameObject* target = EventSystem::handlerFor<ScrollHandler>(over);
        // A fresh event, so the wheel carries no press or drag state from a finger.
        PointerEventData e;
        e.position = Input::mousePosition();
        e.scrollDelta = scroll;
        e.pointerEnter = over;
        execute<ScrollHandler>(target, "onScroll", [&](ScrollHandler& h) { h.onScroll(e); });
    }
}

void deliverText() {
    // Typed text goes to the focused field; without one it is dropped.
    if (TextInput::pending() == 0) return;
    std::vector<TextEvent> events;
    TextInput::take(events);
    for (const TextEvent& e : events) {
        // Looked up for each event because handling one can move the focus. For "a", Return, "b"
        // in a single-line field, Return ends the edit and "b" is dropped, unless a callback has
        // focused another field.
        InputField* f = InputField::focusedField();
        if (!f) break;
        f->processEvent(e);
    }
}

}  // namespace

}  // namespace eng
