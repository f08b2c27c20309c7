/*
 * Fetches the ads configuration once at start. GetAdsConfig waits for the reply and hands its text
 * to GiaiMa, whose result is kept in config_. finished_ is set on success and failure alike, so a
 * finished request with an empty config_ means that it failed or that the reply was unreadable.
 */
#include "game/online/device/ConfigManager.h"

#include <nlohmann/json.hpp>

#include "engine/base/Log.h"
#include "engine/net/HttpClient.h"
#include "game/online/OnlineSettings.h"
#include "game/online/OnlineText.h"

void ConfigManager::start() {
    if (apiUrl.empty()) apiUrl = OnlineSettings::get().scoreUrl + "/api/config";
    startRoutine(GetAdsConfig(), "GetAdsConfig");
}

eng::Routine ConfigManager::GetAdsConfig() {
    auto request = eng::HttpRequest::get(apiUrl);
    request->setHeader("software-id", softwareId);
    request->setTimeout(timeoutSeconds);
    request->send();
    co_await request;
    if (request->result() == eng::HttpResult::Success) {
        std::string text = request->text();
        config_ = GiaiMa(text);
        eng::Log::info(online::logSafe(text));
    } else {
        eng::Log::error("Failed to fetch ads configuration: " + request->error());
    }
    finished_ = true;
}

std::optional<ConfigManager::AdsConfig> ConfigManager::GiaiMa(const std::string& jsonResponse) {
    auto j = nlohmann::json::parse(jsonResponse, nullptr, false);
    // Malformed text is parsed without exceptions into a discarded value, which is not an object,
    // so it ends here too.
    if (!j.is_object()) {
        eng::Log::info("Khong doc duoc");
        return std::nullopt;
    }
    AdsConfig c;
    if (auto it = j.find("showAds"); it != j.end() && it->is_boolean()) c.showAds = it->get<bool>();
    if (auto it = j.find("adFrequency"); it != j.end() && it->is_number_integer()) {
        auto v = it->get<std::int64_t>();
        // The range check prevents a narrowing that would change the value: 3000000000 leaves
        // adFrequency at 0, as does 1.5, which is not an integer.
        if (v >= INT32_MIN && v <= INT32_MAX) c.adFrequency = static_cast<std::int32_t>(v);
    }
    if (auto it = j.find("adType"); it != j.end() && it->is_string()) c.adType = it->get<std::string>();
    eng::Log::info(c.showAds ? "True" : "False");
    eng::Log::info(std::to_string(c.adFrequency));
    eng::Log::info(c.adType ? online::logSafe(*c.adType) : std::string("null"));
    return c;
}
