#pragma once
// The studio's static utility class.
//
// Flying effects: the four launches spawn a pooled effect through PoolManager::Instance at their
// start point (no rotation), move it under `parent` keeping its world placement, and, when it is a
// GameobjectMoveToCanvas, give it a random `radius` from its `radiusMinMax`, its `startPoint`, its
// `target` and (when given) the feedback player to play on arrival. Points are screen pixels
// (origin bottom-left; a screen-space canvas shares them) or world points:
//   UIFromWorldToScreenPoint      world point -> screen point (camera given, or the main camera)
//   UIFromCanvasToWorldPoint      canvas point -> screen point of a world point (main camera)
//   ObjectFromCanvasToWorldPoint  world point under a canvas point -> world point (main camera)
//   FromCanvasToCanvas            canvas point -> canvas point (no camera)
// A launch that needs a camera and has none, or whose spawn returns nothing, does nothing.
//
// Control codes: a dialogue line may end with "/<" seconds ">". The code starts at the line's last
// '/'; its number is read with '.' as the decimal point in every locale, and anything that is not
// of that form, or whose number does not parse, gives -1.
//
// Casts that ignore an object move it and its descendants to the layer "Ignore Raycast" for the
// cast and back afterwards (`castBackups` holds the layers while they are away).
//
// Debug lines (IsReachableVertically, DrawSphere) go to DebugDraw, which shows them only where an
// editor would.
#include <cstdint>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/base/Random.h"
#include "engine/core/Core.h"
#include "engine/input/KeyCode.h"
#include "engine/net/HttpClient.h"
#include "engine/physics3d/Physics.h"

namespace eng {
class Camera;
class Collider3D;
class FeedbackPlayer;
struct Sprite;
}  // namespace eng

class TessaryUtils {
public:
    enum class FloatTextIconType : std::int32_t { damage = 0, brain = 1, heart = 2, coin = 3, exp = 4 };

    // A four-component point (x, y, z, w).
    struct Vec4 {
        float x = 0, y = 0, z = 0, w = 0;
        bool operator==(const Vec4&) const = default;
    };

    // Validates the server's certificate of an HTTPS request: yes only when the standard validation
    // accepted it (the chain leads to a trusted root, every certificate is within its validity
    // period, the server's name matches the host of the request's address) and the server showed
    // a certificate. A refusal makes the request fail with the HTTP client's certificate error.
    class CustomCertificateHandler {
    public:
        bool ValidateCertificate(const eng::CertificateCheck& certificateData) const;
        // The hook for HttpRequest::setCertificateHook.
        eng::CertificateHook hook() const;
        // Attaches a new handler to a request (before it is sent).
        static void attachTo(eng::HttpRequest& request);
    };

    // Values by declared order, for GetRandomEnumValue<E>(); specialise for an enumeration.
    template <class E>
    struct DeclaredValues;

    // ---- flying effects ----
    static void UIFromWorldToScreenPoint(eng::Vec3 worldPos, eng::Vec3 target, const std::string& effect,
                                         eng::Transform* parent, eng::FeedbackPlayer* FeedbackPlayerEffect = nullptr,
                                         eng::Camera* camera = nullptr);
    static void UIFromCanvasToWorldPoint(eng::Vec3 CanvasPoint, eng::Vec3 TargetWorldPos, const std::string& effect,
                                         eng::Transform* parent, eng::FeedbackPlayer* FeedbackPlayerEffect = nullptr);
    static void ObjectFromCanvasToWorldPoint(eng::Vec3 CanvasPoint, eng::Vec3 TargetWorldPos, const std::string& effect,
                                             eng::Transform* parent, eng::FeedbackPlayer* FeedbackPlayerEffect = nullptr);
    static void FromCanvasToCanvas(eng::Vec3 CanvasPoint, eng::Vec3 TargetWorldPos, const std::string& effect,
                                   eng::Transform* parent, eng::FeedbackPlayer* FeedbackPlayerEffect = nullptr);

    // ---- children, random texts, control codes ----
    // Destroys every child of `aParent` at once, last first; a child whose destruction fails is
    // logged and left in place.
    static void DeleteAllChild(eng::Transform& aParent);
    // `length` letters and digits (empty for 0 or less).
    static std::string randomString(std::int32_t length);
    static std::optional<std::string> ExtractControlCode(std::string_view text);
    static std::string RemoveControlCode(std::string_view text);
    static float GetNumberFromControlCode(std::string_view controlCode);

