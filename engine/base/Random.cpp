/*
 * Expands one 64-bit seed into two state words and steps them once per draw, then maps the 32-bit
 * result onto integer or real ranges. Every consumer of a generator shares its state, so adding,
 * dropping or reordering draws changes all later results.
 */
#include "engine/base/Random.h"

namespace eng {
namespace {

std::uint64_t splitmix(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

}  // namespace

void Random::setSeed(std::uint64_t seed) {
    s_[0] = splitmix(seed);
    s_[1] = splitmix(seed);
    // Shifts and xors of an all-zero state give zero for ever, so one bit is forced on.
    if (s_[0] == 0 && s_[1] == 0) s_[1] = 1;
}

// xorshift128+, upper half.
std::uint32_t Random::nextU32() {
    std::uint64_t a = s_[0];
    const std::uint64_t b = s_[1];
    s_[0] = b;
    a ^= a << 23;
    s_[1] = a ^ b ^ (a >> 17) ^ (b >> 26);
    return static_cast<std::uint32_t>((s_[1] + b) >> 32);
}

std::int32_t Random::range(std::int32_t a, std::int32_t b) {
    // Returns before drawing, so an empty range leaves the sequence where it was.
    if (b <= a) return a;
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(b) - a);
    // For range(-2, 3) the span is 5; a draw of 0x80000000 gives pick 2, so 0.
    const std::uint64_t pick = (static_cast<std::uint64_t>(nextU32()) * span) >> 32;
    return static_cast<std::int32_t>(a + static_cast<std::int64_t>(pick));
}

float Random::value() {
    return static_cast<float>(static_cast<double>(nextU32()) / 4294967295.0);
}

float Random::range(float a, float b) {
    const double u = static_cast<double>(nextU32()) / 4294967295.0;
    const float v = static_cast<float>(a + (static_cast<double>(b) - a) * u);
    // Rounding to float must not step outside the inclusive range.
    const float lo = a < b ? a : b, hi = a < b ? b : a;
    return v < lo ? lo : (v > hi ? hi : v);
}

Random& Random::shared() {
    static Random r;
    return r;
}

}  // namespace eng
