// ChatClient: the connection, the wire, the hand-off to the main thread, chat lines and the panel.
// Help requests and gifts are in HelpMessage.cpp.
#include "game/online/chat/ChatClient.h"

#include <ctime>
#include <iostream>

#include <nlohmann/json.hpp>

#include "engine/base/Log.h"
#include "engine/fx/Ease.h"
#include "engine/net/SocketIoPacket.h"
#include "engine/platform/DeviceInfo.h"
#include "engine/services/BadWordFilter.h"
#include "engine/services/EventHub.h"
#include "engine/services/SettingsStore.h"
#include "game/online/OnlineSettings.h"
#include "game/online/chat/ChatClock.h"
#include "game/online/OnlineText.h"
#include "game/online/popup/PopupManager.h"

namespace {

// Uses localtime_r, which fills the caller's own tm, because the reconnect notice calls this on
// the socket's thread. The text is 19 characters long and fits the buffer.
std::string localDateTime() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return buf;
}

// Cuts ASCII blanks at both ends and keeps those inside. For a text of blanks only, b runs up to e
// and the result is empty, which SendChat relies on to refuse such a line.
std::string trim(std::string_view s) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    std::size_t b = 0, e = s.size();
    while (b < e && blank(s[b])) ++b;
    while (e > b && blank(s[e - 1])) --e;
    return std::string(s.substr(b, e - b));
}

// Decodes a received item into its record and appends it; a bad one is logged and dropped.
template <class R>
void receive(ChatQueues& q, std::deque<R>& queue, const eng::SocketIoEvent& ev) {
    // Runs on the socket's thread, so it touches only the queues and the log, never the component.
    std::string error;
    auto record = chatwire::read<R>(ev.first(), &error);
    if (!record) {
        eng::Log::warning("ChatClient: skipped a \"" + ev.name + "\" item: " + error);
        return;
    }
    // push returns 0 while there is room. With 256 items waiting, the next one pushes out the
    // oldest and the return value is the running total, which all four queues share.
    if (std::size_t dropped = q.push(queue, std::move(*record)))
        eng::Log::warning("ChatClient: too many items waiting; the oldest \"" + ev.name + "\" was dropped (" +
                          std::to_string(dropped) + " dropped so far)");
}

}  // namespace

void ChatClient::describe(eng::TypeBuilder<ChatClient>& t) {
    t.field("panel", &ChatClient::panel)
        .field("thongTinNoiDungChat", &ChatClient::thongTinNoiDungChat)
        .field("thongTinNoiDungChat_You", &ChatClient::thongTinNoiDungChat_You)
        .field("NoiDungChat", &ChatClient::NoiDungChat)
        .field("content", &ChatClient::content)
        .field("deviceUniqueIdentifier_test", &ChatClient::deviceUniqueIdentifier_test)
        .field("softwareId", &ChatClient::softwareId)
        .field("zone", &ChatClient::zone)
        .field("playerName", &ChatClient::playerName)
        .field("message", &ChatClient::message)
        .field("hellpBtn", &ChatClient::hellpBtn)
        .field("TinNhanChoNguoiGui", &ChatClient::TinNhanChoNguoiGui)
        .field("TinNhanChoNguoiNhan", &ChatClient::TinNhanChoNguoiNhan)
        .field("TypeMessage", &ChatClient::TypeMessage)
        .field("effectTangQuaPosition", &ChatClient::effectTangQuaPosition)
        .field("serverUrl", &ChatClient::serverUrl)
        .field("token", &ChatClient::token);
    // "createButtonGiveGift" is registered for two methods, one without an argument and one that
    // takes the amount.
    t.handler("SendChat", &ChatClient::SendChat)
        .handler("ShowChatPanel", &ChatClient::ShowChatPanel)
        .handler("HideChatPanel", &ChatClient::HideChatPanel)
        .handler("CreateHelpButton", &ChatClient::CreateHelpButton)
        .handler("createButtonGiveGift", &ChatClient::createButtonGiveGift)
        .handler("createButtonGiveGift", &ChatClient::createButtonGiveGiftAmount)
        .handler("EmitJoin", &ChatClient::EmitJoin)
        .handler("clearHelpStatusButton", &ChatClient::clearHelpStatusButton)
        .handler("TestEffectCoin", &ChatClient::TestEffectCoin);
}

// ---------------------------------------------------------------- connection

