#pragma once
// The behaviour every enemy unit carries; the seven enemy kinds derive from it and change its values
// (initOther) and some of its steps.
//
// An enemy is a clone of a template made by the spawner, which sends it "startMove" (before the
// clone's start-up has run) and tags it "enemy". It then walks left by `speed` every physics step,
// scans the box of `detectDis` on its left every 0.3 s of game time for an object tagged "Player",
// stands and plays its attack animation while it holds one, and deals `damage` at the hit moment of
// that animation (the message "attack", relayed by attackDetecetor). "hurt" (an integer) takes
// health; at zero the enemy pays coins, rage and score, sends a flying coin to the coin counter,
// plays its death effects and leaves the scene at the end of the frame.
//
// Templates: "startMove" also enables the component, so a template whose unit component is
// disabled in the scene data never runs its own start-up (clones then start from the kind's base
// values) while its clones run normally.
//
// Main thread only; the scan and the timed effects are routines on scaled game time, so a time
// scale of 0 freezes them together with the physics steps.
#include <cstdint>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Core.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"

class EnemyBase : public eng::Component {
public:
    bool useFSM = false;          // driven from outside: no own scan, no own walking
    float speed = -0.01f;         // x step per physics step (negative: leftwards)
    float detectDis = 0.2f;       // reach of the scan to the left
    float damage = 20;            // one blow (a whole number)
    std::int32_t dieCoin = 10;
    std::int32_t dieRage = 10;
    std::int32_t dieScore = 100;
    float hp = 80;
    float enemyDis = 0;           // unit x minus the x of the last "Player" candidate examined
    float detectDisMin = 0;       // candidates not farther than this (horizontally) are passed over
    eng::Ref<eng::Animator> anim;
    bool canAttack = true;        // off: no scans, no damage taken (the hiding kind)
    eng::Ref<eng::SpriteRenderer> sp;
    std::string attackSFX = "zombieattack";
    std::string startSFX;
    eng::Ref<eng::GameObject> panelTopBar;
    eng::Ref<eng::GameObject> enemyBase;
    eng::Ref<eng::GameObject> hurtEffect;  // shown for 0.15 s on each hit (scene data)
    std::string DieEffectName = "Destruction_air_green";
    std::int32_t sortingOrder = 0;
    bool canmove = false;
    std::int32_t n = 0;           // not used
    bool isOver = false;          // the unit's action is finished (the exploder)
    eng::Ref<eng::GameObject> cEnemy;  // current target; reads as none once destroyed
    bool isDetectBack = false;    // not used
    bool isHurt = false;          // set by every accepted hit; cleared by resetHurt
    bool isDead = false;          // the death has started; later hits are ignored
    eng::Ref<eng::Transform> heathUI;
    eng::Ref<eng::Transform> parentEffect;
    eng::Ref<eng::Transform> coinUI;
    eng::Ref<eng::Camera> cameraEffect;

    static constexpr float kScanInterval = 0.3f;
    static constexpr float kLeftEdge = -10.0f;

    static void describe(eng::TypeBuilder<EnemyBase>& t);

    // Slot 1: the start-up step (runs once before the first frame and physics step).
    void start() override;
    // Slot 2: the kind's own values.
    virtual void initOther() {}
    // Slot 3: the kind's own work in every physics step.
    virtual void otherUpdate() {}
    // Slot 4: the hit moment of the attack animation.
    virtual void attack();
    // Slot 5: the rewards of a kill.
    virtual void die();

    void fixedUpdate() override;

    void startMove();
    void hurt(std::int32_t cHp);
    void dieAnim();

    eng::Routine detect();
    eng::Routine playStartSFX();
    eng::Routine showEffect(eng::Ref<eng::GameObject> effect, float time);
    void SetParticleSystemOrder(eng::GameObject* ps);
    int CompareCondition(eng::GameObject* enemy1, eng::GameObject* enemy2) const;

    // External control (units whose useFSM is on).
    void move();
    bool TimMucTieu();
    void resetHurt() { isHurt = false; }
    bool biTanCong() const { return isHurt; }
    bool BiChet() const { return hp <= 0; }

    // Test operations without callers.
    void TestCoin();
    void TestBlood();

protected:
    // Steps 3 to 5 of the scan: the nearest object tagged "Player" beyond detectDisMin becomes
    // cEnemy. True when one was found.
    bool findTarget();
    // Each of the four anchors that is unset is taken from the scene's ObjectManager.
    void takeAnchors();
    void moveBy(float dx, float dy);
    // Spawns the blood effect "blood3" or "blood4" at the unit.
    void spawnBlood();
};
