#pragma once
// Easing curves for tweens and effects: `ease(Ease::OutQuad, t)` maps progress t in 0..1 to the
// eased progress. Every curve gives 0 at t = 0 and 1 at t = 1; Back and Elastic overshoot in
// between. The formulas are the usual Penner curves (Back overshoot 1.70158, Elastic period 0.3
// or 0.45 for in-out). `t` outside 0..1 is clamped.
#include <cstdint>
#include <optional>
#include <string_view>

namespace eng {

enum class Ease : std::uint8_t {
    Linear,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InBack, OutBack, InOutBack,
    InElastic, OutElastic, InOutElastic,
    InBounce, OutBounce, InOutBounce,
};

inline constexpr int kEaseCount = static_cast<int>(Ease::InOutBounce) + 1;

float ease(Ease curve, float t);
// "OutBack" <-> Ease::OutBack (scene data names the curves this way).
std::string_view easeName(Ease curve);
std::optional<Ease> easeFromName(std::string_view name);

}  // namespace eng
