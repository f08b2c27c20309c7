/*
 * Provides the arithmetic for positions, directions, rotations, colours and rectangles as small
 * copyable structs that share no state. The vectors are the base: `Quat` builds its axis-angle
 * rotations and `rotate` on `Vec3`, and `Rect` answers in `Vec2`. Radians appear just around the
 * trigonometric calls. Vectors of almost no length normalise to zero, such quaternions to
 * identity. Quaternion products and `rotate` do not renormalise, so long chains of products need a
 * call to `normalized`.
 */
#pragma once
// Small value types of the engine (header-only): 2D and 3D vectors, rotations, colours and rectangles.
// Conventions: world units are metres; angles given to the API are degrees; rotations are unit
// quaternions (x, y, z, w). Euler angles follow the Z, then X, then Y order (a rotation about z is
// applied first), so a 2D rotation is simply `Quat::euler(0, 0, degrees)`.
#include <cmath>
#include <cstdint>

namespace eng {

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;

// Declared early because `Vec2` has a constructor from `Vec3`; its body has to wait until `Vec3`
// is complete.
struct Vec3;

struct Vec2 {
    float x = 0, y = 0;

    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    // Drops z. This lossy direction must be spelled out, while a `Vec2` turns into a `Vec3`
    // implicitly.
    constexpr explicit Vec2(const Vec3& v);

    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    constexpr Vec2& operator+=(Vec2 o) { x += o.x; y += o.y; return *this; }
    constexpr Vec2& operator-=(Vec2 o) { x -= o.x; y -= o.y; return *this; }
    constexpr Vec2& operator*=(float s) { x *= s; y *= s; return *this; }
    constexpr Vec2& operator/=(float s) { x /= s; y /= s; return *this; }
    constexpr bool operator==(const Vec2&) const = default;

    float length() const { return std::sqrt(x * x + y * y); }
    constexpr float sqrLength() const { return x * x + y * y; }
    Vec2 normalized() const {
        // The length is tested before dividing, so a zero vector gives (0, 0) and not NaN; a NaN
        // length fails the test too. For example (3, 4) has length 5 and gives (0.6, 0.8).
        float l = length();
        return l > 1e-12f ? Vec2{x / l, y / l} : Vec2{};
    }
    static constexpr float dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
    static float distance(Vec2 a, Vec2 b) { return (a - b).length(); }
    // t is not clamped, unlike in `math::lerp`: from (0, 0) to (10, 0), t = 1.5 gives (15, 0).
    static constexpr Vec2 lerp(Vec2 a, Vec2 b, float t) { return a + (b - a) * t; }
    static constexpr Vec2 scale(Vec2 a, Vec2 b) { return {a.x * b.x, a.y * b.y}; }
    static constexpr Vec2 zero() { return {0, 0}; }
    static constexpr Vec2 one() { return {1, 1}; }
    static constexpr Vec2 up() { return {0, 1}; }
    static constexpr Vec2 right() { return {1, 0}; }
};
constexpr Vec2 operator*(float s, Vec2 v) { return v * s; }

struct Vec3 {
    float x = 0, y = 0, z = 0;

    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
    constexpr Vec3(Vec2 v) : x(v.x), y(v.y), z(0) {}  // NOLINT: a 2D point lies in the z = 0 plane

