// Help requests and coin gifts with the fixture's second player: taking its gift, offering one it
// takes, the receipt, removal by code, double presses and duplicate codes, failed sends, and bad
// amounts.
#include "engine/base/Paths.h"
#include "game/online/OnlineText.h"
#include "tests/game/online/ChatTestSupport.h"

using namespace onlinetest;
using nlohmann::json;

namespace {

// Runs a chat client against a test server with a scripted second player and checks both
// directions of a coin gift. A test first calls ready(), so two logins are in place, then drives
// the client through its buttons and the other side through player(). What crossed the wire is
// read back with received() and playerGot(), and the effects show in coins_, flights(), the
// buttons and the popups. Replies arrive over later frames, so until() has to come before a check
// that depends on one. The bad-amount test skips the second player and feeds requests straight
// into the client.
class HelpGiftTest : public ChatTest {
protected:
    // Connected, with the second player logged in.
    ChatClient& ready() {
        ChatClient& c = makeChat();
        c.ShowChatPanel();  // buttons are usable on an open panel
        EXPECT_TRUE(connected());
        player({{"connect", "player-two"}});
        // The count covers the client's own login and the second player's. Without this wait a
        // gift could be sent before both sides are logged in.
        EXPECT_TRUE(until([&] { return logins() == 2; }));
        return c;
    }
    // Waits until at least n buttons exist and returns the n-th, counted from 1, so waitButton(2)
    // is buttons()[1]. On a timeout it gives null, which callers assert on before they use the
    // pointer.
    HellpBtn* waitButton(std::size_t n) {
        if (!until([&] { return buttons().size() >= n; })) return nullptr;
        return buttons()[n - 1];
    }
};

}  // namespace

TEST_F(HelpGiftTest, TakingAnotherPlayersGift) {
    ChatClient& c = ready();
    std::string code = player({{"gift", 50}, {"playerName", "Hoa"}})["code"];
    HellpBtn* b = waitButton(1);
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->btn->interactable);
    // The client files the button under the gift's code, and that entry is what the later removal
    // is looked up by.
    EXPECT_EQ(c.requestButtons().count(code), 1u);
    EXPECT_NE(b->text->text, "template label");
    EXPECT_NE(b->text->text.find("50"), std::string::npos);
    EXPECT_NE(b->text->text.find("Hoa"), std::string::npos);

    b->btn->press();
    b->btn->press();  // a second press meets an inert button
    EXPECT_FALSE(b->btn->interactable);
    ASSERT_TRUE(until([&] { return coins_.size() == 1; }));
    EXPECT_EQ(coins_, std::vector<std::int32_t>{50});
    EXPECT_EQ(flights(), 5u);
    ASSERT_TRUE(until([&] { return received("helpResponse").size() == 1; }));
    json response = received("helpResponse")[0];
    // The reply is compared as raw text, so key order and spacing count too. Its message is a JSON
    // text inside a JSON text, which is why the inner quotes are escaped twice.
    EXPECT_EQ(response["text"],
              "[{\"deviceUniqueIdentifier\":\"player-two\",\"code\":\"" + code +
                  "\",\"message\":\"{\\\"playerName\\\":\\\"Hoa\\\",\\\"messageContent\\\":\\\"50\\\"}\"}]");
    // The server removes the button everywhere.
    ASSERT_TRUE(until([&] { return c.requestButtons().count(code) == 0 && buttons().empty(); }));
    // Another half second of game time gives a wrongly repeated payout the chance to show before
    // the count is checked again.
    eng::Engine::runFrames(5, 0.1f);
    EXPECT_EQ(coins_.size(), 1u);
}

