#pragma once
// Digests, key derivation, identifiers and small text conversions.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

using Bytes = std::vector<std::uint8_t>;

// PBKDF2 with HMAC-SHA1 (RFC 8018) over the bytes of `text` and `salt`, `iterations` rounds,
// `outBytes` bytes of output. Throws std::invalid_argument when the salt is shorter than
// `minSaltBytes` (8 by default: the rule that the game's password hashing keeps; a lower minimum is
// for interoperating with other data), when `iterations` is below 1 or `outBytes` is 0, and
// std::runtime_error when the crypto library fails.
Bytes pbkdf2HmacSha1(std::string_view text, std::string_view salt, int iterations, std::size_t outBytes,
                     std::size_t minSaltBytes = 8);

std::array<std::uint8_t, 20> sha1(std::string_view data);

// Upper-case hexadecimal digits with no separators ("0AFF").
std::string toHexUpper(std::span<const std::uint8_t> bytes);

// A new random (version 4) identifier as 36 lower-case characters, "xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx".
std::string newGuid();

// UTF-8 to UTF-16 code units, for rules stated over UTF-16 text. Each byte that does not start a
// valid, shortest-form sequence (and each surrogate or value above U+10FFFF) becomes U+FFFD.
std::u16string utf8ToUtf16(std::string_view text);

}  // namespace eng
