/*
 * Implements the stateless helpers that the game's code calls as static functions, from spawning
 * flying effects to naming clothes. Public entry points mostly convert their input and pass it to
 * a small file-local helper: launches differ only in how their two points are projected, the
 * ignoring casts only in the query run, and control codes end in one number parser. The mutable
 * state declared here is the list of saved layers, which each ignoring cast clears and refills.
 * Ordinary failures come back as a fallback value such as null, -1, the input position or the zero
 * vector, while malformed colour text throws.
 */
#include "game/shared/TessaryUtils.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <exception>
#include <filesystem>
#include <functional>

#include "engine/base/Log.h"
#include "engine/fx/FeedbackPlayer.h"
#include "engine/input/Input.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics3d/Collider3D.h"
#include "engine/physics3d/LayerMask.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/Image.h"
#include "engine/render/Screen.h"
#include "engine/render/Sprite.h"
#include "engine/services/Crypto.h"
#include "engine/ui/EventSystem.h"
#include "game/shared/DebugDraw.h"
#include "game/shared/EffectLifeTime.h"
#include "game/shared/GameobjectMoveToCanvas.h"
#include "game/shared/PoolManager.h"

using eng::Vec3;

std::vector<std::pair<eng::Ref<eng::Transform>, std::int32_t>> TessaryUtils::castBackups;
// One capital letter with the lower-case letters after it. Compiled once at start-up, since
// ParseLastNoun walks it over a whole text.
const std::regex TessaryUtils::lastNountRegEx("([A-Z][a-z]*)");
// Filled during static initialisation, which works because MakeUnitSphere reads no other static
// object. 16 points on each of three circles give 48 entries.
const std::vector<TessaryUtils::Vec4> TessaryUtils::s_UnitSphere = TessaryUtils::MakeUnitSphere(16);

namespace {

// The launch steps shared by the four flying-effect operations.
void launch(const Vec3& start, const Vec3& target, const std::string& effect, eng::Transform* parent,
            eng::FeedbackPlayer* player) {
    // The effect is spawned first and parented afterwards, so `start` is applied as a world
    // position before the parent has any influence.
    EffectLifeTime* e = PoolManager::TrySpawn(effect, start, eng::Quat::identity());
    if (!e) return;
    e->transform().setParent(parent, true);
    // An effect of another type is still spawned and parented; it just gets no flight data.
    if (auto* flight = dynamic_cast<GameobjectMoveToCanvas*>(e)) {
        flight->radius = eng::Random::Range(flight->radiusMinMax.x, flight->radiusMinMax.y);
        flight->startPoint = start;
        flight->target = target;
        // The alive check keeps a feedback player that has already been destroyed from being
        // stored in the effect.
        if (player && player->alive()) flight->FeedbackPlayerEffect = player;
    }
}

// A real number in the invariant format: optional blanks, an optional sign, digits with '.' as
// the decimal point and an optional exponent, optional blanks. Finite values only.
std::optional<float> parseReal(std::string_view s) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    // std::from_chars does not accept a leading '+', so it is stripped here. The '-' test then
    // refuses "+-5", which would otherwise parse as -5.
    if (!s.empty() && s.front() == '+') {
        s.remove_prefix(1);
        if (!s.empty() && s.front() == '-') return std::nullopt;
    }
    // Reached by an empty text, by blanks alone and by a lone '+'.
    if (s.empty()) return std::nullopt;
    float v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
    // The end test refuses trailing characters, so "1.5x" fails instead of giving 1.5. The finite
    // test is needed because from_chars also reads "inf" and "nan".
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// A point drawn uniformly inside the unit circle (x, y) or sphere.
eng::Vec2 insideUnitCircle() {
    // Draws from the enclosing square and throws away points outside the circle, which keeps the
    // spread even. About 79% of draws are accepted, so the loop normally ends within a try or two.
    for (;;) {
        eng::Vec2 p{eng::Random::Range(-1.0f, 1.0f), eng::Random::Range(-1.0f, 1.0f)};
        if (p.sqrLength() <= 1) return p;
    }
}
// The same rejection method in a cube, where about 52% of the draws fall inside the sphere.
Vec3 insideUnitSphere() {
    for (;;) {
        Vec3 p{eng::Random::Range(-1.0f, 1.0f), eng::Random::Range(-1.0f, 1.0f), eng::Random::Range(-1.0f, 1.0f)};
        if (p.sqrLength() <= 1) return p;
    }
}

// Moves `ignore` and its descendants to "Ignore Raycast", runs the cast, and puts them back.
template <class Cast>
bool castWithout(eng::GameObject& ignore, Cast&& cast) {
    // The list is shared by every ignoring cast, so one cast must have put its layers back before
    // another starts.
    TessaryUtils::castBackups.clear();
    // The caller's layer mask is passed on unchanged, so the object is skipped only when that mask
    // leaves this layer out. A negative result means the layer is unknown; the objects then keep
    // their own layers.
    const int ignoreLayer = eng::LayerMask::nameToLayer("Ignore Raycast");
    ignore.forEachInSubtree([&](eng::GameObject& g) {
        // The layer is saved before it is changed, for each object separately, because descendants
        // may sit on different layers.
        TessaryUtils::castBackups.emplace_back(&g.transform(), g.layer());
        if (ignoreLayer >= 0) g.setLayer(ignoreLayer);
    });
    bool hit = false;
    try {
        hit = cast();
    } catch (...) {
        // Layers are put back before the exception travels on, otherwise the whole subtree would
        // stay on the ignored layer. Entries whose transform no longer exists are skipped.
        for (auto& [t, layer] : TessaryUtils::castBackups)
            if (eng::Transform* tr = t.get()) tr->gameObject().setLayer(layer);
        throw;
    }
    for (auto& [t, layer] : TessaryUtils::castBackups)
        if (eng::Transform* tr = t.get()) tr->gameObject().setLayer(layer);
    return hit;
}

// substr stops at the end of the text, so a name shorter than the prefix compares unequal rather
// than reading past its end. The comparison is case-sensitive.
bool startsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

}  // namespace

