#pragma once
// Keyboard, mouse and touches as the game sees them in one frame.
//
// Events (from the window's event pump, or injected by tests through the same calls) queue up
// between frames; `Input::update()`, run once at the start of every frame, applies them in order,
// so everything read during a frame — `update`, every fixed step, routines — sees the same state:
// - keys: held (`getKey`, `heldKeys`), went down this frame (`getKeyDown`), went up this frame
//   (`getKeyUp`). A key pressed and released between two frames is down and up in the same frame
//   and not held. Escape is the back key.
// - the mouse is the first touch: a press begins touch 0, moving while pressed makes it Moved,
//   holding still Stationary, the release Ended (a press and release between two frames shows
//   Began, then Ended the frame after, so a tap is never lost); losing focus cancels every touch
//   (Canceled) and releases every key and button. A touch that ended or was cancelled is listed
//   for that one frame, then gone. Injected finger touches follow the mouse touch in the list.
// - positions are screen pixels with the origin at the bottom-left corner.
// Main thread only.
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/input/KeyCode.h"

namespace eng {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    std::int32_t fingerId = 0;
    Vec2 position;
    Vec2 deltaPosition;  // movement since the previous frame (zero when it began)
    Vec2 rawPosition;
    float deltaTime = 0;       // seconds since the touch last changed
    std::int32_t tapCount = 1;
    TouchPhase phase = TouchPhase::Began;
};

class Input {
public:
    // Keys.
    static bool getKey(KeyCode key);
    static bool getKeyDown(KeyCode key);
    static bool getKeyUp(KeyCode key);
    static bool anyKey();      // any key or mouse button held
    static bool anyKeyDown();  // any key or mouse button went down this frame
    static const std::vector<KeyCode>& heldKeys();  // sorted, no repeats

    // Mouse (button 0 left, 1 right, 2 middle).
    static Vec2 mousePosition();
    static bool getMouseButton(int button);
    static bool getMouseButtonDown(int button);
    static bool getMouseButtonUp(int button);
    static Vec2 mouseScrollDelta();  // wheel steps this frame (y up is away from the user)
    // "Mouse ScrollWheel" (wheel y), "Mouse X"/"Mouse Y" (pointer movement in pixels),
    // "Horizontal"/"Vertical" (arrows or WASD: -1, 0, 1); 0 for any other name.
    static float getAxisRaw(std::string_view axis);
    static bool mousePresent();
    static bool touchSupported();

    // Touches.
    static int touchCount();
    static Touch getTouch(int index);  // a default touch for an index out of range
    static const std::vector<Touch>& touches();
    static bool multiTouchEnabled() { return true; }

    // Frame step: applies the queued events. The engine runs it at the start of every frame;
    // `frameSeconds` is the real time since the previous one (for Touch::deltaTime).
    static void update(float frameSeconds = 0);
    // Forgets all state and queued events (tests, scene-independent restarts).
    static void reset();
    // Puts `update` in the frame loop's BeginFrame stage (once; harmless to call again).
    static void install();
    static void uninstall();

    // Event feed, used by the window's event pump and by tests; takes effect at the next update.
    static void injectKey(KeyCode key, bool down);
    static void injectKeyDown(KeyCode key) { injectKey(key, true); }
    static void injectKeyUp(KeyCode key) { injectKey(key, false); }
    static void injectMouseMove(float x, float y);
    static void injectMouseButton(int button, bool down);
    static void injectMouseButton(int button, bool down, float x, float y);
    static void injectScroll(float dx, float dy);
    static void injectTouchDown(std::int32_t fingerId, float x, float y);
    static void injectTouchMove(std::int32_t fingerId, float x, float y);
    static void injectTouchUp(std::int32_t fingerId);
    static void injectTouchCancel(std::int32_t fingerId);
    static void injectFocusLost();  // releases keys and buttons, cancels touches
    static void setMousePresent(bool present);
    static void setTouchSupported(bool supported);
    // When off, the mouse does not stand in for a touch (on by default).
    static void setMouseAsTouch(bool on);
};

}  // namespace eng