TEST_F(HelpGiftTest, OfferingAGiftThatThePlayerTakes) {
    ChatClient& c = ready();
    c.createButtonGiveGiftAmount(100);
    HellpBtn* offer = waitButton(1);
    ASSERT_NE(offer, nullptr);
    EXPECT_TRUE(offer->btn->interactable);
    EXPECT_NE(offer->text->text.find("100"), std::string::npos);
    offer->btn->press();
    EXPECT_FALSE(offer->btn->interactable);
    ASSERT_TRUE(until([&] { return received("requestHelp").size() == 1; }));
    json req = received("requestHelp")[0]["args"][0];
    EXPECT_EQ(req["typeMessage"], "Help");  // the client's TypeMessage
    // The message field is itself a JSON text, so it needs a parse of its own to reach the amount,
    // which travels as the text "100" and not as a number.
    json body = json::parse(req["message"].get<std::string>());
    EXPECT_EQ(body["messageContent"], "100");
    std::string anonymous = online::translate("Ẩn danh");
    // No name was set in this test, so the gift goes out under the translated word for an
    // anonymous giver, and the client keeps that as its own name.
    EXPECT_EQ(body["playerName"], anonymous);
    EXPECT_EQ(c.playerName, anonymous) << "later lines carry the name";
    ASSERT_TRUE(until([&] { return popups->popups[1]->gameObject().activeSelf(); }));  // "you gave"
    EXPECT_NE(popups->popups[1]->content->text.find("100"), std::string::npos);
    // The offer shrinks away; the request comes back as the player's own, inert.
    ASSERT_TRUE(until([&] { return buttons().size() == 1 && buttons()[0] != offer; }));
    EXPECT_FALSE(buttons()[0]->btn->interactable);
    EXPECT_EQ(buttons()[0]->text->text, "Bạn đã xin 10 xu");  // TinNhanChoNguoiGui for "Help"

    std::string code = req["code"];
    // The second player must have the request before it can claim the code, so the claim waits for
    // its arrival.
    ASSERT_TRUE(until([&] { return playerGot("helpRequest").size() == 1; }));
    player({{"claim", code}});
    ASSERT_TRUE(until([&] { return received("DeleteHelp").size() == 1; }));
    EXPECT_EQ(received("DeleteHelp")[0]["args"][0], code);
    // This window was already opened by the press above, so being active proves nothing by itself.
    // The giver's name in the text is what marks the receipt.
    EXPECT_TRUE(until([&] {
        return popups->popups[1]->gameObject().activeSelf() && popups->popups[1]->content->text.find(anonymous) != std::string::npos;
    })) << "the receipt's popup names the gift body's giver";
}

TEST_F(HelpGiftTest, OwnGiftRequestIsRecordedAndRemovedByCode) {
    ChatClient& c = ready();
    c.TypeMessage = "GiveGift";
    c.message = "hi";
    c.CreateHelpButton();  // GiveGift: nothing is sent this way
    c.createButtonGiveGiftAmount(10);
    HellpBtn* offer = waitButton(1);
    ASSERT_NE(offer, nullptr);
    offer->btn->press();
    ASSERT_TRUE(until([&] { return c.requestButtons().size() == 1; }));
    // One request in total: the CreateHelpButton call above added none, and the one seen here
    // comes from pressing the offer.
    EXPECT_EQ(received("requestHelp").size(), 1u);
    std::string code = c.requestButtons().begin()->first;
    EXPECT_EQ(received("requestHelp")[0]["args"][0]["typeMessage"], "GiveGift");
    player({{"claim", code}});
    ASSERT_TRUE(until([&] { return c.requestButtons().empty(); }));
}

