/*
 * Turns Engine.IO and Socket.IO text frames into structs and back, keeping no state between calls.
 * Incoming text is peeled in layers: decodeEio takes off the outer digit, and the rest is meant
 * for decodeOpen or decodeSio, which read their JSON through parseJson. Outgoing packets go the
 * opposite way: encodeConnect and encodeEvent fill a SioPacket for encodeSio, encodeEventText
 * joins the text itself, and encodeEio puts the outer digit in front. A discarded JSON value
 * stands for a packet without data, which is not the same as a JSON null.
 */
#include "engine/net/SocketIoPacket.h"

#include <charconv>
#include <limits>

namespace eng::sio {
namespace {

void setError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

// Nesting depth of a JSON text, counted outside strings (a cheap scan before parsing).
bool depthWithin(std::string_view text, int limit) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string. A backslash at the very end moves i past the size, which just ends the loop.
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') inString = true;
        else if (c == '[' || c == '{') {
            if (++depth > limit) return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

// The depth scan runs before the parser builds anything, so over-deep input costs one linear pass
// and no tree. A JSON null is a valid result and differs from std::nullopt, which means failure.
std::optional<nlohmann::json> parseJson(std::string_view text, std::string* error) {
    if (!depthWithin(text, kMaxJsonDepth)) {
        setError(error, "JSON nested too deeply");
        return std::nullopt;
    }
    // The JSON reader takes a NUL byte for the end of its input and would ignore what follows.
    if (text.find('\0') != std::string_view::npos) {
        setError(error, "invalid JSON");
        return std::nullopt;
    }
    auto value = nlohmann::json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded()) {
        setError(error, "invalid JSON");
        return std::nullopt;
    }
    return value;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Reads the run of digits at pos and leaves pos just after it, even when the value does not fit T.
// An empty run fails, and so does overflow: 4294967296 is refused for the 32-bit attachment count
// but accepted as a 64-bit ack id.
template <typename T>
bool readNumber(std::string_view text, std::size_t& pos, T& out) {
    std::size_t start = pos;
    while (pos < text.size() && isDigit(text[pos])) ++pos;
    if (pos == start) return false;
    auto [ptr, ec] = std::from_chars(text.data() + start, text.data() + pos, out);
    return ec == std::errc() && ptr == text.data() + pos;
}

}  // namespace

std::optional<EioPacket> decodeEio(std::string_view frame, std::string* error) {
    if (frame.empty()) {
        setError(error, "empty Engine.IO packet");
        return std::nullopt;
    }
    char c = frame[0];
    if (c < '0' || c > '6') {
        setError(error, "unknown Engine.IO packet type");
        return std::nullopt;
    }
    return EioPacket{static_cast<EioType>(c - '0'), frame.substr(1)};
}

std::string encodeEio(EioType type, std::string_view data) {
    std::string out;
    out.reserve(1 + data.size());
    out.push_back(static_cast<char>('0' + static_cast<int>(type)));
    out.append(data);
    return out;
}

std::optional<EioOpen> decodeOpen(std::string_view data, std::string* error) {
    auto json = parseJson(data, error);
    if (!json) return std::nullopt;
    if (!json->is_object()) {
        setError(error, "open packet is not an object");
        return std::nullopt;
    }
    EioOpen open;
    auto sid = json->find("sid");
    if (sid == json->end() || !sid->is_string() || sid->get_ref<const std::string&>().empty()) {
        setError(error, "open packet without a session id");
        return std::nullopt;
    }
    open.sid = sid->get<std::string>();
    // A non-negative number of milliseconds (or bytes), clamped to 32 bits.
    auto readMs = [&](const char* key, std::int64_t& out) {
        auto it = json->find(key);
        // A missing key leaves the default from EioOpen in place; a present key of another type,
        // even null, fails the packet.
        if (it == json->end()) return true;
        if (!it->is_number()) return false;
        constexpr double kMax = std::numeric_limits<std::int32_t>::max();
        // Each integer kind is read as itself before the conversion to double, since a large
        // unsigned value read as signed would turn negative.
        double v = it->is_number_float() ? it->get<double>()
                   : it->is_number_unsigned() ? static_cast<double>(it->get<std::uint64_t>())
                                              : static_cast<double>(it->get<std::int64_t>());
        if (!(v >= 0)) return false;
        // The limit is tested before the cast, so an oversized double is never converted.
        // 3000000000 becomes 2147483647, 25000.9 is cut to 25000, and -1 has already been refused
        // above.
        out = v >= kMax ? static_cast<std::int64_t>(kMax) : static_cast<std::int64_t>(v);
        return true;
    };
    if (!readMs("pingInterval", open.pingInterval) || !readMs("pingTimeout", open.pingTimeout) ||
        !readMs("maxPayload", open.maxPayload)) {
        setError(error, "open packet with a bad number");
        return std::nullopt;
    }
    return open;
}

std::string SioPacket::eventName() const {
    if (data.is_array() && !data.empty() && data[0].is_string()) return data[0].get<std::string>();
    return {};
}

nlohmann::json SioPacket::eventArgs() const {
    auto args = nlohmann::json::array();
    if (data.is_array())
        for (std::size_t i = 1; i < data.size(); ++i) args.push_back(data[i]);
    return args;
}

// Reads the optional parts in their fixed order with one cursor, pos. For 51-/chat,7["hi"] the
// type is BinaryEvent, attachments is 1, nsp is /chat, ackId is 7 and the data is ["hi"]. Absent
// parts keep the SioPacket defaults, and the shape check at the end decides whether the type may
// go without data.
std::optional<SioPacket> decodeSio(std::string_view payload, std::string* error) {
    if (payload.empty()) {
        setError(error, "empty Socket.IO packet");
        return std::nullopt;
    }
    SioPacket p;
    char c = payload[0];
    if (c < '0' || c > '6') {
        setError(error, "unknown Socket.IO packet type");
        return std::nullopt;
    }
    p.type = static_cast<SioType>(c - '0');
    std::size_t pos = 1;

    if (p.type == SioType::BinaryEvent || p.type == SioType::BinaryAck) {
        if (!readNumber(payload, pos, p.attachments) || pos >= payload.size() || payload[pos] != '-') {
            setError(error, "bad attachment count");
            return std::nullopt;
        }
        ++pos;
    }

    if (pos < payload.size() && payload[pos] == '/') {
        std::size_t comma = payload.find(',', pos);
        if (comma == std::string_view::npos) {
            p.nsp = std::string(payload.substr(pos));
            pos = payload.size();
        } else {
            p.nsp = std::string(payload.substr(pos, comma - pos));
            pos = comma + 1;
        }
    }

    // A digit here is taken as an ack id, never as the start of the data: 212["a"] is an event
    // with id 12.
    if (pos < payload.size() && isDigit(payload[pos])) {
        std::uint64_t id = 0;
        if (!readNumber(payload, pos, id)) {
            setError(error, "bad ack id");
            return std::nullopt;
        }
        p.ackId = id;
    }

    if (pos < payload.size()) {
        auto json = parseJson(payload.substr(pos), error);
        if (!json) return std::nullopt;
        p.data = std::move(*json);
    }

    // Rejecting wrong shapes here guarantees that a decoded event has a string at data[0]. Acks
    // may carry an empty array.
    bool valid = true;
    switch (p.type) {
    case SioType::Connect:
        valid = !p.hasData() || p.data.is_object();
        break;
    case SioType::Disconnect:
        valid = !p.hasData();
        break;
    case SioType::ConnectError:
        valid = p.hasData() && (p.data.is_object() || p.data.is_string());
        break;
    case SioType::Event:
    case SioType::BinaryEvent:
        valid = p.hasData() && p.data.is_array() && !p.data.empty() && p.data[0].is_string();
        break;
    case SioType::Ack:
    case SioType::BinaryAck:
        valid = p.hasData() && p.data.is_array();
        break;
    }
    if (!valid) {
        setError(error, "payload of the wrong shape for the packet type");
        return std::nullopt;
    }
    return p;
}

std::string encodeSio(const SioPacket& packet) {
    std::string out;
    out.push_back(static_cast<char>('0' + static_cast<int>(packet.type)));
    if (packet.type == SioType::BinaryEvent || packet.type == SioType::BinaryAck) {
        out += std::to_string(packet.attachments);
        out.push_back('-');
    }
    if (!packet.nsp.empty() && packet.nsp != "/") {
        out += packet.nsp;
        out.push_back(',');
    }
    if (packet.ackId) out += std::to_string(*packet.ackId);
    if (packet.hasData()) out += dumpJson(packet.data);
    return out;
}

std::string encodeConnect(std::string_view nsp, const nlohmann::json* auth) {
    SioPacket p;
    p.type = SioType::Connect;
    p.nsp = std::string(nsp);
    // Anything but an object is sent as no data, matching the rule decodeSio applies to Connect
    // packets.
    p.data = auth && auth->is_object() ? *auth : nlohmann::json(nlohmann::json::value_t::discarded);
    return encodeSio(p);
}

std::string encodeEvent(std::string_view nsp, std::string_view name, const nlohmann::json& arg) {
    SioPacket p;
    p.type = SioType::Event;
    p.nsp = std::string(nsp);
    p.data = nlohmann::json::array({std::string(name), arg});
    return encodeSio(p);
}

// Checks without building a value, so the caller can send the original text untouched. After the
// depth limit, accept demands that the whole text is one value: [1] [2] fails, [1] with blanks
// around it passes.
bool isOneJsonValue(std::string_view text, std::string* error) {
    // Depth first, without parsing: brackets outside strings.
    int depth = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') inString = true;
        else if (c == '[' || c == '{') {
            if (++depth > kMaxJsonDepth) {
                if (error) *error = "nested too deep";
                return false;
            }
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    // A NUL byte ends the JSON reader's input early (what follows it would go out unchecked).
    if (text.find('\0') != std::string_view::npos || !nlohmann::json::accept(text)) {
        if (error) *error = "not one JSON value";
        return false;
    }
    return true;
}

// The text is pasted between brackets, which works only because isOneJsonValue has passed it; a
// text such as 1,2 would otherwise add a second argument. For the root namespace, the name "move"
// and the text {"b":1}, the result is 2["move",{"b":1}].
std::optional<std::string> encodeEventText(std::string_view nsp, std::string_view name, std::string_view jsonText,
                                           std::string* error) {
    if (!isOneJsonValue(jsonText, error)) return std::nullopt;
    std::size_t b = 0, e = jsonText.size();
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (b < e && blank(jsonText[b])) ++b;
    while (e > b && blank(jsonText[e - 1])) --e;
    std::string out = "2";
    if (!nsp.empty() && nsp != "/") {
        out += nsp;
        out.push_back(',');
    }
    out.push_back('[');
    out += dumpJson(std::string(name));
    out.push_back(',');
    out.append(jsonText.substr(b, e - b));
    out.push_back(']');
    return out;
}

std::string dumpJson(const nlohmann::json& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace eng::sio
