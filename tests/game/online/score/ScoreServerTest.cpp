// The score protocol: the upload's exact bytes, the top-scores request, the score fixture as a
// real score server, the list reader and GetTopScores.
#include <gtest/gtest.h>

#include "game/online/score/GetTopScores.h"
#include "game/online/score/JsonHelper.h"
#include "tests/game/online/score/ScoreTestSupport.h"

using basekeep_test::CannedReply;
using basekeep_test::RawHttpCapture;
using basekeep_test::ServerCert;
using basekeep_test::TestHttpServer;

namespace scoretest {
namespace {

// Checks the score protocol from both ends. A raw capture records what the uploader sends so that
// the text of requests can be compared, while the HTTPS fixture stores records and answers queries
// as a server would. The JSON reader is fed bodies directly, without a network. Requests move on
// only while frames run, so the network tests start a call, wait in runUntil for its effect and
// only then inspect the result.
std::string bodyOf(const std::string& raw) { return raw.substr(raw.find("\r\n\r\n") + 4); }
// The blank line is cut off together with the line break before it, so the last header has no
// "\r\n" behind it; searches in the head must allow for that.
std::string headOf(const std::string& raw) { return raw.substr(0, raw.find("\r\n\r\n")); }

TEST_F(ScoreTest, UploadBodyIsCompactJsonInFieldOrder) {
    RawHttpCapture capture;
    eng::GameObject& g = eng::GameObject::create("U");
    auto* u = g.addComponent<UploadScore>();
    u->apiUrl = capture.url("/api/score");

    // No profile stored: an empty name and the avatar "0"; a negative total stays negative.
    u->setUploadLevelName("2");
    u->setUploadScore(-300);
    u->SendScoreLevel();
    // The capture must have the request and the uploader must have logged success before its
    // fields are changed for the second upload.
    ASSERT_TRUE(runUntil([&] { return capture.requests().size() == 1 && logged("Đã gửi điểm số thành công"); }));

    // A stored profile, Vietnamese and an invalid byte in the name, and text that needs escaping.
    eng::SettingsStore::get().setString("playerName", "Tuấn \"Anh\"\xFF");
    eng::SettingsStore::get().setInt("avatarIndex", 3);
    u->softwareId = "basekeep";
    // This text is appended to the device id, so clearing it turns "dev-1test" into "dev-1" in the
    // second body.
    u->deviceUniqueIdentifier_test = "";
    // The largest signed 32-bit value must go out with all its digits, as a JSON number.
    u->setUploadScore(2147483647);
    u->SendScoreLevel();
    ASSERT_TRUE(runUntil([&] { return capture.requests().size() == 2; }));

    const auto raw = capture.requests();
    EXPECT_EQ(bodyOf(raw[0]),
              R"({"deviceuniqueidentifier":"dev-1test","softwareId":"softwareID","levelName":"2","playerName":"",)"
              R"("score":-300,"description":"0"})");
    // Quotes in the name are escaped, Vietnamese letters stay as raw UTF-8, and the invalid byte
    // 0xFF becomes the replacement character EF BF BD, so the body remains valid UTF-8.
    EXPECT_EQ(bodyOf(raw[1]),
              "{\"deviceuniqueidentifier\":\"dev-1\",\"softwareId\":\"basekeep\",\"levelName\":\"2\","
              "\"playerName\":\"Tu\xE1\xBA\xA5n \\\"Anh\\\"\xEF\xBF\xBD\",\"score\":2147483647,\"description\":\"3\"}");
    EXPECT_EQ(u->deviceUniqueIdentifier, "dev-1");
    const std::string head = headOf(raw[0]);
    EXPECT_EQ(head.substr(0, head.find("\r\n")), "POST /api/score HTTP/1.1");
    EXPECT_NE(head.find("\r\nContent-Type: application/json"), std::string::npos) << head;
    EXPECT_EQ(head.find("Authorization"), std::string::npos);
    EXPECT_EQ(head.find("software-id"), std::string::npos) << "the upload sends no other header of its own";
}

TEST_F(ScoreTest, TopScoresRequestHasCountAndHeadersInOrder) {
    RawHttpCapture capture;
    eng::GameObject& g = eng::GameObject::create("U");
    auto* u = g.addComponent<UploadScore>();
    u->baseUrl = capture.url("/");  // a trailing slash is dropped
    u->softwareId = "basekeep";
    u->levelName = "Màn 1";
    u->numberOfScores = 7;
    u->GetTopPlayerScores();
    ASSERT_TRUE(runUntil([&] { return capture.requests().size() == 1 && logged("Start DownloadTopScoresAsync"); }));
    // The request is left to finish before its text is read and the capture goes out of scope.
    ASSERT_TRUE(runUntil([] { return eng::HttpClient::activeCount() == 0; }));
    const std::string head = headOf(capture.requests()[0]);
    EXPECT_EQ(head.substr(0, head.find("\r\n")), "GET /api/top-scores?count=7 HTTP/1.1");
    // The line breaks on both sides pin the whole header line, so a longer value would not match.
    auto sw = head.find("\r\nsoftware-id: basekeep\r\n");
    // No line break is expected at the end because this may be the last header. The à must arrive
    // as its two UTF-8 bytes, C3 A0.
    auto lv = head.find("\r\nlevel-name: M\xC3\xA0n 1");
    ASSERT_NE(sw, std::string::npos) << head;
    ASSERT_NE(lv, std::string::npos) << head;
    EXPECT_LT(sw, lv) << "software-id comes before level-name";
    EXPECT_TRUE(bodyOf(capture.requests()[0]).empty());
}

TEST_F(ScoreTest, FixtureStoresRecordsAndAnswersTheBestOfOneAppAndLevel) {
    TestHttpServer server(ServerCert::Good);
    server.seedScore(R"({"softwareId":"A","levelName":"1","playerName":"low","score":5})");
    server.seedScore(R"({"softwareId":"A","levelName":"1","playerName":"first-tie","score":50})");
    server.seedScore(R"({"softwareId":"A","levelName":"2","playerName":"other level","score":999})");
    server.seedScore(R"({"softwareId":"B","levelName":"1","playerName":"other app","score":999})");
    UploadScore& u = uploader(server);
    u.softwareId = "A";
    // The arguments are name, score, level and description; the record gets the uploader's
    // softwareId, which has to be "A" by now.
    u.SendScore("posted", 50, "1", "2");
    // Four seeded records and one posted make five. The download must not start earlier, or the
    // posted record could be absent from the reply.
    ASSERT_TRUE(runUntil([&] { return server.storedScores().size() == 5 && sentEvents == 1; }));

    u.levelName = "1";
    // App "A" has scores 50, 50 and 5 in level "1", so a count of two also shows that the lowest
    // is cut off.
    u.numberOfScores = 2;
    u.GetTopPlayerScores();
    ASSERT_TRUE(runUntil([&] { return u.finishLoadHighscore; }));
    ASSERT_EQ(u.scores.size(), 2u);
    EXPECT_EQ(u.scores[0].playerName, "first-tie") << "equal scores: the earlier stored first";
    EXPECT_EQ(u.scores[1].playerName, "posted");
    EXPECT_EQ(u.scores[1].deviceuniqueidentifier, "dev-1test");
    EXPECT_EQ(u.scores[1].description, "2");

    // The request log keeps what came; a bad count is a 400, not a crash of the fixture.
    auto posts = server.requestLog("/api/score");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].header("content-type"), "application/json");
    EXPECT_EQ(server.requestLog("/api/top-scores")[0].header("level-name"), "1");
    // Text, zero, a negative number, a number that is too large and an empty value are all refused
    // the same way.
    for (const char* count : {"abc", "0", "-1", "99999", ""}) {
        auto r = eng::HttpRequest::get(server.url(std::string("/api/top-scores?count=") + count));
        r->send();
        ASSERT_TRUE(runUntil([&] { return r->isDone(); }));
        EXPECT_EQ(r->responseCode(), 400) << count;
    }
}