    // ---- input and screen ----
    static bool AnyKeyUp(const std::vector<eng::KeyCode>& keys);
    static bool AnyKeyDown(const std::vector<eng::KeyCode>& keys);
    static bool AnyKeyPressed(const std::vector<eng::KeyCode>& keys);
    static bool IsPointInScreen(eng::Vec2 point);
    static float GetAxisRawScrollUniversal();
    static float GetPinch();
    static float GetZoomUniversal();
    // The pointer or a touch over a UI element (this engine has no immediate-mode UI).
    static bool IsCursorOverUserInterface();

    // ---- physics, navigation, geometry ----
    static float ClosestDistance(eng::Collider3D& a, eng::Collider3D& b);
    static bool RaycastWithout(eng::Vec3 origin, eng::Vec3 direction, eng::RaycastHit& hit, float maxDistance,
                               eng::GameObject& ignore, std::int32_t layerMask);
    static bool SphereCastWithout(eng::Vec3 origin, float sphereRadius, eng::Vec3 direction, eng::RaycastHit& hit,
                                  float maxDistance, eng::GameObject& ignore, std::int32_t layerMask);
    static bool IsReachableVertically(eng::Collider3D& origin, eng::Collider3D& other, float maxDistance);
    static eng::Vec3 GetClosestPoint(eng::Transform& pointA, eng::Transform& pointB, float radius);
    static eng::Quat ClampRotationAroundXAxis(eng::Quat q, float min, float max);
    // Navigation queries use NavMesh::current(); without a mesh they find nothing.
    static eng::Vec3 RandomUnitCircleOnNavMesh(eng::Vec3 position, float radiusMultiplier);
    static eng::Vec3 ReachableRandomUnitCircleOnNavMesh(eng::Vec3 position, float radiusMultiplier,
                                                        std::int32_t solverAttempts);
    static eng::Vec3 FindRandomNavmeshPosition(eng::Vec3 playerPos, float r, std::int32_t searchLimit);
    static std::vector<Vec4> MakeUnitSphere(std::int32_t len);
    static void DrawSphere(Vec4 pos, float radius, eng::Color color);

    // ---- values, texts, files ----
    static double Clamp(double value, double min, double max);
    static float MapValue(float value, float min, float max);
    static eng::Color MapColor(float value);
    // Throws std::invalid_argument when fewer than six digits remain or a pair is not hexadecimal.
    static eng::Color FromHex(std::string_view hex);
    static std::string ParseLastNoun(const std::string& text);
    // 40 upper-case hex digits; throws std::invalid_argument for a salt under 8 bytes.
    static std::string PBKDF2Hash(std::string_view text, std::string_view salt);
    // The direct child (or relative path "a/b") named `aName`, inactive ones included, else the
    // same search under each child in order. Only descendants of `aParent` are found: a ".." step
    // never climbs to `aParent` or above it.
    static eng::Transform* FindDeepChild(eng::Transform& aParent, std::string_view aName);
    // The picture as a sprite (pivot at its centre; its texture is made on the current graphics
    // device, none without one); null, with an error in the log, when the file is missing or is not
    // a picture that can be decoded.
    static std::shared_ptr<eng::Sprite> LoadTextureFromFile(const std::string& filePath);
    template <class E>
    static E GetRandomEnumValue(const std::vector<E>& declared) {
        return declared.at(static_cast<std::size_t>(eng::Random::Range(0, static_cast<std::int32_t>(declared.size()))));
    }
    template <class E>
    static E GetRandomEnumValue() {
        return GetRandomEnumValue<E>(DeclaredValues<E>::values());
    }

    // ---- clothing names ----
    static bool isUnderwear(std::string_view checkName);
    static bool isShirts(std::string_view checkName);
    static bool isPants(std::string_view checkName);
    static bool isShoes(std::string_view checkName);
    static bool isAccessory(std::string_view checkName);
    static bool isSkirt(std::string_view checkName);
    static bool isCoats(std::string_view checkName);
    static bool isFull_body(std::string_view checkName);
    static bool isgloves(std::string_view checkName);
    static bool isHair(std::string_view checkName);

    // ---- state ----
    // The layers that a cast which ignores an object saved, by transform.
    static std::vector<std::pair<eng::Ref<eng::Transform>, std::int32_t>> castBackups;
    static const std::regex lastNountRegEx;
    static const std::vector<Vec4> s_UnitSphere;
};

template <>
struct TessaryUtils::DeclaredValues<TessaryUtils::FloatTextIconType> {
    static std::vector<FloatTextIconType> values() {
        return {FloatTextIconType::damage, FloatTextIconType::brain, FloatTextIconType::heart,
                FloatTextIconType::coin, FloatTextIconType::exp};
    }
};
