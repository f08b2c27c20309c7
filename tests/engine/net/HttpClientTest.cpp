/*
 * Drives HttpRequest and HttpClient over real sockets against local test servers and checks what
 * the caller sees next to what the server saw. A typical test builds a request, sets its options,
 * calls send, runs the loop until the request is done, and then reads the result, error text and
 * body. Server-side counters and captured bytes show whether anything went out at all, which a
 * result alone can't prove. The extra CA file, the default limits and the log are reached through
 * static calls and outlive a request, so the fixture and the tests set them before sending and put
 * them back afterwards. The bundle tests add a cache directory of their own and look at the files
 * left in it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <nlohmann/json.hpp>
#include <openssl/evp.h>

#include "engine/base/Log.h"
#include "engine/base/MainThread.h"
#include "engine/net/HttpClient.h"
#include "tests/engine/net/NetTestUtil.h"
#include "tests/fixtures/score-server/TestHttpServer.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
using namespace eng;
using basekeep_test::patternBytes;
using basekeep_test::RawHttpCapture;
using basekeep_test::runUntilDone;
using basekeep_test::ServerCert;
using basekeep_test::TestCertificates;
using basekeep_test::TestHttpServer;
using nlohmann::json;

namespace {

// Opens in binary mode so the bytes compare exactly with patternBytes. A file that can't be opened
// gives an empty string rather than an error, so a missing file shows up as a failed comparison in
// the caller.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Returns the digest as lower-case hex, 64 characters for the 32 bytes of SHA-256. It serves both
// as the expected content hash handed to bundle requests and, cut to 32 characters, as the name of
// a cache directory.
std::string sha256(const std::string& data) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(data.data(), data.size(), md, &len, EVP_sha256(), nullptr);
    std::string hex;
    // Room for two hex digits and the terminating NUL that snprintf writes for one byte.
    char buf[3];
    for (unsigned i = 0; i < len; ++i) {
        std::snprintf(buf, sizeof buf, "%02x", md[i]);
        hex += buf;
    }
    return hex;
}

// A port with nothing listening on it.
int closedPort() {
    // Starting a server and stopping it gives a port number that could be bound a moment ago.
    // Nothing reserves it afterwards, so the number is best fetched right before it is used.
    TestHttpServer s;
    int p = s.port();
    s.stop();
    return p;
}

// Base of all the fixtures here. It makes the test CA trusted, so https servers with the good
// certificate work without further setup, and empties the log so that a search for a message can't
// match one from an earlier test.
class Http : public ::testing::Test {
protected:
    void SetUp() override {
        HttpClient::setExtraCaFile(TestCertificates::get().caCert);
        Log::clear();
    }
    // The CA setting isn't tied to the fixture object, so it has to be cleared by hand or the next
    // test in the process would start with it.
    void TearDown() override { HttpClient::setExtraCaFile({}); }
};

}  // namespace

TEST_F(Http, EveryResultKindWithItsErrorText) {
    TestHttpServer server;
    struct Case {
        std::string what;
        // A function rather than a finished request, so the temporary directories, the closed port
        // and the request come into being when their case runs and not while the table is built.
        std::function<HttpRequestPtr()> make;
        HttpResult result;
        long status;  // -1: any (a time-out may come before or after the status line)
        // Part of the expected error text; empty means the error itself must be empty. "onnect"
        // lacks its first letter so that it matches with either case.
        std::string errorPart;
    } cases[] = {
        {"ok", [&] { return HttpRequest::get(server.url("/echo")); }, HttpResult::Success, 200, ""},
        {"not found", [&] { return HttpRequest::get(server.url("/status/404")); }, HttpResult::ProtocolError, 404, "404"},
        {"server error", [&] { return HttpRequest::get(server.url("/status/503")); }, HttpResult::ProtocolError, 503, "503"},
        {"399 is still success", [&] { return HttpRequest::get(server.url("/status/399")); }, HttpResult::Success, 399, ""},
        {"nothing listening", [&] { return HttpRequest::get("http://127.0.0.1:" + std::to_string(closedPort()) + "/"); },
         HttpResult::ConnectionError, 0, "onnect"},
        {"time-out on a stalled reply",
         [&] {
             auto r = HttpRequest::get(server.url("/stall"));
             // One second, so the case ends soon although the server never finishes the reply.
             r->setTimeout(1.0);
             return r;
         },
         HttpResult::ConnectionError, -1, "timed out"},
        {"bad bundle version",
         [&] { return HttpRequest::bundle(server.url("/bytes/10"), {"xyz", basekeep_test::makeTempDir("b"), {}, {}}); },
         HttpResult::DataProcessingError, 0, "version hash"},
        {"bundle content hash mismatch",
         [&] {
             // The version has 32 characters and so gets past the check that stops the case
             // before. The mismatch can show only once the body is in, hence the status 200 here
             // against 0 there.
             return HttpRequest::bundle(server.url("/bytes/1000"),
                                        {std::string(32, 'a'), basekeep_test::makeTempDir("b"), {}, std::string(64, '0')});
         },
         HttpResult::DataProcessingError, 200, "expected hash"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto r = c.make();
        ASSERT_TRUE(r->send());
        // Called while the first send is still under way; the refused second call must not disturb
        // the request, whose result is checked below.
        EXPECT_FALSE(r->send()) << "a request is sent once";
        ASSERT_TRUE(runUntilDone(r));
        EXPECT_EQ(r->result(), c.result) << toString(r->result()) << " " << r->error();
        if (c.status >= 0) {
            EXPECT_EQ(r->responseCode(), c.status);
        }
        // Needs a branch of its own because find("") succeeds at position 0 in any string, so a
        // stray error text on a successful request would go unnoticed.
        if (c.errorPart.empty())
            EXPECT_EQ(r->error(), "");
        else
            EXPECT_NE(r->error().find(c.errorPart), std::string::npos) << r->error();
        // A reply with status 404 or 503 counts as an error too, although the transfer itself went
        // through.
        EXPECT_EQ(r->isError(), c.result != HttpResult::Success);
    }
    // An error status still delivers its body.
    auto r = HttpRequest::get(server.url("/status/404"));
    r->send();
    ASSERT_TRUE(runUntilDone(r));
    EXPECT_EQ(json::parse(r->text())["status"], 404);
}

// Checks the bytes on the wire as captured, since a parsing server would hide header order, header
// spelling and any header the client adds by itself.
TEST_F(Http, SendsMethodHeadersInOrderAndRawBody) {
    RawHttpCapture capture;
    // The length is given because the body holds a NUL: 7 bytes of JSON, the three bytes 00, FF
    // and 01, then 4 letters make 14. Built without it, the string would end after the JSON and
    // the test would miss a body cut at the NUL.
    std::string body("{\"a\":1}\0\xff\x01tail", 14);
    auto post = HttpRequest::post(capture.url("/api/score"), body);
    EXPECT_TRUE(post->setHeader("X-Second", "2"));
    EXPECT_TRUE(post->setHeader("Content-Type", "application/json"));
    EXPECT_TRUE(post->setHeader("X-First", "1"));
    EXPECT_TRUE(post->setHeader("x-second", "two"));  // replaces, keeps its place
    post->send();
    ASSERT_TRUE(runUntilDone(post));
    EXPECT_EQ(post->result(), HttpResult::Success) << post->error();
    auto reqs = capture.requests();
    ASSERT_EQ(reqs.size(), 1u);
    const std::string& raw = reqs[0];
    // rfind with start position 0 can match only at the very beginning, so this is a starts-with
    // test on the request line.
    EXPECT_EQ(raw.rfind("POST /api/score HTTP/1.1\r\n", 0), 0u) << raw;
    // The replaced header is looked up as "X-Second" although the replacement was set as
    // "x-second": the value changes, while the first spelling and the place stay.
    auto second = raw.find("X-Second: two\r\n"), type = raw.find("Content-Type: application/json\r\n"),
         first = raw.find("X-First: 1\r\n");
    ASSERT_NE(second, std::string::npos) << raw;
    ASSERT_NE(type, std::string::npos) << raw;
    ASSERT_NE(first, std::string::npos) << raw;
    EXPECT_LT(second, type);
    EXPECT_LT(type, first);
    EXPECT_EQ(raw.find("X-Second: 2"), std::string::npos);
    EXPECT_EQ(raw.find("urlencoded"), std::string::npos) << "no form type of its own";
    // Compares the tail of the request with the body, NUL and non-ASCII bytes included, so nothing
    // may follow it either.
    EXPECT_EQ(raw.substr(raw.size() - body.size()), body);

    // No content type given: none is sent.
    auto bare = HttpRequest::post(capture.url("/x"), "raw");
    bare->send();
    ASSERT_TRUE(runUntilDone(bare));
    // Index 1 is the second request this capture has received; index 0 is the post above.
    EXPECT_EQ(capture.requests().at(1).find("Content-Type"), std::string::npos) << capture.requests().at(1);

    // HEAD: headers, no body.
    TestHttpServer server;
    auto head = HttpRequest::head(server.url("/bytes/12345"));
    head->send();
    ASSERT_TRUE(runUntilDone(head));
    EXPECT_EQ(head->result(), HttpResult::Success);
    // The length describes the body a GET would bring, so it is 12345 although no byte of it
    // arrives.
    EXPECT_EQ(head->responseHeader("content-length"), "12345");
    EXPECT_TRUE(head->data().empty());
    EXPECT_FALSE(head->responseHeaders().empty());
}

// A refused header spoils the whole request: setHeader returns false and logs, and the later send
// still completes, but with a ConnectionError that names the refusal. A caller that ignores the
// return value therefore can't send a request lacking a header it asked for.
TEST_F(Http, HeaderWithCrOrLfIsRefusedAndNothingIsSent) {
    RawHttpCapture capture;
    struct Case {
        std::string name, value;
    } cases[] = {
        {"X-Test", "a\r\nX-Injected: 1"}, {"X-Test", "line\nbreak"}, {"X-Te\rst", "v"},
        {"X-Test\n", "v"},                {"Bad Name", "v"},           {"", "v"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name + "=" + c.value);
        // Cleared for each case, otherwise the message logged by the first one would satisfy the
        // check in all that follow.
        Log::clear();
        auto r = HttpRequest::get(capture.url("/"));
        EXPECT_FALSE(r->setHeader(c.name, c.value));
        EXPECT_TRUE(Log::containsPart("refused"));
        r->send();
        // The request still has to be run to its end even though nothing goes out: the failure is
        // delivered through the usual completion.
        ASSERT_TRUE(runUntilDone(r));
        EXPECT_EQ(r->result(), HttpResult::ConnectionError);
        EXPECT_NE(r->error().find("refused"), std::string::npos) << r->error();
    }
    // Looked at after the loop, so it covers every refused case at once and any request that got
    // through would show.
    EXPECT_TRUE(capture.requests().empty());
    // An empty value is a valid header.
    auto ok = HttpRequest::get(capture.url("/"));
    EXPECT_TRUE(ok->setHeader("X-Empty", ""));
    ok->send();
    ASSERT_TRUE(runUntilDone(ok));
    ASSERT_EQ(capture.requests().size(), 1u);
    EXPECT_NE(capture.requests()[0].find("X-Empty:"), std::string::npos);
}

TEST_F(Http, ReplyTextIsUtf8WithReplacementsAndBytesStayRaw) {
    TestHttpServer server;
    auto r = HttpRequest::get(server.url("/text/invalid-utf8"));
    r->send();
    ASSERT_TRUE(runUntilDone(r));
    // C3 A9 is a valid two-byte character, FF can't occur in UTF-8, and E2 82 begins a three-byte
    // character whose last byte is missing. data() must hand over all of them unchanged.
    EXPECT_EQ(r->data(), std::string("ok \xC3\xA9 \xFF bad \xE2\x82 end"));
    // EF BF BD is the replacement character U+FFFD. The cut-off pair E2 82 gives one replacement,
    // not two, and the space after it survives.
    EXPECT_EQ(r->text(), "ok é \xEF\xBF\xBD bad \xEF\xBF\xBD end");
}

TEST_F(Http, ProgressCompletionOnTheMainThreadAndAbort) {
    TestHttpServer server;
    // Makes the thread running the test the main thread, so that isMainThread in the completion
    // callback has a defined thread to compare with.
    MainThread::bindToCurrentThread();
    // Dropped by its starter right after send: the client keeps it alive until it completes.
    bool completed = false, onMain = false;
    float seenProgress = 0;
    {
        auto r = HttpRequest::get(server.url("/slow/400000"));
        // The callback refers to locals of the test, so they are declared outside the inner scope
        // and the test waits for completion before going on. Inside it the operation must already
        // hold the whole body.
        r->onCompleted([&](AsyncOperation& op) {
            completed = true;
            onMain = MainThread::isMainThread();
            EXPECT_EQ(static_cast<HttpRequest&>(op).data(), patternBytes(0, 400000));
        });
        r->send();
    }
    ASSERT_TRUE(basekeep_test::runFramesUntil([&] { return completed; }));
    EXPECT_TRUE(onMain);
    // Once the callback has run, the client must have let go of the request as well; a count above
    // zero would mean it is still held.
    EXPECT_EQ(HttpClient::activeCount(), 0u);

    auto slow = HttpRequest::get(server.url("/slow/4000000"));
    slow->send();
    // Waits until some of the body has come in, so that the abort below hits a running transfer
    // and not one that is still connecting or already over.
    ASSERT_TRUE(basekeep_test::runFramesUntil([&] {
        seenProgress = slow->downloadProgress();
        return seenProgress > 0.01f;
    }));
    EXPECT_LT(seenProgress, 1.0f);
    EXPECT_FLOAT_EQ(slow->progress(), seenProgress);
    EXPECT_GT(slow->downloadedBytes(), 0u);
    slow->abort();
    // The request is run to completion after an abort too, and its result is read only then.
    ASSERT_TRUE(runUntilDone(slow));
    EXPECT_EQ(slow->result(), HttpResult::ConnectionError);
    EXPECT_EQ(slow->error(), "Request aborted");
    slow->abort();  // twice is harmless
    EXPECT_EQ(HttpClient::activeCount(), 0u);
}

// Each case checks two things: the result, and that a server whose certificate is refused never
// receives the request. The second matters because a failure reported after sending would already
// have given the request away.
TEST_F(Http, CertificatesOfTheTestCaAreTrustedOthersRefused) {
    TestHttpServer good(ServerCert::Good), wrongHost(ServerCert::WrongHost), otherCa(ServerCert::OtherCa);
    struct Case {
        std::string what;
        // A reference, because the good server serves two cases. The last of them shows that
        // dropping the CA setting takes effect even for a server that was reached successfully
        // before.
        TestHttpServer& server;
        bool extraCa;
        HttpResult result;
    } cases[] = {
        {"test CA trusted", good, true, HttpResult::Success},
        {"wrong host name", wrongHost, true, HttpResult::ConnectionError},
        {"certificate of another CA", otherCa, true, HttpResult::ConnectionError},
        {"test CA not trusted without the setting", good, false, HttpResult::ConnectionError},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        HttpClient::setExtraCaFile(c.extraCa ? TestCertificates::get().caCert : fs::path());
        // The good server has already counted a request by the time its second case runs, so the
        // difference is checked rather than the total.
        int before = c.server.requestCount("/echo");
        auto r = HttpRequest::get(c.server.url("/echo"));
        r->send();
        ASSERT_TRUE(runUntilDone(r));
        EXPECT_EQ(r->result(), c.result) << r->error();
        EXPECT_EQ(c.server.requestCount("/echo") - before, c.result == HttpResult::Success ? 1 : 0);
    }
    // "localhost" matches the good certificate's name as well.
    HttpClient::setExtraCaFile(TestCertificates::get().caCert);
    auto r = HttpRequest::get("https://localhost:" + std::to_string(good.port()) + "/echo");
    r->send();
    ASSERT_TRUE(runUntilDone(r));
    EXPECT_EQ(r->result(), HttpResult::Success) << r->error();
}

// The trusted roots are built once and shared: a new setting, or the extra CA file rewritten in
// place, must still apply to the next connection.
TEST_F(Http, TheExtraCaFileAppliesAsItStandsWhenTheNextConnectionOpens) {
    fs::path dir = basekeep_test::makeTempDir("extra_ca");
    fs::path ca = dir / "ca.pem";
    // The target exists from the second call on, and without overwrite_existing copy_file would
    // fail there instead of replacing the content.
    auto trust = [&](const fs::path& from) { fs::copy_file(from, ca, fs::copy_options::overwrite_existing); };
    auto fetchFromNewServer = [] {
        TestHttpServer server(ServerCert::Good);  // a new connection, so a full handshake
        auto r = HttpRequest::get(server.url("/echo"));
        r->send();
        // EXPECT rather than ASSERT, since ASSERT returns without a value and this lambda has to
        // return a result.
        EXPECT_TRUE(runUntilDone(r));
        return r->result();
    };
    // The sequence is right CA, other CA under the same path, right CA again. A client that
    // noticed only a change of path would pass the first fetch and wrongly pass the second; one
    // that kept the refusing state would fail the third.
    trust(TestCertificates::get().caCert);
    HttpClient::setExtraCaFile(ca);
    EXPECT_EQ(fetchFromNewServer(), HttpResult::Success);
    trust(TestCertificates::get().otherCaCert);  // same path, another CA
    EXPECT_EQ(fetchFromNewServer(), HttpResult::ConnectionError);
    trust(TestCertificates::get().caCert);
    EXPECT_EQ(fetchFromNewServer(), HttpResult::Success);
    // The file still holds the right CA at this point, so the refusal that follows comes from the
    // cleared setting alone.
    HttpClient::setExtraCaFile({});
    EXPECT_EQ(fetchFromNewServer(), HttpResult::ConnectionError);
    fs::remove_all(dir);
}

// The hook can add a refusal to the standard certificate check but can't take one away. Request
// counts on the servers show that a refusal comes before the request is sent.
TEST_F(Http, CertificateHookRunsOnEveryHookedRequestBeforeAnyByteIsSent) {
    TestHttpServer good(ServerCert::Good), otherCa(ServerCert::OtherCa);
    std::vector<CertificateCheck> seen;
    auto recordAndAccept = [&](const CertificateCheck& c) {
        // Stores a copy, so the checks can be examined after their requests are gone.
        seen.push_back(c);
        return true;
    };
    // Three hooked requests to one server: three handshakes, three calls (no reuse, no resumption).
    for (int i = 0; i < 3; ++i) {
        auto r = HttpRequest::get(good.url("/echo"));
        r->setCertificateHook(recordAndAccept);
        r->send();
        ASSERT_TRUE(runUntilDone(r));
        EXPECT_EQ(r->result(), HttpResult::Success) << r->error();
        // Counts the hook calls of this one request: zero would mean it was sent over a connection
        // the hook never saw.
        EXPECT_EQ(r->certificateChecks(), 1);
    }
    ASSERT_EQ(seen.size(), 3u);
    // The server's certificate file as text, compared below character for character with the PEM
    // given to the hook, so the hook's form must match the file down to its line breaks.
    std::string leafPem = [] {
        std::ifstream in(TestCertificates::get().serverCert);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }();
    for (auto& c : seen) {
        EXPECT_TRUE(c.standardCheckPassed) << c.standardError;
        EXPECT_EQ(c.host, "127.0.0.1");
        EXPECT_EQ(c.leafPem, leafPem);
        EXPECT_FALSE(c.leafDer.empty());
        ASSERT_GE(c.chainDer.size(), 2u) << "leaf and the CA";
        // The chain starts with the server's own certificate, so a hook that walks chainDer meets
        // the leaf first.
        EXPECT_EQ(c.chainDer[0], c.leafDer);
    }

    // Refusing: the request fails and the server never sees it.
    auto refused = HttpRequest::get(good.url("/echo"));
    refused->setCertificateHook([](const CertificateCheck&) { return false; });
    refused->send();
    ASSERT_TRUE(runUntilDone(refused));
    EXPECT_EQ(refused->result(), HttpResult::ConnectionError);
    EXPECT_NE(refused->error().find("hook"), std::string::npos) << refused->error();
    // Still the three accepted requests from the loop; the refused one added nothing.
    EXPECT_EQ(good.requestCount("/echo"), 3);

    // A throwing hook refuses too.
    auto throwing = HttpRequest::get(good.url("/echo"));
    // The exception must end inside the client as a refusal. If it escaped, this test would stop
    // here instead of reaching the checks below.
    throwing->setCertificateHook([](const CertificateCheck&) -> bool { throw std::runtime_error("boom"); });
    throwing->send();
    ASSERT_TRUE(runUntilDone(throwing));
    EXPECT_EQ(throwing->result(), HttpResult::ConnectionError);
    EXPECT_EQ(good.requestCount("/echo"), 3);

    // The hook sees a failed standard check and cannot overrule it.
    seen.clear();
    auto untrusted = HttpRequest::get(otherCa.url("/echo"));
    untrusted->setCertificateHook(recordAndAccept);
    untrusted->send();
    ASSERT_TRUE(runUntilDone(untrusted));
    // The hook is called even though the standard check has failed, and this one returns true. The
    // request must fail all the same.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_FALSE(seen[0].standardCheckPassed);
    EXPECT_FALSE(seen[0].standardError.empty());
    EXPECT_EQ(untrusted->result(), HttpResult::ConnectionError);
    EXPECT_EQ(otherCa.requestCount(), 0);
}

// Adds a cache directory to the Http fixture. GoogleTest builds a new fixture object for each
// test, so every test starts with an empty cache and can count the files in it.
class Bundles : public Http {
protected:
    fs::path cache = basekeep_test::makeTempDir("bundles");
    // 32 hex digits, in both cases of letters, which is a form the version check accepts.
    std::string version = "0123456789abcdef0123456789ABCDEF";

    // Sends a bundle request and waits for its end, whatever the result. An empty version is
    // replaced by the fixture's and the cache directory is always overwritten, so callers leave
    // that field as {}. Tests that need two requests at once or an abort can't use it and build
    // the request themselves.
    HttpRequestPtr fetch(const std::string& url, BundleOptions o = {}) {
        if (o.versionHash.empty()) o.versionHash = version;
        o.cacheDir = cache;
        auto r = HttpRequest::bundle(url, o);
        r->send();
        EXPECT_TRUE(runUntilDone(r));
        return r;
    }
    // Every file in the cache, as paths relative to it.
    std::vector<std::string> files() {
        // The cache directory must exist, since the iterator throws on a missing one. Directories
        // are not listed, so an empty result may still leave empty folders behind.
        std::vector<std::string> out;
        for (auto& e : fs::recursive_directory_iterator(cache))
            if (e.is_regular_file()) out.push_back(fs::relative(e.path(), cache).string());
        return out;
    }
};

TEST_F(Bundles, MissDownloadsAndPublishesHitServesFromDisk) {
    TestHttpServer server(ServerCert::Good);
    const std::size_t n = 700000;
    std::string url = server.url("/bytes/700000");
    // Gives both the expected size and the expected hash, so success here means that both agreed
    // with the download.
    auto first = fetch(url, {version, {}, n, sha256(patternBytes(0, n))});
    ASSERT_EQ(first->result(), HttpResult::Success) << first->error();
    EXPECT_FALSE(first->fromCache());
    EXPECT_EQ(readFile(first->bundlePath()), patternBytes(0, n));
    EXPECT_EQ(files().size(), 1u) << "no .part left";

    auto second = fetch(url);
    ASSERT_EQ(second->result(), HttpResult::Success);
    EXPECT_TRUE(second->fromCache());
    EXPECT_EQ(second->bundlePath(), first->bundlePath());
    // fromCache is the client's own word for it; the server's count of one proves that the second
    // fetch sent no request.
    EXPECT_EQ(server.requestCount("/bytes/700000"), 1);

    // A new version replaces the old entry of the same address; other addresses are apart.
    auto newer = fetch(url, {"ffffffffffffffffffffffffffffffff", {}, {}, {}});
    ASSERT_EQ(newer->result(), HttpResult::Success);
    EXPECT_FALSE(newer->fromCache());
    EXPECT_FALSE(fs::exists(first->bundlePath()));
    auto other = fetch(server.url("/bytes/10"));
    // The parent directories differ because each address has one of its own, which is why
    // replacing a version for one address can't remove the entry of another.
    EXPECT_NE(other->bundlePath().parent_path(), newer->bundlePath().parent_path());
    // The newer version of the first address and the entry of the second; the old version is gone.
    EXPECT_EQ(files().size(), 2u);

    // Two requests for one entry at once: one download, both succeed.
    BundleOptions o{"11111111111111111111111111111111", cache, {}, {}};
    auto a = HttpRequest::bundle(server.url("/bytes/300000"), o), b = HttpRequest::bundle(server.url("/bytes/300000"), o);
    a->send();
    b->send();
    // Both are waited for together, because the second can finish only by using what the first has
    // published: one download, then a hit from the cache.
    ASSERT_TRUE(basekeep_test::runFramesUntil([&] { return a->isDone() && b->isDone(); }));
    EXPECT_EQ(a->result(), HttpResult::Success);
    EXPECT_EQ(b->result(), HttpResult::Success);
    EXPECT_TRUE(b->fromCache());
    EXPECT_EQ(server.requestCount("/bytes/300000"), 1);
}

// A full disk fails the download, whether the failed write shows while the bytes still come or
// only once the file is closed (a body smaller than what is written at a time); nothing is published.
TEST_F(Bundles, AFailedWriteFailsTheDownloadAndPublishesNothing) {
    TestHttpServer server(ServerCert::Good);
    const std::string failing = "33333333333333333333333333333333";
    // Two sizes for the two moments at which the write error can appear. The address contains the
    // size, so each round gets a cache directory of its own.
    for (std::size_t n : {std::size_t{200000}, std::size_t{5000000}}) {
        SCOPED_TRACE(n);
        std::string url = server.url("/bytes/" + std::to_string(n));
        // Repeats the client's cache layout: a directory named by the first 32 hex digits of the
        // address's SHA-256, holding the version as file name, with ".part" added during the
        // download. If the layout changes, this must change with it, or the download misses the
        // link below and succeeds.
        fs::path dir = cache / sha256(url).substr(0, 32);
        fs::create_directories(dir);
        // Writes to /dev/full fail with "no space left" on Linux. Opening the .part follows the
        // link, so the client meets a full disk without one having to be filled.
        fs::create_symlink("/dev/full", dir / (failing + ".part"));
        auto r = fetch(url, {failing, {}, {}, {}});
        EXPECT_EQ(r->result(), HttpResult::DataProcessingError) << r->error();
        EXPECT_NE(r->error().find("cannot write"), std::string::npos) << r->error();
        EXPECT_FALSE(fs::exists(dir / failing));
        EXPECT_EQ(HttpClient::activeCount(), 0u);
    }
}

// Runs through the life of a .part file in one cache: resumed within a request, kept after a
// failure, picked up by a later request, removed on wrong content, and dropped when it can't fit.
// The steps build on each other, so their order matters.
TEST_F(Bundles, CutTransferResumesWithRangeAndFailuresLeaveNoEntry) {
    TestHttpServer server;
    const std::size_t n = 1000000;
    std::string path = "/bytes/1000000";

    // Cut once at 300000: the same request resumes from there.
    server.cutNext(path, 300000, 1);
    auto resumed = fetch(server.url(path));
    ASSERT_EQ(resumed->result(), HttpResult::Success) << resumed->error() << " " << resumed->responseCode();
    EXPECT_EQ(resumed->resumeCount(), 1);
    // Exactly one range was asked for. It starts at byte 300000, the first one not yet received,
    // and is open at the end.
    EXPECT_EQ(server.ranges(path), std::vector<std::string>{"bytes=300000-"});
    EXPECT_EQ(readFile(resumed->bundlePath()), patternBytes(0, n));
    // Address and version stay the same below, so with this entry in place the next fetch would be
    // a hit and never reach the server.
    fs::remove(resumed->bundlePath());

    // Cut on every try: the request fails, leaving only the .part (no entry).
    server.cutNext(path, 200000, 100);
    auto failed = fetch(server.url(path));
    EXPECT_EQ(failed->result(), HttpResult::ConnectionError) << failed->error();
    EXPECT_TRUE(failed->bundlePath().empty());
    auto left = files();
    // Kept for later as well: its path relative to the cache tells the last step where the client
    // expects the .part.
    ASSERT_EQ(left.size(), 1u);
    EXPECT_NE(left[0].find(".part"), std::string::npos);

    // A later request goes on from the .part.
    server.cutNext(path, 0, 0);
    // The failed request has left ranges of its own in the list, so its present length is the
    // index of the first range the next request will send.
    int before = static_cast<int>(server.ranges(path).size());
    auto later = fetch(server.url(path));
    ASSERT_EQ(later->result(), HttpResult::Success) << later->error();
    EXPECT_EQ(server.ranges(path).at(before), "bytes=200000-");
    EXPECT_EQ(readFile(later->bundlePath()), patternBytes(0, n));
    // The .part has become the entry; a leftover beside it would make two.
    EXPECT_EQ(files().size(), 1u);
    fs::remove(later->bundlePath());

    // Wrong content or an error status: no entry, no .part.
    auto wrongHash = fetch(server.url(path), {version, {}, {}, std::string(64, 'e')});
    EXPECT_EQ(wrongHash->result(), HttpResult::DataProcessingError);
    // One byte more than the server has: 1000001 expected against 1000000.
    auto wrongSize = fetch(server.url(path), {version, {}, n + 1, {}});
    EXPECT_EQ(wrongSize->result(), HttpResult::DataProcessingError);
    EXPECT_NE(wrongSize->error().find("expected"), std::string::npos) << wrongSize->error();
    auto missing = fetch(server.url("/status/404"));
    EXPECT_EQ(missing->result(), HttpResult::ProtocolError);
    EXPECT_TRUE(files().empty()) << files().front();

    // A stale .part longer than the file is dropped and the download starts over.
    auto partFile = cache / fs::path(left[0]);
    // The directory may have gone together with the files of the failed downloads, and the stream
    // below doesn't create one.
    fs::create_directories(partFile.parent_path());
    // Ten bytes longer than the real file, so there is no offset to resume from. It is filled with
    // x so that any of it left in the result would fail the comparison.
    std::ofstream(partFile, std::ios::binary) << std::string(n + 10, 'x');
    auto restarted = fetch(server.url(path));
    ASSERT_EQ(restarted->result(), HttpResult::Success) << restarted->error();
    EXPECT_EQ(readFile(restarted->bundlePath()), patternBytes(0, n));
}

// Checks the content hash in three places: after a plain download, after one put together from two
// transfers, and again when an entry is taken from the cache.
TEST_F(Bundles, TheExpectedHashJudgesDownloadsResumedOrNotAndEveryCacheHit) {
    TestHttpServer server;
    const std::size_t n = 1000000;
    std::string path = "/bytes/1000000";
    // The bad value is a proper SHA-256 of other data, so it fails on comparison and not on its
    // form.
    const std::string good = sha256(patternBytes(0, n)), bad = sha256("something else");
    struct Case {
        bool cut;
        const std::string* sha;
        HttpResult want;
    } cases[] = {{false, &good, HttpResult::Success},
                 {true, &good, HttpResult::Success},
                 {false, &bad, HttpResult::DataProcessingError},
                 {true, &bad, HttpResult::DataProcessingError}};
    for (const auto& c : cases) {
        // Empties the cache before every case; otherwise the entry of a successful case would
        // decide the next one without a download.
        fs::remove_all(cache);
        if (c.cut) server.cutNext(path, 300000, 1);
        auto r = fetch(server.url(path), {version, {}, n, *c.sha});
        EXPECT_EQ(r->result(), c.want) << c.cut << " " << r->error();
        EXPECT_EQ(r->resumeCount(), c.cut ? 1 : 0);
        EXPECT_EQ(files().size(), c.want == HttpResult::Success ? 1u : 0u) << "a mismatch leaves nothing";
    }

    // A hit is hashed before it is used: an entry changed on disk at the same length is fetched again.
    ASSERT_EQ(fetch(server.url(path), {version, {}, n, good})->result(), HttpResult::Success);
    int before = server.requestCount(path);
    auto hit = fetch(server.url(path), {version, {}, n, good});
    ASSERT_EQ(hit->result(), HttpResult::Success);
    EXPECT_TRUE(hit->fromCache());
    EXPECT_EQ(server.requestCount(path), before);
    {
        // The inner scope closes the stream, which writes the changed byte to disk before the next
        // fetch reads the file.
        std::fstream f(hit->bundlePath(), std::ios::in | std::ios::out | std::ios::binary);
        f.seekg(n / 2);
        char byte = static_cast<char>(f.get());
        // A file stream needs a seek between reading and writing, and the read has moved the
        // position on by one as well. The byte at 500000 is replaced by its complement, which
        // differs from any value it had, while the length stays at 1000000, so a size check alone
        // would accept the file.
        f.seekp(n / 2);
        f.put(static_cast<char>(~byte));
    }
    auto again = fetch(server.url(path), {version, {}, n, good});
    ASSERT_EQ(again->result(), HttpResult::Success) << again->error();
    EXPECT_FALSE(again->fromCache());
    // One more request than before the change: the damaged entry was fetched again, and the caller
    // still gets a success with the right bytes.
    EXPECT_EQ(server.requestCount(path), before + 1);
    EXPECT_EQ(readFile(again->bundlePath()), patternBytes(0, n));
    EXPECT_TRUE(eng::Log::containsPart("does not match its expected hash, fetching it again"));
}

TEST_F(Bundles, AbortKeepsThePartialDownloadForLater) {
    TestHttpServer server;
    std::string path = "/slow/3000000";
    BundleOptions o{version, cache, {}, {}};
    auto r = HttpRequest::bundle(server.url(path), o);
    r->send();
    // Waits for more than 100000 bytes so that the abort leaves a .part with content to resume
    // from.
    ASSERT_TRUE(basekeep_test::runFramesUntil([&] { return r->downloadedBytes() > 100000; }));
    r->abort();
    ASSERT_TRUE(runUntilDone(r));
    EXPECT_EQ(r->result(), HttpResult::ConnectionError);
    auto left = files();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_NE(left[0].find(".part"), std::string::npos);

    auto again = HttpRequest::bundle(server.url(path), o);
    again->send();
    // A longer wait than the default, because the server sends this body slowly.
    ASSERT_TRUE(runUntilDone(again, std::chrono::seconds(60)));
    ASSERT_EQ(again->result(), HttpResult::Success) << again->error();
    EXPECT_EQ(readFile(again->bundlePath()), patternBytes(0, 3000000));
    ASSERT_EQ(server.ranges(path).size(), 1u);
    // The first request sent no range, so the single one belongs to the second. Its offset depends
    // on how much had arrived at the abort, so the test requires just that it isn't zero.
    EXPECT_NE(server.ranges(path)[0], "bytes=0-");
}

TEST_F(Http, OnlyHttpAndHttpsAddressesAreRequested) {
    auto dir = basekeep_test::makeTempDir("scheme");
    std::ofstream(dir / "secret.txt") << "local file content";
    std::string fileUrl = "file://" + (dir / "secret.txt").string();
    TestHttpServer server;
    std::string hostPort = "127.0.0.1:" + std::to_string(server.port());
    // Besides other schemes in both letter cases, the list has an address without a scheme, one
    // with a single slash and an empty one. None may be guessed into a valid address.
    for (std::string url : {fileUrl, "FILE://" + (dir / "secret.txt").string(), "ftp://" + hostPort + "/x",
                            "gopher://" + hostPort + "/", "dict://" + hostPort + "/d", hostPort + "/echo",
                            std::string("http:/") + hostPort + "/echo", std::string()}) {
        SCOPED_TRACE(url);
        // Both kinds of request must refuse. The bundle has a version of valid length, so the
        // address is the reason it fails, as the error text confirms.
        for (bool bundle : {false, true}) {
            auto r = bundle ? HttpRequest::bundle(url, {std::string(32, 'a'), dir / "cache", {}, {}}) : HttpRequest::get(url);
            r->send();
            ASSERT_TRUE(runUntilDone(r));
            EXPECT_EQ(r->result(), HttpResult::ConnectionError);
            EXPECT_NE(r->error().find("only http and https"), std::string::npos) << r->error();
            EXPECT_TRUE(r->data().empty());
        }
    }
    // The refusal comes before any work on disk, so not even the cache directory is created.
    EXPECT_FALSE(fs::exists(dir / "cache"));
    EXPECT_EQ(server.requestCount(), 0);
    // The scheme's case does not matter.
    auto upper = HttpRequest::get("HTTP://" + hostPort + "/echo");
    upper->send();
    ASSERT_TRUE(runUntilDone(upper));
    EXPECT_EQ(upper->result(), HttpResult::Success) << upper->error();
}

TEST_F(Http, StalledOrTricklingReplyEndsAtTheLowSpeedLimit) {
    HttpLimits defaults = HttpClient::defaultLimits();
    EXPECT_GT(defaults.connectTimeout, 0);
    EXPECT_GT(defaults.lowSpeedSeconds, 0);
    EXPECT_GT(defaults.lowSpeedBytesPerSecond, 1u) << "a 1 byte/s reply must not count as moving";
    TestHttpServer server;
    HttpLimits quick = defaults;
    // Fewer than 100 bytes per second over one second ends the request. The stalled reply sends
    // nothing more and the trickling one too little, so both run into the limit quickly, whereas
    // the default limits would make the test slow.
    quick.lowSpeedBytesPerSecond = 100;
    quick.lowSpeedSeconds = 1;
    for (std::string path : {"/stall", "/trickle"}) {
        SCOPED_TRACE(path);
        auto r = HttpRequest::get(server.url(path));
        r->setLimits(quick);
        r->send();
        ASSERT_TRUE(runUntilDone(r));
        EXPECT_EQ(r->result(), HttpResult::ConnectionError);
        // The text sets this apart from the overall time-out, which gives the same result kind but
        // says "timed out".
        EXPECT_NE(r->error().find("too slow"), std::string::npos) << r->error();
    }
    // The limit judges the speed, not the length: a slow but moving download completes.
    auto moving = HttpRequest::get(server.url("/slow/200000"));
    moving->setLimits(quick);
    moving->send();
    ASSERT_TRUE(runUntilDone(moving));
    EXPECT_EQ(moving->result(), HttpResult::Success) << moving->error();
}

TEST_F(Http, ConnectTimeOutEndsAConnectionThatNeverOpens) {
    // A listener whose accept queue is full: the kernel drops further connection attempts, so a
    // connect hangs exactly as it does towards a silent host.
    int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    // The port stays 0 from the initialisation, so the kernel picks a free one at bind;
    // getsockname then reads it back into addr for the fillers and the request.
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // With a backlog of 0, Linux still queues one finished connection. Nothing here calls accept,
    // so the queue never drains.
    ASSERT_EQ(::listen(listener, 0), 0);
    socklen_t len = sizeof addr;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
    std::vector<int> fillers;
    // One connection takes the place in the queue and the second makes sure that it is full.
    for (int i = 0; i < 2; ++i) {
        // Non-blocking, because a connect that finds the queue full would otherwise hang the test
        // itself.
        int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        fillers.push_back(fd);
    }
    // The connects above return before their handshakes are through; this gives the kernel time to
    // fill the queue before the request tries.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));

    auto r = HttpRequest::get("http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/");
    // Starts from the request's own limits, so the connect time-out is the one value that differs.
    HttpLimits l = r->limits();
    l.connectTimeout = 0.5;
    r->setLimits(l);
    r->send();
    ASSERT_TRUE(runUntilDone(r));
    EXPECT_EQ(r->result(), HttpResult::ConnectionError);
    EXPECT_NE(r->error().find("onnect"), std::string::npos) << r->error();
    // Searched without the first letter, like "onnect" above, so the capital doesn't matter.
    EXPECT_NE(r->error().find("imeout"), std::string::npos) << r->error();
    for (int fd : fillers) ::close(fd);
    ::close(listener);
}

TEST_F(Http, ReplyPastTheMemoryCapFailsWithoutBeingHeld) {
    TestHttpServer server;
    // The defaults apply to requests made later in the process, so they are kept here to be
    // restored after the loop.
    const HttpLimits saved = HttpClient::defaultLimits();
    HttpLimits capped = saved;
    capped.maxReplyBytes = 100000;
    HttpClient::setDefaultLimits(capped);  // new requests start from it
    struct Case {
        std::string path;
        HttpResult result;
    } cases[] = {
        {"/bytes/100000", HttpResult::Success},             // exactly the cap
        {"/bytes/400000", HttpResult::DataProcessingError},  // refused on its Content-Length
        {"/chunked/100000", HttpResult::Success},
        {"/chunked/4000000", HttpResult::DataProcessingError},  // refused as its bytes pass the cap
        {"/status/404", HttpResult::ProtocolError},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto r = HttpRequest::get(server.url(c.path));
        // A request takes over the defaults when it is made, which lets the test confirm the cap
        // before sending.
        EXPECT_EQ(r->limits().maxReplyBytes, 100000u);
        r->send();
        ASSERT_TRUE(runUntilDone(r));
        EXPECT_EQ(r->result(), c.result) << r->error();
        // The 404 case falls through both branches: its small body is under the cap, so the status
        // decides the result.
        if (c.result == HttpResult::DataProcessingError) {
            EXPECT_NE(r->error().find("limit of 100000 bytes"), std::string::npos) << r->error();
            EXPECT_TRUE(r->data().empty());
            // Ten times the cap leaves room for data already on its way when the transfer stops,
            // yet stays well below the 4000000 bytes of the chunked reply.
            EXPECT_LT(r->downloadedBytes(), 1000000u) << "the transfer stops at the cap";
        } else if (c.result == HttpResult::Success) {
            EXPECT_EQ(r->data(), patternBytes(0, 100000));
        }
    }
    HttpClient::setDefaultLimits(saved);
    // A caller that needs more raises the cap for its request.
    auto big = HttpRequest::get(server.url("/bytes/400000"));
    HttpLimits l = big->limits();
    EXPECT_EQ(l.maxReplyBytes, saved.maxReplyBytes);
    // Zero stands for no cap, not for a cap of no bytes: all 400000 bytes must arrive.
    l.maxReplyBytes = 0;
    big->setLimits(l);
    big->send();
    ASSERT_TRUE(runUntilDone(big));
    EXPECT_EQ(big->result(), HttpResult::Success) << big->error();
    EXPECT_EQ(big->data().size(), 400000u);
}

// An expected size also bounds the download. An announced length that differs is refused in either
// direction, and a chunked reply is stopped once it passes the size, so a wrong server can't fill
// the disk.
TEST_F(Bundles, DownloadPastItsExpectedSizeStopsDuringTheTransfer) {
    TestHttpServer server;
    struct Case {
        std::string path;
        std::string errorPart;
    } cases[] = {
        {"/bytes/300000000", "announces 300000000 bytes, expected 1000"},  // Content-Length says so
        {"/chunked/3000000", "larger than its expected 1000 bytes"},        // only the bytes show it
        {"/bytes/999", "announces 999 bytes"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.path);
        // All cases expect 1000 bytes: the first two servers send more, and the last announces one
        // byte too few.
        auto r = fetch(server.url(c.path), {version, {}, 1000, {}});
        EXPECT_EQ(r->result(), HttpResult::DataProcessingError);
        EXPECT_NE(r->error().find(c.errorPart), std::string::npos) << r->error();
        // For the first case this shows that the announced 300000000 bytes were not downloaded
        // before the sizes were compared.
        EXPECT_LT(r->downloadedBytes(), 1000000u);
        EXPECT_TRUE(files().empty()) << "no entry and no .part kept";
    }
    // The counterpart without an announced length: exactly 1000 chunked bytes must pass, so the
    // limit is inclusive.
    auto fits = fetch(server.url("/chunked/1000"), {version, {}, 1000, {}});
    ASSERT_EQ(fits->result(), HttpResult::Success) << fits->error();
    EXPECT_EQ(readFile(fits->bundlePath()), patternBytes(0, 1000));
}
