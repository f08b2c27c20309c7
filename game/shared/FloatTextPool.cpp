/*
 * Animates a number over a fixed world point, using the inherited lifetime to decide when it goes
 * back. `Init` prepares a rise from the configured fields, `SetText` supplies the number and
 * starts a growth phase, and the frame step combines drift, projection and scaling. The times set
 * by those two calls are absolute scaled times that the frame step compares with the clock.
 */
#include "game/shared/FloatTextPool.h"

#include <algorithm>
#include <string>

#include "engine/base/Random.h"
#include "engine/render/Camera.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIImage.h"
#include "game/shared/PoolFolowTarget.h"

void FloatTextPool::describe(eng::TypeBuilder<FloatTextPool>& t) {
    using Icon = TessaryUtils::FloatTextIconType;
    t.base<EffectLifeTime>();
    t.field("valueText", &FloatTextPool::valueText)
        .field("folowTransform", &FloatTextPool::folowTransform)
        .field("offsetY", &FloatTextPool::offsetY)
        .field("offsetX", &FloatTextPool::offsetX)
        .field("speedY", &FloatTextPool::speedY)
        .field("speedX", &FloatTextPool::speedX)
        .field("delayTime", &FloatTextPool::delayTime)
        .field("startPosition", &FloatTextPool::startPosition)
        .field("timeToStart", &FloatTextPool::timeToStart)
        .field("color", &FloatTextPool::color)
        .enumField("typeFloatText", &FloatTextPool::typeFloatText,
                   {{"damage", Icon::damage}, {"brain", Icon::brain}, {"heart", Icon::heart},
                    {"coin", Icon::coin}, {"exp", Icon::exp}})
        .field("iconDamage", &FloatTextPool::iconDamage)
        .field("iconHeal", &FloatTextPool::iconHeal)
        .field("iconBrain", &FloatTextPool::iconBrain)
        .field("folowTarget", &FloatTextPool::folowTarget)
        .field("mainCamera", &FloatTextPool::mainCamera)
        .field("speedXRandom", &FloatTextPool::speedXRandom)
        .field("speedYRandom", &FloatTextPool::speedYRandom)
        .field("MaxScale", &FloatTextPool::MaxScale)
        .field("multiplyScale", &FloatTextPool::multiplyScale)
        .field("timeZoom", &FloatTextPool::timeZoom)
        .field("timeZoomEnd", &FloatTextPool::timeZoomEnd)
        .field("ZoomOutSpeed", &FloatTextPool::ZoomOutSpeed)
        .field("startColor", &FloatTextPool::startColor)
        .field("endColor", &FloatTextPool::endColor)
        .field("targetScale", &FloatTextPool::targetScale)
        .field("value", &FloatTextPool::value);
    t.handler("SetText", &FloatTextPool::SetText);
}

void FloatTextPool::onEnable() {
    EffectLifeTime::onEnable();
    offsetY = offsetX = 0;
}

// `speedX`, `speedY`, `delayTime`, `color` and `typeFloatText` are read here, so they must be set
// before the call; later changes to them do not alter the drift, colour or icon already chosen.
void FloatTextPool::Init() {
    using Icon = TessaryUtils::FloatTextIconType;
    speedYRandom = eng::Random::Range(0.8f * speedY, 1.2f * speedY);
    speedXRandom = eng::Random::Range(-speedX, speedX);
    offsetY = offsetX = 0;
    timeToStart = eng::Time::time() + delayTime;
    if (eng::TextBase* text = valueText.get()) text->color = color;
    // Icons are switched off as well as on, because a reused copy still shows the icon of its
    // previous use.
    auto show = [](const eng::Ref<eng::UIImage>& icon, bool on) {
        if (eng::UIImage* i = icon.get()) i->setEnabled(on);
    };
    show(iconDamage, typeFloatText == Icon::damage);
    show(iconHeal, typeFloatText == Icon::heart);
    show(iconBrain, typeFloatText == Icon::brain);
}

void FloatTextPool::SetText(std::int32_t valueNeedShow) {
    value = valueNeedShow;
    if (eng::TextBase* text = valueText.get()) text->text = std::to_string(value);
    const eng::Vec3 s = transform().localScale();
    // With an addition of 0.5 and a cap of 3, scale 1 aims for 1.5 and 2.8 for 3, while 3.5 stays
    // at 3.5 because the outer `max` prevents shrinking.
    auto goal = [](float cur, float add, float cap) { return std::max(cur, std::min(cur + add, cap)); };
    targetScale = {goal(s.x, multiplyScale.x, MaxScale.x), goal(s.y, multiplyScale.y, MaxScale.y),
                   goal(s.z, multiplyScale.z, MaxScale.z)};
    const float now = eng::Time::time();
    // A new hit holds the drift for another `delayTime` but keeps the offsets already gained. The
    // expiry time in `m_timer` is not extended.
    timeToStart = now + delayTime;
    timeZoomEnd = now + timeZoom;
}

void FloatTextPool::update() {
    EffectLifeTime::update();
    // Without this stop, a number just returned to its pool would still be moved and scaled while
    // idle.
    if (!gameObject().activeSelf()) return;  // returned by its expiry
    const float now = eng::Time::time();
    const float dt = eng::Time::deltaTime();
    eng::Camera* cam = mainCamera ? mainCamera.get() : eng::Camera::main();
    if (now > timeToStart) {
        offsetY += speedYRandom * dt;
        offsetX += speedXRandom * dt;
    }
    if (cam) {
        // The world point is projected again each frame, so the number follows camera movement;
        // the offsets are added after projection and therefore count in screen units.
        const eng::Vec3 screen = cam->worldToScreenPoint(startPosition);
        transform().setPosition({screen.x + offsetX, screen.y + offsetY, 0});
    }
    eng::Vec3 goal{1, 1, 1};
    float k;
    if (now < timeZoomEnd) {
        goal = targetScale;
        // The step is largest just after the hit: with `timeZoom` 0.3, k is about 0.67 when 0.2 s
        // remain and 0.33 when 0.1 s remain. The test avoids dividing by zero.
        k = timeZoom > 0 ? (timeZoomEnd - now) / timeZoom : 1.0f;
    } else {
        k = dt * ZoomOutSpeed;
    }
    // A 0.2 s frame at `ZoomOutSpeed` 10 gives k = 2; clamping lands on the goal instead of
    // overshooting it.
    k = eng::math::clamp01(k);
    const eng::Vec3 s = transform().localScale();
    transform().setLocalScale(s + (goal - s) * k);
}

void FloatTextPool::ReturnPool() {
    EffectLifeTime::ReturnPool();
    // The target must not keep pointing at a number that the pool may hand out again for another
    // use.
    if (PoolFolowTarget* target = folowTarget.get()) target->floatTextPool = nullptr;
}
