#pragma once
// The avatar list: a settings asset (assets/settings/<name>.json) holding sprite names in order;
// avatar index i stands for entry i.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/data/SettingsAsset.h"

struct SpriteScriptObject {
    std::vector<std::string> sprites;

    static void describe(eng::RecordBuilder<SpriteScriptObject>& r) { r.field("sprites", &SpriteScriptObject::sprites); }
};

using SpriteSettings = eng::SettingsAsset<SpriteScriptObject>;
