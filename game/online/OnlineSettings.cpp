/*
 * Builds the online settings in layers: built-in defaults, then online.json, then environment
 * variables, so the later source wins. Each address or token passes a validity check before it
 * replaces the value below it, so a bad entry costs only itself. The result is loaded on the first
 * get() and kept for later calls, and the extra CA file is handed to the HTTP client at that
 * moment.
 */
#include "game/online/OnlineSettings.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include <nlohmann/json.hpp>

#include "engine/base/Log.h"
#include "engine/base/Paths.h"
#include "engine/net/HttpClient.h"

namespace {

bool hasScheme(const std::string& url, std::initializer_list<const char*> schemes) {
    auto sep = url.find("://");
    if (sep == std::string::npos || sep + 3 >= url.size()) return false;
    std::string scheme = url.substr(0, sep);
    for (auto& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* s : schemes)
        if (scheme == s) return true;
    return false;
}

// Reading bytes as unsigned keeps UTF-8 bytes from 0x80 up from looking negative and being taken
// for control characters.
bool hasControl(const std::string& s) {
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7F) return true;
    return false;
}

bool validChatUrl(const std::string& v) { return !hasControl(v) && hasScheme(v, {"ws", "wss", "http", "https"}); }
bool validScoreUrl(const std::string& v) { return !hasControl(v) && hasScheme(v, {"http", "https"}); }
bool validToken(const std::string& v) { return !v.empty() && !hasControl(v); }

// A refused value leaves the field as it was. With `secret` set, the warning leaves the value out
// so that a token does not end up in the log.
void take(std::string& field, const std::string& value, bool (*valid)(const std::string&), const char* what,
          const char* from, bool secret) {
    if (valid(value)) {
        field = value;
        return;
    }
    eng::Log::warning(std::string("OnlineSettings: ") + from + " has an unusable " + what +
                      (secret ? std::string() : " \"" + value + "\"") + "; keeping the previous one");
}

std::optional<OnlineSettings>& cached() {
    static std::optional<OnlineSettings> s;
    return s;
}

}  // namespace

OnlineSettings OnlineSettings::load() {
    OnlineSettings s;
    if (auto text = eng::Resources::readText("online.json")) {
        // Exceptions are switched off, so malformed text gives a discarded value, which fails the
        // object check like any other non-object.
        auto j = nlohmann::json::parse(*text, nullptr, false);
        if (!j.is_object()) {
            eng::Log::warning("OnlineSettings: online.json is not a JSON object; using the built-in addresses");
        } else {
            struct Key {
                const char* key;
                std::string* field;
                bool (*valid)(const std::string&);
                bool secret;
            } keys[] = {{"chatUrl", &s.chatUrl, validChatUrl, false},
                        {"chatToken", &s.chatToken, validToken, true},
                        {"scoreUrl", &s.scoreUrl, validScoreUrl, false}};
            for (const Key& k : keys) {
                if (!j.contains(k.key)) continue;
                if (!j[k.key].is_string()) {
                    eng::Log::warning(std::string("OnlineSettings: online.json's \"") + k.key + "\" is not a text; ignored");
                    continue;
                }
                take(*k.field, j[k.key].get<std::string>(), k.valid, k.key, "online.json", k.secret);
            }
        }
    } else {
        eng::Log::warning("OnlineSettings: assets/online.json is missing; using the built-in addresses");
    }
    struct Env {
        const char* name;
        std::string* field;
        bool (*valid)(const std::string&);
        bool secret;
    } envs[] = {{"BASEKEEP_CHAT_URL", &s.chatUrl, validChatUrl, false},
                {"BASEKEEP_CHAT_TOKEN", &s.chatToken, validToken, true},
                {"BASEKEEP_SCORE_URL", &s.scoreUrl, validScoreUrl, false}};
    for (const Env& e : envs) {
        const char* v = std::getenv(e.name);
        // A variable that is set but empty counts as unset and brings no warning.
        if (v && *v) take(*e.field, v, e.valid, "address or token", e.name, e.secret);
    }
    while (s.scoreUrl.size() > 1 && s.scoreUrl.back() == '/') s.scoreUrl.pop_back();
    if (const char* ca = std::getenv("BASEKEEP_CA_FILE"); ca && *ca) s.caFile = ca;
    return s;
}

void OnlineSettings::applyCaFile() const {
    if (caFile.empty()) return;
    // The error code overload reports a bad path as false instead of throwing.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(caFile, ec)) {
        eng::Log::warning("OnlineSettings: BASEKEEP_CA_FILE " + caFile + " is not a readable file; not used");
        return;
    }
    eng::HttpClient::setExtraCaFile(caFile);
}

const OnlineSettings& OnlineSettings::get() {
    if (!cached()) {
        cached() = load();
        cached()->applyCaFile();
    }
    return *cached();
}

// Destroys the kept settings, so references obtained from get() before this must not be used
// afterwards; the next get() reads all sources again.
void OnlineSettings::resetForTests() { cached().reset(); }
