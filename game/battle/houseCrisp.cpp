/*
 * Collects ten debris pieces, throws each one up and sideways, then removes the object after a
 * delay.
 */
#include "game/battle/houseCrisp.h"

#include "engine/base/Random.h"
#include "game/battle/DebrisPieces.h"

void houseCrisp::explode() {
    eng::Ref<eng::GameObject>* pieces[] = {&p1, &p2, &p3, &p4, &p5, &p6, &p7, &p8, &p9, &p10};
    for (int i = 0; i < 10; ++i) *pieces[i] = debris::takePiece(*this, "p" + std::to_string(i + 1));
    for (auto* piece : pieces) {
        // Only the sign of `s` counts, with 0 going left: s = -3 and m = 150 give x = -150, so no
        // piece rises straight up.
        std::int32_t s = eng::Random::Range(-10, 10);
        std::int32_t m = eng::Random::Range(100, 200);
        std::int32_t v = eng::Random::Range(200, 400);
        float x = static_cast<float>(s <= 0 ? -m : m);
        debris::push(piece->get(), eng::Vec2{x, static_cast<float>(v)});
    }
    eng::destroy(gameObject(), 2);
}
