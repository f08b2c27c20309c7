#pragma once
// An enemy's body debris: as HeroPieces, each horizontal force with a random part of 0..39.
#include "engine/core/Core.h"

class Zombiepieces : public eng::Component {
public:
    eng::Ref<eng::GameObject> p1, p2, p3, p4, p5;

    static void describe(eng::TypeBuilder<Zombiepieces>& t) {
        t.field("p1", &Zombiepieces::p1).field("p2", &Zombiepieces::p2).field("p3", &Zombiepieces::p3)
            .field("p4", &Zombiepieces::p4).field("p5", &Zombiepieces::p5);
        t.handler("explode", &Zombiepieces::explode);
    }

    void explode();
};
