// The chat client against the npm chat fixture: login and identity, the wire's bytes, the
// hand-off one item per frame, malformed payloads, sends refused or offline, connection loss and
// the panel's fresh client, destruction during a burst, the bounds, and ages.
#include "tests/game/online/ChatTestSupport.h"

using namespace onlinetest;
using nlohmann::json;

namespace {

class ChatClientTest : public ChatTest {};

}  // namespace

// The three connections come from the first start, a server restart and a killed link. The login
// count rises 1, 2, 3, which also shows that the fixture keeps its record across the restart.
TEST_F(ChatClientTest, LogsInWithItsIdentityOnEveryConnection) {
    ChatClient& c = makeChat();
    ASSERT_TRUE(connected());
    EXPECT_EQ(c.identity(), identity());
    // Being online does not yet mean the login has arrived at the server, so the test polls the
    // server's record instead of reading it at once.
    ASSERT_TRUE(until([&] { return logins() == 1; }));
    auto login = received("login")[0];
    // The payload is compared as one raw string, so a changed key order or an added space fails
    // here even though the JSON would mean the same.
    EXPECT_EQ(login["text"], "[{\"softwareId\":\"softwareID\",\"deviceUniqueIdentifier\":\"" + identity() + "\"}]");
    EXPECT_TRUE(eng::Log::contains("deviceUniqueIdentifier:" + identity()));
    EXPECT_TRUE(eng::Log::contains("Đã kết nối thành công với máy chủ!"));
    EXPECT_FALSE(eng::Log::containsPart("KORVA")) << "the token is never logged";

    server().control("/restart", {{"downMs", 20}});
    ASSERT_TRUE(until([&] { return logins() == 2; })) << "a new connection logs in again";
    server().control("/kill");
    ASSERT_TRUE(until([&] { return logins() == 3; }));
    // The success line belongs to the first connection only: three logins have happened by now,
    // and it is still logged once.
    EXPECT_EQ(eng::Log::count("Đã kết nối thành công với máy chủ!"), 1u);
}

// Follows one line through three forms: the text in the input, the bytes on the wire, and what the
// list shows.
TEST_F(ChatClientTest, LinesGoOutInFieldOrderAndComeBackAsOwnOrOthers) {
    ChatClient& c = makeChat();
    ASSERT_TRUE(connected());
    ASSERT_TRUE(until([&] { return logins() == 1; }));
    // The scene's client has playerName "Tester". The wire below carries "Lan", so the stored name
    // wins over the component's field.
    eng::SettingsStore::get().setString("playerName", "Lan");
    c.NoiDungChat->setText("  Xin chào 🎉 <b>hi</b>  ");
    c.SendChat();
    EXPECT_EQ(c.NoiDungChat->text(), "  Xin chào 🎉 <b>hi</b>  ") << "cleared only once written";
    ASSERT_TRUE(until([&] { return lines().size() == 1; }));
    EXPECT_EQ(c.NoiDungChat->text(), "");
    auto sent = received("chatMessage")[0];
    // The message goes out untrimmed, with its spaces at both ends. Trimming happens on display,
    // as the shown text below has none. The raw string also pins the field order and the explicit
    // null at the end.
    EXPECT_EQ(sent["text"], R"([{"softwareId":"softwareID","zone":"vn","playerName":"Lan","message":"  Xin chào 🎉 <b>hi</b>  ","_deviceUniqueIdentifier":null}])");
    ThongTinNoiDungChat* own = lines()[0];
    EXPECT_EQ(own->gameObject().name(), "LineYou(Clone)");
    EXPECT_EQ(own->playerName->text, "You");
    EXPECT_EQ(own->text->text, "Xin chào 🎉 <b>hi</b>");
    // With rich text off, the tags in a player's message appear as typed characters and cannot
    // style the line.
    EXPECT_FALSE(own->text->richText);

    // Another player; the bare device identifier is not ours; a name far too long is cut.
    player({{"connect", kDevice}});
    // Display drops the direction override U+202E and the zero-width space U+200B, turns the
    // newline into a space, and cuts the 40-letter name to 24.
    player({{"chat", "chào\u202e\u200b bạn\nmới"}, {"playerName", std::string(40, 'N')}});
    ASSERT_TRUE(until([&] { return lines().size() == 2; }));
    ThongTinNoiDungChat* other = lines()[1];
    EXPECT_EQ(other->gameObject().name(), "LineOther(Clone)");
    EXPECT_EQ(other->playerName->text, std::string(24, 'N'));
    EXPECT_EQ(other->text->text, "chào bạn mới");
    // The log keeps the full name and the invisible characters, but writes the newline as a
    // backslash and n, so one message stays one log line.
    EXPECT_TRUE(eng::Log::contains("[softwareID] " + std::string(40, 'N') + ": chào\u202e\u200b bạn\\nmới"));
}

