// The chat room on the real "MainMenu", headless, against the npm chat fixture and its second
// player, driven by taps and typed text: open the chat, send Vietnamese and emoji and see it come
// back as "You", take the second player's gift, offer one that it takes and see the popup, close,
// reopen and chat again. Pictures of the chat panel and of a popup are taken on the way.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/core/Core.h"
#include "engine/data/SceneManager.h"
#include "engine/fx/FeedbackPlayer.h"
#include "engine/services/EventHub.h"
#include "engine/ui/TextInput.h"
#include "engine/ui/Ui.h"
#include "game/online/OnlineSettings.h"
#include "game/online/chat/ChatClient.h"
#include "game/online/popup/PopupManager.h"
#include "tests/fixtures/chat-server/ChatServerProcess.h"
#include "tests/support/AppRun.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

// On the title itself, past the start-up scene's terms gate, with a little real time for the
// network while it waits.
class Player : public basekeep_test::AppRun {
public:
    explicit Player(const fs::path& dataDir)
        : AppRun({.dataDir = dataDir,
                  .scene = "MainMenu",
                  .frameLimit = 3000,
                  .untilSleepMs = 2,
                  .guideSeen = true,
                  .picturesEnv = "BASEKEEP_ONLINE_PICTURES"}) {}
    void type(const std::string& text) {
        tap("/ChatCanvas/PanelChat/Input");
        eng::TextInput::injectText(text);
        frames(2);
    }
};

ChatClient* chat() {
    eng::GameObject* g = eng::GameObject::find("/ChatCanvas/ChatClient");
    return g ? g->getComponent<ChatClient>() : nullptr;
}

std::vector<eng::GameObject*> listed() {
    std::vector<eng::GameObject*> out;
    eng::GameObject* content = eng::GameObject::find("/ChatCanvas/PanelChat/Scroll/Content");
    for (int i = 0; content && i < content->transform().childCount(); ++i) {
        auto& c = content->transform().getChild(i)->gameObject();
        if (!c.destroyQueued()) out.push_back(&c);
    }
    return out;
}

eng::Text* textIn(eng::GameObject& g, const char* child) {
    eng::Transform* t = g.transform().find(child);
    return t ? t->gameObject().getComponent<eng::Text>() : nullptr;
}

// Active children of the object at `path` with this name.
int activeChildren(const std::string& path, const std::string& name) {
    eng::GameObject* g = eng::GameObject::find(path);
    int n = 0;
    for (int i = 0; g && i < g->transform().childCount(); ++i) {
        auto& c = g->transform().getChild(i)->gameObject();
        n += c.activeSelf() && c.name() == name;
    }
    return n;
}

void expectPicture(const fs::path& file) { basekeep_test::expectPicture(file, 24); }

}  // namespace

