// ChatClient: help requests and coin gifts (the offer, the request buttons, the claim, the
// receipt and the removal).
#include <nlohmann/json.hpp>

#include "engine/base/Log.h"
#include "engine/fx/Ease.h"
#include "engine/net/SocketIoPacket.h"
#include "engine/services/Crypto.h"
#include "engine/services/EventHub.h"
#include "engine/services/SettingsStore.h"
#include "engine/ui/RectTransform.h"
#include "game/online/OnlineText.h"
#include "game/online/chat/ChatClient.h"
#include "game/online/popup/PopupManager.h"
#include "game/shared/EffectLifeTime.h"
#include "game/shared/FeedBackManager.h"
#include "game/shared/PoolManager.h"
#include "game/shared/TessaryUtils.h"

namespace {

// Rich text is switched off so that tags inside a player's text are shown as typed instead of
// being interpreted. A button without a text component is left as it is.
void setLabel(HellpBtn& b, const std::string& text) {
    if (!b.text) return;
    b.text->richText = false;
    b.text->text = text;
}

void setClickable(HellpBtn& b, bool on) {
    if (b.btn) b.btn->interactable = on;
}

// A HellpBtn with no btn counts as not clickable, so giftSendRoutine and claimRoutine end at once
// for it. Both use this flag as a lock: they clear it before their first co_await, so a second
// press during a pending send stops at this test.
bool clickable(const HellpBtn& b) { return b.btn && b.btn->interactable; }

// Five coins fly from a canvas point to the balance. A balance on a canvas already has a screen
// point for a position (every canvas here is drawn in screen space), so it is flown to as one;
// a world object's position goes through the main camera.
void flyCoins(const eng::Vec3& from, eng::GameObject& balance, eng::Transform* parent) {
    const bool onCanvas = balance.getComponent<eng::RectTransform>() != nullptr;
    for (int i = 0; i < 5; ++i) {
        if (onCanvas) TessaryUtils::FromCanvasToCanvas(from, balance.transform().position(), "CoinEffect", parent);
        else TessaryUtils::UIFromCanvasToWorldPoint(from, balance.transform().position(), "CoinEffect", parent);
    }
}

}  // namespace

// The nine-character limit keeps the sum within 32 bits, since 999999999 is below 2147483647.
// "250" builds up as 2, 25, 250, and leading zeros are accepted, so "007" gives 7. Signs, spaces
// and decimal points are refused, as are zero and values above maxGiftAmount.
std::optional<std::int32_t> ChatClient::giftAmount(const std::optional<std::string>& text) {
    if (!text || text->empty() || text->size() > 9) return std::nullopt;
    std::int32_t v = 0;
    for (char c : *text) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + (c - '0');
    }
    if (v < 1 || v > maxGiftAmount) return std::nullopt;
    return v;
}

void ChatClient::CreateHelpButton() { SendHelpMessage(TypeMessage, message); }

void ChatClient::SendHelpMessage(const std::string& helpType, const std::string& text) {
    if (TypeMessage != "Help") return;  // only help requests go out this way
    std::string code = eng::newGuid();
    // HelpReceived ignores receipts whose code is not in this set, so the code must be recorded
    // for each request sent.
    sentCodes_.insert(code);
    startRoutine(sendRoutine("requestHelp", chatwire::toJson(helpmessageData{code, text, helpType})));
}

void ChatClient::createButtonGiveGift() { createButtonGiveGiftAsync(TypeMessage, message); }

void ChatClient::createButtonGiveGiftAmount(std::int32_t amount) {
    createButtonGiveGiftAsync(TypeMessage, std::to_string(amount));
}

// Only builds the local offer button; nothing goes to the server until that button is pressed and
// giftSendRoutine runs. The amount is checked first, so a bad text leaves the list unchanged.
void ChatClient::createButtonGiveGiftAsync(const std::string& helpType, const std::string& text) {
    auto amount = giftAmount(text);
    if (!amount) {
        eng::Log::warning("ChatClient: a gift of \"" + online::logSafe(text) + "\" is not a whole number from 1 to " +
                          std::to_string(maxGiftAmount) + "; no offer made");
        return;
    }
    if (!hellpBtn || !content) {
        logOnce("ChatClient: no request button template or list; gifts cannot be offered");
        return;
    }
    eng::GameObject* copy = copyTemplate(hellpBtn->gameObject());
    auto* b = copy ? copy->getComponent<HellpBtn>() : nullptr;
    if (!b) return;
    FeedBackManager::TryPlayFeedback("ChatRung");
    // The listener holds references and tests both on each press, because the client or the button
    // may be gone by then. The amount is captured as a number, so later changes to the message do
    // not alter this offer.
    eng::Ref<ChatClient> self = this;
    eng::Ref<HellpBtn> ref = b;
    std::int32_t value = *amount;
    if (b->btn)
        b->btn->onClick.addListener([self, ref, helpType, value] {
            if (self && ref) self->startRoutine(self->giftSendRoutine(ref, helpType, value));
        });
    setLabel(*b, online::formatText(online::translate("Nhấn nút để gửi cho người chơi khác"), {std::to_string(value)}));
    setClickable(*b, true);
    copy->setActive(true);
    addListItem(copy);
}

