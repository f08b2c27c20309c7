/*
 * Converts between a record's list of key and field-pointer pairs and JSON. The pairs point into
 * the record itself, so fromJsonValue fills the caller's record in place and the list must not
 * outlive that record. parseText supplies the parsed value when the input is still raw text.
 */
#include "game/online/chat/ChatRecords.h"

#include <cctype>

#include <nlohmann/json.hpp>

#include "engine/net/SocketIoPacket.h"

namespace chatwire {

// Keys and values go through dumpJson, which does the quoting. A helpReceivedData with code "A1"
// and no message becomes {"code":"A1","message":null}.
std::string toJsonText(const std::vector<std::pair<const char*, ChatField*>>& fields) {
    std::string out = "{";
    bool first = true;
    for (const auto& [name, field] : fields) {
        if (!first) out.push_back(',');
        first = false;
        out += eng::sio::dumpJson(std::string(name));
        out.push_back(':');
        out += *field ? eng::sio::dumpJson(**field) : std::string("null");
    }
    out.push_back('}');
    return out;
}

namespace {

// The cast to unsigned char is required because tolower is undefined for negative char values.
bool sameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

}  // namespace

bool fromJsonValue(const nlohmann::json& value, const std::vector<std::pair<const char*, ChatField*>>& fields, std::string* error) {
    if (!value.is_object()) {
        if (error) *error = "not an object";
        return false;
    }
    for (const auto& [name, field] : fields) {
        const nlohmann::json* found = nullptr;
        if (auto it = value.find(name); it != value.end()) {
            found = &*it;
        } else {
            for (auto it2 = value.begin(); it2 != value.end(); ++it2)
                if (sameIgnoringCase(it2.key(), name)) {
                    found = &*it2;
                    break;
                }
        }
        *field = std::nullopt;
        // The field was cleared just before, so a reused record keeps no old value here.
        if (!found || found->is_null()) continue;
        if (found->is_string()) *field = found->get<std::string>();
        else if (found->is_number()) *field = eng::sio::dumpJson(*found);
        else {
            if (error) *error = std::string("field \"") + name + "\" is not a text";
            // Fields handled before this one stay written; read drops the whole record on false.
            return false;
        }
    }
    return true;
}

bool parseText(std::string_view text, nlohmann::json& out, std::string* error) {
    if (!eng::sio::isOneJsonValue(text, error)) return false;
    // With exceptions turned off, bad input yields a discarded value instead of a throw.
    out = nlohmann::json::parse(text, nullptr, false);
    if (out.is_discarded()) {
        if (error) *error = "not JSON";
        return false;
    }
    return true;
}

}  // namespace chatwire
