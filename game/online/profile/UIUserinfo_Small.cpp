/*
 * Shows the stored profile as a small badge and keeps it current. `awake` connects the hub and the
 * button and copies the sprite names, `start` shows the stored profile, and each "OnAvatarSave"
 * updates the badge. A click only raises an event, so the badge needs no reference to the editor.
 */
#include "game/online/profile/UIUserinfo_Small.h"

#include "engine/base/Log.h"
#include "engine/services/EventHub.h"
#include "engine/services/SettingsStore.h"
#include "game/online/OnlineText.h"
#include "game/online/profile/AvatarIndex.h"
#include "game/online/profile/ProfileName.h"
#include "game/online/score/ScoreServer.h"
#include "game/shared/Extensions.h"

void UIUserinfo_Small::describe(eng::TypeBuilder<UIUserinfo_Small>& t) {
    t.field("SpritesOject", &UIUserinfo_Small::SpritesOject)
        .field("image", &UIUserinfo_Small::image)
        .field("button", &UIUserinfo_Small::button)
        .field("text", &UIUserinfo_Small::text)
        .field("panel", &UIUserinfo_Small::panel);
    t.handler("refreshAvatar", &UIUserinfo_Small::refreshAvatar);
}

void UIUserinfo_Small::awake() {
    auto& hub = eng::EventHub::get();
    // Only logs; the badge does not refresh on this event. Passing `this` as the owner lets
    // `removeAllFor` in `onDestroy` remove it.
    hub.addListener("GameManagerInit", [] { eng::Log::info("GameManagerInit"); }, this);
    hub.addListener("OnAvatarSave", this, &UIUserinfo_Small::OnAvatarSave);
    // Captures nothing, so the click does not depend on the badge still existing.
    if (auto* b = button.get()) Extensions::SetListener(b->onClick, [] { eng::EventHub::get().raise("ShowCharacterInfo"); });
    // A list set by scene data wins; the default is loaded only without one. The names are copied
    // here because `refreshAvatar` in `start` already needs them.
    if (!SpritesOject) SpritesOject = SpriteSettings::load("Sprite Settings");
    if (const auto* list = SpritesOject.get()) Sprites = list->sprites;
}

void UIUserinfo_Small::start() { refreshAvatar(); }

void UIUserinfo_Small::onDestroy() { eng::EventHub::get().removeAllFor(this); }

void UIUserinfo_Small::refreshAvatar() {
    auto& store = eng::SettingsStore::get();
    // Both keys are required: with only a name or only an index stored, the badge stays as it is.
    if (!store.hasKey("playerName") || !store.hasKey("avatarIndex")) return;
    if (auto* p = panel.get()) p->setActive(true);
    const std::int32_t index = AvatarIndex::stored();
    // An index past the end shows entry 0, while an empty list gives null, which keeps the present
    // picture and logs "none".
    const std::string* sprite = AvatarIndex::sprite(Sprites, index);
    if (auto* img = image.get(); img && sprite) img->sprite = *sprite;
    eng::Log::info("GameManagerInit avatarIndex: " + ScoreServer::decimal(index) +
                   " avatarImage.sprite: " + (sprite ? *sprite : std::string("none")));
    if (auto* t = text.get()) {
        t->richText = false;
        // Cleaned on reading as well, so a stored name that did not come through the editor's
        // checks gets the same 24-character limit.
        t->text = ProfileName::clean(store.getString("playerName", ""));
    }
}

// Shows the event's values first, then the stored ones through `refreshAvatar`, which win if they
// differ. The editor stores before it raises the event, so after a save both agree. If either key
// is missing, the event's values remain.
void UIUserinfo_Small::OnAvatarSave(const std::string& nameCharacter, std::int32_t avatarIndex) {
    if (auto* img = image.get())
        if (const std::string* s = AvatarIndex::sprite(Sprites, avatarIndex)) img->sprite = *s;
    if (auto* t = text.get()) {
        t->richText = false;
        t->text = ProfileName::clean(nameCharacter);
    }
    if (auto* p = panel.get()) p->setActive(true);
    refreshAvatar();
}