TEST_F(ScoreTest, FixtureCannedRepliesTakeOverAPath) {
    TestHttpServer server(ServerCert::Good);
    server.setReply("/api/config", CannedReply{503, R"({"down":true})"});
    server.setReply("/api/other", CannedReply{200, "[1]", "application/json", 50});
    auto a = eng::HttpRequest::get(server.url("/api/config"));
    auto b = eng::HttpRequest::get(server.url("/api/other"));
    a->send();
    b->send();
    ASSERT_TRUE(runUntil([&] { return a->isDone() && b->isDone(); }));
    EXPECT_EQ(a->responseCode(), 503);
    EXPECT_EQ(a->data(), R"({"down":true})");
    EXPECT_EQ(b->data(), "[1]");
    // Once the canned reply is removed, the fixture's own answer for the path is back, here a 200.
    server.clearReply("/api/config");
    auto c = eng::HttpRequest::get(server.url("/api/config"));
    c->send();
    ASSERT_TRUE(runUntil([&] { return c->isDone(); }));
    EXPECT_EQ(c->responseCode(), 200);
}

// The kept number counts the records left after bad items are skipped, and is compared only if the
// body is readable.
struct ReadCase {
    const char* what;
    std::string body;
    bool readable;
    std::size_t kept;
};

TEST(JsonHelperTest, OnlyAnArrayIsAList) {
    // The array is valid JSON but two bytes over the limit, because the brackets come on top of
    // the spaces; only its size can be the reason for refusing it.
    const std::string big = "[" + std::string(ScoreServer::kMaxReplyBytes, ' ') + "]";
    // A bad item costs only itself: of the five in the third case, a bare number, a text score, a
    // score past 32 bits and a numeric name are dropped and one record remains. A null name is
    // accepted. In the spliced case, text follows the closing bracket, so the body is not one JSON
    // value.
    const ReadCase cases[] = {
        {"empty array", "[]", true, 0},
        {"two records", R"([{"playerName":"a","score":1,"_id":"x"},{"playerName":null,"score":-2}])", true, 2},
        {"bad items skipped", R"([1,{"score":"9"},{"score":2147483648},{"playerName":5},{"score":3}])", true, 1},
        {"null", "null", false, 0},
        {"object", R"({"array":[]})", false, 0},
        {"string", R"("[]")", false, 0},
        {"garbage", "[{]", false, 0},
        {"empty body", "", false, 0},
        {"spliced wrapper", R"([]} , "array":[{"score":1}])", false, 0},
        {"over 1 MiB", big, false, 0},
    };
    for (const ReadCase& c : cases) {
        // This test has no fixture to clear the log for it.
        eng::Log::clear();
        std::string error;
        auto list = JsonHelper::FromJson<UploadScoreData>(c.body, error);
        EXPECT_EQ(list.has_value(), c.readable) << c.what << ": " << error;
        if (list) {
            EXPECT_EQ(list->size(), c.kept) << c.what;
        } else {
            // An unreadable body must come with a reason, so that callers can tell it from an
            // empty list.
            EXPECT_FALSE(error.empty()) << c.what;
        }
    }
    std::string error;
    auto list = JsonHelper::FromJson<UploadScoreData>(R"([{"score":"9"},{"playerName":"ok","score":-4}])", error);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 1u);
    EXPECT_EQ((*list)[0].playerName, "ok");
    EXPECT_EQ((*list)[0].score, -4);
    // The log names the skipped item by its position in the reply, counted from 0.
    EXPECT_TRUE(eng::Log::containsPart("item 0: score is not an integer in 32 bits"));
}

