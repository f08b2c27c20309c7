#pragma once
// The persistent audio object "music": every sound of the game plays on an audio source of this
// object. The first "music" object to start survives scene loads; copies brought by later scenes
// destroy themselves. Looped sources are reused by clip name for the rest of the process; one-shot
// sources pile up in `asgroups` and are destroyed 15 at a time, oldest first, whenever more than 30
// have gathered (checked every 0.1 s of game time).
//
// It also handles the back key (Escape) in every scene: time scale 1, then "level" goes to
// "LevelMenu" and "LevelMenu" to "MainMenu", at once; other scenes load nothing.
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Core.h"

class musicScript : public eng::Component {
public:
    static inline eng::Ref<eng::GameObject> instance;  // the first "music" object that started

    std::vector<eng::Ref<eng::AudioSource>> asgroups;  // one-shot sources, oldest first

    static constexpr std::size_t kRecycleAbove = 30;
    static constexpr std::size_t kRecycleBatch = 15;

    static void describe(eng::TypeBuilder<musicScript>& t) { (void)t; }

    void start() override;
    void update() override;

    // Plays `clip` on this object: looped, the first source here (or on an active child) whose clip
    // has the same name is restarted, else a new source is added. Null for no clip.
    eng::AudioSource* PlayAudioClip(const eng::AudioClipPtr& clip, bool isloop);

    eng::Routine recycle();
};
