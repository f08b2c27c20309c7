/*
 * Picks the receiver of "attack" by the object's name alone, so a model child under another name
 * would send the message to itself instead of its parent.
 */
#include "game/battle/enemy/attackDetecetor.h"

using namespace eng;

void attackDetecetor::attackTrigger() {
    GameObject& self = gameObject();
    if (self.name() == "body" || self.name() == "Model") {
        Transform* parent = transform().parent();
        if (!parent) return;
        eng::sendMessage(parent->gameObject(), "attack", SendMessageOptions::DontRequireReceiver);
        return;
    }
    eng::sendMessage(self, "attack", SendMessageOptions::DontRequireReceiver);
}
