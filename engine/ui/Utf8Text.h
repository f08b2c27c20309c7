#pragma once
// UTF-8 helpers of the UI (internal): decoding, character boundaries that keep combining marks
// with their letter, and cleaning typed text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace eng::utf8 {

// Decodes the code point at `i`; `len` is its length in bytes. Invalid or truncated sequences,
// overlong forms, surrogates and values above U+10FFFF give len 0.
std::uint32_t decode(std::string_view s, std::size_t i, std::size_t& len);
void append(std::string& out, std::uint32_t cp);
bool isCombining(std::uint32_t cp);
// The end of the character (a code point and the combining marks after it) starting at `i`.
std::size_t nextCluster(std::string_view s, std::size_t i);
// The start of the last code point (s must be valid UTF-8; 0 for an empty string).
std::size_t lastCodePointStart(std::string_view s);
std::size_t codePointCount(std::string_view s);
// The first `n` code points.
std::string_view prefixCodePoints(std::string_view s, std::size_t n);

}  // namespace eng::utf8