void ChatClient::start() {
    // Pairs with removeAllFor in onDestroy. The identity has to be complete before connectFresh,
    // which copies it into the login record.
    eng::EventHub::get().addListener("ShowChatPanel", this, &ChatClient::ShowChatPanel);
    deviceUniqueIdentifier = eng::DeviceInfo::deviceUniqueIdentifier() + deviceUniqueIdentifier_test;
    eng::Log::info("deviceUniqueIdentifier:" + deviceUniqueIdentifier);
    // Address and token are filled in separately, so a scene may set one and leave the other to
    // the online settings.
    if (serverUrl.empty()) serverUrl = OnlineSettings::get().chatUrl;
    if (token.empty()) token = OnlineSettings::get().chatToken;
    connectFresh();
}

// Replaces any earlier client with a new one. Address, token and login record are copied here, so
// a later change to softwareId or token reaches the server only through the next connectFresh, not
// through an automatic reconnect. All handlers are set before connect(), so no early event can
// arrive without one.
void ChatClient::connectFresh() {
    disposeSocket();
    eng::SocketIoOptions o;
    o.path = "/socket.io";
    o.query = {{"token", token}};
    o.connectTimeout = std::chrono::seconds(20);
    o.reconnection = true;
    o.reconnectionAttempts = 0;  // unlimited
    o.reconnectionDelay = std::chrono::milliseconds(1000);
    o.reconnectionDelayMax = std::chrono::milliseconds(5000);
    o.randomizationFactor = 0.5;
    auto s = std::make_shared<eng::SocketIoClient>(serverUrl, o);
    // A shared_ptr captured in the client's own handlers would make the client own itself until
    // they are cleared.
    eng::SocketIoClient* raw = s.get();  // handlers run only while the client lives
    // The handlers share ownership of the queues instead of capturing the component, so an append
    // still has a live target while the component is going away.
    std::shared_ptr<ChatQueues> q = queues_;
    std::string login = chatwire::toJson(LoginData{softwareId, deviceUniqueIdentifier});
    std::string id = deviceUniqueIdentifier;

    s->onDisconnected([](const std::string& reason) { eng::Log::info("disconnect: " + online::logSafe(reason)); });
    s->onReconnectAttempt([](int attempt) {
        eng::Log::info(online::formatText("{0} Reconnecting: attempt = {1}", {localDateTime(), std::to_string(attempt)}));
    });
    s->onConnected([raw, q, login, id] {
        eng::Log::info("OnConnected: Đã kết nối thành công với máy chủ!");
        eng::Log::info("Gửi dữ liệu đăng nhập tới máy chủ:" + id);
        raw->emitText("login", login);
        // exchange returns the old value, so this line is logged for the first connection only.
        // The flag lives in the queues and therefore outlasts a replaced client.
        if (!q->everConnected.exchange(true)) eng::Log::info("Đã kết nối thành công với máy chủ!");
    });
    s->on("chatMessage", [q](const eng::SocketIoEvent& ev) { receive(*q, q->queueChatData, ev); });
    s->on("helpRequest", [q](const eng::SocketIoEvent& ev) { receive(*q, q->queueHelpRequest, ev); });
    s->on("helpReceived", [q](const eng::SocketIoEvent& ev) { receive(*q, q->queueOnHelpReceived, ev); });
    s->on("removeHelpButton", [q](const eng::SocketIoEvent& ev) { receive(*q, q->queueRemoveHelpButton, ev); });
    s->on("errorReceived", [](const eng::SocketIoEvent& ev) {
        std::string text = ev.firstText();
        eng::Log::info("OnErrorRequest code:" + online::logSafe(text));
        PopupManager::ShowPopup(2, "Error", text, "OK", true);
    });
    eng::Log::info("Connecting...");
    socket = std::move(s);
    socket->connect();
}

// Moves the client out of the member first, so online() is already false and emitText already
// refuses while the client shuts down. The notices are cleared before dispose(), so a deliberate
// close neither logs a disconnect nor starts a login. Without a client it does nothing, so closing
// the panel and then destroying the component is fine.
void ChatClient::disposeSocket() {
    if (!socket) return;
    auto s = std::move(socket);
    socket.reset();
    s->onReconnectAttempt(nullptr);
    s->onConnected(nullptr);
    s->onDisconnected(nullptr);
    s->dispose();
}

bool ChatClient::online() const { return socket && socket->connected(); }

std::string ChatClient::connectionId() const { return socket ? socket->id() : std::string(); }

// Offline, the caller gets an operation that is already settled as failed instead of a null
// pointer, so every sender can await the result and test written() in the same way.
eng::EmitOperationPtr ChatClient::emitText(const std::string& event, const std::string& jsonText) {
    if (!socket) {
        eng::Log::warning("ChatClient: \"" + event + "\" not sent: the chat is offline");
        auto op = std::make_shared<eng::EmitOperation>();
        op->settle(false, "offline");
        return op;
    }
    return socket->emitText(event, jsonText);
}

