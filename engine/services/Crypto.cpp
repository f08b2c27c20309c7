/*
 * Wraps OpenSSL and libuuid calls behind value-returning functions, and converts bytes to
 * hexadecimal and UTF-8 to UTF-16 by hand. The functions keep no state between calls and do not
 * depend on each other. Library failures in the digest and key derivation become exceptions, while
 * malformed UTF-8 is replaced in the output and never reported.
 */
#include "engine/services/Crypto.h"

#include <openssl/evp.h>
#include <openssl/sha.h>
#include <stdexcept>
#include <string>
#include <uuid/uuid.h>

namespace eng {

Bytes pbkdf2HmacSha1(std::string_view text, std::string_view salt, int iterations, std::size_t outBytes,
                     std::size_t minSaltBytes) {
    if (salt.size() < minSaltBytes)
        throw std::invalid_argument("pbkdf2: the salt has " + std::to_string(salt.size()) +
                                    " bytes; at least " + std::to_string(minSaltBytes) + " are needed");
    if (iterations < 1) throw std::invalid_argument("pbkdf2: iterations must be at least 1");
    // OpenSSL takes these lengths as int, so this check and the next keep the casts below from
    // changing a value.
    if (outBytes == 0 || outBytes > static_cast<std::size_t>(INT32_MAX))
        throw std::invalid_argument("pbkdf2: output length out of range");
    if (text.size() > static_cast<std::size_t>(INT32_MAX) || salt.size() > static_cast<std::size_t>(INT32_MAX))
        throw std::invalid_argument("pbkdf2: input too long");
    Bytes out(outBytes);
    // OpenSSL wants non-null pointers even for empty inputs.
    static const char empty = 0;
    const char* pass = text.empty() ? &empty : text.data();
    const unsigned char* saltBytes =
        reinterpret_cast<const unsigned char*>(salt.empty() ? &empty : salt.data());
    if (PKCS5_PBKDF2_HMAC_SHA1(pass, static_cast<int>(text.size()), saltBytes, static_cast<int>(salt.size()),
                               iterations, static_cast<int>(outBytes), out.data()) != 1)
        throw std::runtime_error("pbkdf2: the crypto library failed");
    return out;
}

std::array<std::uint8_t, 20> sha1(std::string_view data) {
    std::array<std::uint8_t, 20> out{};
    unsigned int len = 0;
    if (EVP_Digest(data.data(), data.size(), out.data(), &len, EVP_sha1(), nullptr) != 1 || len != out.size())
        throw std::runtime_error("sha1: the crypto library failed");
    return out;
}

std::string toHexUpper(std::span<const std::uint8_t> bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (std::uint8_t b : bytes) {
        // The high four bits come first, so 0xAF gives "AF".
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

std::string newGuid() {
    uuid_t id;
    uuid_generate_random(id);
    // Room for 36 characters and the terminating zero, which the returned string leaves out.
    char text[37];
    uuid_unparse_lower(id, text);
    return std::string(text, 36);
}

std::u16string utf8ToUtf16(std::string_view text) {
    std::u16string out;
    // Enough for any input: a byte yields at most one unit, and a four-byte sequence yields two.
    out.reserve(text.size());
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        unsigned char c = s[i];
        if (c < 0x80) {
            out += static_cast<char16_t>(c);
            ++i;
            continue;
        }
        // A length of 0 marks a byte that cannot start a sequence: a continuation byte, 0xC0 or
        // 0xC1 (which could only begin overlong forms), or anything above 0xF4.
        int len = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? (c <= 0xEF ? 3 : 0) : c >= 0xC2 ? 2 : 0;
        char32_t cp = len == 2 ? c & 0x1F : len == 3 ? c & 0x0F : c & 0x07;
        bool ok = len > 0 && i + len <= n;
        for (int k = 1; ok && k < len; ++k) {
            unsigned char cc = s[i + k];
            if ((cc & 0xC0) != 0x80) ok = false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (ok) {
            // Reject overlong forms, surrogates and values past the last code point.
            if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
                (cp >= 0xD800 && cp <= 0xDFFF))
                ok = false;
        }
        if (!ok) {
            out += u'\uFFFD';
            // Only one byte is skipped, so the bytes after it are examined afresh: E2 82 41 gives
            // U+FFFD twice, then "A".
            ++i;
            continue;
        }
        if (cp >= 0x10000) {
            // Splits the 20 bits left after the subtraction into a surrogate pair: U+1F600 leaves
            // 0xF600, which gives 0xD83D and 0xDE00.
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
        i += static_cast<std::size_t>(len);
    }
    return out;
}

}  // namespace eng