TEST_F(HelpGiftTest, DuplicateCodesAreClaimedOnceAndOnlyTheLastIsRemoved) {
    ChatClient& c = ready();
    player({{"gift", 5}, {"code", "dup"}});
    player({{"gift", 5}, {"code", "dup"}});
    ASSERT_NE(waitButton(2), nullptr);
    HellpBtn* first = buttons()[0];
    HellpBtn* second = buttons()[1];
    // The map holds one button per code, so the second "dup" replaced the first there while both
    // buttons stay on screen.
    EXPECT_EQ(c.requestButtons().at("dup").get(), &second->gameObject());
    // The button pressed is the one the map no longer points to. The claim still goes out by code,
    // and the removal that follows hits the second button.
    first->btn->press();
    ASSERT_TRUE(until([&] { return coins_.size() == 1; }));
    ASSERT_TRUE(until([&] { return c.requestButtons().empty(); }));  // the server's removal
    EXPECT_EQ(buttons().size(), 1u);
    EXPECT_EQ(buttons()[0], first) << "only the recorded (second) one is removed";
    eng::Engine::runFrames(5, 0.1f);
    EXPECT_EQ(coins_.size(), 1u);
}

TEST_F(HelpGiftTest, FailedSendsUndoThePress) {
    ChatClient& c = ready();
    player({{"gift", 50}});
    HellpBtn* b = waitButton(1);
    ASSERT_NE(b, nullptr);
    c.createButtonGiveGiftAmount(20);
    HellpBtn* offer = waitButton(2);
    ASSERT_NE(offer, nullptr);
    // Both buttons were made while connected, so what fails below is the sending and not their
    // creation.
    c.HideChatPanel();  // offline from here
    b->btn->press();
    offer->btn->press();
    eng::Engine::runFrames(5, 0.1f);
    EXPECT_TRUE(coins_.empty());
    EXPECT_EQ(flights(), 0u);
    // A press makes a button inert, as the tests above show. After a failed send it has to come
    // back, or the gift could not be tried again.
    EXPECT_TRUE(b->btn->interactable);
    EXPECT_TRUE(offer->btn->interactable);
    EXPECT_FALSE(popups->popups[1]->gameObject().activeSelf());
}

TEST_F(HelpGiftTest, BadAmountsAreNoGift) {
    ChatClient& c = makeChat(false);
    c.ShowChatPanel();
    // The list covers zero, a negative, one above the limit of 100000, a fraction, letters, an
    // empty text, a leading blank and a number too large for 32 bits.
    for (const char* bad : {"0", "-5", "100001", "5.5", "abc", "", " 7", "99999999999"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(ChatClient::giftAmount(std::string(bad)));
        c.createButtonGiveGiftAsync("Help", bad);
        std::string body = json{{"playerName", "x"}, {"messageContent", bad}}.dump();
        // The bad text becomes part of the code, so the eight requests have eight different codes
        // and none replaces another in the client's map.
        c.createButtonHelp(helpRequestData{"other", body, "GiveGift", std::string("code-") + bad});
    }
    // The upper limit itself is a valid gift: 100000 passes where 100001 was refused.
    EXPECT_EQ(*ChatClient::giftAmount(std::string("100000")), 100000);
    eng::Engine::runFrame(0.1f);
    // Eight bad texts with one request each give eight buttons. An offer made from a bad amount
    // would raise the count.
    ASSERT_EQ(buttons().size(), 8u) << "requests are listed; no offer was made";
    for (HellpBtn* b : buttons()) {
        EXPECT_EQ(b->text->text, "template label");
        b->btn->press();
    }
    eng::Engine::runFrames(3, 0.1f);
    EXPECT_TRUE(coins_.empty());
    // A button without a valid amount stays usable after a press, unlike a real gift, which goes
    // inert.
    for (HellpBtn* b : buttons()) EXPECT_TRUE(b->btn->interactable);
    // A free-text help request, and a receipt for a code this client never sent.
    c.createButtonHelp(helpRequestData{"other", "please help", "Help", "h1"});
    // The body is well formed and its amount of 5 is valid, so the unknown code alone is what must
    // keep the popup closed.
    c.HelpReceived(helpReceivedData{"never-sent", json{{"playerName", "x"}, {"messageContent", "5"}}.dump()});
    eng::Engine::runFrames(3, 0.1f);
    EXPECT_EQ(buttons().back()->text->text, "please help");
    EXPECT_FALSE(popups->popups[1]->gameObject().activeSelf());
}
