#pragma once
// The score tests' scene: a fresh engine, settings store and device identity per test, the HTTPS
// score fixture with its test CA, and an uploader on an object with a GraphOwner.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "engine/base/Log.h"
#include "engine/core/Core.h"
#include "engine/graph/GraphOwner.h"
#include "engine/net/HttpClient.h"
#include "engine/platform/DeviceInfo.h"
#include "engine/services/EventHub.h"
#include "engine/services/SettingsStore.h"
#include "engine/ui/Ui.h"
#include "game/GameRegistry.h"
#include "game/online/OnlineRegistry.h"
#include "game/online/score/UploadScore.h"
#include "tests/fixtures/score-server/TestHttpServer.h"
#include "tests/support/EngineTestSupport.h"
#include "tests/support/TestSupport.h"

namespace scoretest {

inline void installOnce() {
    basekeep_test::installOnce("score", [] {
        eng::registerUiTypes();
        registerGameTypes();
        registerOnlineTypes();
    });
}

class ScoreTest : public basekeep_test::EngineTest {
protected:
    static constexpr const char* kDeviceId = "dev-1";

    void SetUp() override {
        installOnce();
        reset();
        useFreshSettings("score");
        eng::DeviceInfo::Overrides o;
        o.deviceUniqueIdentifier = kDeviceId;
        o.uiLanguage = "vi";
        eng::DeviceInfo::setOverridesForTests(o);
        eng::HttpClient::setExtraCaFile(basekeep_test::TestCertificates::get().caCert);
    }
    void TearDown() override {
        // Let requests that still run end before the next test's engine starts.
        for (int i = 0; i < 200 && eng::HttpClient::activeCount() > 0; ++i) {
            eng::HttpClient::pump();
            eng::HttpClient::wait(5);
        }
        reset();
        releaseSettings();
        eng::DeviceInfo::resetForTests();
        eng::HttpClient::setExtraCaFile({});
    }
    static void reset() {
        eng::Engine::reset();
        eng::EventHub::get().clear();
        eng::Log::clear();
    }

    // An uploader talking to `server`, on an object with a GraphOwner that counts the events.
    UploadScore& uploader(const basekeep_test::TestHttpServer& server, const std::string& name = "ScoreUpload") {
        eng::GameObject& g = eng::GameObject::create(name);
        auto* graph = g.addComponent<eng::GraphOwner>();
        graph->on("onHighScoreDownloaded").addListener([this] { ++downloadedEvents; });
        graph->on("onScoreSent").addListener([this] { ++sentEvents; });
        auto* u = g.addComponent<UploadScore>();
        u->apiUrl = server.url("/api/score");
        u->baseUrl = server.url("");
        u->owner = graph;
        return *u;
    }

    // Frames until `done` holds (false after 15 s of real time).
    static bool runUntil(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            eng::Engine::runFrame(1.0f / 60.0f);  // the HTTP client's frame hook moves every request on
            eng::HttpClient::wait(2);
        }
        return true;
    }
    static bool logged(const std::string& line) { return eng::Log::contains(line); }
    static bool loggedPart(const std::string& part) { return eng::Log::containsPart(part); }

    int downloadedEvents = 0;
    int sentEvents = 0;
};

}  // namespace scoretest