// Runs once per accepted press: it locks the button, sends the gift, then either unlocks the
// button for another try or shrinks and removes it. Each attempt gets a new code, so a retry after
// a failed send does not reuse the old one.
eng::Routine ChatClient::giftSendRoutine(eng::Ref<HellpBtn> button, std::string helpType, std::int32_t amount) {
    if (!button || !clickable(*button)) co_return;
    setClickable(*button, false);  // inert from the press on
    std::string code = eng::newGuid();
    std::string name;
    if (auto& store = eng::SettingsStore::get(); store.hasKey("playerName")) name = store.getString("playerName");
    // Covers both a missing setting and one stored as an empty string.
    if (name.empty()) name = online::translate("Ẩn danh");
    playerName = name;
    // The gift is JSON text nested inside JSON: this body, such as
    // {"playerName":"P","messageContent":"50"}, becomes the message string of the request.
    // Receivers therefore parse twice, the second time with readText<MessageData>.
    std::string body = chatwire::toJson(MessageData{name, std::to_string(amount)});
    // Recorded before the wait so that a receipt handled while the send is pending already finds
    // its code. A failed send takes it out again.
    sentCodes_.insert(code);
    auto op = emitText("requestHelp", chatwire::toJson(helpmessageData{code, body, helpType}));
    co_await op;
    if (!op->written()) {
        eng::Log::warning("ChatClient: the gift was not sent (" + op->error() + ")");
        sentCodes_.erase(code);
        // The button may have been destroyed during the wait, so the reference is tested again
        // before use.
        if (button) setClickable(*button, true);
        co_return;
    }
    PopupManager::ShowPopup(2, "", online::formatText(online::translate("Bạn tặng tiền cho người chơi trên mạng"), {std::to_string(amount)}),
                            "", true);
    if (!button) co_return;
    eng::GameObject* obj = &button->gameObject();
    eng::Ref<eng::GameObject> objRef = obj;
    eng::Ref<ChatClient> self = this;
    // Removal waits for the shrink to end. The list forgets the item before it is destroyed, so it
    // does not keep an entry for a dead object, and the references cover the case where either
    // object vanished during the 0.3 seconds.
    eng::Tween::scaleTo(obj->transform(), 0.0f, 0.3f).setEase(eng::Ease::InOutElastic).onComplete([objRef, self] {
        if (!objRef) return;
        if (self) self->forgetListItem(objRef.get());
        eng::destroy(objRef.get());
    });
    if (effectTangQuaPosition)
        TessaryUtils::FromCanvasToCanvas(obj->transform().position(), effectTangQuaPosition->transform().position(), "GiftEffectUI",
                                         &effectTangQuaPosition->transform());
    else
        logOnce("ChatClient: no gift effect target (effectTangQuaPosition); the gift effect is not shown");
}

