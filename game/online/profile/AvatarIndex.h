#pragma once
// Avatar indexes as the profile keeps them: stored under "avatarIndex" (an integer; a text that
// reads as a decimal integer in 32 bits, with optional blanks and sign, is taken too), else 0.
#include <cstdint>
#include <string>
#include <vector>

namespace AvatarIndex {

std::int32_t stored();
// The index shown for `index` over a list of `count` sprites: itself inside the list, else 0.
std::int32_t inList(std::int32_t index, std::size_t count);
// The sprite name shown for `index` (none for an empty list).
const std::string* sprite(const std::vector<std::string>& sprites, std::int32_t index);

}  // namespace AvatarIndex
