#pragma once
// The Engine.IO 4 / Socket.IO 5 packet codec used by SocketIoClient: pure functions over text
// frames, no I/O, so it can be unit-tested and fuzzed on its own.
//
// One WebSocket text frame is one Engine.IO packet: a type digit, then the data.
// A Socket.IO packet travels inside an Engine.IO message (type 4):
//   <type>[<attachments>-][<namespace>,][<ack id>][<JSON>]
// The decoders never throw: anything they cannot read gives std::nullopt and an error text.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace eng::sio {

enum class EioType { Open = 0, Close = 1, Ping = 2, Pong = 3, Message = 4, Upgrade = 5, Noop = 6 };

struct EioPacket {
    EioType type;
    std::string_view data;  // points into the decoded frame
};

std::optional<EioPacket> decodeEio(std::string_view frame, std::string* error = nullptr);
std::string encodeEio(EioType type, std::string_view data = {});

// The data of the server's open packet.
struct EioOpen {
    std::string sid;
    std::int64_t pingInterval = 25000;  // ms
    std::int64_t pingTimeout = 20000;   // ms
    std::int64_t maxPayload = 1000000;  // bytes
};
std::optional<EioOpen> decodeOpen(std::string_view data, std::string* error = nullptr);

enum class SioType {
    Connect = 0,
    Disconnect = 1,
    Event = 2,
    Ack = 3,
    ConnectError = 4,
    BinaryEvent = 5,
    BinaryAck = 6
};

struct SioPacket {
    SioType type = SioType::Event;
    std::uint32_t attachments = 0;        // binary types only
    std::string nsp = "/";
    std::optional<std::uint64_t> ackId;
    nlohmann::json data = nlohmann::json(nlohmann::json::value_t::discarded);  // discarded: no data
    bool hasData() const { return !data.is_discarded(); }

    // Event packets: the event name and the arguments after it (an array, possibly empty).
    std::string eventName() const;
    nlohmann::json eventArgs() const;
};

// Deeper JSON nesting than this is refused as malformed (it would only serve to exhaust stacks).
constexpr int kMaxJsonDepth = 256;

std::optional<SioPacket> decodeSio(std::string_view payload, std::string* error = nullptr);
std::string encodeSio(const SioPacket& packet);

// Convenience encoders for what the client sends (Socket.IO payloads, without the Engine.IO "4").
std::string encodeConnect(std::string_view nsp, const nlohmann::json* auth = nullptr);
std::string encodeEvent(std::string_view nsp, std::string_view name, const nlohmann::json& arg);
// The same with the argument given as JSON text, sent byte for byte (so its keys keep their
// order). Nothing unless the text is exactly one JSON value (blanks around it allowed), valid
// UTF-8, nested at most kMaxJsonDepth deep; `error` says why.
std::optional<std::string> encodeEventText(std::string_view nsp, std::string_view name, std::string_view jsonText,
                                           std::string* error = nullptr);
// Whether a text is exactly one JSON value as encodeEventText requires.
bool isOneJsonValue(std::string_view jsonText, std::string* error = nullptr);

// Compact JSON text; invalid UTF-8 inside strings is replaced by U+FFFD instead of throwing.
std::string dumpJson(const nlohmann::json& value);

}  // namespace eng::sio
