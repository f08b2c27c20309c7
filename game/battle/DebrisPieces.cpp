/*
 * Finds a named child and makes its body dynamic, so that a force given through push can move it.
 */
#include "game/battle/DebrisPieces.h"

#include "engine/base/Log.h"
#include "engine/physics2d/Rigidbody2D.h"

namespace debris {

eng::GameObject* takePiece(eng::Component& owner, const std::string& name) {
    eng::Transform* t = owner.transform().find(name);
    if (!t) {
        eng::Log::warning(owner.typeName() + " on \"" + owner.gameObject().name() + "\": no piece \"" + name + "\"");
        return nullptr;
    }
    eng::GameObject& piece = t->gameObject();
    if (auto* body = piece.getComponent<eng::Rigidbody2D>()) body->setBodyType(eng::RigidbodyType2D::Dynamic);
    return &piece;
}

// Accepts null, so the result of takePiece can be passed straight in; a piece without a body is
// left alone.
void push(eng::GameObject* piece, eng::Vec2 force) {
    if (!piece) return;
    if (auto* body = piece->getComponent<eng::Rigidbody2D>()) body->addForceAtPosition(force, eng::Vec2{0, 0});
}

}  // namespace debris
