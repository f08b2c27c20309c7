#pragma once
// The profile editor: the chosen avatar's big picture, a name input and one slot per avatar.
//
// - Opens on the hub event "ShowCharacterInfo"; shows the stored profile each time it is enabled
//   (avatar 0 and "Lucky star" without one; an index outside the list selects 0).
// - Each frame the slot list matches the sprites: one slot per sprite under `content`, the
//   selected one ringed; a click selects at once (big picture) and rings at the next frame. A slot
//   keeps its click listener while it stays bound to the same index.
// - Save: the name (control characters removed, at most 24 characters) must not be blank nor hold
//   a bad word ("Error" popups otherwise); then "playerName" and "avatarIndex" are stored and the
//   store saved at once, `onOKClick` and the hub event "OnAvatarSave" get (name, index), and the
//   panel closes. Delete removes both keys (and saves).
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "engine/ui/Ui.h"
#include "game/online/profile/SpriteScriptObject.h"

class UIAvatarSlot;

class UIAvatar : public eng::Component {
public:
    eng::Ref<eng::UIImage> avatarImage;
    SpriteSettings SpritesOject;
    eng::Ref<eng::InputField> NameInputField;
    eng::Ref<eng::Transform> content;
    eng::Ref<UIAvatarSlot> slotPrefab;
    std::vector<std::string> Sprites;
    std::int32_t select = 0;
    eng::CallList2<std::string, std::int32_t> onOKClick;
    eng::Ref<eng::GameObject> panel;

    static void describe(eng::TypeBuilder<UIAvatar>& t);

    void awake() override;
    void onEnable() override;
    void update() override;
    void onDestroy() override;

    void GameManagerInit();
    void ShowCharacterInfo();
    void Save();
    void TestSave();
    void Delete();

    // A slot's click: select `i` and show its picture.
    void selectSlot(std::int32_t i);

private:
    bool warnedMissingSprites_ = false;
};
