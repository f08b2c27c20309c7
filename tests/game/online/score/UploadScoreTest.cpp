// The score uploader against the HTTPS score fixture: reply handling, the certificate hook,
// cancellation, requests that outlive the uploader, and the hub events.
#include <gtest/gtest.h>

#include "engine/data/SceneManager.h"
#include "tests/game/online/score/ScoreTestSupport.h"

using basekeep_test::CannedReply;
using basekeep_test::ServerCert;
using basekeep_test::TestHttpServer;

namespace scoretest {
namespace {

// Runs the uploader against replies that succeed, fail, stall or arrive after it is gone. Each
// test sets the fixture's answer, starts requests and steps frames until an event counter, a
// cleared token source or a log line shows that they have ended. The counters belong to the test
// object and not to the scene, so they stay readable after the uploader is destroyed and keep
// counting across several uploaders.
std::string items(int n) {
    std::string out = "[";
    for (int i = 0; i < n; ++i)
        out += (i ? "," : "") + std::string(R"({"playerName":"p)") + std::to_string(i) + R"(","score":)" +
               std::to_string(1000 - i) + "}";
    return out + "]";
}

struct ReplyCase {
    const char* what;
    CannedReply reply;
    bool stored;           // the list was replaced and the event sent
    std::size_t count;     // its length when stored
    const char* logPart;   // a line that must appear
};

TEST_F(ScoreTest, DownloadRepliesTable) {
    TestHttpServer server(ServerCert::Good);
    // An empty array is a valid answer and replaces the list, while null, an object or plain text
    // is an error and leaves it alone. The status counts before the body does: a 404 fails
    // although its "[]" could be read.
    const ReplyCase cases[] = {
        {"empty array", {200, "[]"}, true, 0, " Đã nhận danh sách điểm số"},
        {"more than count, kept in order", {200, items(12)}, true, 12, " Đã nhận danh sách điểm số"},
        {"bad items skipped", {200, R"([{"score":1.5},{"playerName":"ok","score":1},"x"])"}, true, 1, "Score list: skipped"},
        {"null", {200, "null"}, false, 0, "Lỗi khi đọc danh sách điểm số: "},
        {"object", {200, R"({"a":1})"}, false, 0, "Lỗi khi đọc danh sách điểm số: "},
        {"garbage", {200, "<html>"}, false, 0, "Lỗi khi đọc danh sách điểm số: "},
        {"404 with a body", {404, "[]"}, false, 0, "Error: "},
        {"stall until the time-out", {200, "", "application/json", 0, true}, false, 0, "Error: "},
    };
    for (const ReplyCase& c : cases) {
        eng::Engine::reset();
        eng::Log::clear();
        // Engine::reset does not touch this counter, so an event from the case before would be
        // counted again.
        downloadedEvents = 0;
        server.setReply("/api/top-scores", c.reply);
        UploadScore& u = uploader(server);
        // The stalled case needs a short time-out because runUntil gives up after 15 seconds,
        // before a limit of 20 could expire.
        u.requestTimeout = c.reply.stall ? 0.5f : 20.0f;
        // A known record in the list shows whether a reply replaced it or left it in place.
        u.scores = {UploadScoreData{"old", "", "", "previous", 1, ""}};
        u.GetTopPlayerScores();
        // The token source is cleared on success and failure alike, whereas finishLoadHighscore
        // stays false after a failure and could not end the wait.
        ASSERT_TRUE(runUntil([&] { return u.cancellationTokenSource == nullptr; })) << c.what;
        EXPECT_TRUE(loggedPart(c.logPart)) << c.what;
        EXPECT_EQ(u.finishLoadHighscore, c.stored) << c.what;
        EXPECT_EQ(downloadedEvents, c.stored ? 1 : 0) << c.what;
        if (c.stored) {
            ASSERT_EQ(u.scores.size(), c.count) << c.what;
            if (c.count == 12) {
                // All twelve records are kept in the order of the reply, so the last one is still
                // p11.
                EXPECT_EQ(u.scores[11].playerName, "p11");
            }
        } else {
            ASSERT_EQ(u.scores.size(), 1u) << c.what << ": the previous list stays";
            EXPECT_EQ(u.scores[0].playerName, "previous");
        }
    }
}

TEST_F(ScoreTest, BothRequestsCarryTheCertificateHandlerAndAWrongCaIsRefused) {
    {
        TestHttpServer server(ServerCert::Good);
        UploadScore& u = uploader(server);
        u.SendScoreTest();
        // lastRequest is a weak reference that the next call overwrites, so the upload has to be
        // locked before the download starts. The shared pointer also keeps the request alive for
        // the checks at the end.
        auto upload = u.lastRequest.lock();
        ASSERT_TRUE(upload);
        u.GetTopPlayerScores();
        auto download = u.lastRequest.lock();
        ASSERT_TRUE(runUntil([&] { return sentEvents == 1 && u.finishLoadHighscore; }));
        // Exactly one check for each request shows that both went through the certificate handler.
        EXPECT_EQ(upload->certificateChecks(), 1);
        EXPECT_EQ(download->certificateChecks(), 1);
    }
    // The client trusts the test CA set in SetUp, and this server's certificate comes from a
    // different one.
    TestHttpServer other(ServerCert::OtherCa);
    eng::Log::clear();
    UploadScore& u = uploader(other, "Other");
    u.SendScoreTest();
    u.GetTopPlayerScores();
    // The count goes on from the first uploader's 1, so 2 means that the refused upload raised its
    // event as well: onScoreSent reports the end of an upload, not its success.
    ASSERT_TRUE(runUntil([&] { return sentEvents == 2 && u.cancellationTokenSource == nullptr; }));
    EXPECT_TRUE(loggedPart("Lỗi khi gửi điểm số: "));
    EXPECT_FALSE(u.finishLoadHighscore);
    EXPECT_EQ(other.requestCount(), 0) << "nothing reaches a server whose certificate failed";
}

TEST_F(ScoreTest, SecondDownloadCancelsTheFirst) {
    TestHttpServer server(ServerCert::Good);
    server.seedScore(R"({"softwareId":"softwareID","levelName":"Level 1","playerName":"a","score":1})");
    UploadScore& u = uploader(server);
    u.GetTopPlayerScores();
    u.GetTopPlayerScores();
    // Both requests reach the server, so cancelling the first gives up its result and does not
    // take back what was sent.
    ASSERT_TRUE(runUntil([&] { return server.requestCount("/api/top-scores") == 2 && eng::HttpClient::activeCount() == 0; }));
    ASSERT_TRUE(runUntil([&] { return u.cancellationTokenSource == nullptr; }));
    EXPECT_EQ(eng::Log::count("Task bị hủy."), 1u);
    // Only the second download may store its list and raise the event.
    EXPECT_EQ(downloadedEvents, 1);
    EXPECT_TRUE(u.finishLoadHighscore);
    EXPECT_EQ(u.scores.size(), 1u);
}

TEST_F(ScoreTest, UploadBesideDownloadEachReadsItsOwnOutcome) {
    TestHttpServer server(ServerCert::Good);
    server.setReply("/api/score", CannedReply{500, "{}", "application/json", 100});
    server.setReply("/api/top-scores", CannedReply{200, items(2)});
    UploadScore& u = uploader(server);
    u.GetTopPlayerScores();
    u.SendScoreLevel();  // started last: its completion is the latest one recorded
    ASSERT_TRUE(runUntil([&] { return sentEvents == 1 && u.cancellationTokenSource == nullptr; }));
    // The failed upload must not spoil the download: each has to judge its own request and not
    // whichever finished last.
    EXPECT_TRUE(u.finishLoadHighscore);
    EXPECT_EQ(u.scores.size(), 2u);
    EXPECT_TRUE(loggedPart("Lỗi khi gửi điểm số: "));
    EXPECT_EQ(u.cancellationTokenSourceSendScore, nullptr);
}

TEST_F(ScoreTest, SendScoreCancelsTheUploadItReplacesButItsPostStillArrives) {
    TestHttpServer server(ServerCert::Good);
    server.setReply("/api/score", CannedReply{200, "{}", "application/json", 100});
    UploadScore& u = uploader(server);
    u.SendScore("a", 1, "1", "0");
    u.SendScore("b", 2, "1", "0");
    // The cancelled upload raises the event too, so two calls give two events but only one success
    // line.
    ASSERT_TRUE(runUntil([&] { return sentEvents == 2; }));
    EXPECT_EQ(eng::Log::count("Task SendScoreAsync đã bị hủy"), 1u);
    EXPECT_EQ(eng::Log::count("Đã gửi điểm số thành công"), 1u);
    EXPECT_EQ(server.requestLog("/api/score").size(), 2u);
    EXPECT_EQ(u.cancellationTokenSourceSendScore, nullptr);

    // SendScoreLevel cancels nothing: both report success.
    eng::Log::clear();
    u.SendScoreLevel();
    u.SendScoreLevel();
    // The two events from the first half are still counted, so two more uploads bring the total to
    // 4.
    ASSERT_TRUE(runUntil([&] { return sentEvents == 4; }));
    EXPECT_EQ(eng::Log::count("Đã gửi điểm số thành công"), 2u);
    EXPECT_EQ(eng::Log::count("Task SendScoreAsync đã bị hủy"), 0u);
}

TEST_F(ScoreTest, RequestsOutliveTheUploader) {
    TestHttpServer server(ServerCert::Good);
    server.setReply("/api/score", CannedReply{200, "{}", "application/json", 150});
    server.setReply("/api/top-scores", CannedReply{200, items(3), "application/json", 150});
    UploadScore& u = uploader(server);
    u.SendScore("gone", 42, "3", "1");
    u.GetTopPlayerScores();
    // From the next frame on, u refers to a destroyed object, so the checks below use only the
    // server, the log and the test's counters.
    eng::destroy(&u.gameObject());
    eng::Engine::runFrame(1.0f / 60.0f);  // the object is gone at the end of this frame
    ASSERT_FALSE(eng::GameObject::find("ScoreUpload"));
    ASSERT_TRUE(runUntil([&] { return eng::HttpClient::activeCount() == 0 && logged("Đã gửi điểm số thành công"); }));
    // Some extra frames give a late callback the chance to run before the test claims that nothing
    // happened.
    for (int i = 0; i < 3; ++i) eng::Engine::runFrame(1.0f / 60.0f);
    EXPECT_EQ(server.requestLog("/api/score").size(), 1u) << "the record still reached the server";
    EXPECT_NE(server.requestLog("/api/score")[0].body.find(R"("playerName":"gone")"), std::string::npos);
    EXPECT_FALSE(logged(" Đã nhận danh sách điểm số")) << "the download of a dead uploader is dropped";
    // The graph that counts the events was on the same object, so no event arrives even though the
    // upload logged its success.
    EXPECT_EQ(sentEvents, 0);
    EXPECT_EQ(downloadedEvents, 0);
}

TEST_F(ScoreTest, HubEventsReachTheUploader) {
    TestHttpServer server(ServerCert::Good);
    UploadScore& u = uploader(server);
    eng::Engine::runFrame(1.0f / 60.0f);  // start: subscriptions
    auto& hub = eng::EventHub::get();
    hub.raise("GameManagerInit");
    hub.raise("ChangeScore", std::int32_t(77));
    EXPECT_TRUE(u.Init);
    EXPECT_EQ(u.score, 77);
    EXPECT_TRUE(logged("ChangeScore"));
    // The values are name, score, level and description, in the same order as in a direct
    // SendScore call.
    hub.raise("SendScoreToServer", std::string("Hà"), std::int32_t(9), std::string("4"), std::string("5"));
    ASSERT_TRUE(runUntil([&] { return sentEvents == 1; }));
    // The record was stored under level "4", and the download filters by this field, so the two
    // must agree.
    u.levelName = "4";
    // The text sent with the event is not used: the header checked below carries the level from
    // the field.
    hub.raise("GetTopPlayerScores", std::string("ignored"));
    ASSERT_TRUE(runUntil([&] { return u.finishLoadHighscore; }));
    // The lambda runs only if the check fails and then prints the whole log.
    ASSERT_EQ(u.scores.size(), 1u) << [] {
        std::string all;
        for (auto& l : eng::Log::lines()) all += l.text + "\n";
        return all;
    }();
    EXPECT_EQ(u.scores[0].playerName, "Hà");
    EXPECT_EQ(u.scores[0].score, 9);
    EXPECT_EQ(server.requestLog("/api/top-scores")[0].header("level-name"), "4");

    // Destroyed: every subscription ends.
    eng::destroy(&u.gameObject());
    eng::Engine::runFrame(1.0f / 60.0f);
    // The hub is shared and outlives the object, so a listener left behind would call into a
    // destroyed uploader.
    for (const char* e : {"GameManagerInit", "ChangeScore", "SendScoreToServer", "GetTopPlayerScores"})
        EXPECT_EQ(hub.listenerCount(e), 0u) << e;
}

}  // namespace
}  // namespace scoretest
