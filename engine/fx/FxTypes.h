#pragma once
// Registers the effect, animation and graph components for scenes (FeedbackPlayer, LineRenderer,
// ParticleSystem, Animator, GraphOwner) and puts the tween and animator steps in the frame loop's
// Animation stage. The application calls it once at start-up; calling it again is harmless.
namespace eng {

void registerFxTypes();

}  // namespace eng
