#pragma once
// A pooled floating number: it rises and drifts from a world point on a screen-space canvas, grows
// when it is hit again (`SetText`) and shrinks back to scale 1.
//
// - Enable step: the base step, then both offsets 0.
// - `Init`: draws this rise's drift speeds (vertical 0.8..1.2 × `speedY`, sideways -`speedX`..
//   `speedX`), sets the start time (now + `delayTime`), the text colour and the icon of
//   `typeFloatText` (damage, heart and brain show their icon; coin and exp none).
// - `SetText(n)`: shows n; the grown goal is the current scale plus `multiplyScale`, capped at
//   `MaxScale` and never below the current scale, held until now + `timeZoom`.
// - Frame step: the base expiry; then the number sits at the screen point of `startPosition`
//   (through `mainCamera`, or the main camera) plus its offsets, which grow by the drift speeds
//   once the start time has passed; the scale moves towards the goal by
//   k = (timeZoomEnd - now) / timeZoom while grown, else towards 1 by k = frame time × ZoomOutSpeed
//   (k clamped to 0..1). Without any camera the number keeps its place.
// - Return: the base return, then `folowTarget`'s floatTextPool is cleared.
#include <cstdint>

#include "engine/core/Core.h"
#include "game/shared/EffectLifeTime.h"
#include "game/shared/TessaryUtils.h"

namespace eng {
class Camera;
class TextBase;
class UIImage;
}  // namespace eng
class PoolFolowTarget;

class FloatTextPool : public EffectLifeTime {
public:
    eng::Ref<eng::TextBase> valueText;
    eng::Ref<eng::Transform> folowTransform;
    float offsetY = 0, offsetX = 0;
    float speedY = 1;
    float speedX = 30;
    float delayTime = 1;
    eng::Vec3 startPosition{};
    float timeToStart = 0;
    eng::Color color{0, 0, 0, 0};
    TessaryUtils::FloatTextIconType typeFloatText = TessaryUtils::FloatTextIconType::damage;
    eng::Ref<eng::UIImage> iconDamage, iconHeal, iconBrain;
    eng::Ref<PoolFolowTarget> folowTarget;
    eng::Ref<eng::Camera> mainCamera;
    float speedXRandom = 0, speedYRandom = 0;
    eng::Vec3 MaxScale{3, 3, 3};
    eng::Vec3 multiplyScale{0.5f, 0.5f, 0.5f};
    float timeZoom = 0.3f;
    float timeZoomEnd = 0.5f;
    float ZoomOutSpeed = 10;
    eng::Color startColor{1, 1, 1, 1};
    eng::Color endColor{1, 0, 0, 1};
    eng::Vec3 targetScale{0, 0, 0};
    std::int32_t value = 0;

    static void describe(eng::TypeBuilder<FloatTextPool>& t);

    void Init() override;
    void SetText(std::int32_t valueNeedShow);
    void ReturnPool() override;

    void onEnable() override;
    void update() override;
};
