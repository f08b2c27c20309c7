/*
 * Checks the two packet layers of the network client, the UTF-8 repair of text and the delay
 * between reconnects. A frame is split by decodeEio into a type and its data, and decodeSio reads
 * the inner packet that a message frame carries. Tables pair inputs with expected results, and
 * decoded packets are encoded again so that the two directions cannot drift apart. Malformed
 * packets must give an empty result and an error text. The tests share no state, so their order
 * does not matter.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/net/SocketIoClient.h"
#include "engine/net/SocketIoPacket.h"
#include "engine/net/Utf8.h"

using namespace eng;
using namespace eng::sio;
using nlohmann::json;

TEST(EngineIoCodec, DecodesTypesAndOpenPacket) {
    // A frame is one type digit followed by its data: "3probe" is a Pong with "probe". An empty
    // frame, the digit 7 and a leading letter give no type.
    struct Case {
        std::string frame;
        std::optional<EioType> type;
        std::string data;
    } cases[] = {
        {"2", EioType::Ping, ""},          {"3probe", EioType::Pong, "probe"},
        {"4hello", EioType::Message, "hello"}, {"1", EioType::Close, ""},
        {"6", EioType::Noop, ""},          {"", std::nullopt, ""},
        {"7", std::nullopt, ""},           {"x2", std::nullopt, ""},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.frame);
        std::string error;
        auto p = decodeEio(c.frame, &error);
        // This must be an ASSERT: the lines below dereference both optionals on the strength of
        // it.
        ASSERT_EQ(p.has_value(), c.type.has_value());
        if (!p) {
            EXPECT_FALSE(error.empty());
            continue;
        }
        EXPECT_EQ(p->type, *c.type);
        EXPECT_EQ(p->data, c.data);
        EXPECT_EQ(encodeEio(p->type, p->data), c.frame);
    }

    auto open = decodeOpen(R"({"sid":"abc","upgrades":[],"pingInterval":300,"pingTimeout":200,"maxPayload":1000})");
    ASSERT_TRUE(open);
    EXPECT_EQ(open->sid, "abc");
    EXPECT_EQ(open->pingInterval, 300);
    EXPECT_EQ(open->pingTimeout, 200);
    EXPECT_EQ(open->maxPayload, 1000);
    // The sid must be a non-empty string and the numbers must be real, non-negative numbers: "20"
    // in quotes and null are refused, not replaced by defaults. The last entry is JSON without its
    // closing brace.
    for (std::string bad : {"", "[]", "{}", R"({"sid":""})", R"({"sid":5})", R"({"sid":"a","pingInterval":-1})",
                            R"({"sid":"a","pingTimeout":"20"})", R"({"sid":"a","maxPayload":null})", "{\"sid\":\"a\""}) {
        std::string error;
        EXPECT_FALSE(decodeOpen(bad, &error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
    // Huge values are clamped, not wrapped.
    auto big = decodeOpen(R"({"sid":"a","pingInterval":99999999999999999999})");
    ASSERT_TRUE(big);
    // The input is too large even for 64 bits; the result is the largest signed 32-bit value.
    EXPECT_EQ(big->pingInterval, 2147483647);
}

TEST(SocketIoCodec, DecodesEveryPacketShape) {
    // The parts come in a fixed order: type digit, attachment count with a dash, namespace up to a
    // comma, ack id, JSON. So "62-/x,9[]" is a BinaryAck with 2 attachments, namespace /x, ack 9
    // and an empty list, and in 213["ask"] the 2 is the type and 13 the ack id.
    struct Case {
        std::string payload;
        SioType type;
        std::string nsp;
        std::optional<std::uint64_t> ack;
        std::uint32_t attachments;
        std::string dataJson;  // "" = no data
    } cases[] = {
        {"0", SioType::Connect, "/", {}, 0, ""},
        {R"(0{"sid":"x1"})", SioType::Connect, "/", {}, 0, R"({"sid":"x1"})"},
        {"0/admin,", SioType::Connect, "/admin", {}, 0, ""},
        {"0/admin", SioType::Connect, "/admin", {}, 0, ""},
        {"1", SioType::Disconnect, "/", {}, 0, ""},
        {R"(2["chat","xin chào 🎉"])", SioType::Event, "/", {}, 0, R"(["chat","xin chào 🎉"])"},
        {R"(2/room,["a",1,{"b":null}])", SioType::Event, "/room", {}, 0, R"(["a",1,{"b":null}])"},
        {R"(213["ask"])", SioType::Event, "/", 13, 0, R"(["ask"])"},
        {R"(2/r,7["ask"])", SioType::Event, "/r", 7, 0, R"(["ask"])"},
        {"318446744073709551615[]", SioType::Ack, "/", 18446744073709551615ull, 0, "[]"},
        {R"(4{"message":"bad token"})", SioType::ConnectError, "/", {}, 0, R"({"message":"bad token"})"},
        {R"(4"text")", SioType::ConnectError, "/", {}, 0, R"("text")"},
        {R"(51-["up",{"_placeholder":true,"num":0}])", SioType::BinaryEvent, "/", {}, 1,
         R"(["up",{"_placeholder":true,"num":0}])"},
        {"62-/x,9[]", SioType::BinaryAck, "/x", 9, 2, "[]"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.payload);
        std::string error;
        auto p = decodeSio(c.payload, &error);
        ASSERT_TRUE(p) << error;
        EXPECT_EQ(p->type, c.type);
        EXPECT_EQ(p->nsp, c.nsp);
        EXPECT_EQ(p->ackId, c.ack);
        EXPECT_EQ(p->attachments, c.attachments);
        EXPECT_EQ(p->hasData(), !c.dataJson.empty());
        // An empty dataJson means no data, and json::parse would throw on it.
        if (!c.dataJson.empty()) {
            EXPECT_EQ(p->data, json::parse(c.dataJson));
        }
        // Encoding what was decoded gives a packet that decodes the same.
        auto again = decodeSio(encodeSio(*p));
        ASSERT_TRUE(again);
        EXPECT_EQ(again->type, p->type);
        EXPECT_EQ(again->nsp, p->nsp);
        EXPECT_EQ(again->ackId, p->ackId);
        EXPECT_EQ(again->hasData(), p->hasData());
        if (p->hasData()) {
            EXPECT_EQ(again->data, p->data);
        }
    }
}

TEST(SocketIoCodec, RefusesMalformedPacketsWithoutThrowing) {
    // Thousands of unclosed brackets must come back as an error, not exhaust the stack.
    std::string deep(5000, '[');
    // An event needs a list that starts with its name, so {}, [] and [1] fail. Numbers are checked
    // for range: in 54294967296- the count is 2^32, one more than 32 bits hold, and the twenty
    // nines after the 2 exceed a 64-bit ack id.
    std::string cases[] = {
        "",  "7", "a", "2",  "2[", R"(2{})", "2[]", "2[1]", R"(2["a")", "1[]", R"(0["x"])", "0\"s\"", "4",
        "3", R"(3{})", "5[]", "5-[]", "5x-[]", "54294967296-[\"a\"]", "299999999999999999999[\"a\"]",
        "2" + deep, "2[\"a\"," + deep + "]", "2[\"\xff\"]", "2[\"a\"] trailing",
        std::string("2[\"a\"]\0x", 8),  // the JSON reader stops at a NUL byte
    };
    for (auto& c : cases) {
        std::string error;
        std::optional<SioPacket> p;
        EXPECT_NO_THROW(p = decodeSio(c, &error));
        EXPECT_FALSE(p) << c.substr(0, 40);
        EXPECT_FALSE(error.empty()) << c.substr(0, 40);
    }
    // Nesting within the limit is fine.
    std::string okDeep = "2[\"a\"," + std::string(kMaxJsonDepth - 1, '[') + std::string(kMaxJsonDepth - 1, ']') + "]";
    // The event's own list is one level, so kMaxJsonDepth - 1 brackets inside it reach the limit
    // exactly.
    EXPECT_TRUE(decodeSio(okDeep));
}

TEST(SocketIoCodec, EncodesWhatTheClientSends) {
    // The default namespace is left out of the packet; any other is written with a closing comma,
    // even when no data follows.
    EXPECT_EQ(encodeConnect("/"), "0");
    json auth = {{"token", "KORVA"}};
    EXPECT_EQ(encodeConnect("/", &auth), R"(0{"token":"KORVA"})");
    EXPECT_EQ(encodeConnect("/chat"), "0/chat,");
    // The JSON library keeps object keys sorted, so deviceUniqueIdentifier comes first although it
    // was added second.
    EXPECT_EQ(encodeEvent("/", "login", json{{"softwareId", "s"}, {"deviceUniqueIdentifier", nullptr}}),
              R"(2["login",{"deviceUniqueIdentifier":null,"softwareId":"s"}])");
    EXPECT_EQ(encodeEvent("/", "joinRoom", "Tiếng Việt 👍"), "2[\"joinRoom\",\"Tiếng Việt 👍\"]");
    EXPECT_EQ(encodeEvent("/x", "e", json::array()), R"(2/x,["e",[]])");
    // Text that is not UTF-8 is sent with replacements instead of failing.
    EXPECT_EQ(encodeEvent("/", "e", std::string("a\xff")), "2[\"e\",\"a\xEF\xBF\xBD\"]");
    auto p = decodeSio(R"(2["e",1,"two"])");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->eventName(), "e");
    EXPECT_EQ(p->eventArgs(), json::parse(R"([1,"two"])"));
}

TEST(Utf8Text, ReplacesEachMaximalInvalidSequence) {
    // Bytes that begin a valid character but are cut short share one replacement, as with E2 82.
    // Bytes that cannot belong together are replaced one by one: A0 may not follow ED, so ED A0 80
    // gives three. The literal is split after \xFF because the b would otherwise be read as
    // another hex digit.
    struct Case {
        std::string in, out;
    } cases[] = {
        {"", ""},
        {"plain ascii", "plain ascii"},
        {"Tiếng Việt, emoji 😀", "Tiếng Việt, emoji 😀"},
        {"a\xFF" "b", "a\uFFFD" "b"},
        {"\xC3", "\uFFFD"},                       // truncated 2-byte
        {"\xE2\x82", "\uFFFD"},                   // truncated 3-byte: one replacement
        {"\xE2\x82" "A", "\uFFFD" "A"},
        {"\xC0\xAF", "\uFFFD\uFFFD"},             // overlong
        {"\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},   // surrogate
        {"\xF4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
        {"\xF0\x9F\x98", "\uFFFD"},
        {"\x80\x80", "\uFFFD\uFFFD"},
        {std::string("nul\0in", 6), std::string("nul\0in", 6)},
    };
    for (auto& c : cases) {
        EXPECT_EQ(toValidUtf8(c.in), c.out) << c.in;
        EXPECT_TRUE(isValidUtf8(toValidUtf8(c.in)));
        // Text counts as valid exactly when the repair leaves it unchanged.
        EXPECT_EQ(isValidUtf8(c.in), c.in == c.out) << c.in;
    }
}

TEST(SocketIoReconnect, DelayDoublesFromOneToFiveSecondsWithHalfJitter) {
    SocketIoOptions o;  // 1 s, 5 s, 0.5: the defaults
    // The base is 1000 ms doubled per attempt, and the deviation is random * 0.5 * base. The first
    // decimal of random picks the direction: odd adds, even subtracts. For attempt 2 and 0.15, the
    // base is 4000, the deviation 300 and the digit 1, giving 4300. The cap of 5000 is applied
    // last.
    struct Case {
        int attempt;
        double random;
        long long ms;
    } cases[] = {
        {0, 0.0, 1000},   // no deviation
        {0, 0.05, 975},   // floor(0.5) = 0, even: down by floor(0.05 * 0.5 * 1000)
        {0, 0.15, 1075},  // floor(1.5) = 1, odd: up
        {0, 0.99, 1495},  // odd: up by almost half
        {0, 0.8, 600},    // even: down
        {1, 0.0, 2000},   {2, 0.0, 4000},
        {2, 0.15, 4300},  {3, 0.0, 5000},  // 8 s is capped
        {3, 0.8, 4800},   // capped after the jitter: 8000 - 3200
        {40, 0.5, 5000},  // no overflow for long outages
    };
    for (auto& c : cases)
        EXPECT_EQ(o.reconnectDelay(c.attempt, c.random).count(), c.ms) << c.attempt << " " << c.random;
    o.randomizationFactor = 0;
    // With no jitter the random value must not matter: attempt 1 is exactly 2000.
    EXPECT_EQ(o.reconnectDelay(1, 0.99).count(), 2000);
    // Every delay stays within half of the doubled delay, and within the cap.
    SocketIoOptions d;
    for (int a = 0; a < 6; ++a)
        for (double r = 0; r <= 1.0; r += 0.01) {
            double base = std::min(1000.0 * (1 << a), 1e9);
            auto ms = static_cast<double>(d.reconnectDelay(a, r).count());
            EXPECT_LE(ms, 5000);
            // From attempt 4 on, half the base is above the cap, so the cap becomes the lower
            // bound too. The 1 ms of slack allows for rounding to whole milliseconds.
            EXPECT_GE(ms, std::min(base * 0.5, 5000.0) - 1);
        }
}
