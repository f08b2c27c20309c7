/*
 * Adds a delayed, randomly pitched sound to a pooled effect. Each enable starts a coroutine that
 * plays it and then sets checkSound, which lets update return the effect once playback ends.
 */
#include "game/shared/SoundPool.h"

#include "engine/audio/AudioSource.h"
#include "engine/base/Random.h"
#include "engine/services/EventHub.h"

void SoundPool::describe(eng::TypeBuilder<SoundPool>& t) {
    t.base<EffectLifeTime>();
    t.field("audioSource", &SoundPool::audioSource)
        .field("MaxDelay", &SoundPool::MaxDelay)
        .field("EventName", &SoundPool::EventName)
        .field("checkSound", &SoundPool::checkSound);
}

void SoundPool::onEnable() {
    EffectLifeTime::onEnable();
    const float pitch = eng::Random::Range(0.8f, 1.2f);
    if (eng::AudioSource* source = audioSource.get()) source->pitch = pitch;
    // Must be cleared on reuse, or update would take the source, still silent during the delay, as
    // finished.
    checkSound = false;
    startRoutine(delayedPlay(eng::Random::Range(0.0f, MaxDelay)), "delayedPlay");
}

eng::Routine SoundPool::delayedPlay(float delay) {
    co_await eng::waitSeconds(delay);
    if (!EventName.empty()) eng::EventHub::get().raise(EventName);
    // Looked up again because the source may have been destroyed during the wait.
    if (eng::AudioSource* source = audioSource.get()) source->play();
    checkSound = true;
}

void SoundPool::update() {
    EffectLifeTime::update();
    if (!gameObject().activeSelf()) return;  // returned by its expiry
    if (checkSound && typeDestroy == TypeDestroy::EndSound) {
        eng::AudioSource* source = audioSource.get();
        // A missing source counts as finished, so the effect does not stay out of its pool.
        if (!source || !source->isPlaying()) ReturnPool();
    }
}