// The parameters are taken by value because the routine outlives the call that started it; a
// reference to the temporary JSON text would dangle after co_await.
eng::Routine ChatClient::sendRoutine(std::string event, std::string jsonText) {
    auto op = emitText(event, jsonText);
    co_await op;
    if (!op->written()) eng::Log::warning("ChatClient: \"" + event + "\" was not sent (" + op->error() + ")");
}

// Sends the given values as they are: unlike SendChat it checks neither for blanks nor for bad
// words and leaves the input field alone.
void ChatClient::SendChatMessage(const std::string& sw, const std::string& z, const std::string& name, const std::string& text) {
    startRoutine(sendRoutine("chatMessage", chatwire::toJson(ChatData{sw, z, name, text, std::nullopt})));
}

// emitText expects JSON, so dumpJson first turns the bare text into a quoted JSON string.
void ChatClient::EmitJoin() { startRoutine(sendRoutine("joinRoom", eng::sio::dumpJson(softwareId))); }

void ChatClient::clearHelpStatusButton() { startRoutine(sendRoutine("clearHelpStatus", eng::sio::dumpJson(connectionId()))); }

// Accepts only objects and arrays: "12" is valid JSON but gives false. The outer characters are
// compared first, so "{]" is refused without parsing, while "{a}" passes that test, fails in the
// parser and has its error printed.
bool ChatClient::IsJSON(const std::string& str) {
    std::string s = trim(str);
    if (s.empty()) return false;
    bool braces = s.front() == '{' && s.back() == '}';
    bool brackets = s.front() == '[' && s.back() == ']';
    if (!braces && !brackets) return false;
    std::string error;
    if (!eng::sio::isOneJsonValue(s, &error)) {
        std::cout << "IsJSON: " << error << std::endl;
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- the frame step

void ChatClient::update() {
    // take releases the lock before the item is shown, so building scene objects does not hold up
    // the socket's thread. One item per queue spreads a burst over frames: 50 waiting chat lines
    // need 50 frames. Requests come before removals, so when both fronts belong to the same
    // request its button is created first.
    ChatQueues& q = *queues_;
    if (auto d = q.take(q.queueChatData)) CreateChatButton(*d);
    if (auto d = q.take(q.queueHelpRequest)) createButtonHelp(*d);
    if (auto d = q.take(q.queueRemoveHelpButton)) RemoveHelpButton(*d);
    if (auto d = q.take(q.queueOnHelpReceived)) HelpReceived(*d);
}

// Destroys what was collected in DoiXoa during the frame. An entry may already be gone, hence the
// test, and clearing the list keeps the next frame from visiting it again.
void ChatClient::lateUpdate() {
    for (auto& o : DoiXoa)
        if (o) eng::destroy(o.get());
    DoiXoa.clear();
}

void ChatClient::onDestroy() {
    // Done before the socket is disposed, as a later "ShowChatPanel" event would connect a new
    // client.
    eng::EventHub::get().removeAllFor(this);
    disposeSocket();  // before the queues go: no handler runs after this
}

// The whole text is the key, so a line repeats only if its wording differs.
void ChatClient::logOnce(const std::string& line) {
    if (said_.insert(line).second) eng::Log::warning(line);
}

// ---------------------------------------------------------------- the list

eng::GameObject* ChatClient::copyTemplate(eng::GameObject& tmpl) {
    // A copy under a parent becomes its last child.
    return eng::instantiate(tmpl, &content->transform());
}

// Appends the item, then removes from the front while the list is too long or its front object no
// longer exists. With 200 live items, the new one makes 201 and the oldest is destroyed. Dead
// entries further back still count towards the limit until they reach the front.
void ChatClient::addListItem(eng::GameObject* item) {
    items_.emplace_back(item);
    while (!items_.empty() && (items_.size() > kMaxListItems || !items_.front())) {
        eng::GameObject* old = items_.front().get();
        items_.pop_front();
        if (!old) continue;
        // The map is keyed by text, not by object, so the entry is found by comparing pointers. It
        // goes together with its button, otherwise it would linger as an empty reference.
        for (auto it = NutNhanTroGiup.begin(); it != NutNhanTroGiup.end();) {
            if (it->second.get() == old) it = NutNhanTroGiup.erase(it);
            else ++it;
        }
        eng::destroy(old);
    }
}

// Drops only the list entry and does not destroy the object. It returns straight after the erase,
// which invalidates the loop's iterator.
void ChatClient::forgetListItem(eng::GameObject* item) {
    for (auto it = items_.begin(); it != items_.end(); ++it)
        if (it->get() == item) {
            items_.erase(it);
            return;
        }
}

// Counts live objects only, so the result can be smaller than the number of entries in items_.
std::size_t ChatClient::listSize() {
    std::size_t n = 0;
    for (auto& r : items_) n += r ? 1 : 0;
    return n;
}

// ---------------------------------------------------------------- chat lines

void ChatClient::SendChat() {
    // The text is kept untrimmed and sent that way; trim only decides whether it is empty here,
    // and CreateChatButton trims again for display.
    message = NoiDungChat ? NoiDungChat->text() : std::string();
    if (trim(message).empty()) {
        PopupManager::ShowPopup(1, "Error", "Message is empty", "", true);
        return;
    }
    if (eng::containsBadWord(message)) {
        PopupManager::ShowPopup(1, "Error", "Tin nhắn có chứa từ không phù hợp", "", true);
        return;
    }
    std::string name = playerName;
    // A non-empty stored name wins over the component's playerName.
    if (auto& store = eng::SettingsStore::get(); store.hasKey("playerName")) {
        std::string stored = store.getString("playerName");
        if (!stored.empty()) name = stored;
    }
    startRoutine(sendChatRoutine(message, name));
}

// Holds its own copy of the line, since the player can go on typing while the emit is pending and
// the input must be compared with what was really sent. The input reference is tested again after
// the wait because the field may be gone by then.
eng::Routine ChatClient::sendChatRoutine(std::string line, std::string name) {
    auto op = emitText("chatMessage", chatwire::toJson(ChatData{softwareId, zone, name, line, std::nullopt}));
    co_await op;
    if (!op->written()) {
        eng::Log::warning("ChatClient: the chat line was not sent (" + op->error() + "); it stays in the input");
        co_return;
    }
    // Cleared once sent, unless the player has typed something else meanwhile.
    if (NoiDungChat && NoiDungChat->text() == line) NoiDungChat->setText("");
}

void ChatClient::CreateChatButton(const ChatData& data) {
    const std::string sw = data.softwareId.value_or(""), name = data.playerName.value_or(""), text = data.message.value_or("");
    eng::Log::info(online::formatText("[{0}] {1}: {2}", {online::logSafe(sw), online::logSafe(name), online::logSafe(text)}));
    // A line without a device identifier counts as somebody else's.
    bool own = data._deviceUniqueIdentifier && *data._deviceUniqueIdentifier == deviceUniqueIdentifier;
    const eng::Ref<ThongTinNoiDungChat>& tmpl = own ? thongTinNoiDungChat_You : thongTinNoiDungChat;
    if (!tmpl || !content) {
        logOnce("ChatClient: no chat line template or list; lines are not shown");
        return;
    }
    eng::GameObject* copy = copyTemplate(tmpl->gameObject());
    if (!copy) return;
    auto* line = copy->getComponent<ThongTinNoiDungChat>();
    if (line) {
        if (line->text) {
            line->text->richText = false;
            // Trimmed before the cut, so blanks at the front do not use up the character limit.
            line->text->text = online::plainText(trim(text));
        }
        if (line->playerName) {
            line->playerName->richText = false;
            line->playerName->text = own ? std::string("You") : online::plainText(name, online::kMaxNameChars);
        }
        // Taken from the monotonic clock, so the line's age does not jump when the system time is
        // changed.
        line->timeCreate = ChatClock::now();
    }
    // Activated only after it is filled in, so the template's own text is never shown, and needed
    // in case the template is inactive.
    copy->setActive(true);
    addListItem(copy);
}

// ---------------------------------------------------------------- the panel

void ChatClient::ShowChatPanel() {
    if (!panel) {
        logOnce("ChatClient: no chat panel");
        return;
    }
    // Both animations are stopped first: a close tween left running would end after this and its
    // callback would deactivate the panel just reopened.
    closeTween_.kill();
    openTween_.kill();
    panel->setActive(true);
    panel->transform().setLocalScale({0.5f, 0.5f, 0.5f});
    openTween_ = eng::Tween::scaleTo(panel->transform(), 1.0f, 0.5f);
    openTween_.setEase(eng::Ease::InOutElastic);
    // A client the server ended, refused or that the panel's closing disposed is replaced.
    if (!socket || socket->disposed() || socket->stopped()) connectFresh();
}

// Disconnects at once, even without a panel, and does not wait for the animation. Items already
// queued stay there for update to take.
void ChatClient::HideChatPanel() {
    disposeSocket();
    if (!panel) return;
    openTween_.kill();
    closeTween_.kill();
    // The callback holds its own reference instead of the component and tests it, because the
    // panel may be destroyed during the half second of the animation.
    eng::Ref<eng::GameObject> p = panel;
    closeTween_ = eng::Tween::scaleTo(panel->transform(), 0.0f, 0.5f);
    closeTween_.setEase(eng::Ease::InBounce).onComplete([p] {
        if (p) p->setActive(false);
    });
}
