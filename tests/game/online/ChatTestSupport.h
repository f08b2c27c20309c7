/*
 * Builds a chat scene in code and drives it, frame by frame, against a chat server run as a
 * separate process. SetUp fixes the device identifier and the clock, and makeChat() then assembles
 * the objects, switches the client on and stores the pointers that the list helpers read, so it
 * has to come before them. Tests act through the client or through the server's control calls,
 * wait with until(), and compare the list on screen with the server's record. Teardown destroys
 * the client while its server and the fake clock still exist.
 */
#pragma once
// A chat scene made in code against the npm chat fixture: the client with its panel, list,
// input, line and request templates, a popup manager, a camera and a coin balance label; helpers
// to run frames until something holds and to read what the fixture received.
#include <chrono>
#include <functional>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/base/MainThread.h"
#include "engine/net/HttpClient.h"
#include "engine/platform/DeviceInfo.h"
#include "engine/render/Camera.h"
#include "engine/services/EventHub.h"
#include "engine/services/LocalizationService.h"
#include "game/online/OnlineSettings.h"
#include "game/online/chat/ChatClient.h"
#include "game/online/chat/ChatClock.h"
#include "tests/fixtures/chat-server/ChatServerProcess.h"
#include "tests/game/online/OnlineTestSupport.h"

namespace onlinetest {

inline std::string chatDir() { return (basekeep_test::fixturesDir() / "chat-server").string(); }

class ChatTest : public OnlineTest {
protected:
    static constexpr const char* kDevice = "dev0123456789abcdef";

    void SetUp() override {
        OnlineTest::SetUp();
        eng::LocalizationService::reload();  // the fresh store: the first language (English)
        eng::DeviceInfo::setOverridesForTests({.deviceUniqueIdentifier = kDevice});
        now_ = 1000;
        // The clock reads now_ through this fixture, so a test moves time by changing the member.
        // The hook is global and must be cleared before the fixture goes.
        ChatClock::setForTests([this] { return now_; });
        coins_.clear();
        // Registered under this fixture as owner, which is what lets TearDown remove it in one
        // call.
        eng::EventHub::get().addListener("AddCoins", [this](std::int32_t n) { coins_.push_back(n); }, this);
    }
    // The order matters. The listener goes first, as it writes to coins_, and the clock hook goes
    // only after the scene, whose lines may still ask for the time.
    void TearDown() override {
        eng::EventHub::get().removeAllFor(this);
        OnlineTest::TearDown();  // destroys the client before the server goes
        server_.reset();
        ChatClock::setForTests({});
        eng::DeviceInfo::resetForTests();
    }

    // Starts the process on first use, so a test that stays offline does not pay for one. Later
    // calls return the same server, with its port and record.
    basekeep_test::ChatServerProcess& server() {
        if (!server_) server_ = std::make_unique<basekeep_test::ChatServerProcess>(chatDir());
        return *server_;
    }
    std::string url() { return "ws://127.0.0.1:" + std::to_string(server().port()); }

    // The scene: canvas, panel (inactive), list, input, templates, popups, balance label.
    ChatClient& makeChat(bool connectToServer = true) {
        popups = &popupManager();
        eng::GameObject& camera = eng::GameObject::create("Main Camera");
        camera.setTag("MainCamera");
        camera.addComponent<eng::Camera>();
        eng::GameObject& canvas = ui("Canvas");
        canvas.addComponent<eng::Canvas>();
        label("TextBalanceAmount", &canvas);
        eng::GameObject& panel = ui("PanelChat", &canvas);
        eng::GameObject& list = ui("Content", &panel);
        eng::GameObject& input = ui("Input", &panel);
        auto* field = input.addComponent<eng::InputField>();
        field->textComponent = &label("Text", &input);
        eng::GameObject& templates = ui("Templates", &canvas);
        // The templates sit under an inactive parent, so they neither show nor run themselves. The
        // list gets clones of them, which is why tests see names such as "LineYou(Clone)".
        templates.setActive(false);
        auto line = [&](const char* name) {
            eng::GameObject& g = ui(name, &templates);
            auto* t = g.addComponent<ThongTinNoiDungChat>();
            t->text = &label("Message", &g);
            t->playerName = &label("Name", &g);
            t->time = &label("Time", &g);
            return t;
        };
        auto* other = line("LineOther");
        auto* mine = line("LineYou");
        eng::GameObject& req = ui("RequestButton", &templates);
        req.addComponent<eng::UIImage>();
        auto* hb = req.addComponent<HellpBtn>();
        hb->btn = req.addComponent<eng::Button>();
        hb->text = &label("Label", &req);
        // A recognisable text: a button that still shows it was cloned without being given its
        // request's message.
        hb->text->text = "template label";
        eng::GameObject& target = ui("GiftTarget", &canvas);

        eng::GameObject& host = eng::GameObject::create("ChatClient");
        // Held inactive while the fields are filled in. The client starts when the host is
        // switched on, and by then the address, token and templates must be set.
        host.setActive(false);
        auto* c = host.addComponent<ChatClient>();
        c->panel = &panel;
        c->thongTinNoiDungChat = other;
        c->thongTinNoiDungChat_You = mine;
        c->NoiDungChat = field;
        c->content = &list;
        c->hellpBtn = hb;
        c->effectTangQuaPosition = &target;
        c->softwareId = "softwareID";
        c->zone = "vn";
        c->playerName = "Tester";
        c->TinNhanChoNguoiGui = "Bạn đã xin {0} xu";
        c->serverUrl = connectToServer ? url() : "ws://127.0.0.1:1";
        c->token = "KORVA";
        // The panel starts closed, but the client sits on a separate host, so it connects without
        // the panel being open.
        panel.setActive(false);
        host.setActive(true);
        chat = c;
        list_ = &list;
        return *c;
    }

