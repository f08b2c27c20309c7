#pragma once
// The profile badge: the stored avatar and name; a click raises "ShowCharacterInfo" (the editor
// opens). Until a profile exists it keeps what the scene shows (a placeholder); once shown it
// follows every "OnAvatarSave". Its avatar list is "Sprite Settings" unless scene data names one
// (a missing list is logged once and no avatar is shown).
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "engine/ui/Ui.h"
#include "game/online/profile/SpriteScriptObject.h"

class UIUserinfo_Small : public eng::Component {
public:
    SpriteSettings SpritesOject;
    eng::Ref<eng::UIImage> image;
    eng::Ref<eng::Button> button;
    eng::Ref<eng::TextBase> text;
    eng::Ref<eng::GameObject> panel;
    std::vector<std::string> Sprites;

    static void describe(eng::TypeBuilder<UIUserinfo_Small>& t);

    void awake() override;
    void start() override;
    void onDestroy() override;

    void refreshAvatar();
    void OnAvatarSave(const std::string& nameCharacter, std::int32_t avatarIndex);
};
