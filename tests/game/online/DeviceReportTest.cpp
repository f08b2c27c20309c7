// Ads configuration from the HTTPS fixture (replies, failures, a stall) and the device reports.
#include "engine/input/Input.h"
#include "engine/net/HttpClient.h"
#include "engine/platform/DeviceInfo.h"
#include "game/online/device/ConfigManager.h"
#include "game/online/device/DeviceInfo.h"
#include "game/online/device/MoveObject.h"
#include "game/online/device/StudioSystemInfo.h"
#include "tests/fixtures/score-server/TestHttpServer.h"
#include "tests/game/online/OnlineTestSupport.h"

using namespace onlinetest;

namespace {

// Runs the ads configuration over real HTTPS to a local server, and the device components in a
// bare scene.
class DeviceReportTest : public OnlineTest {
protected:
    void SetUp() override {
        OnlineTest::SetUp();
        // The local server's certificate comes from a test authority, which the client has to be
        // told to trust. The setting is global, so TearDown takes it back.
        eng::HttpClient::setExtraCaFile(basekeep_test::TestCertificates::get().caCert);
    }
    void TearDown() override {
        eng::HttpClient::setExtraCaFile({});
        eng::DeviceInfo::resetForTests();
        OnlineTest::TearDown();
    }
    // The component is added before its address is set. That works because the request waits for a
    // frame, and none runs before finish(), so a test can still change other fields in between.
    ConfigManager& config(const std::string& url) {
        auto* c = eng::GameObject::create("ConfigManager").addComponent<ConfigManager>();
        c->apiUrl = url;
        return *c;
    }
    // Runs frames until the request has ended, well or badly. The limit of 3000 rounds makes a
    // request that never ends fail the test instead of hanging it. It allows 60 s of game time,
    // more than the default time-out of 30 s.
    bool finish(ConfigManager& c) {
        for (int i = 0; i < 3000 && !c.finished(); ++i) {
            eng::Engine::runFrame(0.02f);  // pumps the HTTP client at the frame's start
            eng::HttpClient::wait(5);
        }
        return c.finished();
    }
    std::vector<std::string> infoLines() {
        std::vector<std::string> out;
        for (auto& l : eng::Log::lines())
            if (l.level == eng::LogLevel::Info) out.push_back(l.text);
        return out;
    }
};

}  // namespace

// Canned replies of the HTTPS fixture's /api/config, read over the real HTTP client.
TEST_F(DeviceReportTest, AdsConfigurationReplies) {
    basekeep_test::TestHttpServer server(basekeep_test::ServerCert::Good);
    struct Case {
        const char* reply;
        std::vector<std::string> logged;  // the value lines, then the reply
    } cases[] = {
        {R"({"showAds":true,"adFrequency":3,"adType":"banner","extra":1})", {"True", "3", "banner"}},
        {R"({"adFrequency":5})", {"False", "5", "null"}},
        {R"({"showAds":"yes","adFrequency":"7","adType":4})", {"False", "0", "null"}},  // wrong kinds keep defaults
        {R"({"showAds":1,"adFrequency":2.5,"adType":null})", {"False", "0", "null"}},
        {R"({"adFrequency":99999999999})", {"False", "0", "null"}},  // out of range
        {"", {"Khong doc duoc"}},
        {"[1,2]", {"Khong doc duoc"}},
        {R"("showAds")", {"Khong doc duoc"}},
        {"not json", {"Khong doc duoc"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.reply);
        server.setReply("/api/config", {.status = 200, .body = k.reply});
        eng::Log::clear();
        ConfigManager& c = config(server.url("/api/config"));
        ASSERT_TRUE(finish(c));
        // A readable reply logs three value lines, an unreadable one a single line, and the raw
        // reply follows in both cases. {"adFrequency":5} gives "False", "5", "null" and then
        // itself.
        std::vector<std::string> want = k.logged;
        want.push_back(k.reply);
        auto lines = infoLines();
        ASSERT_GE(lines.size(), want.size());
        // Only the tail is compared, since other information lines may come before it.
        EXPECT_EQ(std::vector<std::string>(lines.end() - static_cast<long>(want.size()), lines.end()), want);
        // Three value lines stand for a reply that was read, even one whose fields all fell back
        // to defaults. A single line means there is no configuration.
        EXPECT_EQ(c.config().has_value(), k.logged.size() == 3);
        // A reply that cannot be read is logged as information. Errors are kept for requests that
        // fail, as in the next test.
        EXPECT_TRUE(eng::Log::linesAtLeast(eng::LogLevel::Error).empty());
        eng::destroy(&c.gameObject());
    }
    // The request carries the game's id.
    auto log = server.requestLog("/api/config");
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back().method, "GET");
    EXPECT_EQ(log.back().header("software-id"), "softwareID");
}

