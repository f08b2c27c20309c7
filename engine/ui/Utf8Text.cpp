/*
 * Turns UTF-8 bytes into code points and back, and finds the byte positions where text may be cut.
 * Decoding reports failure through a zero length, which nextCluster uses to step over bad bytes.
 * Counting and prefix cutting don't decode: they take each byte that is not a continuation byte
 * (10xxxxxx) as the start of a code point, so they expect valid input.
 */
#include "engine/ui/Utf8Text.h"

namespace eng::utf8 {

std::uint32_t decode(std::string_view s, std::size_t i, std::size_t& len) {
    len = 0;
    if (i >= s.size()) return 0;
    auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = b(i);
    std::uint32_t cp;
    std::size_t n;
    if (c < 0x80) {
        len = 1;
        return c;
    } else if ((c & 0xE0) == 0xC0) {
        cp = c & 0x1F;
        n = 2;
    } else if ((c & 0xF0) == 0xE0) {
        cp = c & 0x0F;
        n = 3;
    } else if ((c & 0xF8) == 0xF0) {
        cp = c & 0x07;
        n = 4;
    } else {
        return 0;
    }
    // Checked before the continuation bytes are read, so a sequence cut off by the end of the
    // string is never read past it.
    if (i + n > s.size()) return 0;
    for (std::size_t k = 1; k < n; ++k) {
        unsigned char cc = b(i + k);
        if ((cc & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        cp = (cp << 6) | (cc & 0x3F);
    }
    // Smallest value allowed for each length, indexed by n. C0 80 decodes to 0, which is below
    // 0x80, so it is refused as overlong.
    static const std::uint32_t minimum[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < minimum[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    len = n;
    return cp;
}

// The range is not checked here, so the caller must pass a valid code point.
void append(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

bool isCombining(std::uint32_t cp) {
    return (cp >= 0x0300 && cp <= 0x036F) || (cp >= 0x1AB0 && cp <= 0x1AFF) || (cp >= 0x1DC0 && cp <= 0x1DFF) ||
           (cp >= 0x20D0 && cp <= 0x20FF) || (cp >= 0xFE20 && cp <= 0xFE2F) || cp == 0x200D ||
           (cp >= 0xFE00 && cp <= 0xFE0F);
}

std::size_t nextCluster(std::string_view s, std::size_t i) {
    std::size_t len;
    decode(s, i, len);
    // An undecodable byte counts as a character of one byte, so a loop over the string still
    // advances.
    i += len ? len : 1;
    while (i < s.size()) {
        std::uint32_t cp = decode(s, i, len);
        if (!len || !isCombining(cp)) break;
        i += len;
    }
    return i;
}

std::size_t lastCodePointStart(std::string_view s) {
    if (s.empty()) return 0;
    std::size_t i = s.size() - 1;
    while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) --i;
    return i;
}

std::size_t codePointCount(std::string_view s) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < s.size(); ++i)
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) ++n;
    return n;
}

std::string_view prefixCodePoints(std::string_view s, std::size_t n) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            // Cutting where code point n starts keeps the one before it whole; n = 0 gives an
            // empty view.
            if (count == n) return s.substr(0, i);
            ++count;
        }
    }
    return s;
}

}  // namespace eng::utf8
