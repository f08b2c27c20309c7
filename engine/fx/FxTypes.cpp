/*
 * Ties each component class to a string name, which must match the "type" text in scene data, as
 * in {"type": "FeedbackPlayer"}, and then installs the Tween and Animator steps.
 */
#include "engine/fx/FxTypes.h"

#include "engine/anim/Animator.h"
#include "engine/core/Core.h"
#include "engine/fx/FeedbackPlayer.h"
#include "engine/fx/LineRenderer.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/fx/Tween.h"
#include "engine/graph/GraphOwner.h"

namespace eng {

void registerFxTypes() {
    registerComponent<FeedbackPlayer>("FeedbackPlayer");
    registerComponent<LineRenderer>("LineRenderer");
    registerComponent<ParticleSystem>("ParticleSystem");
    registerComponent<Animator>("Animator");
    registerComponent<GraphOwner>("GraphOwner");
    Tween::install();
    Animator::install();
}

}  // namespace eng