    // Frames of 0.1 s, with the network pumped, until `done` holds.
    bool until(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(15)) {
        // The limit is real time, not game time. The condition is tested before the deadline in
        // each round, so one that has just come true still counts.
        auto end = std::chrono::steady_clock::now() + timeout;
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            eng::Engine::runFrame(0.1f);
            // Gives the network real time between frames. A frame advances the game by 0.1 s but
            // takes only a few milliseconds, so game timers run far faster than the server's.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    bool connected() { return until([&] { return chat && chat->online(); }); }
    // Login seen by the server for our identity `n` times.
    int logins() {
        int n = 0;
        nlohmann::json stats = server().control("/stats");  // kept: a range-for over a temporary's part dangles
        for (auto& r : stats["received"])
            if (r["event"] == "login") ++n;
        return n;
    }
    // Returns copies, in the order of the server's record. The record covers the whole life of the
    // server, so index 0 is the first event of that name since it started, not since the last
    // call.
    nlohmann::json received(const std::string& event) {
        nlohmann::json out = nlohmann::json::array();
        nlohmann::json stats = server().control("/stats");
        for (auto& r : stats["received"])
            if (r["event"] == event) out.push_back(r);
        return out;
    }
    // Steers the fixture's own second player, who connects and chats beside the client under test.
    nlohmann::json player(const nlohmann::json& action) { return server().control("/player", action); }
    // The other end of player(): the first argument of each event of that name that the second
    // player received.
    nlohmann::json playerGot(const std::string& event) {
        nlohmann::json out = nlohmann::json::array();
        nlohmann::json stats = server().control("/stats");
        for (auto& r : stats["player"]["received"])
            if (r["event"] == event) out.push_back(r["args"][0]);
        return out;
    }

    // The list's items, in order.
    std::vector<eng::GameObject*> items() {
        std::vector<eng::GameObject*> out;
        for (int i = 0; i < list_->transform().childCount(); ++i) {
            auto& c = list_->transform().getChild(i)->gameObject();
            // A destroyed object remains a child until the frame carries the destruction out.
            // Skipping it keeps the counts right in between.
            if (!c.destroyQueued()) out.push_back(&c);
        }
        return out;
    }
    // Lines and request buttons share one list. This and buttons() separate them by component,
    // each keeping the list's order.
    std::vector<ThongTinNoiDungChat*> lines() {
        std::vector<ThongTinNoiDungChat*> out;
        for (auto* g : items())
            if (auto* t = g->getComponent<ThongTinNoiDungChat>()) out.push_back(t);
        return out;
    }
    std::vector<HellpBtn*> buttons() {
        std::vector<HellpBtn*> out;
        for (auto* g : items())
            if (auto* b = g->getComponent<HellpBtn>()) out.push_back(b);
        return out;
    }
    static std::size_t dropped(ChatClient& c) {
        // The counter belongs to the queues and is guarded by their lock, so it is read under it.
        std::lock_guard lock(c.queues()->queueLock);
        return c.queues()->dropped;
    }
    // The identity is the device identifier with "test" added, here "dev0123456789abcdeftest". The
    // bare identifier therefore counts as somebody else.
    std::string identity() const { return std::string(kDevice) + "test"; }
    // Coin flights are counted by the log line each one leaves when its effect is not spawned.
    // Clearing the log starts the count again.
    std::size_t flights() {
        std::size_t n = 0;
        for (auto& l : eng::Log::lines()) n += l.text.find("CoinEffect not spawned") != std::string::npos;
        return n;
    }

    ChatClient* chat = nullptr;
    PopupManager* popups = nullptr;
    // Set by makeChat() and null until then, and items() uses it unchecked.
    eng::GameObject* list_ = nullptr;
    std::vector<std::int32_t> coins_;
    // In seconds. Tests add to it or take from it to age the lines already shown.
    double now_ = 1000;
    std::unique_ptr<basekeep_test::ChatServerProcess> server_;
};

}  // namespace onlinetest