TEST_F(ChatClientTest, BurstIsShownOneLinePerFrameBesideTheRequest) {
    ChatClient& c = makeChat();
    ASSERT_TRUE(connected());
    eng::GameObject& host = c.gameObject();
    // An inactive host gets no frame step, while until() goes on running frames for the rest of
    // the scene. All six items therefore pile up in the queues: five lines and one request.
    host.setActive(false);  // hold the frame step while the burst arrives
    for (int i = 0; i < 5; ++i)
        server().control("/emit", {{"event", "chatMessage"}, {"args", {{{"playerName", "P"}, {"message", "m" + std::to_string(i)}}}}});
    server().control("/emit", {{"event", "helpRequest"},
                               {"args", {{{"senderId", "someone"}, {"message", "help me"}, {"typeMessage", "Help"}, {"code", "c1"}}}}});
    ASSERT_TRUE(until([&] { return c.queues()->size() == 6; }));
    host.setActive(true);
    // One frame takes one chat line and one request. The request does not wait behind the four
    // remaining lines, so a button and a line appear together.
    eng::Engine::runFrame(0.1f);
    EXPECT_EQ(lines().size(), 1u);
    EXPECT_EQ(buttons().size(), 1u);
    EXPECT_EQ(buttons()[0]->text->text, "help me");
    // Frame 1 showed one line, so after frame f there must be exactly f, up to the fifth.
    for (int f = 2; f <= 5; ++f) {
        eng::Engine::runFrame(0.1f);
        EXPECT_EQ(lines().size(), static_cast<std::size_t>(f));
    }
    for (int i = 0; i < 5; ++i) EXPECT_EQ(lines()[static_cast<std::size_t>(i)]->text->text, "m" + std::to_string(i));
}

// Each bad frame must be dropped on its own, without closing the connection or holding back the
// valid item sent last.
TEST_F(ChatClientTest, MalformedItemsAreDroppedAndReceptionGoesOn) {
    ChatClient& c = makeChat();
    ASSERT_TRUE(connected());
    // 300 arrays nested in each other: well-formed JSON whose only problem is its depth.
    std::string deep(300, '[');
    deep += std::string(300, ']');
    struct Case {
        const char* what;
        json frame;  // an Engine.IO frame of text, sent raw
    };
    std::vector<std::string> frames = {
        R"(42["chatMessage","just text"])",
        R"(42["chatMessage",42])",
        R"(42["chatMessage",[1,2]])",
        R"(42["chatMessage",null])",
        R"(42["chatMessage"])",
        R"(42["chatMessage",{"message":{"nested":1}}])",
        R"(42["chatMessage",{"message":["a"]}])",
        R"(42["chatMessage",{"message":true}])",
        "42[\"chatMessage\"," + deep + "]",
        "42[\"chatMessage\",{\"message\":\"" + std::string(2 * 1024 * 1024, 'x') + "\"}]",
        R"(42["helpRequest",{"senderId":{"x":1},"code":"c"}])",
        R"(42["removeHelpButton","c"])",
    };
    server().control("/raw", {{"frames", frames}});
    // This valid item goes out last on the same connection. Once its line shows, the frames before
    // it have already been through the client.
    server().control("/emit", {{"event", "chatMessage"}, {"args", {{{"message", 7}, {"playerName", "ok"}, {"ZONE", "z"}}}}});
    ASSERT_TRUE(until([&] { return lines().size() == 1; }));
    // Items are shown one per frame, so a bad one that had been queued behind the good line would
    // surface during these extra frames.
    eng::Engine::runFrames(5, 0.1f);
    EXPECT_EQ(lines().size(), 1u);
    EXPECT_TRUE(buttons().empty());
    EXPECT_EQ(lines()[0]->text->text, "7") << "a number counts as its text";
    EXPECT_TRUE(c.online());
    std::size_t skipped = 0;
    // The comparison yields 0 or 1, so the sum is the number of matching log lines.
    for (auto& l : eng::Log::lines()) skipped += l.text.find("ChatClient: skipped a") != std::string::npos;
    // Twelve raw frames were sent. Less the deep one and the 2 MiB one, ten are left for the
    // client to skip.
    EXPECT_EQ(skipped, 10u);  // the deep and the huge ones the socket itself refuses
}

