/*
 * Ties each component class in this folder to the name under which scenes and prefabs refer to it.
 * A single function does all the work, guarded by a flag so that repeated calls cost nothing. The
 * random pickers do not appear because they are plain classes, not components.
 */
#include "game/shared/SharedRegistry.h"

#include "engine/core/Reflection.h"
#include "game/shared/EffectLifeTime.h"
#include "game/shared/EventManager.h"
#include "game/shared/FeedBackManager.h"
#include "game/shared/FloatTextPool.h"
#include "game/shared/GameobjectMoveToCanvas.h"
#include "game/shared/ImageAnimation.h"
#include "game/shared/PoolEntity.h"
#include "game/shared/PoolFolowTarget.h"
#include "game/shared/PoolManager.h"
#include "game/shared/RandomTimeFeel.h"
#include "game/shared/RandomTimeRotate.h"
#include "game/shared/RectTransformModifier.h"
#include "game/shared/RotateObject.h"
#include "game/shared/SendEvent.h"
#include "game/shared/SetScrollToFirst.h"
#include "game/shared/SoundPool.h"
#include "game/shared/TouchManager.h"

void registerSharedTypes() {
    // Set before the first registration, so a repeated call returns at once instead of registering
    // the names again. It is a plain bool without a lock, so calls belong on one thread.
    static bool done = false;
    if (done) return;
    done = true;
    // The name is given as text, separate from the class name: renaming a class must leave its
    // string alone, or saved data would no longer find it. A new component needs its own line
    // here.
    eng::registerComponent<EffectLifeTime>("EffectLifeTime");
    eng::registerComponent<PoolEntity>("PoolEntity");
    eng::registerComponent<PoolManager>("PoolManager");
    eng::registerComponent<FloatTextPool>("FloatTextPool");
    eng::registerComponent<PoolFolowTarget>("PoolFolowTarget");
    eng::registerComponent<SoundPool>("SoundPool");
    eng::registerComponent<GameobjectMoveToCanvas>("GameobjectMoveToCanvas");
    eng::registerComponent<FeedBackManager>("FeedBackManager");
    eng::registerComponent<RandomTimeFeel>("RandomTimeFeel");
    eng::registerComponent<RandomTimeRotate>("RandomTimeRotate");
    eng::registerComponent<EventManager>("EventManager");
    eng::registerComponent<SendEvent>("SendEvent");
    eng::registerComponent<TouchManager>("TouchManager");
    eng::registerComponent<RectTransformModifier>("RectTransformModifier");
    eng::registerComponent<SetScrollToFirst>("SetScrollToFirst");
    eng::registerComponent<ImageAnimation>("ImageAnimation");
    eng::registerComponent<RotateObject>("RotateObject");
}
