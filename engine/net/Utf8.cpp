/*
 * Checks and repairs UTF-8 with one shared scanner, sequenceAt. toValidUtf8 copies good sequences
 * and replaces bad ones, while isValidUtf8 stops at the first bad one.
 */
#include "engine/net/Utf8.h"

namespace eng {
namespace {

// Length of the well-formed sequence at `i`, or 0 with `bad` set to the length of the maximal
// invalid subpart to replace (at least 1).
std::size_t sequenceAt(std::string_view s, std::size_t i, std::size_t& bad) {
    auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) return 1;
    int need;
    unsigned char lower = 0x80, upper = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
        need = 1;
    } else if (b >= 0xE0 && b <= 0xEF) {
        need = 2;
        // Excludes overlong forms, which would encode a value below U+0800 in three bytes.
        if (b == 0xE0) lower = 0xA0;
        if (b == 0xED) upper = 0x9F;  // no surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
        need = 3;
        if (b == 0xF0) lower = 0x90;
        if (b == 0xF4) upper = 0x8F;  // nothing above U+10FFFF
    } else {
        // Stray continuation bytes, C0, C1 and F5 upwards can't start a sequence.
        bad = 1;
        return 0;
    }
    std::size_t j = i + 1;
    for (int k = 0; k < need; ++k, ++j) {
        if (j >= s.size()) {
            bad = j - i;
            return 0;
        }
        auto c = static_cast<unsigned char>(s[j]);
        if (c < lower || c > upper) {
            // The offending byte is not counted, so it is scanned again as a possible start: E2 82
            // 41 gives one U+FFFD and then `A`.
            bad = j - i;
            return 0;
        }
        // Only the second byte has a narrowed range.
        lower = 0x80;
        upper = 0xBF;
    }
    return j - i;
}

}  // namespace

std::string toValidUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        std::size_t bad = 0;
        std::size_t n = sequenceAt(bytes, i, bad);
        if (n) {
            out.append(bytes.substr(i, n));
            i += n;
        } else {
            out += "\xEF\xBF\xBD";
            // `bad` is at least 1, so the loop always advances.
            i += bad;
        }
    }
    return out;
}

bool isValidUtf8(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        std::size_t bad = 0;
        std::size_t n = sequenceAt(bytes, i, bad);
        if (!n) return false;
        i += n;
    }
    return true;
}

}  // namespace eng
