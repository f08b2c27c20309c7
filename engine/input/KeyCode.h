#pragma once
// Keys by what they mean, independent of the keyboard layout's scan codes. Escape is the back
// key (a phone's back button arrives as Escape too).
#include <cstdint>
#include <string_view>

namespace eng {

enum class KeyCode : std::int32_t {
    None = 0,
    Backspace = 8,
    Tab = 9,
    Return = 13,
    Escape = 27,
    Space = 32,
    Quote = 39,
    Comma = 44,
    Minus = 45,
    Period = 46,
    Slash = 47,
    Alpha0 = 48, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    Semicolon = 59,
    Equals = 61,
    LeftBracket = 91,
    Backslash = 92,
    RightBracket = 93,
    BackQuote = 96,
    A = 97, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Delete = 127,
    Keypad0 = 256, Keypad1, Keypad2, Keypad3, Keypad4, Keypad5, Keypad6, Keypad7, Keypad8, Keypad9,
    KeypadPeriod = 266,
    KeypadDivide, KeypadMultiply, KeypadMinus, KeypadPlus, KeypadEnter, KeypadEquals,
    UpArrow = 273, DownArrow, RightArrow, LeftArrow,
    Insert = 277, Home, End, PageUp, PageDown,
    F1 = 282, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    CapsLock = 301,
    RightShift = 303, LeftShift, RightControl, LeftControl, RightAlt, LeftAlt,
    LeftCommand = 310, RightCommand = 309,
    Menu = 319,
    Mouse0 = 323, Mouse1, Mouse2, Mouse3, Mouse4,
};

// The key for an SDL key code (SDL_Keycode), or None for keys the engine does not name.
KeyCode keyFromSdl(std::int32_t sdlKeycode);
// "Escape", "A", "UpArrow" ...; "None" for unnamed values. keyFromName is its inverse.
std::string_view keyName(KeyCode key);
KeyCode keyFromName(std::string_view name);

}  // namespace eng
