#pragma once
// One popup request: its kind, its three texts and whether the window closes by itself.
#include <cstdint>
#include <string>

struct PopupData {
    std::int32_t typePopup = 0;
    std::string title;
    std::string content;
    std::string btn;
    bool autoClose = false;
};
