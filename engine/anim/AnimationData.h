#pragma once
// Animation data: clips and controllers read from JSON under assets/anim (format in
// engine/anim/README.md). Loaded once per name and shared by every Animator that names them.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Message.h"

namespace eng {

template <class V>
struct AnimKey {
    float time = 0;
    V value{};
};

struct AnimSpriteKey {
    float time = 0;
    std::string sprite;
};

struct AnimEvent {
    float time = 0;
    std::string method;
    ArgKind argKind = ArgKind::None;  // None, Int, Float or String
    std::int32_t intArg = 0;
    float floatArg = 0;
    std::string stringArg;
    bool required = false;  // log an error when no component handles it
    MessageArg arg() const;
};

struct AnimationClip {
    std::string name;
    float length = 0;  // seconds
    bool loop = false;
    std::vector<AnimSpriteKey> sprites;          // by time
    std::vector<AnimKey<Vec3>> positions;        // local position, linear
    std::vector<AnimKey<float>> rotations;       // local rotation about z, degrees, linear
    std::vector<AnimKey<Vec3>> scales;           // local scale, linear
    std::vector<AnimEvent> events;               // by time

    // The sprite frame shown at clip time `t` (-1 before the first key or with no sprite keys).
    int spriteIndexAt(float t) const;
};

enum class AnimParamType : std::uint8_t { Trigger, Bool, Int, Float };

struct AnimParameter {
    std::string name;
    std::int32_t hash = 0;
    AnimParamType type = AnimParamType::Trigger;
    float defaultValue = 0;  // bool: 0/1; int: the integer
};

enum class AnimConditionOp : std::uint8_t { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimCondition {
    int parameter = -1;  // index in the controller's parameters
    AnimConditionOp op = AnimConditionOp::If;
    float threshold = 0;
};

struct AnimTransition {
    int to = -1;  // state index
    std::vector<AnimCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1;                // normalised time in the source state
    bool canTransitionToSelf = false;  // any-state transitions only
};

struct AnimState {
    std::string name;
    std::int32_t hash = 0;
    std::shared_ptr<const AnimationClip> clip;  // never null (an empty clip when none was named)
    float speed = 1;
    bool loop = false;
    std::vector<AnimTransition> transitions;
};

struct AnimatorController {
    std::string name;
    std::vector<AnimParameter> parameters;
    std::vector<AnimState> states;
    std::vector<AnimTransition> anyState;
    int defaultState = 0;

    int findState(std::string_view stateName) const;
    int findState(std::int32_t hash) const;
    int findParameter(std::string_view paramName) const;
    int findParameter(std::int32_t hash) const;
};

class AnimationLibrary {
public:
    // "units/zombie" is assets/anim/units/zombie.json. Null (logged once per name) when missing or
    // malformed.
    static std::shared_ptr<const AnimatorController> controller(std::string_view name);
    // A clip file, "units/zombie_run" is assets/anim/units/zombie_run.json.
    static std::shared_ptr<const AnimationClip> clip(std::string_view name);

    // From JSON text (tests, tools). `file` names the source in errors; clips named by the
    // controller and not defined inside it are loaded from files.
    static std::shared_ptr<const AnimatorController> controllerFromJson(std::string_view json, std::string name,
                                                                        std::string* error = nullptr);
    static std::shared_ptr<const AnimationClip> clipFromJson(std::string_view json, std::string name,
                                                             std::string* error = nullptr);
    static void clearCache();
};

// The id of a parameter or state name (what Animator::stringToHash gives).
std::int32_t animHash(std::string_view name);

}  // namespace eng