TEST(OnlineChatScenario, ChatGiftsAndPopupsOnTheMainMenu) {
    basekeep_test::ChatServerProcess server((basekeep_test::fixturesDir() / "chat-server").string());
    std::string url = "ws://127.0.0.1:" + std::to_string(server.port());
    ::setenv("BASEKEEP_CHAT_URL", url.c_str(), 1);
    OnlineSettings::resetForTests();
    fs::path dir = basekeep_test::makeTempDir("online-chat");
    std::vector<std::int32_t> coins;

    Player p(dir / "data");
    ASSERT_TRUE(p.started);
    ASSERT_TRUE(p.until([] { return eng::SceneManager::activeSceneName() == "MainMenu"; }));
    eng::EventHub::get().addListener("AddCoins", [&](std::int32_t n) { coins.push_back(n); }, &coins);
    ASSERT_TRUE(p.until([] { return chat() && chat()->online(); }));
    ASSERT_NE(PopupManager::instance.get(), nullptr);
    server.control("/player", {{"connect", "second-player"}});

    // Open the chat and send a line in Vietnamese with emoji.
    p.tap("/ChatCanvas/BtnChat");
    p.frames(40);
    ASSERT_TRUE(Player::find("/ChatCanvas/PanelChat"));
    const std::string line = "Xin chào các bạn 🎉👍🏽";
    p.type(line);
    auto* input = Player::find("/ChatCanvas/PanelChat/Input")->getComponent<eng::InputField>();
    EXPECT_EQ(input->text(), line);
    p.tap("/ChatCanvas/PanelChat/BtnSend");
    ASSERT_TRUE(p.until([] { return listed().size() == 1; }));
    eng::GameObject* mine = listed()[0];
    EXPECT_EQ(mine->name(), "LineYou(Clone)");
    EXPECT_EQ(textIn(*mine, "Name")->text, "You");
    EXPECT_EQ(textIn(*mine, "Message")->text, line);
    // The input is cleared when the write is confirmed, which may come a frame after the echo.
    EXPECT_TRUE(p.until([&] { return input->text().empty(); })) << "cleared once sent";
    server.control("/player", {{"chat", "Chào bạn!"}, {"playerName", "Hoa"}});
    ASSERT_TRUE(p.until([] { return listed().size() == 2; }));
    EXPECT_EQ(listed()[1]->name(), "LineOther(Clone)");
    EXPECT_EQ(textIn(*listed()[1], "Name")->text, "Hoa");

    // The second player's gift of 50 shows as a button, with the list's shake.
    auto* rung = Player::find("/ChatCanvas/ChatFeedback/ChatRung")->getComponent<eng::FeedbackPlayer>();
    bool shook = false;
    server.control("/player", {{"gift", 50}, {"playerName", "Hoa"}});
    ASSERT_TRUE(p.until([&] {
        shook = shook || rung->isPlaying();
        return listed().size() == 3;
    }));
    EXPECT_TRUE(shook || rung->isPlaying()) << "ChatRung played";
    EXPECT_EQ(textIn(*listed()[2], "Label")->text, "Tap to take 50 coins from Hoa");
    p.frames(30);  // the shake ends
    p.picture(dir / "chat-panel.png");
    expectPicture(dir / "chat-panel.png");

    // Take it: "AddCoins" with 50 and five coins flying from the scene's pool.
    p.tap(*listed()[2]);
    ASSERT_TRUE(p.until([&] { return coins.size() == 1; }));
    EXPECT_EQ(coins[0], 50);
    EXPECT_EQ(activeChildren("/ChatCanvas", "CoinEffect(Clone)"), 5);
    ASSERT_TRUE(p.until([] { return listed().size() == 2; })) << "the taken gift leaves every list";
    ASSERT_TRUE(p.until([] { return activeChildren("/ChatCanvas", "CoinEffect(Clone)") == 0; })) << "the coins land";

    // Offer 10; the gift flies off; the second player takes it; the receipt's popup shows.
    p.tap("/ChatCanvas/PanelChat/BtnGift10");
    ASSERT_TRUE(p.until([] { return listed().size() == 3; }));
    p.tap(*listed()[2]);
    const std::string me = chat()->identity();
    std::string code;
    bool giftFlew = false;
    ASSERT_TRUE(p.until([&] {
        giftFlew = giftFlew || activeChildren("/ChatCanvas/PanelChat/GiftTarget", "GiftEffectUI(Clone)") > 0;
        nlohmann::json stats = server.control("/stats");
        for (auto& r : stats["player"]["received"])
            if (r["event"] == "helpRequest" && r["args"][0].value("senderId", "") == me) code = r["args"][0]["code"];
        return !code.empty();
    }));
    ASSERT_TRUE(p.until([&] {
        giftFlew = giftFlew || activeChildren("/ChatCanvas/PanelChat/GiftTarget", "GiftEffectUI(Clone)") > 0;
        return giftFlew;
    }));
    EXPECT_EQ(server.control("/player", {{"claim", code}})["ok"], true);
    eng::GameObject* notice = Player::find("PopupCanvas");
    ASSERT_TRUE(notice);
    eng::GameObject* window = &notice->transform().find("Popup2")->gameObject();
    eng::Text* said = window->transform().find("Content")->gameObject().getComponent<eng::Text>();
    ASSERT_TRUE(p.until([&] { return window->activeSelf() && said->text.rfind("A player took the gift", 0) == 0; }));
    EXPECT_EQ(said->text, "A player took the gift of Anonymous: 10 coins");
    ASSERT_TRUE(p.until([&] { return server.control("/stats")["counts"].value("DeleteHelp", 0) == 1; }));
    p.frames(20);  // the window's opening ends
    p.picture(dir / "popup.png");
    expectPicture(dir / "popup.png");
    EXPECT_FALSE(eng::Log::containsPart("not spawned"));
    EXPECT_FALSE(eng::Log::containsPart("ChatRung not found"));

    // Close, reopen (a fresh connection) and chat again.
    p.tap("/ChatCanvas/PanelChat/BtnClose");
    p.frames(40);
    EXPECT_FALSE(Player::find("/ChatCanvas/PanelChat")) << "closed";
    p.tap("/ChatCanvas/BtnChat");
    ASSERT_TRUE(p.until([] { return chat()->online(); }));
    std::size_t before = listed().size();
    p.type("lại đây");
    p.tap("/ChatCanvas/PanelChat/BtnSend");
    ASSERT_TRUE(p.until([&] { return listed().size() == before + 1; }));
    EXPECT_EQ(textIn(*listed().back(), "Message")->text, "lại đây");
    eng::EventHub::get().removeAllFor(&coins);
    ::unsetenv("BASEKEEP_CHAT_URL");
}