// Builds one list button from a request. Another player's request becomes clickable and leads to
// claimRoutine, while the player's own is shown inert. The optional fields are flattened to empty
// strings for logging and comparison, but the original optionals are what gets stored for the
// claim.
void ChatClient::createButtonHelp(const helpRequestData& data) {
    const std::string msg = data.message.value_or(""), sender = data.senderId.value_or(""), code = data.code.value_or(""),
                      type = data.typeMessage.value_or("");
    eng::Log::info("OnhelpRequest message:" + online::logSafe(msg) + " senderId:" + online::logSafe(sender) +
                   " code:" + online::logSafe(code) + " type:" + online::logSafe(type));
    if (!hellpBtn || !content) {
        logOnce("ChatClient: no request button template or list; requests are not shown");
        return;
    }
    eng::GameObject* copy = copyTemplate(hellpBtn->gameObject());
    auto* b = copy ? copy->getComponent<HellpBtn>() : nullptr;
    if (!b) return;
    // A request without a senderId is treated as another player's.
    bool own = data.senderId && *data.senderId == deviceUniqueIdentifier;
    if (!own) {
        setClickable(*b, true);
        // Lets RemoveHelpButton find this button by code later. Requests without a code are not
        // registered, as they would all share the empty key.
        if (!code.empty()) NutNhanTroGiup[code] = copy;
        // The first slot, deviceUniqueIdentifier, receives the id of the player who made the
        // request, not this client's. claimRoutine sends the record back unchanged.
        b->data = helpResponseData{data.senderId, data.code, data.message};
        b->hasData = true;
        eng::Ref<ChatClient> self = this;
        eng::Ref<HellpBtn> ref = b;
        if (b->btn)
            b->btn->onClick.addListener([self, ref] {
                if (self && ref) self->startRoutine(self->claimRoutine(ref));
            });
        FeedBackManager::TryPlayFeedback("ChatRung");
        if (type == "GiveGift") {
            std::string error;
            // An unreadable gift is only logged here: the button still joins the list with the
            // template's label. Pressing it gives no coins, because claimRoutine repeats the same
            // check.
            auto body = chatwire::readText<MessageData>(msg, &error);
            auto amount = body ? giftAmount(body->messageContent) : std::nullopt;
            if (amount)
                setLabel(*b, online::formatText(online::translate("Nhấn để nhận tiền"),
                                                {std::to_string(*amount), online::plainText(body->playerName.value_or(""), online::kMaxNameChars)}));
            else
                eng::Log::warning("ChatClient: the gift request " + online::logSafe(code) + " has no readable gift (" +
                                  (body ? std::string("bad amount") : error) + ")");
        } else {
            setLabel(*b, online::plainText(msg));
        }
    } else if (TypeMessage == "Help") {
        // For the player's own request the label depends on this client's TypeMessage, not on the
        // type carried by the request. With any other TypeMessage the template's label and state
        // are kept.
        setLabel(*b, online::formatText(TinNhanChoNguoiGui, {"10"}));
        setClickable(*b, false);
    } else if (TypeMessage == "GiveGift") {
        auto body = chatwire::readText<MessageData>(msg);
        setLabel(*b, online::formatText(online::translate("Nhãn Nút Nhấn Gửi Quà"),
                                        {online::plainText(body ? body->messageContent.value_or("") : std::string(), online::kMaxNameChars)}));
        setClickable(*b, false);
        if (!code.empty()) NutNhanTroGiup[code] = copy;
    }
    copy->setActive(true);
    addListItem(copy);
}

// Takes the gift stored in a button: validate, reserve the code, send the response, and only then
// credit the coins. The order matters, since crediting before the send is known to be written
// would pay out for a claim that never left.
eng::Routine ChatClient::claimRoutine(eng::Ref<HellpBtn> button) {
    if (!button || !clickable(*button) || !button->hasData) co_return;
    setClickable(*button, false);  // inert from the press on
    helpResponseData response = button->data;
    const std::string code = response.code.value_or("");
    std::string error;
    auto body = chatwire::readText<MessageData>(response.message.value_or(""), &error);
    auto amount = body ? giftAmount(body->messageContent) : std::nullopt;
    if (!amount) {
        eng::Log::warning("ChatClient: the request " + online::logSafe(code) + " holds no gift to take (" +
                          (body ? std::string("bad amount") : error) + ")");
        // Nothing was reserved or sent yet, so the button is simply released.
        setClickable(*button, true);
        co_return;
    }
    // A code can be shown by more than one button, so the button lock alone does not stop a second
    // claim. In this case the button stays inert.
    if (code.empty() || claimedCodes_.count(code)) {
        eng::Log::warning("ChatClient: the gift " + online::logSafe(code) + " was claimed already");
        co_return;
    }
    eng::Log::info(" helpResponse My ID " + online::logSafe(response.deviceUniqueIdentifier.value_or("")) + " NeedHelpID" +
                   online::logSafe(code) + " Nhan tien " + std::to_string(*amount) + " ");
    // Reserved before the wait, so another button with the same code is refused while this send is
    // pending. If the write fails, the reservation is undone and the button can be pressed again.
    claimedCodes_.insert(code);
    // Position and canvas root are read now because the button may be removed while the send is
    // awaited. The root is kept as a reference for the same reason and is tested before use.
    eng::Vec3 from = button->transform().position();
    eng::Transform* root = &button->transform().root();
    eng::Ref<eng::Transform> rootRef = root;
    auto op = emitText("helpResponse", chatwire::toJson(response));
    co_await op;
    if (!op->written()) {
        eng::Log::warning("ChatClient: the claim was not sent (" + op->error() + ")");
        claimedCodes_.erase(code);
        if (button) setClickable(*button, true);
        co_return;
    }
    // The coins are credited before the balance object is looked up, so a scene without it loses
    // only the animation.
    eng::EventHub::get().raise("AddCoins", static_cast<std::int32_t>(*amount));
    eng::GameObject* balance = eng::GameObject::find("TextBalanceAmount");
    if (!balance) {
        logOnce("ChatClient: no \"TextBalanceAmount\" in the scene; the coins do not fly");
        co_return;
    }
    flyCoins(from, *balance, rootRef ? rootRef.get() : nullptr);
}

