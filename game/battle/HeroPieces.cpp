/*
 * Breaks a hero into five pieces, pairing field, piece name and force by index: index 0 is p1,
 * "p1" and (0, 200).
 */
#include "game/battle/HeroPieces.h"

#include "game/battle/DebrisPieces.h"

void HeroPieces::explode() {
    eng::Ref<eng::GameObject>* pieces[] = {&p1, &p2, &p3, &p4, &p5};
    for (int i = 0; i < 5; ++i) *pieces[i] = debris::takePiece(*this, "p" + std::to_string(i + 1));
    const eng::Vec2 forces[] = {{0, 200}, {-20, 220}, {20, 300}, {20, 250}, {-20, 300}};
    for (int i = 0; i < 5; ++i) debris::push(pieces[i]->get(), forces[i]);
    eng::destroy(gameObject(), 2);
}
