#pragma once
// The chat room's client: one Socket.IO connection to the chat server, the chat panel and its list,
// help requests and coin gifts. One component; its operations are written across ChatClient.cpp
// (connection, chat lines, panel) and HelpMessage.cpp (help requests, gifts).
//
// Threads: the socket's notices and receive handlers run on the socket's own thread. They only
// log, emit the login, decode an item and append it to the shared `ChatQueues`; the per-frame step
// takes at most one item per queue per frame (chat lines, requests, removals, receipts, in that
// order) and shows it. Nothing on the socket thread touches a scene object.
//
// Connection: built from `serverUrl` and `token` (empty in the scene: OnlineSettings' chat address
// and token), path "/socket.io", WebSocket only, 20 s connect time-out, reconnection unlimited with
// delays from 1 s to 5 s randomised by 0.5. A lost connection is retried and every connection logs
// in again; the disconnect notice only logs. After a server-side disconnect, a refused token or
// `HideChatPanel`, `ShowChatPanel` connects a fresh client. The token is never logged.
//
// Sends are emits of JSON text (records in field order, nulls written) awaited on the main thread:
// what follows a send (clearing the input, "AddCoins", the flights, the popups) happens only when
// the emit was written; a failed one is logged and undoes the press (the button is usable again).
//
// Received items: one whose first argument is not an object, or has a field holding an object, an
// array or a boolean, is logged and dropped (a number counts as its JSON text). Texts of other
// players and of the server show as plain text (rich text off) without controls, bidi overrides
// and zero-width characters, cut at 200 whole characters (names at 24); the log escapes controls.
//
// Bounds: 256 waiting items per queue (the oldest go, counted in the log); 200 items in the list
// (the oldest go, with their `NutNhanTroGiup` entry).
//
// Gifts: an amount is a whole number from 1 to `maxGiftAmount`; anything else is no gift (no offer
// button, no claim). A claim makes its button inert at the press; a code is claimed once per
// client whichever button carries it. A receipt ("helpReceived") counts only for a code this client
// sent.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>
#include <deque>

#include "engine/core/Core.h"
#include "engine/fx/Tween.h"
#include "engine/net/SocketIoClient.h"
#include "engine/ui/InputField.h"
#include "game/online/chat/ChatQueues.h"
#include "game/online/chat/ChatRecords.h"
#include "game/online/chat/HellpBtn.h"
#include "game/online/chat/ThongTinNoiDungChat.h"

class ChatClient : public eng::Component {
public:
    static constexpr std::size_t kMaxListItems = 200;
    static constexpr std::int32_t maxGiftAmount = 100000;

    eng::Ref<eng::GameObject> panel;
    std::shared_ptr<eng::SocketIoClient> socket;
    eng::Ref<ThongTinNoiDungChat> thongTinNoiDungChat;
    eng::Ref<ThongTinNoiDungChat> thongTinNoiDungChat_You;
    eng::Ref<eng::InputField> NoiDungChat;
    eng::Ref<eng::GameObject> content;
    std::string deviceUniqueIdentifier_test = "test";
    std::string softwareId;
    std::string zone;
    std::string playerName;
    std::string message;
    eng::Ref<HellpBtn> hellpBtn;
    std::string TinNhanChoNguoiGui;
    std::string TinNhanChoNguoiNhan;
    std::string TypeMessage = "Help";
    std::vector<eng::Ref<eng::GameObject>> DoiXoa;
    eng::Ref<eng::GameObject> effectTangQuaPosition;
    // Where the chat server is (empty: the online settings').
    std::string serverUrl;
    std::string token;

    static void describe(eng::TypeBuilder<ChatClient>& t);

    void start() override;
    void update() override;
    void lateUpdate() override;
    void onDestroy() override;

    // --- connection and wire (ChatClient.cpp) ---
    const std::string& identity() const { return deviceUniqueIdentifier; }
    bool online() const;  // a client exists that is connected
    std::string connectionId() const;  // the socket's id; empty when offline
    void SendChatMessage(const std::string& softwareId, const std::string& zone, const std::string& playerName,
                         const std::string& message);
    void EmitJoin();
    void clearHelpStatusButton();
    static bool IsJSON(const std::string& str);

    // --- chat lines and panel (ChatClient.cpp) ---
    void SendChat();
    void CreateChatButton(const ChatData& data);
    void ShowChatPanel();
    void HideChatPanel();

    // --- help requests and gifts (HelpMessage.cpp) ---
    void CreateHelpButton();
    void SendHelpMessage(const std::string& helpType, const std::string& message);
    void createButtonGiveGift();
    void createButtonGiveGiftAmount(std::int32_t amount);
    void createButtonGiveGiftAsync(const std::string& helpType, const std::string& message);
    void createButtonHelp(const helpRequestData& data);
    void RemoveHelpButton(const removeHelpButtonData& data);
    void HelpReceived(const helpReceivedData& data);
    void TestEffectCoin();
    // A whole number from 1 to maxGiftAmount, or nothing.
    static std::optional<std::int32_t> giftAmount(const std::optional<std::string>& text);

    // Tests and tools.
    const std::map<std::string, eng::Ref<eng::GameObject>>& requestButtons() const { return NutNhanTroGiup; }
    std::size_t listSize();
    const std::shared_ptr<ChatQueues>& queues() const { return queues_; }

private:
    void connectFresh();
    void disposeSocket();
    eng::EmitOperationPtr emitText(const std::string& event, const std::string& jsonText);
    void addListItem(eng::GameObject* item);
    void forgetListItem(eng::GameObject* item);
    void logOnce(const std::string& line);
    eng::GameObject* copyTemplate(eng::GameObject& tmpl);

    eng::Routine sendChatRoutine(std::string line, std::string name);
    eng::Routine sendRoutine(std::string event, std::string jsonText);
    eng::Routine giftSendRoutine(eng::Ref<HellpBtn> button, std::string helpType, std::int32_t amount);
    eng::Routine claimRoutine(eng::Ref<HellpBtn> button);

    std::string deviceUniqueIdentifier;
    std::shared_ptr<ChatQueues> queues_ = std::make_shared<ChatQueues>();
    std::map<std::string, eng::Ref<eng::GameObject>> NutNhanTroGiup;
    std::deque<eng::Ref<eng::GameObject>> items_;
    std::set<std::string> claimedCodes_;
    std::set<std::string> sentCodes_;
    std::set<std::string> said_;
    eng::TweenHandle openTween_, closeTween_;
    std::size_t droppedLogged_ = 0;
};
