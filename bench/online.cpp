// The chat room's costs.
// - ChatLines_*: 10,000 "chatMessage" lines from the local chat fixture, through ChatClient's
//   receive handlers (decode into the record, append to the locked queue) and taken off the queue
//   as they come, against the raw Socket.IO client with a handler that only counts. Manual time:
//   from the burst request until the last line is taken. Goal: ChatClient >= 0.8x the raw client.
// - ChatPanelFrame/items:N: one headless 1280 x 720 frame of the real chat prefab with its panel
//   open and N lines listed (the frame's update, layout, age labels, the render stage's clear and
//   UI drawing by the software renderer, and present). Goal with 200 items: < 1 ms. 20, 5 and 0
//   items tell the visible lines' and the panel's own drawing from the list's length.
// - EmptyFrame: clear and present of a 1280 x 720 software frame, for scale.
// - BadWordFilter: a 200-character line against 2,000 words. Goal < 20 µs.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "bench/HeadlessDevice.h"
#include "engine/base/Log.h"
#include "engine/base/MainThread.h"
#include "engine/base/Paths.h"
#include "engine/core/Core.h"
#include "engine/data/SceneManager.h"
#include "engine/net/SocketIoClient.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/RenderSystem.h"
#include "engine/services/BadWordFilter.h"
#include "engine/ui/Ui.h"
#include "game/GameRegistry.h"
#include "game/online/chat/ChatClient.h"
#include "tests/fixtures/chat-server/ChatServerProcess.h"