// Tells the giver that a gift was taken. The code must be in sentCodes_, and the body must hold a
// valid amount, before the popup appears and DeleteHelp is sent.
void ChatClient::HelpReceived(const helpReceivedData& data) {
    const std::string msg = data.message.value_or(""), code = data.code.value_or("");
    eng::Log::info("Received message: " + online::logSafe(msg) + "  + Code: " + online::logSafe(code) + " ");
    if (!sentCodes_.count(code)) {
        eng::Log::warning("ChatClient: a receipt for " + online::logSafe(code) + ", which this client did not send; ignored");
        return;
    }
    std::string error;
    auto body = chatwire::readText<MessageData>(msg, &error);
    auto amount = body ? giftAmount(body->messageContent) : std::nullopt;
    if (!amount) {
        eng::Log::warning("ChatClient: the receipt for " + online::logSafe(code) + " holds no gift (" +
                          (body ? std::string("bad amount") : error) + ")");
        return;
    }
    // Erased only after the body proved readable. A repeated receipt is then ignored, while an
    // unreadable one leaves the code open for a later good receipt.
    sentCodes_.erase(code);
    PopupManager::ShowPopup(2, "",
                            online::formatText(online::translate("Người chơi đã nhận tiền"),
                                               {online::plainText(body->playerName.value_or(""), online::kMaxNameChars), std::to_string(*amount)}),
                            "", true);
    // The payload is the bare code as a JSON string, not an object.
    emitText("DeleteHelp", eng::sio::dumpJson(code));  // its outcome is not awaited
}

void ChatClient::RemoveHelpButton(const removeHelpButtonData& data) {
    const std::string who = data.deviceUniqueIdentifier.value_or(""), code = data.code.value_or("");
    eng::Log::info("OnremoveHelpButton My ID " + connectionId() + " NeedHelpID" + online::logSafe(who));
    if (auto it = NutNhanTroGiup.find(code); it != NutNhanTroGiup.end()) {
        eng::Log::info(" 1 OnremoveHelpButton");
        // The button may already be gone, in which case only the map entry is dropped. A missing
        // code is looked up as the empty string, which createButtonHelp does not store.
        if (eng::GameObject* obj = it->second.get()) {
            forgetListItem(obj);
            eng::destroy(obj);
        }
        NutNhanTroGiup.erase(it);
    }
    if (who == deviceUniqueIdentifier) eng::Log::info("OnremoveHelpButton" + deviceUniqueIdentifier);
}

// Plays the coin effects from a fresh copy of the template, without any request, server message or
// balance change. The copy stays in the list.
void ChatClient::TestEffectCoin() {
    if (!hellpBtn || !content) {
        logOnce("ChatClient: no request button template or list; gifts cannot be offered");
        return;
    }
    eng::GameObject* copy = copyTemplate(hellpBtn->gameObject());
    if (!copy) return;
    copy->setActive(true);
    addListItem(copy);
    // Read after the copy has joined the list, so the burst and the coins start from its place
    // there.
    eng::Vec3 at = copy->transform().position();
    // The burst is a UI element: it shows on the list's canvas, where it was spawned.
    if (EffectLifeTime* hit = PoolManager::TrySpawn("CoinHit", at, eng::Quat{}))
        hit->transform().setParent(&copy->transform().root(), true);
    eng::GameObject* balance = eng::GameObject::find("TextBalanceAmount");
    if (!balance) {
        logOnce("ChatClient: no \"TextBalanceAmount\" in the scene; the coins do not fly");
        return;
    }
    flyCoins(at, *balance, &copy->transform().root());
}
