/*
 * Filters, escapes and fills in text without keeping any state between calls. plainText works on
 * code points first and on whole clusters afterwards, logSafe works on single bytes, and
 * formatText replaces markers in one pass from left to right.
 */
#include "game/online/OnlineText.h"

#include <cstdint>
#include <cstdio>

#include "engine/services/LocalizationService.h"
#include "engine/ui/Utf8Text.h"

namespace online {

namespace {

bool dropped(std::uint32_t cp) {
    if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) return true;
    if (cp >= 0x200B && cp <= 0x200F) return true;  // zero-width space/joiners, LRM, RLM
    if (cp >= 0x202A && cp <= 0x202E) return true;  // embeddings and overrides
    if (cp >= 0x2066 && cp <= 0x2069) return true;  // isolates
    return cp == 0x061C || cp == 0x2060 || cp == 0xFEFF || cp == 0x180E;
}

}  // namespace

std::string plainText(std::string_view text, std::size_t maxChars) {
    std::string clean;
    clean.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        std::size_t len = 0;
        std::uint32_t cp = eng::utf8::decode(text, i, len);
        // A length of 0 marks a byte that does not decode; stepping over just that byte keeps the
        // loop moving, so three such bytes in a row give three U+FFFD.
        if (len == 0) {
            eng::utf8::append(clean, 0xFFFD);
            ++i;
            continue;
        }
        i += len;
        // Tested before dropped(), which would remove these as C0 controls and join the words
        // around them.
        if (cp == '\t' || cp == '\n' || cp == '\r') clean.push_back(' ');
        else if (!dropped(cp)) eng::utf8::append(clean, cp);
    }
    std::size_t pos = 0, chars = 0;
    // Counted after the filtering, so dropped characters use up none of maxChars.
    while (pos < clean.size() && chars < maxChars) {
        pos = eng::utf8::nextCluster(clean, pos);
        ++chars;
    }
    clean.resize(pos);
    return clean;
}

std::string logSafe(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // Unsigned, so UTF-8 bytes from 0x80 up do not turn negative and pass through unescaped.
    for (unsigned char c : text) {
        if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else if (c == '\t') out += "\\t";
        else if (c < 0x20 || c == 0x7F) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
    return out;
}

std::string formatText(std::string_view format, const std::vector<std::string>& args) {
    std::string out;
    out.reserve(format.size());
    for (std::size_t i = 0; i < format.size();) {
        if (format[i] == '{') {
            std::size_t j = i + 1;
            std::size_t n = 0;
            bool digits = false;
            // Reads at most six digits, which keeps n from overflowing; a longer number meets no
            // '}' here and stays as written.
            while (j < format.size() && format[j] >= '0' && format[j] <= '9' && j - i <= 6) {
                n = n * 10 + static_cast<std::size_t>(format[j] - '0');
                digits = true;
                ++j;
            }
            // An inserted argument is not scanned again, so an argument that itself reads "{1}"
            // appears as typed.
            if (digits && j < format.size() && format[j] == '}' && n < args.size()) {
                out += args[n];
                i = j + 1;
                continue;
            }
        }
        out.push_back(format[i]);
        ++i;
    }
    return out;
}

std::string translate(std::string_view term) {
    auto text = eng::LocalizationService::get().translate(term);
    if (text && !text->empty()) return *text;
    return std::string(term);
}

}  // namespace online