// ---------------------------------------------------------------- certificate handler

bool TessaryUtils::CustomCertificateHandler::ValidateCertificate(const eng::CertificateCheck& certificateData) const {
    return certificateData.standardCheckPassed && !certificateData.leafDer.empty();
}

// The returned function holds its own copy of the handler, so it stays usable after the handler is
// gone. attachTo depends on this: its handler is a temporary that ends with the statement.
eng::CertificateHook TessaryUtils::CustomCertificateHandler::hook() const {
    CustomCertificateHandler handler = *this;
    return [handler](const eng::CertificateCheck& check) { return handler.ValidateCertificate(check); };
}

void TessaryUtils::CustomCertificateHandler::attachTo(eng::HttpRequest& request) {
    request.setCertificateHook(CustomCertificateHandler{}.hook());
}

// ---------------------------------------------------------------- flying effects

void TessaryUtils::UIFromWorldToScreenPoint(Vec3 worldPos, Vec3 target, const std::string& effect,
                                            eng::Transform* parent, eng::FeedbackPlayer* FeedbackPlayerEffect,
                                            eng::Camera* camera) {
    // A camera given by the caller wins; the main camera is looked up only when none is given.
    eng::Camera* cam = camera ? camera : eng::Camera::main();
    if (!cam) return;
    launch(cam->worldToScreenPoint(worldPos), target, effect, parent, FeedbackPlayerEffect);
}

void TessaryUtils::UIFromCanvasToWorldPoint(Vec3 CanvasPoint, Vec3 TargetWorldPos, const std::string& effect,
                                            eng::Transform* parent, eng::FeedbackPlayer* FeedbackPlayerEffect) {
    eng::Camera* cam = eng::Camera::main();
    if (!cam) return;
    launch(CanvasPoint, cam->worldToScreenPoint(TargetWorldPos), effect, parent, FeedbackPlayerEffect);
}

void TessaryUtils::ObjectFromCanvasToWorldPoint(Vec3 CanvasPoint, Vec3 TargetWorldPos, const std::string& effect,
                                                eng::Transform* parent, eng::FeedbackPlayer* FeedbackPlayerEffect) {
    eng::Camera* cam = eng::Camera::main();
    if (!cam) return;
    launch(cam->screenToWorldPoint(CanvasPoint), TargetWorldPos, effect, parent, FeedbackPlayerEffect);
}

void TessaryUtils::FromCanvasToCanvas(Vec3 CanvasPoint, Vec3 TargetWorldPos, const std::string& effect,
                                      eng::Transform* parent, eng::FeedbackPlayer* FeedbackPlayerEffect) {
    launch(CanvasPoint, TargetWorldPos, effect, parent, FeedbackPlayerEffect);
}

