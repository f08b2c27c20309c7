/*
 * Drives a SocketIoClient against a ChatServerProcess, or against bare local ports, and checks the
 * client's reports against the server's own counts. Notices are written into a Recorder on the
 * client's thread while the test thread polls it under the same mutex, usually through waitFor.
 * Connecting is asynchronous, so a wait follows connect() before state is checked. Control paths
 * such as /restart, /raw and /emit make the server misbehave or send on demand, and /stats tells
 * what it saw. Results of emitText arrive through the main thread's queue, so those tests run
 * frames until the operation is done.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "engine/base/Log.h"
#include "engine/net/HttpClient.h"
#include "engine/net/SocketIoClient.h"
#include "engine/net/SocketIoPacket.h"
#include "tests/engine/net/NetTestUtil.h"
#include "tests/fixtures/chat-server/ChatServerProcess.h"
#include "tests/fixtures/score-server/TestHttpServer.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
using namespace eng;
using basekeep_test::ChatServerProcess;
using basekeep_test::waitFor;
using nlohmann::json;

namespace {

std::string chatDir() { return (basekeep_test::fixturesDir() / "chat-server").string(); }

// Everything a client reports, recorded from its thread.
struct Recorder {
    // Guards the fields below: the callbacks write them on the client's thread while the test
    // thread reads, so go through read() or the two count helpers.
    std::mutex m;
    std::vector<SocketIoEvent> events;
    std::vector<std::string> disconnects, connectErrors;
    // Attempt numbers as the client reported them, in order; a limit of 3 against a dead port
    // gives 1, 2, 3.
    std::vector<int> attempts;
    int connects = 0;
    int failed = 0;
    std::thread::id handlerThread;

    // Call it before connect(), so that the first notice is not missed. Events are recorded for
    // the given names alone; eventCount() of a name left out stays 0 whatever the server sends.
    void attach(SocketIoClient& c, std::vector<std::string> names) {
        c.onConnected([this] {
            std::lock_guard l(m);
            ++connects;
            handlerThread = std::this_thread::get_id();
        });
        c.onDisconnected([this](const std::string& r) {
            std::lock_guard l(m);
            disconnects.push_back(r);
        });
        c.onConnectError([this](const std::string& r) {
            std::lock_guard l(m);
            connectErrors.push_back(r);
        });
        c.onReconnectAttempt([this](int a) {
            std::lock_guard l(m);
            attempts.push_back(a);
        });
        c.onReconnectFailed([this] {
            std::lock_guard l(m);
            ++failed;
        });
        for (auto& n : names)
            c.on(n, [this](const SocketIoEvent& e) {
                std::lock_guard l(m);
                events.push_back(e);
            });
    }
    // Runs f under the lock. The plain auto return type drops references, so returning a field
    // hands back a copy that stays valid after the unlock. The mutex is not recursive: f must not
    // call connectCount() or eventCount().
    template <class F>
    auto read(F f) {
        std::lock_guard l(m);
        return f();
    }
    int connectCount() {
        return read([&] { return connects; });
    }
    std::size_t eventCount(const std::string& name) {
        return read([&] {
            std::size_t n = 0;
            // The comparison binds tighter than +=, so each match adds 1 and each other event 0.
            for (auto& e : events) n += e.name == name;
            return n;
        });
    }
};

// Retry delays of 10 to 50 ms keep the reconnection tests short. The 10 s connect timeout is under
// waitFor's default of 20 s, so a stalled connect is reported before the wait gives up.
SocketIoOptions fastOptions(std::string token = "KORVA") {
    SocketIoOptions o;
    o.query = {{"token", std::move(token)}};
    o.reconnectionDelay = std::chrono::milliseconds(10);
    o.reconnectionDelayMax = std::chrono::milliseconds(50);
    o.connectTimeout = std::chrono::seconds(10);
    return o;
}

std::string wsUrl(const ChatServerProcess& s) { return "ws://127.0.0.1:" + std::to_string(s.port()); }

// Asks the server anew on each call; a saved result is a snapshot and does not follow later
// traffic.
json serverStats(const ChatServerProcess& s) { return s.control("/stats"); }

}  // namespace

TEST(SocketIo, ConnectsWithTheRightTokenAndIsRefusedWithAWrongOne) {
    ChatServerProcess server(chatDir());
    SocketIoClient client(wsUrl(server), fastOptions());
    Recorder rec;
    rec.attach(client, {});
    // Emptied so that the text found two lines below can only come from the log written after this
    // point.
    Log::clear();
    EXPECT_FALSE(client.emit("echo", "too early")) << "nothing goes out before the namespace connect";
    EXPECT_TRUE(Log::containsPart("not connected"));
    ASSERT_TRUE(client.connect());
    // A second connect() on a client already started is turned down and must not open another
    // connection, which the counts of 1 below confirm.
    EXPECT_FALSE(client.connect());
    // The flag turns on just before the notice runs on the client's thread: wait for both.
    ASSERT_TRUE(waitFor([&] { return client.connected() && rec.connectCount() >= 1; }));
    EXPECT_EQ(rec.connectCount(), 1);
    EXPECT_FALSE(client.id().empty());
    // Notices run on a thread of the client's, not on the caller's; handlers have to lock what
    // they share with the test.
    EXPECT_NE(rec.read([&] { return rec.handlerThread; }), std::this_thread::get_id());
    EXPECT_EQ(serverStats(server)["connections"], 1);

    // A special character in the token is percent-encoded, so it reaches the check intact (and fails).
    for (std::string bad : {"WRONG", "KORVA&token=KORVA", ""}) {
        // Without encoding, the second value would split into two token parameters that are both
        // right, and the refusal would not come.
        SCOPED_TRACE(bad);
        SocketIoClient refused(wsUrl(server), fastOptions(bad));
        Recorder r;
        r.attach(refused, {});
        refused.connect();
        ASSERT_TRUE(waitFor([&] { return !r.read([&] { return r.connectErrors.empty(); }); }));
        EXPECT_EQ(r.read([&] { return r.connectErrors.front(); }), "invalid token");
        EXPECT_FALSE(refused.connected());
        EXPECT_FALSE(refused.emit("echo", 1));
        // A refusal is final: no retry follows (the retry delay is 10 ms).
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        // Reconnection is left on in these options, so an empty list shows that the refusal itself
        // stopped the retries. In 200 ms a 10 ms delay would have left room for several.
        EXPECT_TRUE(r.read([&] { return r.attempts.empty(); }));
        EXPECT_EQ(r.connectCount(), 0);
    }
    // The three refused clients add nothing to the server's total: 1 accepted client gives 1.
    EXPECT_EQ(serverStats(server)["totalConnections"], 1);
}

TEST(SocketIo, EventsBothWaysKeepVietnameseAndEmojiIntact) {
    ChatServerProcess server(chatDir());
    // Two clients are needed to tell a reply to the sender from a broadcast.
    SocketIoClient a(wsUrl(server), fastOptions()), b(wsUrl(server), fastOptions());
    Recorder ra, rb;
    ra.attach(a, {"echo", "broadcast", "burst"});
    rb.attach(b, {"broadcast", "echo"});
    a.connect();
    b.connect();
    ASSERT_TRUE(waitFor([&] { return a.connected() && b.connected(); }));

    // Covers UTF-8 sequences of two bytes (à), three (ắ) and four (the emoji), plus a skin tone
    // and a flag, which are each built from two code points.
    const std::string text = "Xin chào, Tiếng Việt có dấu: ắ ằ ẳ ẵ ặ ơ ư đ — 🎉👍🏽🇻🇳";
    json record = {{"softwareId", "s"}, {"zone", "vn"}, {"playerName", "Người chơi"}, {"message", text},
                   {"_deviceUniqueIdentifier", nullptr}};
    ASSERT_TRUE(a.emit("echo", text));
    ASSERT_TRUE(a.emit("echo", record));
    ASSERT_TRUE(waitFor([&] { return ra.eventCount("echo") == 2; }));
    // Indexes 0 and 1 are the two echoes in the order they were emitted, since no broadcast or
    // burst has been sent yet.
    ra.read([&] {
        EXPECT_EQ(ra.events[0].firstText(), text);
        EXPECT_EQ(ra.events[0].args.size(), 1u);
        EXPECT_EQ(ra.events[1].first(), record);
        // For an argument that is not a string, firstText() gives its JSON text; for a string, as
        // two checks above, the bare text without quotes.
        EXPECT_EQ(ra.events[1].firstText(), sio::dumpJson(record));
        return 0;
    });
    EXPECT_EQ(rb.eventCount("echo"), 0u) << "echo goes to the sender only";

    // What reached the server: the same text, one argument, no ack asked (an ack would add a
    // callback argument there).
    auto received = serverStats(server)["received"];
    // An assert and not an expectation, because the lines below index the first two entries.
    ASSERT_GE(received.size(), 2u);
    EXPECT_EQ(received[0]["event"], "echo");
    EXPECT_EQ(received[0]["args"], json::array({text}));
    EXPECT_EQ(received[1]["args"], json::array({record}));

    // Broadcast reaches both.
    ASSERT_TRUE(b.emit("broadcast", json{{"n", 7}}));
    ASSERT_TRUE(waitFor([&] { return ra.eventCount("broadcast") == 1 && rb.eventCount("broadcast") == 1; }));

    // A burst arrives complete and in order, with all of its arguments.
    server.control("/emit", {{"event", "burst"}, {"args", {text, 2}}, {"count", 300}});
    ASSERT_TRUE(waitFor([&] { return ra.eventCount("burst") == 300; }));
    ra.read([&] {
        for (auto& e : ra.events)
            if (e.name == "burst") {
                EXPECT_EQ(e.args, json::array({text, 2}));
            }
        return 0;
    });
}

TEST(SocketIo, HeartbeatKeepsTheConnectionAndASilentServerIsDetected) {
    // The intervals are in milliseconds: a ping each 250 ms, and 2000 ms of grace before silence
    // counts as a loss.
    ChatServerProcess server(chatDir(), {"--ping-interval", "250", "--ping-timeout", "2000"});
    SocketIoClient client(wsUrl(server), fastOptions());
    Recorder rec;
    rec.attach(client, {"echo"});
    client.connect();
    ASSERT_TRUE(waitFor([&] { return client.connected(); }));
    // Ten seconds: forty pings, each answered, or the server would drop us.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ASSERT_TRUE(client.connected());
    }
    // The loop samples connected() each 100 ms, while a retry can come after 10 ms, so a short
    // drop could slip between two samples. The empty list and the server's total of 1 rule that
    // out.
    EXPECT_TRUE(rec.read([&] { return rec.disconnects.empty(); }));
    auto stats = serverStats(server);
    EXPECT_EQ(stats["totalConnections"], 1);
    EXPECT_EQ(stats["connections"], 1);
    ASSERT_TRUE(client.emit("echo", "still here"));
    ASSERT_TRUE(waitFor([&] { return rec.eventCount("echo") == 1; }));

    // The server stops pinging: after interval + timeout the client calls it lost and comes back.
    server.control("/silence");
    // Here that is 250 + 2000 ms, about 2.25 s, well inside the wait. The count of 2 is the first
    // connection plus the one after the loss.
    ASSERT_TRUE(waitFor([&] { return rec.connectCount() == 2; }));
    EXPECT_EQ(rec.read([&] { return rec.disconnects; }), std::vector<std::string>{"ping timeout"});
}

TEST(SocketIo, ServerRestartedFiftyTimesGivesOneConnectedNoticePerReconnection) {
    ChatServerProcess server(chatDir());
    SocketIoClient client(wsUrl(server), fastOptions());
    Recorder rec;
    rec.attach(client, {"echo"});
    client.connect();
    ASSERT_TRUE(waitFor([&] { return client.connected(); }));
    for (int i = 0; i < 50; ++i) {
        // i % 5 * 10 cycles the down time through 0, 10, 20, 30 and 40 ms, about the range of the
        // client's retry delays.
        auto r = server.control("/restart", {{"downMs", i % 5 * 10}});
        // The client keeps the URL it was built with, so it can only find the server again on the
        // same port.
        ASSERT_EQ(r["port"], server.port()) << "restart " << i;
        // The first connection counted 1, so restart 0 must bring 2 and restart 49 must bring 51.
        // Waiting for each one keeps restarts from overlapping and losing a notice.
        ASSERT_TRUE(waitFor([&] { return rec.connectCount() == i + 2; })) << "restart " << i;
    }
    ASSERT_TRUE(client.emit("echo", "after restarts"));
    ASSERT_TRUE(waitFor([&] { return rec.eventCount("echo") == 1; }));
    EXPECT_EQ(rec.connectCount(), 51);
    auto disconnects = rec.read([&] { return rec.disconnects; });
    EXPECT_EQ(disconnects.size(), 50u);
    for (auto& d : disconnects) EXPECT_TRUE(d == "transport close" || d == "transport error") << d;
    auto attempts = rec.read([&] { return rec.attempts; });
    // At least one attempt per restart; there are more when an attempt finds the server still
    // down.
    EXPECT_GE(attempts.size(), 50u);
    EXPECT_EQ(attempts.front(), 1);
    EXPECT_EQ(serverStats(server)["connections"], 1);
}

TEST(SocketIo, MalformedAndOversizedPacketsAreLoggedAndSkipped) {
    ChatServerProcess server(chatDir());
    SocketIoClient client(wsUrl(server), fastOptions());
    Recorder rec;
    rec.attach(client, {"echo", "after", "big", "ok"});
    client.connect();
    ASSERT_TRUE(waitFor([&] { return client.connected() && rec.connectCount() >= 1; }));
    Log::clear();
    // The first text is 2 MiB, above the size the client accepts, and the second 600 KiB, below
    // it: one must be skipped and the other delivered.
    std::string big(2 * 1024 * 1024, 'x'), fits(600 * 1024, 'y');
    // In a text frame 4 marks a message and a following 2 an event, so 42[...] carries an event's
    // name and arguments. The entries break this in the prefix, the JSON, the namespace, the
    // nesting or the size; the object with "binary" has the server send a binary frame. Only the
    // last two frames should reach a handler.
    json frames = json::array({
        "", "9", "x", "4", "42", "42[", "42{}", "42[1]", "42[\"unterminated", "44{\"message\":\"late\"", "43[]",
        "41[1]", "42/other,[\"echo\",1]", "451-[\"up\",{\"_placeholder\":true,\"num\":0}]",
        json{{"binary", "AQID"}}, "4" + std::string("2[\"echo\",") + std::string(300, '[') + std::string(300, ']') + "]",
        "42[\"big\",\"" + big + "\"]", "42[\"ok\",\"" + fits + "\"]", "42[\"after\",1]",
    });
    server.control("/raw", {{"frames", frames}});
    // "after" is the last frame, so once it arrives the client has dealt with those before it and
    // the checks for absent events mean something.
    ASSERT_TRUE(waitFor([&] { return rec.eventCount("after") == 1; }));
    EXPECT_TRUE(client.connected());
    EXPECT_EQ(rec.connectCount(), 1);
    EXPECT_TRUE(rec.read([&] { return rec.disconnects.empty(); }));
    EXPECT_EQ(rec.eventCount("echo"), 0u);
    EXPECT_EQ(rec.eventCount("big"), 0u);
    ASSERT_EQ(rec.eventCount("ok"), 1u);
    // Event 0 is "ok": nothing was recorded for "echo" or "big", and "ok" was sent before "after".
    // Its full 614400 characters must come through.
    EXPECT_EQ(rec.read([&] { return rec.events[0].firstText().size(); }), fits.size());
    EXPECT_GE(Log::count("SocketIoClient: skipped a malformed packet (invalid JSON)"), 3u);
    EXPECT_TRUE(Log::containsPart("skipped a packet of namespace /other"));
    EXPECT_TRUE(Log::containsPart("skipped a binary frame"));
    // The 12 are the packet's own characters around the text: 10 in 42["big"," and 2 in the
    // closing "]. The size logged is thus 2097152 + 12 = 2097164.
    EXPECT_TRUE(Log::containsPart("skipped a packet of " + std::to_string(big.size() + 12) + " bytes"));
    EXPECT_TRUE(Log::containsPart("nested too deeply"));
    // Still a working connection both ways.
    ASSERT_TRUE(client.emit("echo", 5));
    ASSERT_TRUE(waitFor([&] { return rec.eventCount("echo") == 1; }));
    EXPECT_EQ(serverStats(server)["totalConnections"], 1);
}

TEST(SocketIo, DisposeFromItsOwnHandlersAndFromOtherThreads) {
    ChatServerProcess server(chatDir());
    // The chat's pattern: the disconnect notice disposes the client, on the client's thread.
    {
        auto client = std::make_unique<SocketIoClient>(wsUrl(server), fastOptions());
        Recorder rec;
        rec.attach(*client, {});
        std::atomic<bool> disposedInHandler{false};
        client->onDisconnected([&](const std::string& reason) {
            EXPECT_EQ(reason, "io server disconnect");
            client->dispose();
            // Disposing twice in a row, inside the handler, must be harmless.
            client->dispose();
            disposedInHandler = true;
        });
        client->connect();
        ASSERT_TRUE(waitFor([&] { return client->connected(); }));
        server.control("/disconnect", {{"close", false}});
        ASSERT_TRUE(waitFor([&] { return disposedInHandler.load(); }));
        EXPECT_TRUE(client->disposed());
        EXPECT_FALSE(client->emit("echo", 1));
        client.reset();  // from this thread, after the handler disposed it
        EXPECT_TRUE(rec.read([&] { return rec.attempts.empty(); })) << "a server disconnect is not retried";
    }
    // An event handler that destroys its own client.
    {
        // A raw pointer, because the handler does the delete. Once /emit is sent, the test thread
        // no longer touches the client and watches the server's connection count instead.
        auto* client = new SocketIoClient(wsUrl(server), fastOptions());
        std::atomic<int> calls{0};
        client->on("echo", [&](const SocketIoEvent&) {
            ++calls;
            delete client;
        });
        client->connect();
        ASSERT_TRUE(waitFor([&] { return client->connected(); }));
        // Twenty events, so that more are on their way when the first one's handler destroys the
        // client.
        server.control("/emit", {{"event", "echo"}, {"args", {1}}, {"count", 20}});
        ASSERT_TRUE(waitFor([&] { return calls.load() >= 1; }));
        EXPECT_TRUE(waitFor([&] { return serverStats(server)["connections"] == 0; }));
        EXPECT_EQ(calls.load(), 1) << "nothing runs after dispose";
    }
    // Emits and disposal racing from several threads: no crash, no hang.
    {
        SocketIoClient client(wsUrl(server), fastOptions());
        client.connect();
        ASSERT_TRUE(waitFor([&] { return client.connected(); }));
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&] {
                // The first thread through its 200 emits disposes the client while others may
                // still be emitting, so emit() and dispose() both meet a client that is already
                // disposed.
                for (int i = 0; i < 200; ++i) client.emit("bench", i);
                client.dispose();
            });
        for (auto& t : threads) t.join();
        EXPECT_TRUE(client.disposed());
    }
    // Disposed before it ever connected, or never started.
    SocketIoClient idle(wsUrl(server), fastOptions());
    idle.dispose();
    // Disposal is final even for a client that was never started: connect() then returns false.
    EXPECT_FALSE(idle.connect());
}

TEST(SocketIo, UnreachableServerIsRetriedWithANoticePerAttemptUpToTheLimit) {
    int port;
    {
        // The server goes away at the end of the block, which leaves the number of a port where
        // nothing listens any more.
        basekeep_test::TestHttpServer s;
        port = s.port();
    }
    auto o = fastOptions();
    o.reconnectionAttempts = 3;
    SocketIoClient client("ws://127.0.0.1:" + std::to_string(port), o);
    Recorder rec;
    rec.attach(client, {});
    client.connect();
    ASSERT_TRUE(waitFor([&] { return rec.read([&] { return rec.failed; }) == 1; }));
    // The first connect is not an attempt in this numbering, only the retries are.
    EXPECT_EQ(rec.read([&] { return rec.attempts; }), (std::vector<int>{1, 2, 3}));
    // One error for the first connect and one for each of the 3 retries make 4.
    EXPECT_EQ(rec.read([&] { return rec.connectErrors.size(); }), 4u);
    EXPECT_EQ(rec.connectCount(), 0);

    // A connection time-out counts the same way: a listener that never accepts.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // Zeroed, so the port is 0 and bind() lets the system choose a free one; getsockname() reads
    // it back for the URL.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // The system completes TCP connections for a listening socket before accept(), so the client
    // gets through at that level and then waits for a WebSocket answer that never comes. Only its
    // own timeout can end the wait.
    ASSERT_EQ(::listen(fd, 8), 0);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    auto t = fastOptions();
    t.reconnection = false;
    t.connectTimeout = std::chrono::milliseconds(300);
    SocketIoClient slow("ws://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)), t);
    Recorder rs;
    rs.attach(slow, {});
    slow.connect();
    ASSERT_TRUE(waitFor([&] { return !rs.read([&] { return rs.connectErrors.empty(); }); }));
    EXPECT_EQ(rs.read([&] { return rs.connectErrors.front(); }), "timeout");
    EXPECT_TRUE(rs.read([&] { return rs.attempts.empty(); })) << "reconnection off";
    // Ends the client before its listening socket is closed.
    slow.dispose();
    ::close(fd);
}

TEST(SocketIo, SecureWebSocketChecksTheCertificate) {
    const auto& certs = basekeep_test::TestCertificates::get();
    fs::path wrongDir = basekeep_test::makeTempDir("wrong-host-certs");
    // --tls takes a directory, so the wrong-host pair is copied under the file names the server is
    // to find in it.
    fs::copy_file(certs.wrongHostCert, wrongDir / "server.crt");
    fs::copy_file(certs.wrongHostKey, wrongDir / "server.key");
    ChatServerProcess good(chatDir(), {"--tls", certs.dir.string()});
    ChatServerProcess wrongHost(chatDir(), {"--tls", wrongDir.string()});
    struct Case {
        std::string what;
        // A reference, as two cases share one server process.
        ChatServerProcess& server;
        bool trustTestCa;
        // The expected outcome: true only where the CA is trusted and the host name matches.
        bool connects;
    } cases[] = {
        {"test CA trusted", good, true, true},
        {"test CA not trusted", good, false, false},
        {"wrong host name", wrongHost, true, false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Static, so shared by the whole process: it is set before each client is built, and the
        // empty path takes away the CA left by the case before.
        HttpClient::setExtraCaFile(c.trustTestCa ? certs.caCert : fs::path());
        auto o = fastOptions();
        // One failure then stays one error, with no retries running on behind the checks.
        o.reconnection = false;
        SocketIoClient client("wss://127.0.0.1:" + std::to_string(c.server.port()), o);
        Recorder rec;
        rec.attach(client, {"echo"});
        client.connect();
        // Waits for either outcome, so that a refused case ends at its error and does not use up
        // the whole time limit.
        ASSERT_TRUE(waitFor([&] { return client.connected() || !rec.read([&] { return rec.connectErrors.empty(); }); }));
        EXPECT_EQ(client.connected(), c.connects);
        if (c.connects) {
            client.emit("echo", "qua TLS ✓");
            ASSERT_TRUE(waitFor([&] { return rec.eventCount("echo") == 1; }));
            EXPECT_EQ(rec.read([&] { return rec.events[0].firstText(); }), "qua TLS ✓");
        } else {
            EXPECT_NE(rec.read([&] { return rec.connectErrors[0]; }).find("TLS"), std::string::npos);
        }
    }
    // Clears the shared setting, so that tests run later in this process do not trust the test CA.
    HttpClient::setExtraCaFile({});
}

TEST(SocketIo, TextEmitsGoOutByteForByteAndReportTheirOutcome) {
    ChatServerProcess server(chatDir());
    SocketIoClient client(wsUrl(server), fastOptions());
    Recorder rec;
    rec.attach(client, {"echo"});

    auto early = client.emitText("echo", "1");
    // No frame has run since emitText(), so the outcome cannot have been delivered yet, although
    // the emit was bound to fail.
    EXPECT_FALSE(early->isDone()) << "outcomes arrive through the main thread's queue";
    ASSERT_TRUE(basekeep_test::runFramesUntil([&] { return early->isDone(); }));
    EXPECT_FALSE(early->written());
    EXPECT_EQ(early->error(), "not connected");

    client.connect();
    ASSERT_TRUE(waitFor([&] { return client.connected(); }));
    // Keys in the given order, nulls kept: the server relays the object as it parsed it.
    const std::string record = R"({"softwareId":"s","zone":"z","playerName":"Người chơi 🎉","message":"hi","_deviceUniqueIdentifier":null})";
    // The blanks around the value must be trimmed: the server's text below is compared with the
    // bare record in brackets.
    auto sent = client.emitText("echo", "  " + record + "\n");
    ASSERT_TRUE(basekeep_test::runFramesUntil([&] { return sent->isDone(); }));
    EXPECT_TRUE(sent->written());
    EXPECT_TRUE(sent->error().empty());
    ASSERT_TRUE(waitFor([&] { return rec.eventCount("echo") == 1; }));
    // This comparison ignores key order, since nlohmann's json sorts the keys of an object. The
    // order is checked by the server's raw text below.
    EXPECT_EQ(rec.read([&] { return rec.events[0].args; }), json::parse("[" + record + "]"));
    auto stats = serverStats(server)["received"];
    EXPECT_EQ(stats.back()["text"], "[" + record + "]");

    // Anything but one JSON value is refused before it is sent.
    std::string deep(300, '[');
    deep += std::string(300, ']');
    // In turn: nothing, an open object, two values, trailing text, invalid UTF-8, too deep, and a
    // list that would turn into two arguments once wrapped in brackets. The last two hold a zero
    // byte after a complete value, where a parser that stops at it would accept them; the explicit
    // lengths 6 and 9 keep the string from ending there.
    for (std::string bad : {std::string(), std::string("{"), std::string("1 2"), std::string(R"({"a":1}x)"),
                            std::string("\"\xff\""), deep, std::string("[1],[2]"),
                            std::string("\"a\"\0:x", 6), std::string("{\"a\":1}\0}", 9)}) {
        // Cut to 20 characters, or the nested case would put 600 brackets into a failure message.
        SCOPED_TRACE(bad.substr(0, 20));
        auto op = client.emitText("echo", bad);
        ASSERT_TRUE(basekeep_test::runFramesUntil([&] { return op->isDone(); }));
        EXPECT_FALSE(op->written());
        EXPECT_FALSE(op->error().empty());
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // After 100 ms for a stray echo to come back, the count is still the 1 of the good record.
    EXPECT_EQ(rec.eventCount("echo"), 1u);

    client.dispose();
    // A disposed client still returns an operation, and it completes as not written, so callers
    // can wait on it as usual.
    auto late = client.emitText("echo", "2");
    ASSERT_TRUE(basekeep_test::runFramesUntil([&] { return late->isDone(); }));
    EXPECT_FALSE(late->written());
}

TEST(SocketIo, EveryEmitDuringRestartsEndsWrittenOrDroppedAndNothingDroppedArrives) {
    ChatServerProcess server(chatDir());
    SocketIoClient client(wsUrl(server), fastOptions());
    client.connect();
    ASSERT_TRUE(waitFor([&] { return client.connected(); }));
    std::atomic<bool> restarting{true};
    // Until the join below, this thread alone talks to the server object, while the test thread
    // keeps emitting.
    std::thread restarter([&] {
        for (int i = 0; i < 10; ++i) {
            server.control("/restart", {{"downMs", 5}});
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        }
        restarting = false;
    });
    std::vector<EmitOperationPtr> ops;
    while (restarting) {
        // 50 emits about each millisecond, across 10 restarts with 5 ms of down time, so that some
        // meet an open connection and some a closed one.
        for (int i = 0; i < 50; ++i) ops.push_back(client.emitText("bench", "0"));
        HttpClient::pump();
        MainThread::drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    restarter.join();
    // Operations still open when the restarts end need more frames to finish. An emit whose
    // outcome never came would run into the time limit here.
    ASSERT_TRUE(basekeep_test::runFramesUntil([&] {
        return std::all_of(ops.begin(), ops.end(), [](const EmitOperationPtr& o) { return o->isDone(); });
    }));
    std::size_t written = 0;
    for (auto& o : ops) written += o->written();
    EXPECT_GT(written, 0u);
    EXPECT_LT(written, ops.size()) << "some emits met a closed connection";
    // A packet reported dropped never reaches the server; some written ones may still be lost
    // with the connection that the server cut.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // Read after a pause, so that packets still under way are counted too.
    auto counts = serverStats(server)["counts"];
    // The default of 0 stands in when the server has no entry for "bench". At most, not equal:
    // with 100 reported written, 97 received is fine and 101 would mean that a dropped one
    // arrived.
    EXPECT_LE(counts.value("bench", 0), static_cast<int>(written));
}
