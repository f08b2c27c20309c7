#pragma once
// Typed text for input fields. The platform's text-input events (SDL_TEXTINPUT: composed text in
// UTF-8, with the keyboard layout and input methods applied) and the editing keys queue here in
// order until the UI hands them to the focused InputField once per frame; with no field focused
// they are dropped.
//
// The application forwards every SDL event to `feedSdlEvent` (it takes SDL_TEXTINPUT and the
// key-down events of Backspace, Delete, Return/Enter, arrows, Home and End, auto-repeat
// included; other events are ignored and it returns false). Tests inject with injectText and
// injectKey. Text is checked: invalid UTF-8 bytes and control characters are dropped.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

enum class TextKey : std::uint8_t { Backspace, Delete, Return, Left, Right, Home, End };

struct TextEvent {
    bool isKey = false;
    TextKey key = TextKey::Backspace;
    std::string text;  // valid UTF-8, no control characters
};

class TextInput {
public:
    static void injectText(std::string_view utf8);
    static void injectKey(TextKey key);
    // `event` points to an SDL_Event. True when it was taken.
    static bool feedSdlEvent(const void* event);

    // Moves the queued events out (the UI does this once per frame).
    static void take(std::vector<TextEvent>& out);
    static void clear();
    static std::size_t pending();

    // The platform's text input (on-screen keyboard, input methods): on while a field is focused.
    static void start();
    static void stop();
    static bool active();

    // `utf8` without invalid sequences and control characters.
    static std::string sanitize(std::string_view utf8);
};

}  // namespace eng