// ---------------------------------------------------------------- children, texts, codes

void TessaryUtils::DeleteAllChild(eng::Transform& aParent) {
    // Held as a Ref because destroying a child can run code that destroys the parent too; the
    // loops test it again before each use.
    eng::Ref<eng::Transform> parent(&aParent);
    // Passes repeat because destroying children may add new ones. A pass that destroys nothing
    // ends the loop, so children that refuse to go cannot keep it running for ever.
    while (parent && parent->childCount() > 0) {
        int destroyed = 0;
        for (int i = parent->childCount() - 1; i >= 0; --i) {
            // Destroying one child may remove siblings as well, so the index is checked against
            // the current count.
            if (!parent || i >= parent->childCount()) continue;
            eng::Ref<eng::GameObject> child(&parent->children()[static_cast<std::size_t>(i)]->gameObject());
            try {
                eng::destroyImmediate(child.get());
            } catch (const std::exception& e) {
                eng::Log::error(std::string("DeleteAllChild: ") + e.what());
            }
            // Counted by the Ref having become null, not by the call having returned, so a child
            // that survives does not count as progress.
            if (!child) ++destroyed;
        }
        if (destroyed == 0) break;
    }
}

std::string TessaryUtils::randomString(std::int32_t length) {
    static constexpr std::string_view kChars = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string out;
    if (length <= 0) return out;
    out.reserve(static_cast<std::size_t>(length));
    for (std::int32_t i = 0; i < length; ++i)
        out.push_back(kChars[static_cast<std::size_t>(eng::Random::Range(0, static_cast<std::int32_t>(kChars.size())))]);
    return out;
}

// The slash stays part of the result, as GetNumberFromControlCode expects: "Hello/<2.5>" gives
// "/<2.5>". A text without a slash gives no value.
std::optional<std::string> TessaryUtils::ExtractControlCode(std::string_view text) {
    const auto slash = text.rfind('/');
    if (slash == std::string_view::npos) return std::nullopt;
    return std::string(text.substr(slash));
}

// Counterpart of ExtractControlCode, cutting at the same slash: "Hello/<2.5>" gives "Hello".
// Whatever follows the last slash is dropped, whether or not it has the form of a code.
std::string TessaryUtils::RemoveControlCode(std::string_view text) {
    const auto slash = text.rfind('/');
    if (slash == std::string_view::npos) return std::string(text);
    return std::string(text.substr(0, slash));
}

float TessaryUtils::GetNumberFromControlCode(std::string_view controlCode) {
    // The size test comes first so that both substr and back have characters to read. "/<>" passes
    // it, but its empty number then gives -1.
    if (controlCode.size() < 3 || controlCode.substr(0, 2) != "/<" || controlCode.back() != '>') return -1;
    // Three characters belong to the frame: "/<2.5>" has 6, so 3 are read from index 2, giving
    // 2.5. A code that really holds -1 cannot be told from a failure.
    return parseReal(controlCode.substr(2, controlCode.size() - 3)).value_or(-1.0f);
}

// ---------------------------------------------------------------- input and screen

bool TessaryUtils::AnyKeyUp(const std::vector<eng::KeyCode>& keys) {
    return std::any_of(keys.begin(), keys.end(), [](eng::KeyCode k) { return eng::Input::getKeyUp(k); });
}

bool TessaryUtils::AnyKeyDown(const std::vector<eng::KeyCode>& keys) {
    return std::any_of(keys.begin(), keys.end(), [](eng::KeyCode k) { return eng::Input::getKeyDown(k); });
}

bool TessaryUtils::AnyKeyPressed(const std::vector<eng::KeyCode>& keys) {
    return std::any_of(keys.begin(), keys.end(), [](eng::KeyCode k) { return eng::Input::getKey(k); });
}

// Both edges count as inside, so x equal to the screen width still passes.
bool TessaryUtils::IsPointInScreen(eng::Vec2 point) {
    return point.x >= 0 && point.x <= static_cast<float>(eng::Screen::width()) && point.y >= 0 &&
           point.y <= static_cast<float>(eng::Screen::height());
}

// Only the direction of the wheel is kept: any turn gives 1 or -1 whatever its strength, and no
// turn gives 0.
float TessaryUtils::GetAxisRawScrollUniversal() {
    const float v = eng::Input::getAxisRaw("Mouse ScrollWheel");
    return v > 0 ? 1.0f : (v < 0 ? -1.0f : 0.0f);
}

