#pragma once
// A hero's body debris: pieces "p1" … "p5" (each with a 2D body) thrown by fixed forces, gone 2 s
// later. Scene or animation data calls `explode`.
#include "engine/core/Core.h"

class HeroPieces : public eng::Component {
public:
    eng::Ref<eng::GameObject> p1, p2, p3, p4, p5;

    static void describe(eng::TypeBuilder<HeroPieces>& t) {
        t.field("p1", &HeroPieces::p1).field("p2", &HeroPieces::p2).field("p3", &HeroPieces::p3)
            .field("p4", &HeroPieces::p4).field("p5", &HeroPieces::p5);
        t.handler("explode", &HeroPieces::explode);
    }

    void explode();
};