TEST_F(ChatClientTest, RefusedAndOfflineSendsKeepTheInput) {
    ChatClient& c = makeChat(false);  // nothing listens there
    // The first four texts are turned down before the connection matters, hence a popup. The last
    // passes those checks and fails only for want of a connection, which gives a log line and no
    // popup. The split literal is needed because a hex escape takes in every hex digit after it,
    // and the c of the next part is one.
    struct Case {
        std::string text;
        const char* popup;  // expected kind-1 popup content, or null
    } cases[] = {
        {"   \t ", "Message is empty"},
        {"", "Message is empty"},
        {"đồ lo\xcc\x82\xcc\x80n", "Tin nhắn có chứa từ không phù hợp"},  // NFD
        {"fu\xe2\x80\x8b" "ck off", "Tin nhắn có chứa từ không phù hợp"},   // zero-width space
        {"hello offline", nullptr},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        // The popup and the log outlive a round, so both are reset. Otherwise the popup of one
        // case could satisfy or spoil the next.
        popups->popups[0]->gameObject().setActive(false);
        eng::Log::clear();
        c.NoiDungChat->setText(k.text);
        c.SendChat();
        eng::Engine::runFrames(3, 0.1f);
        EXPECT_EQ(c.NoiDungChat->text(), k.text);
        EXPECT_EQ(popups->popups[0]->gameObject().activeSelf(), k.popup != nullptr);
        if (k.popup) EXPECT_EQ(popups->popups[0]->content->text, k.popup);
        else EXPECT_TRUE(eng::Log::containsPart("the chat line was not sent (not connected)"));
    }
}

TEST_F(ChatClientTest, PanelOpensAndClosesAndReopeningConnectsAFreshClient) {
    ChatClient& c = makeChat();
    ASSERT_TRUE(connected());
    c.ShowChatPanel();
    EXPECT_TRUE(c.panel->activeSelf());
    // Opening starts the panel at half size in the same call. The eight frames below, 0.8 s of
    // game time, are enough for the tween to reach full size.
    EXPECT_FLOAT_EQ(c.panel->transform().localScale().x, 0.5f);
    eng::Engine::runFrames(8, 0.1f);
    EXPECT_FLOAT_EQ(c.panel->transform().localScale().x, 1.0f);

    c.HideChatPanel();
    // Going offline does not wait for the closing tween: no frame has run since the call.
    EXPECT_FALSE(c.online());
    EXPECT_TRUE(c.connectionId().empty());
    // Two frames leave the closing tween under way. If opening did not kill it, it could still
    // finish during the next eight frames and leave the panel hidden.
    eng::Engine::runFrames(2, 0.1f);
    c.ShowChatPanel();  // opening kills the closing tween
    eng::Engine::runFrames(8, 0.1f);
    EXPECT_TRUE(c.panel->activeSelf());
    ASSERT_TRUE(connected()) << "reopening connects a fresh client";

    // A server-side disconnect ends that client; the next opening replaces it.
    server().control("/disconnect", {{"close", false}});
    ASSERT_TRUE(until([&] { return !c.online(); }));
    EXPECT_TRUE(eng::Log::contains("disconnect: io server disconnect"));
    // One second of game time in which a retry could show. Socket.IO clients do not reconnect by
    // themselves after a disconnect ordered by the server, unlike after a lost link.
    eng::Engine::runFrames(10, 0.1f);
    EXPECT_FALSE(c.online()) << "the server ended it: no retry";
    c.ShowChatPanel();
    ASSERT_TRUE(connected());
    c.NoiDungChat->setText("back again");
    c.SendChat();
    ASSERT_TRUE(until([&] { return lines().size() == 1; }));

    // The hub event opens the panel too.
    c.panel->setActive(false);
    eng::EventHub::get().raise("ShowChatPanel");
    EXPECT_TRUE(c.panel->activeSelf());
}

TEST_F(ChatClientTest, WrongTokenIsRefusedAndTheNextOpeningTriesAgain) {
    ChatClient& c = makeChat();
    // makeChat() has already started a client with the right token. It has to be closed first, so
    // that the next opening makes a new one that picks up the changed token.
    c.HideChatPanel();
    c.token = "WRONG";
    c.ShowChatPanel();
    ASSERT_TRUE(until([&] { return eng::Log::containsPart("connection refused by the server: invalid token"); }));
    EXPECT_FALSE(c.online());
    c.token = "KORVA";
    c.ShowChatPanel();
    ASSERT_TRUE(connected());
}