TEST_F(ScoreTest, GetTopScoresLogsEachRecordOrTheFailure) {
    TestHttpServer server(ServerCert::Good);
    server.seedScore(R"({"softwareId":"softwareID","levelName":"Level 1","playerName":"Lan","score":70})");
    server.seedScore(R"({"softwareId":"softwareID","levelName":"Level 1","playerName":"Minh","score":-3})");
    eng::GameObject& g = eng::GameObject::create("Top");
    auto* top = g.addComponent<GetTopScores>();
    // Only the address is set; the seeded records use the component's default app and level, so
    // they match.
    top->baseUrl = server.url("");
    top->GetTopPlayerScores();
    // Minh has the lower score and is listed after Lan, so once this line is there Lan's can be
    // checked without waiting.
    ASSERT_TRUE(runUntil([] { return logged("Người chơi: Minh, Điểm số: -3"); }));
    EXPECT_TRUE(logged("Người chơi: Lan, Điểm số: 70"));
    EXPECT_EQ(server.requestLog("/api/top-scores")[0].target, "/api/top-scores?count=10");

    server.setReply("/api/top-scores", CannedReply{404, R"({"error":"none"})"});
    top->GetTopPlayerScores();
    // Only the start of the line is compared, since the error text follows it.
    ASSERT_TRUE(runUntil([] { return loggedPart("Lỗi khi nhận danh sách điểm số: "); }));
}

}  // namespace
}  // namespace scoretest
