/*
 * Computes easing curves and converts between curves and their names. ease() settles both ends
 * first, so the formulas below it see only values strictly between 0 and 1. The name table is
 * indexed by the enum's value, which ties its order to the enum in the header.
 */
#include "engine/fx/Ease.h"

#include <array>
#include <cmath>

#include "engine/core/Math.h"

namespace eng {

namespace {

constexpr float kBack = 1.70158f;
constexpr float kBackInOut = kBack * 1.525f;

// Four parabolas, each shifted to its own centre and raised so that neighbours meet at 1. For t =
// 0.5 the second applies: t becomes about -0.045 and the result is 0.765625.
float outBounce(float t) {
    constexpr float n = 7.5625f, d = 2.75f;
    if (t < 1.0f / d) return n * t * t;
    if (t < 2.0f / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

// Must follow the order of Ease. A missing name still compiles and leaves an empty last entry; one
// too many does not compile.
constexpr std::array<std::string_view, kEaseCount> kNames = {
    "Linear",
    "InSine", "OutSine", "InOutSine",
    "InQuad", "OutQuad", "InOutQuad",
    "InCubic", "OutCubic", "InOutCubic",
    "InQuart", "OutQuart", "InOutQuart",
    "InQuint", "OutQuint", "InOutQuint",
    "InExpo", "OutExpo", "InOutExpo",
    "InCirc", "OutCirc", "InOutCirc",
    "InBack", "OutBack", "InOutBack",
    "InElastic", "OutElastic", "InOutElastic",
    "InBounce", "OutBounce", "InOutBounce",
};

}  // namespace

float ease(Ease curve, float t) {
    if (!(t > 0.0f)) return 0.0f;  // NaN reads as the start
    // Makes the ends exact: the InExpo formula alone would give about 0.001 at 0, and OutExpo
    // about 0.999 at 1.
    if (t >= 1.0f) return 1.0f;
    // Out curves are the In curves run backwards from the end: OutQuad at 0.25 is 1 - 0.75 * 0.75
    // = 0.4375.
    const float u = 1.0f - t;
    switch (curve) {
        case Ease::Linear: return t;
        case Ease::InSine: return 1.0f - std::cos(t * kPi / 2);
        case Ease::OutSine: return std::sin(t * kPi / 2);
        case Ease::InOutSine: return -(std::cos(kPi * t) - 1.0f) / 2;
        case Ease::InQuad: return t * t;
        case Ease::OutQuad: return 1.0f - u * u;
        // Each half is a scaled In or Out curve, and they meet at 0.5: 0.25 gives 0.125 and 0.75
        // gives 0.875.
        case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : 1.0f - std::pow(-2 * t + 2, 2.0f) / 2;
        case Ease::InCubic: return t * t * t;
        case Ease::OutCubic: return 1.0f - u * u * u;
        case Ease::InOutCubic: return t < 0.5f ? 4 * t * t * t : 1.0f - std::pow(-2 * t + 2, 3.0f) / 2;
        case Ease::InQuart: return t * t * t * t;
        case Ease::OutQuart: return 1.0f - u * u * u * u;
        case Ease::InOutQuart: return t < 0.5f ? 8 * t * t * t * t : 1.0f - std::pow(-2 * t + 2, 4.0f) / 2;
        case Ease::InQuint: return t * t * t * t * t;
        case Ease::OutQuint: return 1.0f - u * u * u * u * u;
        case Ease::InOutQuint: return t < 0.5f ? 16 * t * t * t * t * t : 1.0f - std::pow(-2 * t + 2, 5.0f) / 2;
        case Ease::InExpo: return std::pow(2.0f, 10 * t - 10);
        case Ease::OutExpo: return 1.0f - std::pow(2.0f, -10 * t);
        case Ease::InOutExpo:
            return t < 0.5f ? std::pow(2.0f, 20 * t - 10) / 2 : (2.0f - std::pow(2.0f, -20 * t + 10)) / 2;
        case Ease::InCirc: return 1.0f - std::sqrt(1.0f - t * t);
        case Ease::OutCirc: return std::sqrt(1.0f - u * u);
        case Ease::InOutCirc:
            return t < 0.5f ? (1.0f - std::sqrt(1.0f - 4 * t * t)) / 2
                            : (std::sqrt(1.0f - std::pow(-2 * t + 2, 2.0f)) + 1.0f) / 2;
        // Dips below zero first: at 0.5 it is about -0.088, so callers must accept values outside
        // 0..1.
        case Ease::InBack: return (kBack + 1) * t * t * t - kBack * t * t;
        case Ease::OutBack: return 1.0f - (kBack + 1) * u * u * u + kBack * u * u;
        case Ease::InOutBack:
            return t < 0.5f ? (std::pow(2 * t, 2.0f) * ((kBackInOut + 1) * 2 * t - kBackInOut)) / 2
                            : (std::pow(2 * t - 2, 2.0f) * ((kBackInOut + 1) * (t * 2 - 2) + kBackInOut) + 2) / 2;
        case Ease::InElastic:
            return -std::pow(2.0f, 10 * t - 10) * std::sin((t * 10 - 10.75f) * (2 * kPi / 3));
        // The sine is zero at t = 0.075, where the curve first reaches 1; at 0.15 it is about
        // 1.35.
        case Ease::OutElastic:
            return std::pow(2.0f, -10 * t) * std::sin((t * 10 - 0.75f) * (2 * kPi / 3)) + 1.0f;
        // The braces are needed: without them the later case labels would jump past the
        // initialisation of `c`, which does not compile.
        case Ease::InOutElastic: {
            const float c = 2 * kPi / 4.5f;
            return t < 0.5f ? -(std::pow(2.0f, 20 * t - 10) * std::sin((20 * t - 11.125f) * c)) / 2
                            : (std::pow(2.0f, -20 * t + 10) * std::sin((20 * t - 11.125f) * c)) / 2 + 1.0f;
        }
        case Ease::InBounce: return 1.0f - outBounce(u);
        case Ease::OutBounce: return outBounce(t);
        // Each half squeezes a full bounce into half the range: 0.25 gives (1 - 0.765625) / 2,
        // about 0.117.
        case Ease::InOutBounce: return t < 0.5f ? (1.0f - outBounce(1 - 2 * t)) / 2 : (1.0f + outBounce(2 * t - 1)) / 2;
    }
    // Reached only by a value that is no enumerator, such as a cast integer; it then acts as
    // Linear.
    return t;
}

// An out-of-range value is named "Linear", in step with the fallback in ease().
std::string_view easeName(Ease curve) {
    auto i = static_cast<std::size_t>(curve);
    return i < kNames.size() ? kNames[i] : std::string_view("Linear");
}

// The match is exact, case included; an unknown name gives nullopt and leaves the choice of a
// default to the caller.
std::optional<Ease> easeFromName(std::string_view name) {
    for (std::size_t i = 0; i < kNames.size(); ++i)
        if (kNames[i] == name) return static_cast<Ease>(i);
    return std::nullopt;
}

}  // namespace eng
