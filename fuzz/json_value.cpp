// The one-JSON-value check that guards emits of JSON text: it never crashes or throws; what it
// accepts parses as JSON, is nested at most kMaxJsonDepth deep and goes out as an event packet
// that decodes to the same value; what it refuses gives a reason and no packet.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/net/SocketIoPacket.h"

using namespace eng::sio;

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

// Bracket depth outside strings (the text is known to be valid JSON here).
int depthOf(std::string_view text) {
    int depth = 0, deepest = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > deepest) deepest = depth;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const bool one = isOneJsonValue(text, &error);
    std::string packetError;
    auto packet = encodeEventText("/", "chatMessage", text, &packetError);
    check(packet.has_value() == one);
    if (!one) {
        check(!error.empty() && !packetError.empty());
        return 0;
    }
    const int depth = depthOf(text);
    check(depth <= kMaxJsonDepth);
    auto value = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    check(!value.is_discarded());
    // The text goes out byte for byte (blanks around it trimmed).
    std::size_t b = text.find_first_not_of(" \t\n\r");
    std::size_t e = text.find_last_not_of(" \t\n\r");
    check(b != std::string_view::npos && packet->find(text.substr(b, e - b + 1)) != std::string::npos);
    // The event array adds one level; within the decoder's limit it reads back as sent.
    if (depth < kMaxJsonDepth) {
        auto decoded = decodeSio(*packet);
        check(decoded.has_value() && decoded->type == SioType::Event);
        check(decoded->eventName() == "chatMessage");
        nlohmann::json args = decoded->eventArgs();
        check(args.is_array() && args.size() == 1 && args[0] == value);
    }
    return 0;
}