// Change in finger distance since the previous touch positions, positive when the fingers move
// apart: from 100 to 120 gives 20. Any count of touches other than two gives 0.
float TessaryUtils::GetPinch() {
    if (eng::Input::touchCount() != 2) return 0;
    const eng::Touch a = eng::Input::getTouch(0);
    const eng::Touch b = eng::Input::getTouch(1);
    const eng::Vec2 aPrev = a.position - a.deltaPosition;
    const eng::Vec2 bPrev = b.position - b.deltaPosition;
    return eng::Vec2::distance(a.position, b.position) - eng::Vec2::distance(aPrev, bPrev);
}

// A present mouse wins even on a device that also has touch. The scales differ: the wheel gives
// -1, 0 or 1, a pinch gives a distance, so callers may need to scale them separately.
float TessaryUtils::GetZoomUniversal() {
    if (eng::Input::mousePresent()) return GetAxisRawScrollUniversal();
    if (eng::Input::touchSupported()) return GetPinch();
    return 0;
}

bool TessaryUtils::IsCursorOverUserInterface() {
    if (eng::EventSystem::isPointerOverUI(-1)) return true;
    for (const eng::Touch& t : eng::Input::touches())
        if (eng::EventSystem::isPointerOverUI(t.fingerId)) return true;
    return false;
}

// ---------------------------------------------------------------- physics, navigation, geometry

float TessaryUtils::ClosestDistance(eng::Collider3D& a, eng::Collider3D& b) {
    // Bounding boxes are compared, so 0 can be returned for shapes whose boxes overlap while their
    // surfaces do not touch.
    if (a.bounds().intersects(b.bounds())) return 0;
    // Each point is the one nearest to the other object's position, not to its surface, so the
    // result is an estimate that can exceed the true gap.
    const Vec3 pa = a.closestPoint(b.transform().position());
    const Vec3 pb = b.closestPoint(a.transform().position());
    return Vec3::distance(pa, pb);
}

bool TessaryUtils::RaycastWithout(Vec3 origin, Vec3 direction, eng::RaycastHit& hit, float maxDistance,
                                  eng::GameObject& ignore, std::int32_t layerMask) {
    return castWithout(ignore, [&] {
        auto h = eng::Physics::raycast(origin, direction, maxDistance, layerMask);
        // On a miss `hit` is overwritten with a default value, so no earlier result stays in it.
        hit = h.value_or(eng::RaycastHit{});
        return h.has_value();
    });
}

bool TessaryUtils::SphereCastWithout(Vec3 origin, float sphereRadius, Vec3 direction, eng::RaycastHit& hit,
                                     float maxDistance, eng::GameObject& ignore, std::int32_t layerMask) {
    return castWithout(ignore, [&] {
        auto h = eng::Physics::sphereCast(origin, sphereRadius, direction, maxDistance, layerMask);
        hit = h.value_or(eng::RaycastHit{});
        return h.has_value();
    });
}

// Tries up to six straight lines, from the origin's middle and top to the target's middle, top and
// bottom, and succeeds at the first that is short enough and unobstructed. Later lines are then
// neither tested nor drawn.
bool TessaryUtils::IsReachableVertically(eng::Collider3D& origin, eng::Collider3D& other, float maxDistance) {
    const eng::Bounds3D ob = origin.bounds();
    const eng::Bounds3D tb = other.bounds();
    Vec3 p = origin.closestPoint(other.transform().position());
    // The closest point supplies only x and z; the height is replaced by the middle of the box so
    // that the offsets below reach its top and bottom.
    p.y = ob.center.y;
    Vec3 q = other.closestPoint(origin.transform().position());
    q.y = tb.center.y;
    const float hO = ob.extents.y;
    const float hT = tb.extents.y;
    const eng::Color grey{0.5f, 0.5f, 0.5f, 1};
    const eng::Color white{1, 1, 1, 1};
    auto counts = [&](Vec3 from, Vec3 to, float limit) {
        const bool ok = Vec3::distance(from, to) <= limit &&
                        !eng::Physics::linecast(from, to, -5, eng::TriggerInteraction::Ignore).has_value();
        DebugDraw::DrawLine(from, to, ok ? white : grey);
        return ok;
    };
    const Vec3 up{0, hT, 0};
    const Vec3 pRaised = p + Vec3{0, hO, 0};
    // Lines from the raised start have their reach shortened by the origin's half height. With
    // maxDistance 3 and an origin 2 high, lines from the middle may be 3 long and those from the
    // top 2.
    return counts(p, q, maxDistance) || counts(p, q + up, maxDistance) || counts(p, q - up, maxDistance) ||
           counts(pRaised, q, maxDistance - hO) || counts(pRaised, q + up, maxDistance - hO) ||
           counts(pRaised, q - up, maxDistance - hO);
}

