// The online addresses: the shipped file, environment overrides, refused values (the token never
// in the log), and the CA file handed to the clients.
#include <fstream>

#include "engine/net/HttpClient.h"
#include "game/online/OnlineSettings.h"
#include "tests/game/online/OnlineTestSupport.h"
#include "tests/support/ScopedAssetsRoot.h"

using namespace onlinetest;

namespace {

// Checks how the online settings are put together from three layers: an environment variable wins
// over online.json, which wins over the built-in value, and a refused value falls through to the
// layer below. Tests call load() for a fresh reading, or get() where the shared copy and its
// effect on the HTTP client matter. Both that copy and the extra CA file outlive a test, so
// TearDown clears them.
class OnlineSettingsTest : public OnlineTest {
protected:
    void TearDown() override {
        OnlineSettings::resetForTests();
        eng::HttpClient::setExtraCaFile({});
        OnlineTest::TearDown();
    }
    // As members these cover the whole test, so values from the developer's shell do not leak in.
    // Tests then set their own on top in narrower scopes.
    ScopedEnv chat{"BASEKEEP_CHAT_URL", nullptr}, token{"BASEKEEP_CHAT_TOKEN", nullptr},
        score{"BASEKEEP_SCORE_URL", nullptr}, ca{"BASEKEEP_CA_FILE", nullptr};
};

}  // namespace

TEST_F(OnlineSettingsTest, ShippedValuesPointAtThisMachine) {
    OnlineSettings s = OnlineSettings::load();
    EXPECT_EQ(s.chatUrl, "ws://127.0.0.1:11100");
    EXPECT_EQ(s.chatToken, "KORVA");
    EXPECT_EQ(s.scoreUrl, "https://127.0.0.1:11200");
    EXPECT_TRUE(s.caFile.empty());
    EXPECT_TRUE(eng::Log::linesAtLeast(eng::LogLevel::Warning).empty());
}

TEST_F(OnlineSettingsTest, EnvironmentOverridesAndBadValuesAreRefused) {
    auto dir = basekeep_test::makeTempDir("online-settings");
    // One good value, a token that is a number and a score address with a foreign scheme: the good
    // one must survive although its neighbours are refused.
    std::ofstream(dir / "online.json")
        << R"({"chatUrl": "wss://chat.example:443", "chatToken": 42, "scoreUrl": "ftp://x"})";
    basekeep_test::ScopedAssetsRoot root(dir);
    {
        OnlineSettings s = OnlineSettings::load();
        EXPECT_EQ(s.chatUrl, "wss://chat.example:443");
        EXPECT_EQ(s.chatToken, "KORVA");                    // not a text: the built-in one
        EXPECT_EQ(s.scoreUrl, "https://127.0.0.1:11200");  // not http(s): the built-in one
    }
    ScopedEnv c("BASEKEEP_CHAT_URL", "ws://127.0.0.1:4000"), t("BASEKEEP_CHAT_TOKEN", "SECRETTOKEN"),
        sc("BASEKEEP_SCORE_URL", "http://127.0.0.1:5000//");
    {
        OnlineSettings s = OnlineSettings::load();
        EXPECT_EQ(s.chatUrl, "ws://127.0.0.1:4000");
        EXPECT_EQ(s.chatToken, "SECRETTOKEN");
        // Both trailing slashes are cut from the value set above, so a path can be appended
        // without doubling them.
        EXPECT_EQ(s.scoreUrl, "http://127.0.0.1:5000");
    }
    ScopedEnv c2("BASEKEEP_CHAT_URL", "file:///etc/passwd"), t2("BASEKEEP_CHAT_TOKEN", "BAD\nTOKEN");
    // Earlier loads logged warnings as well. Clearing here makes the count below belong to a
    // single load.
    eng::Log::clear();
    OnlineSettings s = OnlineSettings::load();
    // The refused address falls back to the file's value. The refused token falls further, to the
    // built-in one, because the file's token is a number and is refused too.
    EXPECT_EQ(s.chatUrl, "wss://chat.example:443");
    EXPECT_EQ(s.chatToken, "KORVA");
    EXPECT_EQ(eng::Log::linesAtLeast(eng::LogLevel::Warning).size(), 4u);  // two from the file, two from here
    EXPECT_TRUE(eng::Log::containsPart("file:///etc/passwd"));
    // A refused address may be quoted in the log, but a refused token must not be, not even in
    // part.
    EXPECT_FALSE(eng::Log::containsPart("BAD"));
    EXPECT_FALSE(eng::Log::containsPart("KORVA"));
}

TEST_F(OnlineSettingsTest, MissingOrDamagedFileFallsBackToBuiltInValues) {
    auto dir = basekeep_test::makeTempDir("online-settings-bad");
    basekeep_test::ScopedAssetsRoot root(dir);
    EXPECT_EQ(OnlineSettings::load().chatUrl, "ws://127.0.0.1:11100");
    EXPECT_TRUE(eng::Log::containsPart("online.json is missing"));
    std::ofstream(dir / "online.json") << "[1,2";
    // load() reads the file anew, so the damaged file written after the first load is seen without
    // a reset.
    EXPECT_EQ(OnlineSettings::load().scoreUrl, "https://127.0.0.1:11200");
    EXPECT_TRUE(eng::Log::containsPart("not a JSON object"));
}

TEST_F(OnlineSettingsTest, CaFileFeedsTheClients) {
    auto dir = basekeep_test::makeTempDir("online-ca");
    std::ofstream(dir / "ca.pem") << "-----BEGIN CERTIFICATE-----\n";
    {
        ScopedEnv c("BASEKEEP_CA_FILE", (dir / "missing.pem").c_str());
        // Called for its side effect: get() hands the CA file to the HTTP client, and an
        // unreadable path must leave the client's setting empty.
        OnlineSettings::get();
        EXPECT_TRUE(eng::HttpClient::extraCaFile().empty());
        EXPECT_TRUE(eng::Log::containsPart("is not a readable file"));
    }
    // get() keeps its first result, so without this reset the new variable would not be read.
    OnlineSettings::resetForTests();
    ScopedEnv c("BASEKEEP_CA_FILE", (dir / "ca.pem").c_str());
    EXPECT_EQ(OnlineSettings::get().caFile, (dir / "ca.pem").string());
    EXPECT_EQ(eng::HttpClient::extraCaFile(), dir / "ca.pem");
}
