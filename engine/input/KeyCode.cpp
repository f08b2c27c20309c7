/*
 * Translates SDL key codes into the engine's KeyCode values and turns those values into readable
 * names and back. The SDL direction is a plain switch, while the names come from small constant
 * tables, some indexed by position within a run of consecutive codes and one searched by value.
 * The reverse lookup has no table of its own: it asks keyName about one code after another until
 * the text matches, so a name is written down in one place only. Nothing here holds mutable state.
 */
#include "engine/input/KeyCode.h"

#include <SDL_keycode.h>

#include <array>
#include <string>
#include <utility>

namespace eng {

// The mapping cannot be reversed, because two SDL codes may share one KeyCode: SDLK_ESCAPE and
// SDLK_AC_BACK both become Escape. A code without a case gives None, and that includes uppercase
// letters, since SDL names letter keys by their lowercase character.
KeyCode keyFromSdl(std::int32_t k) {
    // SDL uses the ASCII value for these keys and KeyCode has the same numbers, so a cast is
    // enough: 'c' is 99, which is KeyCode::C. This holds only while the enum keeps A at 97 and
    // Alpha0 at 48.
    if ((k >= 'a' && k <= 'z') || (k >= '0' && k <= '9')) return static_cast<KeyCode>(k);
    switch (k) {
        case SDLK_BACKSPACE: return KeyCode::Backspace;
        case SDLK_TAB: return KeyCode::Tab;
        case SDLK_RETURN: return KeyCode::Return;
        case SDLK_ESCAPE: return KeyCode::Escape;
        case SDLK_AC_BACK: return KeyCode::Escape;  // a phone's back button
        case SDLK_SPACE: return KeyCode::Space;
        case SDLK_QUOTE: return KeyCode::Quote;
        case SDLK_COMMA: return KeyCode::Comma;
        case SDLK_MINUS: return KeyCode::Minus;
        case SDLK_PERIOD: return KeyCode::Period;
        case SDLK_SLASH: return KeyCode::Slash;
        case SDLK_SEMICOLON: return KeyCode::Semicolon;
        case SDLK_EQUALS: return KeyCode::Equals;
        case SDLK_LEFTBRACKET: return KeyCode::LeftBracket;
        case SDLK_BACKSLASH: return KeyCode::Backslash;
        case SDLK_RIGHTBRACKET: return KeyCode::RightBracket;
        case SDLK_BACKQUOTE: return KeyCode::BackQuote;
        case SDLK_DELETE: return KeyCode::Delete;
        // The keypad digits need a case each: SDL builds these codes from scancodes, which run
        // from 1 to 9 and then 0, so no fixed offset leads to Keypad0 onwards.
        case SDLK_KP_0: return KeyCode::Keypad0;
        case SDLK_KP_1: return KeyCode::Keypad1;
        case SDLK_KP_2: return KeyCode::Keypad2;
        case SDLK_KP_3: return KeyCode::Keypad3;
        case SDLK_KP_4: return KeyCode::Keypad4;
        case SDLK_KP_5: return KeyCode::Keypad5;
        case SDLK_KP_6: return KeyCode::Keypad6;
        case SDLK_KP_7: return KeyCode::Keypad7;
        case SDLK_KP_8: return KeyCode::Keypad8;
        case SDLK_KP_9: return KeyCode::Keypad9;
        case SDLK_KP_PERIOD: return KeyCode::KeypadPeriod;
        case SDLK_KP_DIVIDE: return KeyCode::KeypadDivide;
        case SDLK_KP_MULTIPLY: return KeyCode::KeypadMultiply;
        case SDLK_KP_MINUS: return KeyCode::KeypadMinus;
        case SDLK_KP_PLUS: return KeyCode::KeypadPlus;
        case SDLK_KP_ENTER: return KeyCode::KeypadEnter;
        case SDLK_KP_EQUALS: return KeyCode::KeypadEquals;
        case SDLK_UP: return KeyCode::UpArrow;
        case SDLK_DOWN: return KeyCode::DownArrow;
        case SDLK_RIGHT: return KeyCode::RightArrow;
        case SDLK_LEFT: return KeyCode::LeftArrow;
        case SDLK_INSERT: return KeyCode::Insert;
        case SDLK_HOME: return KeyCode::Home;
        case SDLK_END: return KeyCode::End;
        case SDLK_PAGEUP: return KeyCode::PageUp;
        case SDLK_PAGEDOWN: return KeyCode::PageDown;
        case SDLK_F1: return KeyCode::F1;
        case SDLK_F2: return KeyCode::F2;
        case SDLK_F3: return KeyCode::F3;
        case SDLK_F4: return KeyCode::F4;
        case SDLK_F5: return KeyCode::F5;
        case SDLK_F6: return KeyCode::F6;
        case SDLK_F7: return KeyCode::F7;
        case SDLK_F8: return KeyCode::F8;
        case SDLK_F9: return KeyCode::F9;
        case SDLK_F10: return KeyCode::F10;
        case SDLK_F11: return KeyCode::F11;
        case SDLK_F12: return KeyCode::F12;
        case SDLK_CAPSLOCK: return KeyCode::CapsLock;
        case SDLK_RSHIFT: return KeyCode::RightShift;
        case SDLK_LSHIFT: return KeyCode::LeftShift;
        case SDLK_RCTRL: return KeyCode::RightControl;
        case SDLK_LCTRL: return KeyCode::LeftControl;
        case SDLK_RALT: return KeyCode::RightAlt;
        case SDLK_LALT: return KeyCode::LeftAlt;
        // The left key has the higher number in KeyCode (310 against 309), so the pair must be
        // matched by name, not by counting up.
        case SDLK_LGUI: return KeyCode::LeftCommand;
        case SDLK_RGUI: return KeyCode::RightCommand;
        case SDLK_MENU: return KeyCode::Menu;
        default: return KeyCode::None;
    }
}

namespace {

using Named = std::pair<KeyCode, std::string_view>;

// Keys whose codes are scattered, or whose names follow no numbered pattern. keyName compares
// codes one by one, so the order of entries does not matter.
const std::array kNamed{
    Named{KeyCode::Backspace, "Backspace"}, Named{KeyCode::Tab, "Tab"}, Named{KeyCode::Return, "Return"},
    Named{KeyCode::Escape, "Escape"}, Named{KeyCode::Space, "Space"}, Named{KeyCode::Quote, "Quote"},
    Named{KeyCode::Comma, "Comma"}, Named{KeyCode::Minus, "Minus"}, Named{KeyCode::Period, "Period"},
    Named{KeyCode::Slash, "Slash"}, Named{KeyCode::Semicolon, "Semicolon"}, Named{KeyCode::Equals, "Equals"},
    Named{KeyCode::LeftBracket, "LeftBracket"}, Named{KeyCode::Backslash, "Backslash"},
    Named{KeyCode::RightBracket, "RightBracket"}, Named{KeyCode::BackQuote, "BackQuote"},
    Named{KeyCode::Delete, "Delete"}, Named{KeyCode::KeypadPeriod, "KeypadPeriod"},
    Named{KeyCode::KeypadDivide, "KeypadDivide"}, Named{KeyCode::KeypadMultiply, "KeypadMultiply"},
    Named{KeyCode::KeypadMinus, "KeypadMinus"}, Named{KeyCode::KeypadPlus, "KeypadPlus"},
    Named{KeyCode::KeypadEnter, "KeypadEnter"}, Named{KeyCode::KeypadEquals, "KeypadEquals"},
    Named{KeyCode::UpArrow, "UpArrow"}, Named{KeyCode::DownArrow, "DownArrow"},
    Named{KeyCode::RightArrow, "RightArrow"}, Named{KeyCode::LeftArrow, "LeftArrow"},
    Named{KeyCode::Insert, "Insert"}, Named{KeyCode::Home, "Home"}, Named{KeyCode::End, "End"},
    Named{KeyCode::PageUp, "PageUp"}, Named{KeyCode::PageDown, "PageDown"}, Named{KeyCode::CapsLock, "CapsLock"},
    Named{KeyCode::RightShift, "RightShift"}, Named{KeyCode::LeftShift, "LeftShift"},
    Named{KeyCode::RightControl, "RightControl"}, Named{KeyCode::LeftControl, "LeftControl"},
    Named{KeyCode::RightAlt, "RightAlt"}, Named{KeyCode::LeftAlt, "LeftAlt"},
    Named{KeyCode::LeftCommand, "LeftCommand"}, Named{KeyCode::RightCommand, "RightCommand"},
    Named{KeyCode::Menu, "Menu"},
};

// Indexed by distance from 'a', so the order must follow the enum without gaps. The same holds for
// the digit, keypad, function key and mouse tables below, each counted from its first code.
const std::string_view kLetters[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
                                     "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z"};
const std::string_view kDigits[] = {"Alpha0", "Alpha1", "Alpha2", "Alpha3", "Alpha4",
                                    "Alpha5", "Alpha6", "Alpha7", "Alpha8", "Alpha9"};
const std::string_view kPad[] = {"Keypad0", "Keypad1", "Keypad2", "Keypad3", "Keypad4",
                                 "Keypad5", "Keypad6", "Keypad7", "Keypad8", "Keypad9"};
const std::string_view kF[] = {"F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12"};
const std::string_view kMouse[] = {"Mouse0", "Mouse1", "Mouse2", "Mouse3", "Mouse4"};

}  // namespace

// The views point at string literals, so callers may keep the result for as long as they like.
std::string_view keyName(KeyCode key) {
    int k = static_cast<int>(key);
    if (k >= 'a' && k <= 'z') return kLetters[k - 'a'];
    if (k >= '0' && k <= '9') return kDigits[k - '0'];
    // The bounds of each range must match the length of its table, or the index would run past the
    // end. For the function keys, F5 is 286, and 286 - 282 gives entry 4, "F5".
    if (k >= 256 && k <= 265) return kPad[k - 256];
    if (k >= 282 && k <= 293) return kF[k - 282];
    if (k >= 323 && k <= 327) return kMouse[k - 323];
    for (const auto& [code, name] : kNamed)
        if (code == key) return name;
    return "None";
}

// The match is exact, including case: "A" is found, "a" is not. Each call may walk several hundred
// codes, so this suits loading settings better than per-frame use.
KeyCode keyFromName(std::string_view name) {
    // The limit lies above the highest enumerator, Mouse4 at 327. A key numbered 512 or more would
    // have a name but could not be found by it.
    for (int k = 0; k < 512; ++k) {
        KeyCode key = static_cast<KeyCode>(k);
        if (k != 0 && keyName(key) == name) return key;
    }
    return KeyCode::None;
}

}  // namespace eng
