/*
 * Ties each battle component class to the string that identifies it in scene and prefab data. It
 * is one flat list behind a run-once flag, so a new unit type needs both its include and its line
 * here.
 */
#include "game/battle/UnitRegistry.h"

#include "engine/core/Reflection.h"
#include "game/battle/Plane.h"
#include "game/battle/Tank.h"
#include "game/battle/TankFire.h"
#include "game/battle/Wind.h"
#include "game/battle/airBomb.h"
#include "game/battle/enemy/EnemyBase.h"
#include "game/battle/enemy/Exploder.h"
#include "game/battle/enemy/Faster.h"
#include "game/battle/enemy/Gaint.h"
#include "game/battle/enemy/Ghoster.h"
#include "game/battle/enemy/JumpZombie.h"
#include "game/battle/enemy/Thrower.h"
#include "game/battle/enemy/attackDetecetor.h"
#include "game/battle/enemy/zombieLv1.h"
#include "game/battle/grenade.h"
#include "game/battle/hero/BladeMan.h"
#include "game/battle/hero/Bombman.h"
#include "game/battle/hero/Gunman.h"
#include "game/battle/hero/HeroBase.h"
#include "game/battle/hero/HeroPistolMan.h"
#include "game/battle/hero/Sawman.h"
#include "game/battle/stone_W.h"

void registerUnitTypes() {
    // The flag is set before the first registration, so a repeated call returns at once and
    // registers nothing twice. It is a plain bool without a lock, so first calls from several
    // threads would need ordering by the caller.
    static bool done = false;
    if (done) return;
    done = true;
    using eng::registerComponent;
    // The string, not the class name, is the key that data refers to. Spellings such as "Gaint"
    // and "attackDetecetor" must therefore stay as they are unless the data changes with them.
    registerComponent<EnemyBase>("EnemyBase");
    registerComponent<zombieLv1>("zombieLv1");
    registerComponent<Faster>("Faster");
    registerComponent<JumpZombie>("JumpZombie");
    registerComponent<Thrower>("Thrower");
    registerComponent<Ghoster>("Ghoster");
    registerComponent<Exploder>("Exploder");
    registerComponent<Gaint>("Gaint");
    registerComponent<attackDetecetor>("attackDetecetor");
    registerComponent<stone_W>("stone_W");

    registerComponent<HeroBase>("HeroBase");
    registerComponent<BladeMan>("BladeMan");
    registerComponent<HeroPistolMan>("HeroPistolMan");
    registerComponent<Bombman>("Bombman");
    registerComponent<Gunman>("Gunman");
    registerComponent<Sawman>("Sawman");
    registerComponent<grenade>("grenade");

    registerComponent<Tank>("Tank");
    registerComponent<TankFire>("TankFire");
    registerComponent<Plane>("Plane");
    registerComponent<airBomb>("airBomb");
    registerComponent<Wind>("Wind");
}