TEST_F(DeviceReportTest, FailedRequestsAreLoggedAsErrors) {
    // SetUp already trusts the test authority, so this connection fails because of the host name
    // in the certificate.
    basekeep_test::TestHttpServer bad(basekeep_test::ServerCert::WrongHost);
    ConfigManager& wrongHost = config(bad.url("/api/config"));
    ASSERT_TRUE(finish(wrongHost));
    EXPECT_TRUE(eng::Log::containsPart("Failed to fetch ads configuration: "));
    EXPECT_FALSE(wrongHost.config());

    basekeep_test::TestHttpServer server(basekeep_test::ServerCert::Good);
    eng::Log::clear();
    // The body alone would be a valid configuration. The status has to be enough to reject it.
    server.setReply("/api/config", {.status = 500, .body = R"({"showAds":true})"});
    ConfigManager& failed = config(server.url("/api/config"));
    ASSERT_TRUE(finish(failed));
    EXPECT_TRUE(eng::Log::containsPart("Failed to fetch ads configuration: "));
    EXPECT_FALSE(failed.config());

    // A server that never answers: the time-out (the scene's 30 s, shortened here) ends the wait.
    eng::Log::clear();
    basekeep_test::CannedReply stall;
    stall.stall = true;
    server.setReply("/api/config", stall);
    ConfigManager& stalled = config(server.url("/api/config"));
    EXPECT_EQ(stalled.timeoutSeconds, 30.0f);
    // Takes effect because the request has not started yet: no frame has run since the component
    // was made.
    stalled.timeoutSeconds = 0.5f;
    ASSERT_TRUE(finish(stalled));
    EXPECT_FALSE(stalled.config());
    auto errors = eng::Log::linesAtLeast(eng::LogLevel::Error);
    // A time-out is reported once, not again on the frames that follow.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].text.find("Failed to fetch ads configuration: "), std::string::npos);
    EXPECT_NE(errors[0].text.find("timed out"), std::string::npos) << errors[0].text;
}

// Checks the report first as a plain function with given values, then through the component, which
// reads them from the device.
TEST_F(DeviceReportTest, DeviceReportLabelsAndFormats) {
    struct Case {
        const char* platform;
        int cores, memory;
        float dpi;
        const char* want;
    } cases[] = {
        {"Android", 8, 1800, 420, " platform:Android processorCount:Giả lập 8 1800 dpi:Android 420"},
        {"Linux", 4, 2048, 200, " processorCount:Android 4 2048 dpi:Android 200"},
        {"Linux", 3, 4096, 199.5f, " processorCount:Giả lập 3 4096 dpi:Giả lập 199.5"},
    };
    // The processor label weighs cores and memory together: 4 cores with 2048 MB give "Android",
    // while 8 with 1800 MB and 3 with 4096 MB give "Giả lập". For the dpi, 200 is still "Android"
    // and 199.5 is not.
    for (const Case& k : cases) EXPECT_EQ(DeviceInfo::report(k.platform, false, k.cores, k.memory, k.dpi), k.want);
    // With the flag set, the platform part reads "Giả lập" and the platform's name is left out.
    // Plain "Linux" above had no platform part at all.
    EXPECT_EQ(DeviceInfo::report("Windows", true, 4, 4096, 96), " platform: Giả lập processorCount:Android 4 4096 dpi:Giả lập 96");

    // The component appends a report per press.
    eng::DeviceInfo::setOverridesForTests({.processorCount = 8, .systemMemoryMB = 1800, .platform = "Android"});
    eng::Screen::setDpi(420);
    eng::GameObject& g = ui("DeviceInfo");
    auto* d = g.addComponent<DeviceInfo>();
    d->thongBao = &label("Text", &g);
    d->thongBao->text = "Info:";
    d->button = g.addComponent<eng::Button>();
    // The component needs a frame to start and listen to its button before the presses.
    eng::Engine::runFrame(0.1f);
    d->button->press();
    d->button->press();
    EXPECT_EQ(d->thongBao->text, "Info: platform:Android processorCount:Giả lập 8 1800 dpi:Android 420"
                                 " platform:Android processorCount:Giả lập 8 1800 dpi:Android 420");

    // Millimetres are pixels / dpi * 25.4: 1080 / 480 is 2.25 inches or 57.15 mm, and 1920 / 480
    // is 4 inches or 101.6 mm.
    EXPECT_EQ(StudioSystemInfo::text(1080, 1920, 480), "screenWidth1080 screenHeight:1920 screenDPI:480 mmWidth:57.15 mmHeight:101.6");
}

TEST_F(DeviceReportTest, MoveObjectFollowsTheArrowsInGameTime) {
    eng::GameObject& g = eng::GameObject::create("Mover");
    g.addComponent<MoveObject>();
    eng::Input::injectKey(eng::KeyCode::UpArrow, true);
    eng::Input::injectKey(eng::KeyCode::DownArrow, true);
    // Ten frames make one second of game time, and the object covers 50 units in it. The up arrow
    // moves it towards positive x and wins while both keys are down.
    eng::Engine::runFrames(10, 0.1f);
    EXPECT_NEAR(g.transform().position().x, 50.0f, 0.5f);  // both held: right
    // The down arrow is still held, so the next second brings the object back by the same 50
    // units.
    eng::Input::injectKey(eng::KeyCode::UpArrow, false);
    eng::Engine::runFrames(10, 0.1f);
    EXPECT_NEAR(g.transform().position().x, 0.0f, 0.5f);
    // The key stays down, but at time scale 0 a frame has no length, so the object does not move.
    eng::Time::setTimeScale(0);
    eng::Engine::runFrames(10, 0.1f);
    EXPECT_NEAR(g.transform().position().x, 0.0f, 0.5f);
}
