#pragma once
// Internal helpers shared by tweens and feedback steps (engine/fx only).
#include <cmath>
#include <vector>

#include "engine/base/Random.h"
#include "engine/core/Math.h"

namespace eng::fxdetail {

// A value that an effect offsets while other code may also change it. The effect remembers the
// value it started from and the offset it applied last; when it finds the value changed by
// someone else, it takes that change into its base instead of undoing it. Ending gives back
// the base exactly, so an undisturbed shake or flash restores the original value bit for bit.
template <class V>
inline V zeroOf() {
    return V{};
}
template <>
inline Color zeroOf<Color>() {
    return Color{0, 0, 0, 0};  // a default Color is white
}

template <class V>
struct Tracked {
    V base = zeroOf<V>();
    V applied = zeroOf<V>();

    void begin(const V& current) {
        base = current;
        applied = zeroOf<V>();
    }
    void sync(const V& current) {
        if (!(current == base + applied)) base = current - applied;
    }
    V with(const V& offset) {
        applied = offset;
        return base + offset;
    }
    V end(const V& current) {
        sync(current);
        applied = zeroOf<V>();
        return base;
    }
};

// The path of a position shake: offsets at evenly spaced moments, starting and ending at rest.
// `vibrato` is direction changes per second; each new direction turns about half a turn from the
// last, give or take `randomness` degrees; with `fadeOut` the swing shrinks linearly to nothing.
class ShakePath {
public:
    void build(float duration, const Vec3& strength, float vibrato, float randomness, bool fadeOut, Random& rng) {
        int segments = static_cast<int>(std::lround(duration * vibrato));
        if (segments < 2) segments = 2;
        if (segments > 4096) segments = 4096;
        points_.assign(static_cast<std::size_t>(segments) + 1, Vec3{});
        float angle = rng.range(0.0f, 360.0f);
        for (int k = 1; k < segments; ++k) {
            if (k > 1) angle += 180.0f + rng.range(-randomness, randomness);
            float fade = fadeOut ? 1.0f - static_cast<float>(k) / segments : 1.0f;
            float rad = angle * kDeg2Rad;
            float zr = strength.z != 0 ? rng.range(-1.0f, 1.0f) : 0.0f;
            points_[static_cast<std::size_t>(k)] =
                Vec3{std::cos(rad) * strength.x, std::sin(rad) * strength.y, zr * strength.z} * fade;
        }
    }

    // The offset at progress t (0..1).
    Vec3 at(float t) const {
        if (points_.size() < 2) return {};
        if (!(t > 0)) return points_.front();
        if (t >= 1) return points_.back();
        float f = t * static_cast<float>(points_.size() - 1);
        auto i = static_cast<std::size_t>(f);
        if (i >= points_.size() - 1) return points_.back();
        return Vec3::lerp(points_[i], points_[i + 1], f - static_cast<float>(i));
    }

    const std::vector<Vec3>& points() const { return points_; }

private:
    std::vector<Vec3> points_;
};

}  // namespace eng::fxdetail