// The point at `radius` from pointB on the side facing pointA: for A at x 0, B at x 10 and radius
// 2 it is x 8. If A is nearer than the radius, the point lies beyond A.
Vec3 TessaryUtils::GetClosestPoint(eng::Transform& pointA, eng::Transform& pointB, float radius) {
    const Vec3 a = pointA.position();
    const Vec3 b = pointB.position();
    const Vec3 d = b - a;
    // Positions that practically coincide have no direction; the zero vector makes the result
    // pointB itself.
    const Vec3 dir = d.length() <= 0.00001f ? Vec3{} : d.normalized();
    return b - dir * radius;
}

eng::Quat TessaryUtils::ClampRotationAroundXAxis(eng::Quat q, float min, float max) {
    // After dividing by w, x is the tangent of half the pitch angle, which the arctangent below
    // turns into degrees. For 90 degrees about X, x and w are equal, so x becomes 1 and the angle
    // 2 * 45 = 90. With a maximum of 60, x is written back as tan(30°), about 0.577.
    q.x /= q.w;
    q.y /= q.w;
    q.z /= q.w;
    q.w = 1;
    float angleX = 2.0f * eng::kRad2Deg * std::atan(q.x);
    angleX = std::clamp(angleX, min, max);
    q.x = std::tan(0.5f * eng::kDeg2Rad * angleX);
    return q;
}

// Picks a random point in a horizontal circle and snaps it to the mesh. The given position is
// returned when there is no mesh or no point is found, so callers cannot tell that case from the
// result alone.
Vec3 TessaryUtils::RandomUnitCircleOnNavMesh(Vec3 position, float radiusMultiplier) {
    const eng::Vec2 c = insideUnitCircle() * radiusMultiplier;
    // The circle's y becomes world z, keeping the probe at the height of `position`.
    const Vec3 probe{position.x + c.x, position.y, position.z + c.y};
    if (auto mesh = eng::NavMesh::current())
        if (auto found = mesh->samplePosition(probe, 2.0f * radiusMultiplier)) return *found;
    return position;
}

Vec3 TessaryUtils::ReachableRandomUnitCircleOnNavMesh(Vec3 position, float radiusMultiplier,
                                                      std::int32_t solverAttempts) {
    auto mesh = eng::NavMesh::current();
    for (std::int32_t i = 0; i < solverAttempts; ++i) {
        const Vec3 candidate = RandomUnitCircleOnNavMesh(position, radiusMultiplier);
        // A candidate counts only if the straight path over the mesh from `position` meets no
        // edge. Without a mesh every attempt fails and `position` is returned.
        if (mesh && !mesh->raycast(position, candidate).hitEdge) return candidate;
    }
    return position;
}

Vec3 TessaryUtils::FindRandomNavmeshPosition(Vec3 playerPos, float r, std::int32_t searchLimit) {
    auto mesh = eng::NavMesh::current();
    float s = r;
    for (std::int32_t i = 0; i < searchLimit; ++i) {
        // The search radius starts at r and grows by 0.1 after each failed try, so with r = 5 the
        // eleventh try uses about 6.
        const Vec3 probe = playerPos + insideUnitSphere() * s;
        if (mesh)
            if (auto found = mesh->samplePosition(probe, s))
                if (Vec3::distance(*found, playerPos) >= r) return *found;
        s += 0.1f;
    }
    eng::Log::info("Không tìm thấy tọa độ NavMesh thỏa mãn điều kiện trong số lần tìm kiếm giới hạn");
    // The zero vector stands for failure and is also a valid position, so callers have to allow
    // for that.
    return Vec3{};
}

