#pragma once
// The debris of the fallen base ("housedestroy"): waits disabled in the scene; when enabled it
// starts and bursts its pieces "p1" … "p10" (each with a 2D body) with random upward forces, then
// goes 2 s later.
#include "engine/core/Core.h"

class houseCrisp : public eng::Component {
public:
    eng::Ref<eng::GameObject> p1, p2, p3, p4, p5, p6, p7, p8, p9, p10, p11, p12;

    static void describe(eng::TypeBuilder<houseCrisp>& t) {
        t.field("p1", &houseCrisp::p1).field("p2", &houseCrisp::p2).field("p3", &houseCrisp::p3)
            .field("p4", &houseCrisp::p4).field("p5", &houseCrisp::p5).field("p6", &houseCrisp::p6)
            .field("p7", &houseCrisp::p7).field("p8", &houseCrisp::p8).field("p9", &houseCrisp::p9)
            .field("p10", &houseCrisp::p10).field("p11", &houseCrisp::p11).field("p12", &houseCrisp::p12);
        t.handler("explode", &houseCrisp::explode);
    }

    void start() override { explode(); }
    void explode();
};
