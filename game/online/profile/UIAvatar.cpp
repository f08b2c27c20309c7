/*
 * Edits the player's name and avatar in memory and writes them to the settings store on Save.
 * Enabling copies the sprite names, then loads the stored profile; `update` builds the slots from
 * those names, and a slot's click comes back through `selectSlot`. `select` links the parts: it
 * drives the big picture, the ring and the saved index. Save passes the result on through
 * `onOKClick` and the event hub, which is how the profile badge learns of it.
 */
#include "game/online/profile/UIAvatar.h"

#include "engine/base/Log.h"
#include "engine/platform/DeviceInfo.h"
#include "engine/services/BadWordFilter.h"
#include "engine/services/EventHub.h"
#include "engine/services/SettingsStore.h"
#include "game/online/profile/AvatarIndex.h"
#include "game/online/profile/ProfileName.h"
#include "game/online/profile/UIAvatarSlot.h"
#include "game/online/score/ScoreServer.h"
#include "game/shared/Extensions.h"
#include "game/shared/UIUtils.h"

// `Sprites` is not registered, because `onEnable` fills it from `SpritesOject`.
void UIAvatar::describe(eng::TypeBuilder<UIAvatar>& t) {
    t.field("avatarImage", &UIAvatar::avatarImage)
        .field("SpritesOject", &UIAvatar::SpritesOject)
        .field("NameInputField", &UIAvatar::NameInputField)
        .field("content", &UIAvatar::content)
        .field("slotPrefab", &UIAvatar::slotPrefab)
        .field("select", &UIAvatar::select)
        .field("onOKClick", &UIAvatar::onOKClick)
        .field("panel", &UIAvatar::panel);
    t.handler("Save", &UIAvatar::Save)
        .handler("TestSave", &UIAvatar::TestSave)
        .handler("Delete", &UIAvatar::Delete)
        .handler("ShowCharacterInfo", &UIAvatar::ShowCharacterInfo)
        .handler("GameManagerInit", &UIAvatar::GameManagerInit);
}

void UIAvatar::awake() {
    auto& hub = eng::EventHub::get();
    hub.addListener("ShowCharacterInfo", this, &UIAvatar::ShowCharacterInfo);
    hub.addListener("GameManagerInit", this, &UIAvatar::GameManagerInit);
}

// Pairs with `awake`, taking away both hub listeners.
void UIAvatar::onDestroy() { eng::EventHub::get().removeAllFor(this); }

// The names must be in place before `GameManagerInit`, which checks the stored index against their
// count; with an empty list every index would become 0.
void UIAvatar::onEnable() {
    if (const auto* list = SpritesOject.get()) {
        Sprites = list->sprites;
    } else {
        Sprites.clear();
        // The panel can be enabled many times; the flag keeps the error to one line per editor.
        if (!warnedMissingSprites_) {
            warnedMissingSprites_ = true;
            eng::Log::error("UIAvatar: no avatar list (Sprite Settings); no avatar is shown");
        }
    }
    GameManagerInit();
}

// Resets the selection and the input from the store, so edits not yet saved are lost each time
// this runs, on enabling or on the hub event.
void UIAvatar::GameManagerInit() {
    eng::Log::info("GameManagerInit");
    // A stored index of 9 over 6 sprites selects 0. The store keeps the 9 until the next Save.
    select = AvatarIndex::inList(AvatarIndex::stored(), Sprites.size());
    // An empty list yields no name, and the picture stays as it was.
    if (auto* img = avatarImage.get())
        if (const std::string* s = AvatarIndex::sprite(Sprites, select)) img->sprite = *s;
    auto& store = eng::SettingsStore::get();
    if (auto* input = NameInputField.get())
        input->setText(store.hasKey("playerName") ? store.getString("playerName", "") : std::string("Lucky star"));
}

void UIAvatar::ShowCharacterInfo() {
    if (auto* p = panel.get()) p->setActive(true);
}

// Changes only the memory and the big picture; the ring follows in `update` and the store in
// `Save`.
void UIAvatar::selectSlot(std::int32_t i) {
    eng::Log::info("Clicked " + ScoreServer::decimal(i));
    select = i;
    if (auto* img = avatarImage.get())
        if (const std::string* s = AvatarIndex::sprite(Sprites, i)) img->sprite = *s;
}

void UIAvatar::update() {
    if (!panel) return;
    UIAvatarSlot* templ = slotPrefab.get();
    eng::Transform* parent = content.get();
    if (!templ || !parent) return;
    const auto count = static_cast<std::int32_t>(Sprites.size());
    UIUtils::BalancePrefabs(templ->gameObject(), count, *parent);
    // Bounded by the sprites and by the children, so neither list is read past its end if their
    // counts differ.
    for (std::int32_t i = 0; i < count && i < parent->childCount(); ++i) {
        auto* slot = parent->getChild(i)->gameObject().getComponent<UIAvatarSlot>();
        if (!slot) continue;
        slot->setForcused(i == select);
        const std::string& sprite = Sprites[static_cast<std::size_t>(i)];
        // Assigned only when the name differs, since this runs every frame.
        if (auto* pic = slot->avatar.get(); pic && pic->sprite != sprite) pic->sprite = sprite;
        // A slot starts with no editor and index -1, which match nothing here, so its first pass
        // binds it. Later passes skip the work until the editor or the position changes.
        if (slot->boundEditor != this || slot->boundIndex != i) {
            if (auto* b = slot->button.get()) {
                // The listener can outlive the editor, so it holds a reference and tests it on
                // each click instead of keeping a bare `this`. The index is captured by value,
                // because `i` moves on with the loop.
                eng::Ref<UIAvatar> self(this);
                Extensions::SetListener(b->onClick, [self, i] {
                    if (auto* me = self.get()) me->selectSlot(i);
                });
            }
            slot->boundEditor = this;
            slot->boundIndex = i;
        }
    }
}

// A refused name returns before anything is written, leaving the panel open with the typed text
// for another try.
void UIAvatar::Save() {
    std::string typed = NameInputField ? NameInputField->text() : std::string();
    auto accepted = ProfileName::acceptForSave(typed);
    if (!accepted) return;
    auto& store = eng::SettingsStore::get();
    store.setString("playerName", *accepted);
    store.setInt("avatarIndex", select);
    // Stored before the listeners run: the badge reads the store again in its `OnAvatarSave` and
    // would otherwise show the old profile.
    store.save();
    onOKClick.invoke(*accepted, select);
    eng::EventHub::get().raise("OnAvatarSave", *accepted, select);
    if (auto* p = panel.get()) p->setActive(false);
}

// Tries the checks without storing anything. Unlike `Save` it does not stop at the first failure,
// and it names no word sources.
void UIAvatar::TestSave() {
    std::string name = ProfileName::clean(NameInputField ? NameInputField->text() : std::string());
    if (ProfileName::isBlank(name)) ProfileName::showError("Name is empty");
    eng::Log::info(eng::DeviceInfo::uiLanguage());
    if (eng::containsBadWord(name, {})) ProfileName::showError("Tên có chứa từ không phù hợp");
}

// The editor keeps showing its current values; the next `GameManagerInit` brings back avatar 0 and
// "Lucky star".
void UIAvatar::Delete() {
    auto& store = eng::SettingsStore::get();
    if (store.hasKey("playerName")) store.deleteKey("playerName");
    if (store.hasKey("avatarIndex")) store.deleteKey("avatarIndex");
    store.save();
}