// Three circles of `len` points stored one after another, in the XY, YZ and ZX planes, which is
// the layout DrawSphere reads. For len 4 and i = 1 the angle is 90 degrees, giving (0,1,0),
// (0,0,1) and (1,0,0). Zero or less gives an empty list.
std::vector<TessaryUtils::Vec4> TessaryUtils::MakeUnitSphere(std::int32_t len) {
    if (len <= 0) return {};
    const std::size_t n = static_cast<std::size_t>(len);
    std::vector<Vec4> v(3 * n);
    for (std::size_t i = 0; i < n; ++i) {
        const float a = 2.0f * eng::kPi * static_cast<float>(i) / static_cast<float>(len);
        const float c = std::cos(a), s = std::sin(a);
        v[i] = {c, s, 0, 1};
        v[n + i] = {0, c, s, 1};
        v[2 * n + i] = {s, 0, c, 1};
    }
    return v;
}

void TessaryUtils::DrawSphere(Vec4 pos, float radius, eng::Color color) {
    const std::size_t len = s_UnitSphere.size() / 3;
    const Vec3 centre{pos.x, pos.y, pos.z};
    auto at = [&](std::size_t i) {
        const Vec4& p = s_UnitSphere[i];
        return centre + Vec3{p.x, p.y, p.z} * radius;
    };
    for (std::size_t circle = 0; circle < 3; ++circle) {
        const std::size_t first = circle * len;
        for (std::size_t i = 0; i < len; ++i) {
            // The last point of a circle joins back to that circle's first, not to the next
            // circle: with 16 points, index 15 connects to 0 and 31 to 16.
            const std::size_t next = i + 1 < len ? first + i + 1 : first;
            DebugDraw::DrawLine(at(first + i), at(next), color);
        }
    }
}

// ---------------------------------------------------------------- values, texts, files

double TessaryUtils::Clamp(double value, double min, double max) {
    // The lower limit is tested first, so it decides when the limits are swapped. NaN fails both
    // tests and is returned unchanged.
    if (value < min) return min;
    if (value > max) return max;
    return value;
}

// Treats `value` as a percentage and clamps it to 0..100 first: 25 between 10 and 20 gives 12.5. A
// `min` above `max` makes a falling scale.
float TessaryUtils::MapValue(float value, float min, float max) {
    const float t = std::clamp(value, 0.0f, 100.0f) / 100.0f;
    return min + (max - min) * t;
}

// Fades from green at 0 to red at 100; 50 gives (0.5, 0.5, 0).
eng::Color TessaryUtils::MapColor(float value) {
    const float t = std::clamp(value, 0.0f, 100.0f) / 100.0f;
    return {t, 1 - t, 0, 1};
}

eng::Color TessaryUtils::FromHex(std::string_view hexIn) {
    std::string hex(hexIn);
    auto removeAll = [&](std::string_view what) {
        // Searches again from the start after each removal, so every occurrence goes, not just a
        // prefix.
        for (std::size_t at; (at = hex.find(what)) != std::string::npos;) hex.erase(at, what.size());
    };
    removeAll("0x");
    removeAll("#");
    // Checked after the markers are removed; it guarantees that the three colour pairs below lie
    // inside the text.
    if (hex.size() < 6) throw std::invalid_argument("FromHex: \"" + std::string(hexIn) + "\" has fewer than six hex digits");
    auto byteAt = [&](std::size_t i) {
        unsigned value = 0;
        const char* b = hex.data() + i;
        auto [end, ec] = std::from_chars(b, b + 2, value, 16);
        // The end test refuses pairs such as "1G", where parsing stops after the first digit
        // without an error.
        if (ec != std::errc() || end != b + 2)
            throw std::invalid_argument("FromHex: \"" + hex.substr(i, 2) + "\" is not a hexadecimal byte");
        return static_cast<float>(value) / 255.0f;
    };
    const float r = byteAt(0), g = byteAt(2), b = byteAt(4);
    // Alpha is read only when exactly eight digits remain; any other length is opaque and digits
    // after the sixth are ignored. "#FF8000" gives red 1, green about 0.502, blue 0, alpha 1.
    const float a = hex.size() == 8 ? byteAt(6) : 1.0f;
    return {r, g, b, a};
}

// Keeps overwriting with each match, so the last one stays: "RedWoolHat2" gives "Hat". Each
// capital starts a new match, so "MyHUD" gives "D". A text without capitals gives an empty string.
std::string TessaryUtils::ParseLastNoun(const std::string& text) {
    std::string last;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), lastNountRegEx); it != std::sregex_iterator(); ++it)
        last = it->str();
    return last;
}

