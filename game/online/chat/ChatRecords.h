#pragma once
// The chat room's payload records. Each is a record of texts; on the wire one JSON object whose
// keys are the field names in field order. Records sent are written with every field, an unset one
// as null. Records received are read by key: the exact name, else the name in any case; an absent
// or null key leaves the field unset; other keys are ignored. A field holding an object, an array
// or a boolean makes the whole item unreadable (a number counts as its JSON text).
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

using ChatField = std::optional<std::string>;

struct LoginData {
    ChatField softwareId, deviceUniqueIdentifier;
    auto fields() { return std::vector<std::pair<const char*, ChatField*>>{{"softwareId", &softwareId}, {"deviceUniqueIdentifier", &deviceUniqueIdentifier}}; }
};

struct ChatData {
    ChatField softwareId, zone, playerName, message, _deviceUniqueIdentifier;
    auto fields() {
        return std::vector<std::pair<const char*, ChatField*>>{{"softwareId", &softwareId}, {"zone", &zone}, {"playerName", &playerName},
                                                               {"message", &message}, {"_deviceUniqueIdentifier", &_deviceUniqueIdentifier}};
    }
};

struct helpmessageData {
    ChatField code, message, typeMessage;
    auto fields() { return std::vector<std::pair<const char*, ChatField*>>{{"code", &code}, {"message", &message}, {"typeMessage", &typeMessage}}; }
};

struct helpRequestData {
    ChatField senderId, message, typeMessage, code;
    auto fields() {
        return std::vector<std::pair<const char*, ChatField*>>{{"senderId", &senderId}, {"message", &message}, {"typeMessage", &typeMessage}, {"code", &code}};
    }
};

struct helpResponseData {
    ChatField deviceUniqueIdentifier, code, message;
    auto fields() {
        return std::vector<std::pair<const char*, ChatField*>>{{"deviceUniqueIdentifier", &deviceUniqueIdentifier}, {"code", &code}, {"message", &message}};
    }
};

struct helpReceivedData {
    ChatField code, message;
    auto fields() { return std::vector<std::pair<const char*, ChatField*>>{{"code", &code}, {"message", &message}}; }
};

struct removeHelpButtonData {
    ChatField deviceUniqueIdentifier, code;
    auto fields() { return std::vector<std::pair<const char*, ChatField*>>{{"deviceUniqueIdentifier", &deviceUniqueIdentifier}, {"code", &code}}; }
};

// The gift body, carried as JSON text in the `message` of requests, responses and receipts.
struct MessageData {
    ChatField playerName, messageContent;
    auto fields() { return std::vector<std::pair<const char*, ChatField*>>{{"playerName", &playerName}, {"messageContent", &messageContent}}; }
};

// Declared for server errors; "errorReceived" is read as plain text.
struct OnErrorRequestData {
    ChatField code;
    auto fields() { return std::vector<std::pair<const char*, ChatField*>>{{"code", &code}}; }
};

namespace chatwire {

// The record as compact JSON text in field order, nulls written.
std::string toJsonText(const std::vector<std::pair<const char*, ChatField*>>& fields);
template <class R>
std::string toJson(R record) {
    return toJsonText(record.fields());
}

// Reads a value into the record's fields; false (with the reason) when it is not an object or a
// field holds an object, array or boolean.
bool fromJsonValue(const nlohmann::json& value, const std::vector<std::pair<const char*, ChatField*>>& fields, std::string* error);
template <class R>
std::optional<R> read(const nlohmann::json& value, std::string* error = nullptr) {
    R r;
    if (!fromJsonValue(value, r.fields(), error)) return std::nullopt;
    return r;
}
// The same from JSON text (a gift body); nothing when the text is not JSON.
template <class R>
std::optional<R> readText(std::string_view text, std::string* error = nullptr);

bool parseText(std::string_view text, nlohmann::json& out, std::string* error);
template <class R>
std::optional<R> readText(std::string_view text, std::string* error) {
    nlohmann::json j;
    if (!parseText(text, j, error)) return std::nullopt;
    return read<R>(j, error);
}

}  // namespace chatwire