    constexpr Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    constexpr Vec3& operator+=(const Vec3& o) { x += o.x; y += o.y; z += o.z; return *this; }
    constexpr Vec3& operator-=(const Vec3& o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    constexpr Vec3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
    constexpr Vec3& operator/=(float s) { x /= s; y /= s; z /= s; return *this; }
    constexpr bool operator==(const Vec3&) const = default;

    float length() const { return std::sqrt(x * x + y * y + z * z); }
    constexpr float sqrLength() const { return x * x + y * y + z * z; }
    Vec3 normalized() const {
        float l = length();
        return l > 1e-12f ? Vec3{x / l, y / l, z / l} : Vec3{};
    }
    static constexpr float dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // Swapping a and b flips the sign. With the axes below, right x up = forward: (1, 0, 0) x (0,
    // 1, 0) = (0, 0, 1).
    static constexpr Vec3 cross(const Vec3& a, const Vec3& b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static float distance(const Vec3& a, const Vec3& b) { return (a - b).length(); }
    static constexpr Vec3 lerp(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * t; }
    static constexpr Vec3 scale(const Vec3& a, const Vec3& b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    // Returns `to` itself once the remaining distance fits in the step, so repeated calls arrive
    // exactly. From x = 0 to x = 10 with a step of 4 the results are 4, 8, then 10.
    static Vec3 moveTowards(const Vec3& from, const Vec3& to, float maxStep) {
        Vec3 d = to - from;
        float l = d.length();
        return (l <= maxStep || l < 1e-12f) ? to : from + d / l * maxStep;
    }
    static constexpr Vec3 zero() { return {0, 0, 0}; }
    static constexpr Vec3 one() { return {1, 1, 1}; }
    static constexpr Vec3 up() { return {0, 1, 0}; }
    static constexpr Vec3 down() { return {0, -1, 0}; }
    static constexpr Vec3 right() { return {1, 0, 0}; }
    static constexpr Vec3 left() { return {-1, 0, 0}; }
    static constexpr Vec3 forward() { return {0, 0, 1}; }
};
constexpr Vec3 operator*(float s, const Vec3& v) { return v * s; }
constexpr Vec2::Vec2(const Vec3& v) : x(v.x), y(v.y) {}

// A unit quaternion. `a * b` applies b first, then a.
struct Quat {
    float x = 0, y = 0, z = 0, w = 1;

    constexpr Quat() = default;
    constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    static constexpr Quat identity() { return {}; }
    // Degrees; z is applied first, then x, then y.
    static Quat euler(float xDeg, float yDeg, float zDeg) {
        // The rightmost factor acts first, which gives the order z, x, y; reordering the factors
        // changes the convention that `eulerAngles` inverts.
        return angleAxis(yDeg, Vec3::up()) * angleAxis(xDeg, Vec3::right()) * angleAxis(zDeg, Vec3::forward());
    }
    static Quat euler(const Vec3& deg) { return euler(deg.x, deg.y, deg.z); }
    static Quat angleAxis(float deg, const Vec3& axis) {
        Vec3 n = axis.normalized();
        // A quaternion stores the half angle: 90 degrees about z gives h = 45 degrees, so z and w
        // are both about 0.7071.
        float h = deg * kDeg2Rad * 0.5f;
        float s = std::sin(h);
        return {n.x * s, n.y * s, n.z * s, std::cos(h)};
    }
    // Euler angles in degrees, each in [0, 360), in the same convention as `euler`.
    Vec3 eulerAngles() const {
        Quat q = normalized();
        // The sine of the x angle, valid for a unit quaternion, hence the normalising above. For
        // 30 degrees about x, q.x = sin 15 and q.w = cos 15, so sx = 0.5 and `asin` gives 30
        // degrees back.
        float sx = 2.0f * (q.w * q.x - q.y * q.z);
        float ex, ey, ez;
        if (sx >= 0.99999f || sx <= -0.99999f) {  // looking straight up or down: fold z into y
            // Within about 0.26 degrees of vertical, y and z turn about nearly the same axis. x
            // snaps to 90 or -90 and y carries the combined turn: `euler(90, 30, 10)` reads back
            // as about (90, 20, 0). The branch also keeps arguments rounded past 1 away from
            // `asin`.
            ex = sx > 0 ? kPi / 2 : -kPi / 2;
            ey = std::atan2(2.0f * (q.w * q.y - q.x * q.z), 1.0f - 2.0f * (q.y * q.y + q.z * q.z));
            ez = 0;
        } else {
            ex = std::asin(sx);
            ey = std::atan2(2.0f * (q.w * q.y + q.x * q.z), 1.0f - 2.0f * (q.x * q.x + q.y * q.y));
            ez = std::atan2(2.0f * (q.w * q.z + q.x * q.y), 1.0f - 2.0f * (q.x * q.x + q.z * q.z));
        }
        auto wrap = [](float rad) {
            // `fmod` keeps the sign of its input, so negatives get a full turn added: -90 becomes
            // 270. Values from 359.9995 up become 0, so -0.0001 does not read as almost 360.
            float d = std::fmod(rad * kRad2Deg, 360.0f);
            if (d < 0) d += 360.0f;
            return d >= 359.9995f ? 0.0f : d;
        };
        return {wrap(ex), wrap(ey), wrap(ez)};
    }

    constexpr Quat operator*(const Quat& b) const {
        return {w * b.x + x * b.w + y * b.z - z * b.y, w * b.y - x * b.z + y * b.w + z * b.x,
                w * b.z + x * b.y - y * b.x + z * b.w, w * b.w - x * b.x - y * b.y - z * b.z};
    }
    constexpr Vec3 operator*(const Vec3& v) const { return rotate(v); }
    constexpr Vec3 rotate(const Vec3& v) const {
        // v' = v + 2w(q x v) + 2 q x (q x v)
        Vec3 q{x, y, z};
        // Turning (1, 0, 0) by 90 degrees about z: q = (0, 0, 0.7071), t = (0, 1.4142, 0), t * w =
        // (0, 1, 0) and q x t = (-1, 0, 0), which sum to (0, 1, 0). The formula needs a unit
        // quaternion.
        Vec3 t = Vec3::cross(q, v) * 2.0f;
        return v + t * w + Vec3::cross(q, t);
    }
    // Equals the inverse for unit quaternions; for other lengths use `inverse`, which also divides
    // by the squared length.
    constexpr Quat conjugate() const { return {-x, -y, -z, w}; }
    Quat inverse() const {
        float n = x * x + y * y + z * z + w * w;
        return n > 1e-20f ? Quat{-x / n, -y / n, -z / n, w / n} : Quat{};
    }
    Quat normalized() const {
        const float n2 = x * x + y * y + z * z + w * w;
        if (n2 == 1.0f) return *this;  // the same bits the division by sqrt(1) gives, without it
        float n = std::sqrt(n2);
        return n > 1e-20f ? Quat{x / n, y / n, z / n, w / n} : Quat{};
    }
    static constexpr float dot(const Quat& a, const Quat& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
    // Angle in degrees between two rotations.
    static float angle(const Quat& a, const Quat& b) {
        // q and -q are the same rotation, so the sign of the dot product is dropped and the result
        // lies in 0..180. Rounding can push d past 1, where `acos` would give NaN, so the next
        // line returns 0 there.
        float d = std::fabs(dot(a.normalized(), b.normalized()));
        return d >= 1.0f ? 0.0f : 2.0f * std::acos(d) * kRad2Deg;
    }
    static Quat slerp(const Quat& a, const Quat& b, float t) {
        t = t < 0 ? 0 : (t > 1 ? 1 : t);
        Quat p = a.normalized(), q = b.normalized();
        float d = dot(p, q);
        // Negating q keeps its rotation but makes the interpolation take the shorter arc.
        if (d < 0) { q = {-q.x, -q.y, -q.z, -q.w}; d = -d; }
        // For nearly equal rotations sin(th) is close to zero and the division below loses
        // precision, so blend linearly and renormalise.
        if (d > 0.9995f) {
            return Quat{p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t, p.z + (q.z - p.z) * t, p.w + (q.w - p.w) * t}.normalized();
        }
        float th = std::acos(d), s = std::sin(th);
        // Halfway from identity to 90 degrees about z: th = 45 degrees and both weights are about
        // 0.5412, giving z = 0.3827 and w = 0.9239, a turn of 45 degrees.
        float wa = std::sin((1 - t) * th) / s, wb = std::sin(t * th) / s;
        return {p.x * wa + q.x * wb, p.y * wa + q.y * wb, p.z * wa + q.z * wb, p.w * wa + q.w * wb};
    }
    // Compares components, so q and -q differ here although `angle` between them is about 0.
    constexpr bool operator==(const Quat&) const = default;
};

struct Color {
    float r = 1, g = 1, b = 1, a = 1;

    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}

    // Scales alpha as well, and no colour operator clamps: white * 0.5 is half transparent, white
    // + white has components of 2.
    constexpr Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
    constexpr Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    constexpr Color operator+(const Color& o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
    constexpr Color operator-(const Color& o) const { return {r - o.r, g - o.g, b - o.b, a - o.a}; }
    constexpr bool operator==(const Color&) const = default;
    static constexpr Color lerp(const Color& p, const Color& q, float t) { return p + (q - p) * t; }
    // From 0..255 components.
    static constexpr Color bytes(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255) {
        return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
    }
    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
    static constexpr Color red() { return {1, 0, 0, 1}; }
    static constexpr Color green() { return {0, 1, 0, 1}; }
    static constexpr Color blue() { return {0, 0, 1, 1}; }
};

// An axis-aligned rectangle: x, y is the minimum corner.
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;

    constexpr Rect() = default;
    constexpr Rect(float x_, float y_, float w_, float h_) : x(x_), y(y_), width(w_), height(h_) {}

    constexpr float xMin() const { return x; }
    constexpr float yMin() const { return y; }
    constexpr float xMax() const { return x + width; }
    constexpr float yMax() const { return y + height; }
    constexpr Vec2 center() const { return {x + width / 2, y + height / 2}; }
    constexpr Vec2 size() const { return {width, height}; }
    // Minimum edges are inside and maximum edges outside, so a point on the shared edge of two
    // adjacent rectangles belongs to one of them. Rect(0, 0, 2, 1) contains (0, 0) but not (2, 0).
    constexpr bool contains(Vec2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
    constexpr bool overlaps(const Rect& o) const {
        // Strict comparisons: rectangles that merely touch along an edge do not overlap.
        return o.x < x + width && o.x + o.width > x && o.y < y + height && o.y + o.height > y;
    }
    constexpr bool operator==(const Rect&) const = default;
};

namespace math {
inline float clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline float clamp01(float v) { return clamp(v, 0.0f, 1.0f); }
inline float lerp(float a, float b, float t) { return a + (b - a) * clamp01(t); }
inline float moveTowards(float cur, float target, float maxDelta) {
    // Returning `target` itself stops overshoot and jitter around the goal: from 0 to 10 with a
    // delta of 4 the values are 4, 8, 10.
    return std::fabs(target - cur) <= maxDelta ? target : cur + (target > cur ? maxDelta : -maxDelta);
}
// The tolerance is absolute, so large values need a larger `eps`: neighbouring floats near 1000
// are already about 6e-5 apart.
inline bool approximately(float a, float b, float eps = 1e-5f) { return std::fabs(a - b) <= eps; }
}  // namespace math

}  // namespace eng
