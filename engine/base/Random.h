#pragma once
// The shared random generator. Integer ranges give a .. b-1 (a when b <= a); real ranges give
// a .. b inclusive. One seed gives one sequence, on every machine (the generator and the range
// mapping are our own, not the standard library's implementation-defined distributions).
#include <cstdint>

namespace eng {

class Random {
public:
    explicit Random(std::uint64_t seed = 0x853c49e6748fea9bULL) { setSeed(seed); }

    void setSeed(std::uint64_t seed);
    std::uint32_t nextU32();
    std::int32_t range(std::int32_t a, std::int32_t b);  // a .. b-1; a when b <= a
    float range(float a, float b);                       // a .. b inclusive
    float value();                                       // 0 .. 1 inclusive

    // The process-wide generator that game code draws from.
    static Random& shared();
    static void seed(std::uint64_t seed) { shared().setSeed(seed); }
    static std::int32_t Range(std::int32_t a, std::int32_t b) { return shared().range(a, b); }
    static float Range(float a, float b) { return shared().range(a, b); }
    static float Value() { return shared().value(); }

private:
    std::uint64_t s_[2];
};

}  // namespace eng