TEST_F(ChatClientTest, DestroyedDuringABurstDropsTheRest) {
    ChatClient& c = makeChat();
    ASSERT_TRUE(connected());
    // The test holds its own share of the queues, so they can still be inspected after the client
    // that filled them is destroyed.
    std::shared_ptr<ChatQueues> q = c.queues();
    // The control call runs on its own thread so that frames can go on while the 2000 messages
    // arrive. makeChat() has already created the server object, so the two threads do not race to
    // make it.
    std::thread burst([&] { server().control("/emit", {{"event", "chatMessage"}, {"args", {{{"message", "x"}}}}, {"count", 2000}}); });
    until([&] { return lines().size() >= 3; });
    eng::destroy(&c.gameObject());
    // Destruction is deferred, so it takes a frame to carry it out.
    eng::Engine::runFrame(0.1f);
    burst.join();
    // The size is taken after the burst call has returned, then again 200 ms later. A handler
    // still running would add to the queue in between, as nothing drains it any more.
    std::size_t left = q->size();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(q->size(), left) << "no handler runs after the client is gone";
    EXPECT_LT(lines().size(), 2000u);
}

TEST_F(ChatClientTest, QueuesAndTheListAreBounded) {
    ChatClient& c = makeChat();
    ASSERT_TRUE(connected());
    c.gameObject().setActive(false);
    server().control("/emit", {{"event", "chatMessage"}, {"args", {{{"message", "x"}}}}, {"count", 300}});
    // 300 messages arrive and the queue is not drained, so the 44 dropped leave 256, the bound
    // checked next.
    ASSERT_TRUE(until([&] { return dropped(c) == 44; }));
    EXPECT_EQ(c.queues()->size(), ChatQueues::kMaxPerQueue);
    EXPECT_TRUE(eng::Log::containsPart("(44 dropped so far)"));
    c.gameObject().setActive(true);

    // 210 items: the oldest go, a recorded request button with its entry.
    c.createButtonHelp(helpRequestData{"someone", "first", "Help", "code-old"});
    ASSERT_EQ(c.requestButtons().count("code-old"), 1u);
    // These calls add to the list directly, past the queues. With the request button they make 210
    // items, and the button is the oldest, so it is among the first to go. Its entry has to go
    // with it, or the map would keep a button that no longer exists.
    for (int i = 0; i < 209; ++i) c.CreateChatButton(ChatData{"s", "z", "p", std::to_string(i), std::nullopt});
    eng::Engine::runFrame(0.1f);
    EXPECT_EQ(c.listSize(), ChatClient::kMaxListItems);
    EXPECT_EQ(c.requestButtons().count("code-old"), 0u);
}

TEST_F(ChatClientTest, AgesFollowTheMonotonicClock) {
    struct Case {
        // Ages are cut down to the largest whole unit: 3600 + 59 * 60 is one minute short of two
        // hours and still reads "1h", and 49 hours read "2d".
        double seconds;
        const char* label;
    } cases[] = {{0, "Now"}, {59, "Now"}, {61, "1m"}, {3600 + 59 * 60, "1h"}, {49 * 3600, "2d"}, {-3600, "Now"}};
    for (const Case& k : cases) EXPECT_EQ(ThongTinNoiDungChat::ageText(k.seconds), k.label) << k.seconds;

    ChatClient& c = makeChat(false);
    c.ShowChatPanel();
    c.CreateChatButton(ChatData{"s", "z", "p", "hello", std::nullopt});
    eng::Engine::runFrame(0.1f);
    ThongTinNoiDungChat* line = lines().at(0);
    EXPECT_EQ(line->time->text, "Now");
    // Moves the fake clock only. The label changes when the line next refreshes, for which eleven
    // frames, 1.1 s of game time, are enough.
    now_ += 61;
    eng::Engine::runFrames(11, 0.1f);
    EXPECT_EQ(line->time->text, "1m");
    eng::Time::setTimeScale(0);  // paused: the label stands still
    // The line is now 3661 s old, but its refresh runs on game time, which stands still at scale
    // 0. "1h" appears only after the scale is back at 1.
    now_ += 3600;
    eng::Engine::runFrames(20, 0.1f);
    EXPECT_EQ(line->time->text, "1m");
    eng::Time::setTimeScale(1);
    eng::Engine::runFrames(11, 0.1f);
    EXPECT_EQ(line->time->text, "1h");
    // 3661 - 7200 puts the line's age at -3539 s.
    now_ -= 7200;  // a clock that goes back shows "Now", never a negative age
    eng::Engine::runFrames(11, 0.1f);
    EXPECT_EQ(line->time->text, "Now");
}