std::string TessaryUtils::PBKDF2Hash(std::string_view text, std::string_view salt) {
    // 10000 rounds and 20 output bytes, hence the 40 digits. Changing either number changes the
    // result for every input, so hashes made earlier would no longer match.
    return eng::toHexUpper(eng::pbkdf2HmacSha1(text, salt, 10000, 20));
}

namespace {

// A child path below `from` ("a/b"; "." and empty steps stay put, ".." goes up one level) that
// never leaves `from`'s subtree and never ends on `from` itself.
eng::Transform* findBelow(eng::Transform& from, std::string_view path) {
    eng::Transform* cur = &from;
    std::size_t i = 0;
    // The bound includes path.size() so that a last empty step is still handled; `i` then passes
    // the size and ends the loop. An empty path leaves `cur` on `from` and finds nothing.
    while (i <= path.size()) {
        std::size_t j = path.find('/', i);
        if (j == std::string_view::npos) j = path.size();
        const std::string_view part = path.substr(i, j - i);
        i = j + 1;
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            // Only climbing above `from` is refused; "a/../b" steps into a, back to `from` and
            // then to b.
            if (cur == &from) return nullptr;
            cur = cur->parent();
            continue;
        }
        eng::Transform* next = nullptr;
        for (eng::Transform* c : cur->children())
            if (c->gameObject().name() == part) {
                // Among children with the same name the first in order wins, with no return to try
                // the others if a later step fails.
                next = c;
                break;
            }
        if (!next) return nullptr;
        cur = next;
    }
    return cur == &from ? nullptr : cur;
}

}  // namespace

// Depth first: a direct match wins, then each child's whole subtree is searched before the next
// child's. A deep match under the first child therefore comes before a shallower one under the
// second.
eng::Transform* TessaryUtils::FindDeepChild(eng::Transform& aParent, std::string_view aName) {
    if (eng::Transform* found = findBelow(aParent, aName)) return found;
    for (eng::Transform* child : aParent.children())
        if (eng::Transform* found = FindDeepChild(*child, aName)) return found;
    return nullptr;
}

std::shared_ptr<eng::Sprite> TessaryUtils::LoadTextureFromFile(const std::string& filePath) {
    std::error_code ec;
    // The error_code overload keeps file system errors from throwing; they end in the same branch
    // as a missing file, as does a folder.
    if (!std::filesystem::is_regular_file(filePath, ec)) {
        eng::Log::error("Tệp hình ảnh không tồn tại: " + filePath);
        return nullptr;
    }
    std::optional<eng::Image> image = eng::Image::load(filePath);
    if (!image || image->empty()) {
        eng::Log::error("LoadTextureFromFile: " + filePath + " is not a picture that can be decoded");
        return nullptr;
    }
    auto sprite = std::make_shared<eng::Sprite>();
    sprite->name = filePath;
    sprite->width = static_cast<float>(image->width);
    sprite->height = static_cast<float>(image->height);
    sprite->pivotX = sprite->pivotY = 0.5f;
    if (eng::Graphics* g = eng::Graphics::current()) sprite->texture = g->createTexture(*image);
    return sprite;
}

// ---------------------------------------------------------------- clothing names

bool TessaryUtils::isUnderwear(std::string_view n) { return startsWith(n, "Underwear"); }
bool TessaryUtils::isShirts(std::string_view n) { return startsWith(n, "Shirts") || startsWith(n, "Bra"); }
// The groups overlap: a name starting with "Underwear" passes both this test and isUnderwear, so
// the order of checks matters to a caller that wants one group.
bool TessaryUtils::isPants(std::string_view n) { return startsWith(n, "Pants") || startsWith(n, "Underwear"); }
bool TessaryUtils::isShoes(std::string_view n) { return startsWith(n, "Shoes"); }
bool TessaryUtils::isAccessory(std::string_view n) { return startsWith(n, "Accessory"); }
bool TessaryUtils::isSkirt(std::string_view n) { return startsWith(n, "Skirt"); }
bool TessaryUtils::isCoats(std::string_view n) { return startsWith(n, "Coats"); }
bool TessaryUtils::isFull_body(std::string_view n) { return startsWith(n, "Full_body"); }
// The prefix is lower-case here, unlike the others, and the comparison is exact, so "Gloves" does
// not match.
bool TessaryUtils::isgloves(std::string_view n) { return startsWith(n, "gloves"); }
bool TessaryUtils::isHair(std::string_view n) { return startsWith(n, "Hair"); }
