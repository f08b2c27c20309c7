#pragma once
// Enemy kind 5, the ghost ("ghost"). One second after it walks across the line one unit left of the
// enemy base it vanishes (a "disappear" puff), becomes untouchable and untagged (so nothing that
// looks for "enemy" sees it) and walks four times faster; three or four seconds later it shows
// again, tagged "enemy", at its old pace. The test fires once per crossing of the line: a ghost
// standing on the line does not hide again every step.
#include "game/battle/enemy/EnemyBase.h"

class Ghoster : public EnemyBase {
public:
    eng::Ref<eng::GameObject> dust;  // the vanishing effect template, the scene object "disappear"
    std::int32_t cn = 0;             // not used

    static void describe(eng::TypeBuilder<Ghoster>& t) {
        t.base<EnemyBase>();
        t.field("dust", &Ghoster::dust).field("cn", &Ghoster::cn);
        t.handler("unvisible", &Ghoster::unvisible).handler("revisible", &Ghoster::revisible);
    }

    void initOther() override;
    void otherUpdate() override;
    eng::Routine unvisible();
    eng::Routine revisible();

private:
    bool crossed_ = false;  // the hide test fired and the ghost has not been back right of the line
};
