#pragma once
// Picks the battle's background sprite by the newest unlocked level (not the level played):
// sprite `levelPassed` modulo the number of sprites. With no sprites it logs and changes nothing.
#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "engine/render/SpriteRenderer.h"

class ChangeBackground : public eng::Component {
public:
    std::vector<std::string> danhSachWave;  // background sprite names
    eng::Ref<eng::SpriteRenderer> background;

    static void describe(eng::TypeBuilder<ChangeBackground>& t) {
        t.field("danhSachWave", &ChangeBackground::danhSachWave).field("background", &ChangeBackground::background);
    }

    void start() override;
};
