/*
 * Collects keyboard, mouse and touch events in a queue and turns them into one steady picture per
 * frame. The inject functions only append; update(), hooked to the start of the frame, clears the
 * last frame's edges, replays the queue in order and rebuilds the visible touch list, and the
 * getters read that result. Mouse button 0 can also act as a touch. A finger that ends and starts
 * again too quickly has its later events carried over, so that the start and the end of a touch
 * each get a frame of their own.
 */
#include "engine/input/Input.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"

namespace eng {
namespace {

constexpr int kButtons = 5;

// `id` is a key code, a button index or a finger id, depending on `kind`; `x` and `y` are a
// position, or the amounts for Scroll.
struct Event {
    // FingerTouch and MouseTouch carry a TouchOp in `op`; MouseTouch only ever waits in the carry.
    enum Kind { Key, MouseMove, MouseButton, MouseButtonAt, Scroll, FingerTouch, MouseTouch, FocusLost };
    Kind kind;
    std::int32_t id = 0;
    bool down = false;
    float x = 0, y = 0;
    int op = 0;
};

struct TouchSlot {
    Touch touch;
    bool mouse = false;
    bool began = false;      // began during this update
    bool final = false;      // shows Ended or Canceled this frame, gone next frame
    bool endNext = false;    // ended in the same update it began: show the end next frame
    bool cancelNext = false;
    Vec2 previous;
};

struct State {
    std::vector<Event> queue, work, carry;
    // `held` is kept sorted for the binary search in getKey(); `down` and `up` are filled anew by
    // each update.
    std::vector<KeyCode> held, down, up;
    bool buttonHeld[kButtons] = {}, buttonDown[kButtons] = {}, buttonUp[kButtons] = {};
    Vec2 mouse, mousePrevious, scroll;
    bool mousePresent = true, touchSupported = false, mouseAsTouch = true;
    std::vector<TouchSlot> touches;
    std::vector<Touch> visible;
};

State& st() {
    static State s;
    return s;
}

bool contains(const std::vector<KeyCode>& v, KeyCode k) { return std::find(v.begin(), v.end(), k) != v.end(); }

// `mouse` is part of the key because the mouse touch uses id 0, which a finger may have as well. A
// slot waiting to end (`endNext`) still counts as active.
TouchSlot* findActive(State& s, std::int32_t id, bool mouse) {
    for (auto& t : s.touches)
        if (t.mouse == mouse && t.touch.fingerId == id && !t.final) return &t;
    return nullptr;
}

bool hasFinal(State& s, std::int32_t id, bool mouse) {
    for (auto& t : s.touches)
        if (t.mouse == mouse && t.touch.fingerId == id && t.final) return true;
    return false;
}

enum class TouchOp { Down, Move, Up, Cancel };

// One change to a touch. A finger whose previous touch is still being reported (it ends this
// frame, or ended in the same update it began) cannot start again yet: that change, and every
// later change of the same finger in this update, waits for the next frame.
void touchEvent(State& s, TouchOp op, std::int32_t id, bool mouse, float x, float y) {
    // Keeps a finger's events in order: once one waits, the later ones join it. For down, up,
    // down, up in a single update, the first pair gives Began now and Ended next frame; the second
    // pair is carried twice and shows Began in the third frame and Ended in the fourth.
    bool carried = std::any_of(s.carry.begin(), s.carry.end(), [&](const Event& e) {
        return e.id == id && (e.kind == Event::MouseTouch) == mouse && e.kind != Event::Key;
    });
    TouchSlot* t = findActive(s, id, mouse);
    if (op == TouchOp::Down && !carried && ((t && t->endNext) || (!t && hasFinal(s, id, mouse)))) carried = true;
    if (carried) {
        Event e{mouse ? Event::MouseTouch : Event::FingerTouch, id, false, x, y};
        e.op = static_cast<int>(op);
        s.carry.push_back(e);
        return;
    }
    switch (op) {
        case TouchOp::Down: {
            if (t) {  // a second press of a finger already down: it just moves
                t->touch.position = t->touch.rawPosition = {x, y};
                return;
            }
            TouchSlot n;
            n.mouse = mouse;
            n.began = true;
            n.touch.fingerId = id;
            n.touch.phase = TouchPhase::Began;
            n.touch.position = n.touch.rawPosition = n.previous = {x, y};
            s.touches.push_back(n);
            return;
        }
        case TouchOp::Move:
            if (t && !t->endNext) t->touch.position = t->touch.rawPosition = {x, y};
            return;
        case TouchOp::Up:
        case TouchOp::Cancel:
            if (!t || t->endNext) return;
            // The press must be seen for a frame first, so its end is put off to the next update.
            // The slot keeps its last position, as the coordinates of an Up or Cancel are not
            // used.
            if (t->began) {
                t->endNext = true;
                t->cancelNext = op == TouchOp::Cancel;
            } else {
                t->final = true;
                t->touch.phase = op == TouchOp::Cancel ? TouchPhase::Canceled : TouchPhase::Ended;
            }
            return;
    }
}

void keyEvent(State& s, KeyCode k, bool down) {
    if (k == KeyCode::None) return;
    if (down) {
        if (contains(s.held, k)) return;  // auto-repeat
        s.held.insert(std::lower_bound(s.held.begin(), s.held.end(), k), k);
        // Press and release in one update leave the key in both `down` and `up` but not in `held`,
        // so a quick tap still shows. The test keeps a key pressed twice from being listed twice.
        if (!contains(s.down, k)) s.down.push_back(k);
    } else {
        auto it = std::find(s.held.begin(), s.held.end(), k);
        if (it == s.held.end()) return;
        s.held.erase(it);
        if (!contains(s.up, k)) s.up.push_back(k);
    }
}

void buttonEvent(State& s, int b, bool down) {
    if (b < 0 || b >= kButtons) return;
    if (down) {
        if (s.buttonHeld[b]) return;
        s.buttonHeld[b] = s.buttonDown[b] = true;
        if (b == 0 && s.mouseAsTouch) touchEvent(s, TouchOp::Down, 0, true, s.mouse.x, s.mouse.y);
    } else {
        if (!s.buttonHeld[b]) return;
        s.buttonHeld[b] = false;
        s.buttonUp[b] = true;
        // Sent even with `mouseAsTouch` off, so that a touch begun before the switch still ends;
        // with no such touch it does nothing.
        if (b == 0) touchEvent(s, TouchOp::Up, 0, true, 0, 0);
    }
}

void push(Event e) { st().queue.push_back(e); }

}  // namespace

bool Input::getKey(KeyCode key) {
    // The mouse buttons have key codes but are kept apart from `held`: Mouse2 reads button 2.
    if (key >= KeyCode::Mouse0 && key <= KeyCode::Mouse4) return getMouseButton(static_cast<int>(key) - static_cast<int>(KeyCode::Mouse0));
    return std::binary_search(st().held.begin(), st().held.end(), key);
}
bool Input::getKeyDown(KeyCode key) {
    if (key >= KeyCode::Mouse0 && key <= KeyCode::Mouse4) return getMouseButtonDown(static_cast<int>(key) - static_cast<int>(KeyCode::Mouse0));
    return contains(st().down, key);
}
bool Input::getKeyUp(KeyCode key) {
    if (key >= KeyCode::Mouse0 && key <= KeyCode::Mouse4) return getMouseButtonUp(static_cast<int>(key) - static_cast<int>(KeyCode::Mouse0));
    return contains(st().up, key);
}

bool Input::anyKey() {
    const State& s = st();
    return !s.held.empty() || std::any_of(std::begin(s.buttonHeld), std::end(s.buttonHeld), [](bool b) { return b; });
}

bool Input::anyKeyDown() {
    const State& s = st();
    return !s.down.empty() || std::any_of(std::begin(s.buttonDown), std::end(s.buttonDown), [](bool b) { return b; });
}

const std::vector<KeyCode>& Input::heldKeys() { return st().held; }

Vec2 Input::mousePosition() { return st().mouse; }
bool Input::getMouseButton(int b) { return b >= 0 && b < kButtons && st().buttonHeld[b]; }
bool Input::getMouseButtonDown(int b) { return b >= 0 && b < kButtons && st().buttonDown[b]; }
bool Input::getMouseButtonUp(int b) { return b >= 0 && b < kButtons && st().buttonUp[b]; }
Vec2 Input::mouseScrollDelta() { return st().scroll; }
bool Input::mousePresent() { return st().mousePresent; }
bool Input::touchSupported() { return st().touchSupported; }

float Input::getAxisRaw(std::string_view axis) {
    const State& s = st();
    auto held = [](KeyCode a, KeyCode b) { return getKey(a) || getKey(b); };
    if (axis == "Mouse ScrollWheel") return s.scroll.y;
    if (axis == "Mouse X") return s.mouse.x - s.mousePrevious.x;
    if (axis == "Mouse Y") return s.mouse.y - s.mousePrevious.y;
    // Opposite keys cancel: D alone gives 1, D with the left arrow gives 0.
    if (axis == "Horizontal")
        return (held(KeyCode::RightArrow, KeyCode::D) ? 1.0f : 0.0f) - (held(KeyCode::LeftArrow, KeyCode::A) ? 1.0f : 0.0f);
    if (axis == "Vertical")
        return (held(KeyCode::UpArrow, KeyCode::W) ? 1.0f : 0.0f) - (held(KeyCode::DownArrow, KeyCode::S) ? 1.0f : 0.0f);
    return 0;
}

int Input::touchCount() { return static_cast<int>(st().visible.size()); }

Touch Input::getTouch(int index) {
    const auto& v = st().visible;
    return index >= 0 && index < static_cast<int>(v.size()) ? v[index] : Touch{};
}

const std::vector<Touch>& Input::touches() { return st().visible; }

void Input::update(float frameSeconds) {
    State& s = st();
    s.down.clear();
    s.up.clear();
    std::fill(std::begin(s.buttonDown), std::end(s.buttonDown), false);
    std::fill(std::begin(s.buttonUp), std::end(s.buttonUp), false);
    s.scroll = {};
    s.mousePrevious = s.mouse;

    // These were shown as Ended or Canceled last frame. They go before the events are replayed,
    // which frees their finger ids for a new press.
    std::erase_if(s.touches, [](const TouchSlot& t) { return t.final; });
    for (auto& t : s.touches) {
        t.previous = t.touch.position;
        t.began = false;
        // Ends put off by the last update take effect now, before the events, so a new press of
        // that finger meets a final slot and waits.
        if (t.endNext) {
            t.endNext = false;
            t.final = true;
            t.touch.phase = t.cancelNext ? TouchPhase::Canceled : TouchPhase::Ended;
        }
    }

    s.work.swap(s.queue);
    s.queue.clear();
    s.carry.clear();
    for (const Event& e : s.work) {
        switch (e.kind) {
            case Event::Key: keyEvent(s, static_cast<KeyCode>(e.id), e.down); break;
            case Event::MouseMove:
                s.mouse = {e.x, e.y};
                if (s.buttonHeld[0]) touchEvent(s, TouchOp::Move, 0, true, e.x, e.y);
                break;
            case Event::MouseButtonAt:
                // The position is set before the button, so a touch begun by this press starts at
                // the given point and not at the old mouse position.
                s.mouse = {e.x, e.y};
                if (s.buttonHeld[0]) touchEvent(s, TouchOp::Move, 0, true, e.x, e.y);
                buttonEvent(s, e.id, e.down);
                break;
            case Event::MouseButton: buttonEvent(s, e.id, e.down); break;
            case Event::Scroll:
                s.scroll.x += e.x;
                s.scroll.y += e.y;
                break;
            case Event::FingerTouch:
            case Event::MouseTouch:
                touchEvent(s, static_cast<TouchOp>(e.op), e.id, e.kind == Event::MouseTouch, e.x, e.y);
                break;
            case Event::FocusLost: {
                // Walks a copy, as keyEvent() erases from `held`. Each held key gets a normal
                // release, so getKeyUp() reports it.
                for (KeyCode k : std::vector<KeyCode>(s.held)) keyEvent(s, k, false);
                for (int b = 0; b < kButtons; ++b)
                    if (s.buttonHeld[b]) {
                        // Set directly and not through buttonEvent(), which would send an Up: the
                        // loop below has to cancel the mouse touch, not end it.
                        s.buttonHeld[b] = false;
                        s.buttonUp[b] = true;
                    }
                for (std::size_t i = 0; i < s.touches.size(); ++i)
                    if (!s.touches[i].final)
                        touchEvent(s, TouchOp::Cancel, s.touches[i].touch.fingerId, s.touches[i].mouse, 0, 0);
                break;
            }
        }
    }
    s.work.clear();
    // Events that must wait for a finger's previous touch to go come first next frame.
    s.queue.insert(s.queue.begin(), s.carry.begin(), s.carry.end());

    s.visible.clear();
    // The mouse comes first, then the fingers in the order they were pressed, so a mouse touch is
    // always at index 0.
    for (int pass = 0; pass < 2; ++pass) {
        for (auto& t : s.touches) {
            if (t.mouse != (pass == 0)) continue;
            Touch& touch = t.touch;
            // Only a touch with no start or end in this frame is judged by movement: a new one
            // stays Began even if it moved, and a final one keeps Ended or Canceled.
            if (!t.final && !t.began && !t.endNext) {
                touch.phase = touch.position == t.previous ? TouchPhase::Stationary : TouchPhase::Moved;
            } else if (t.began) {
                touch.phase = TouchPhase::Began;
            }
            // Going from (10, 10) to (14, 7) gives (4, -3). A new touch reports zero even if it
            // moved in the update it began.
            touch.deltaPosition = t.began ? Vec2{} : Vec2{touch.position.x - t.previous.x, touch.position.y - t.previous.y};
            touch.deltaTime = frameSeconds;
            s.visible.push_back(touch);
        }
    }
}

void Input::reset() {
    State& s = st();
    // These are settings, not input, so they outlast the reset. Queued events and held keys are
    // dropped without any release being reported.
    bool present = s.mousePresent, touch = s.touchSupported, asTouch = s.mouseAsTouch;
    s = State{};
    s.mousePresent = present;
    s.touchSupported = touch;
    s.mouseAsTouch = asTouch;
}

namespace {
// 0 means not installed, so a repeated install() or uninstall() does nothing.
HookId g_hook = 0;
}

void Input::install() {
    if (g_hook) return;
    g_hook = Engine::addHook(FrameStage::BeginFrame, [] { update(Time::unscaledDeltaTime()); });
}

void Input::uninstall() {
    if (g_hook) Engine::removeHook(g_hook);
    g_hook = 0;
}

// Injected events change nothing until the next update, which replays them in the order they came.
void Input::injectKey(KeyCode key, bool down) { push({Event::Key, static_cast<std::int32_t>(key), down}); }
void Input::injectMouseMove(float x, float y) { push({Event::MouseMove, 0, false, x, y}); }
void Input::injectMouseButton(int button, bool down) { push({Event::MouseButton, button, down}); }
void Input::injectMouseButton(int button, bool down, float x, float y) { push({Event::MouseButtonAt, button, down, x, y}); }
void Input::injectScroll(float dx, float dy) { push({Event::Scroll, 0, false, dx, dy}); }
void Input::injectTouchDown(std::int32_t id, float x, float y) { push({Event::FingerTouch, id, true, x, y, int(TouchOp::Down)}); }
void Input::injectTouchMove(std::int32_t id, float x, float y) { push({Event::FingerTouch, id, false, x, y, int(TouchOp::Move)}); }
void Input::injectTouchUp(std::int32_t id) { push({Event::FingerTouch, id, false, 0, 0, int(TouchOp::Up)}); }
void Input::injectTouchCancel(std::int32_t id) { push({Event::FingerTouch, id, false, 0, 0, int(TouchOp::Cancel)}); }
void Input::injectFocusLost() { push({Event::FocusLost}); }
void Input::setMousePresent(bool present) { st().mousePresent = present; }
void Input::setTouchSupported(bool supported) { st().touchSupported = supported; }
// Acts at once, without the queue. Turning it off during a press leaves the current mouse touch
// running until the button is released.
void Input::setMouseAsTouch(bool on) { st().mouseAsTouch = on; }

}  // namespace eng