namespace {

constexpr int kLines = 10000;

basekeep_test::ChatServerProcess& server() {
    static basekeep_test::ChatServerProcess s(std::string(BASEKEEP_SOURCE_DIR) + "/tests/fixtures/chat-server");
    return s;
}
std::string url() { return "ws://127.0.0.1:" + std::to_string(server().port()); }
nlohmann::json burst() {
    return {{"event", "chatMessage"},
            {"args", {{{"softwareId", "softwareID"}, {"zone", "vn"}, {"playerName", "Người chơi"}, {"message", "Xin chào các bạn 🎉"},
                       {"_deviceUniqueIdentifier", "someone"}}}},
            {"count", kLines}};
}

void ChatLines_Raw(benchmark::State& state) {
    eng::Log::setEcho(false);
    eng::SocketIoOptions o;
    o.query = {{"token", "KORVA"}};
    eng::SocketIoClient client(url(), o);
    std::atomic<int> got{0};
    client.on("chatMessage", [&](const eng::SocketIoEvent&) { ++got; });
    client.connect();
    while (!client.connected()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    for (auto _ : state) {
        got = 0;
        auto start = std::chrono::steady_clock::now();
        std::thread t([] { server().control("/emit", burst()); });
        while (got < kLines) std::this_thread::yield();
        auto end = std::chrono::steady_clock::now();
        t.join();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    state.counters["lines_per_s"] = benchmark::Counter(static_cast<double>(kLines) * state.iterations() / 1, benchmark::Counter::kIsRate);
}

void ChatLines_ChatClient(benchmark::State& state) {
    eng::Log::setEcho(false);
    eng::Engine::reset();
    registerGameTypes();
    eng::GameObject& host = eng::GameObject::create("ChatClient");
    host.setActive(false);
    auto* chat = host.addComponent<ChatClient>();
    // Room for the whole burst: every line is taken, none dropped by the queue's bound of 256
    // (which a taker descheduled for a few milliseconds on a loaded machine would hit).
    chat->queues()->maxPerQueue = kLines;
    chat->serverUrl = url();
    chat->token = "KORVA";
    host.setActive(true);
    eng::Engine::runFrame(0.02f);  // starts it
    while (!chat->online()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        eng::MainThread::drain();
    }
    host.setActive(false);  // the frame step is not run: the bench takes the lines itself
    ChatQueues& q = *chat->queues();
    auto droppedSoFar = [&q] {
        std::lock_guard lock(q.queueLock);
        return q.dropped;
    };
    std::size_t droppedBefore = droppedSoFar();
    for (auto _ : state) {
        std::size_t taken = 0, firstDrop = droppedSoFar();
        auto start = std::chrono::steady_clock::now();
        std::thread t([] { server().control("/emit", burst()); });
        // Every line is taken, or dropped by the queue's bound when the taker falls behind.
        while (taken + (droppedSoFar() - firstDrop) < static_cast<std::size_t>(kLines)) {
            if (auto line = q.take(q.queueChatData)) {
                benchmark::DoNotOptimize(line->message);
                ++taken;
            } else {
                std::this_thread::yield();
            }
        }
        auto end = std::chrono::steady_clock::now();
        t.join();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    state.counters["dropped"] = static_cast<double>(droppedSoFar() - droppedBefore);
    state.counters["lines_per_s"] = benchmark::Counter(static_cast<double>(kLines) * state.iterations(), benchmark::Counter::kIsRate);
    eng::Engine::reset();
}

void ChatPanelFrame(benchmark::State& state) {
    auto graphics = bench::headlessDevice();
    eng::RenderSystem::registerTypes();
    eng::RenderSystem::install();
    eng::UiSystem::install();
    registerGameTypes();
    eng::GameObject& cam = eng::GameObject::create("Main Camera");
    cam.setTag("MainCamera");
    cam.addComponent<eng::Camera>();
    eng::GameObject* room = eng::SceneManager::instantiatePrefab("prefabs/online/ChatRoom.json");
    auto* chat = room->getComponentInChildren<ChatClient>(true);
    chat->serverUrl = "ws://127.0.0.1:1";  // offline: the frame alone is measured
    eng::Engine::runFrame(1.0f / 60);
    chat->ShowChatPanel();
    const int items = static_cast<int>(state.range(0));
    for (int i = 0; i < items; ++i)
        chat->CreateChatButton(ChatData{"softwareID", "vn", "Người chơi " + std::to_string(i), "Xin chào các bạn, line " + std::to_string(i),
                                        i % 3 ? std::nullopt : std::optional<std::string>(chat->identity())});
    // The frame's render stage clears to the camera's colour and draws the UI (RenderSystem's
    // hook with the UI as its overlay); present ends it as the application does.
    auto frame = [&] {
        eng::Engine::runFrame(1.0f / 60);
        graphics->present();
    };
    for (int i = 0; i < 60; ++i) frame();  // the opening tween ends, text pictures are made
    for (auto _ : state) frame();
    state.counters["listed"] = static_cast<double>(chat->listSize());
    eng::Engine::reset();
    eng::RenderSystem::uninstall();
}

void BadWordFilterLine(benchmark::State& state) {
    eng::BadWordFilter f;
    std::vector<std::string> words;
    for (int i = 0; i < 1900; ++i) words.push_back("badword" + std::to_string(i) + (i % 7 == 0 ? "*" : ""));
    for (int i = 0; i < 100; ++i) words.push_back("hai từ" + std::to_string(i));
    f.addWords("bench", words);
    // 200 characters (code points, some of them two or three bytes long).
    const std::string phrase = "Xin chào các bạn, hôm nay trời đẹp quá! ";
    std::string line;
    for (std::size_t i = 0, chars = 0; chars < 200; ++chars) {
        do {
            line.push_back(phrase[i]);
            i = (i + 1) % phrase.size();
        } while ((static_cast<unsigned char>(phrase[i]) & 0xC0) == 0x80);  // the rest of the character
    }
    for (auto _ : state) benchmark::DoNotOptimize(f.contains(line));
}

}  // namespace

BENCHMARK(ChatLines_Raw)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(ChatLines_ChatClient)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
// Argument: items listed (200, and none for the panel's own cost).
BENCHMARK(ChatPanelFrame)->ArgName("items")->Arg(200)->Arg(20)->Arg(5)->Arg(0)->Unit(benchmark::kMicrosecond);

// A 1280 x 720 software frame with nothing on it: clear and present.
void EmptyFrame(benchmark::State& state) {
    auto graphics = bench::headlessDevice();
    for (auto _ : state) {
        graphics->clear({0, 0, 0, 255});
        graphics->present();
    }
    eng::Engine::reset();
    eng::RenderSystem::uninstall();
}
BENCHMARK(EmptyFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BadWordFilterLine)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
