#pragma once
// Enemy kind 7, the giant ("gaint"), the boss: slow, very tough, reaches two units ahead and fires a
// laser beam at its target with every blow. While it holds a target the beam runs from
// `startPoint` to the target hero's hurt effect (or 2 units above a target that is not a hero, the
// player's base); each blow shows the beam and the glow `laser` for one second.
//
// The beam, its start point and the glow are scene data; a giant or a target without them logs
// once and goes on without that part.
#include "engine/fx/LineRenderer.h"
#include "game/battle/enemy/EnemyBase.h"

class Gaint : public EnemyBase {
public:
    eng::Ref<eng::GameObject> explode;      // the scene object "groundattack" (not used further)
    eng::Ref<eng::LineRenderer> line;       // the beam
    eng::Ref<eng::Transform> startPoint;    // where the beam starts
    eng::Ref<eng::SpriteRenderer> laser;    // the glow shown while firing

    static void describe(eng::TypeBuilder<Gaint>& t) {
        t.base<EnemyBase>();
        t.field("explode", &Gaint::explode)
            .field("line", &Gaint::line)
            .field("startPoint", &Gaint::startPoint)
            .field("laser", &Gaint::laser);
        t.handler("BanLaser", &Gaint::BanLaser);
    }

    void start() override;
    void initOther() override;
    void update() override;
    void attack() override;
    eng::Routine BanLaser();

private:
    void warnOnce(bool& flag, const char* what);
    bool warnedLine_ = false;
    bool warnedTarget_ = false;
    bool warnedLaser_ = false;
};
