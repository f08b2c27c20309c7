#pragma once
// Asks the score server for the game's ads configuration when it starts, reads the reply into
// `AdsConfig` and writes the values to the log; nothing else reads them.
//
// GET `apiUrl` (empty in the scene: the online settings' score address + "/api/config") with the
// header "software-id", a 30 s time-out and the standard certificate checks. A failed request logs
// "Failed to fetch ads configuration: " and its error; a reply that is not a JSON object logs
// "Khong doc duoc"; a key of the wrong kind keeps its default (false, 0, unset).
#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/Core.h"

class ConfigManager : public eng::Component {
public:
    struct AdsConfig {
        bool showAds = false;
        std::int32_t adFrequency = 0;
        std::optional<std::string> adType;
    };

    std::string apiUrl;
    std::string softwareId = "softwareID";
    float timeoutSeconds = 30;

    static void describe(eng::TypeBuilder<ConfigManager>& t) {
        t.field("apiUrl", &ConfigManager::apiUrl).field("softwareId", &ConfigManager::softwareId).field("timeoutSeconds", &ConfigManager::timeoutSeconds);
    }

    void start() override;
    eng::Routine GetAdsConfig();
    // Reads a reply; nothing (logged "Khong doc duoc") when it is not a JSON object.
    static std::optional<AdsConfig> GiaiMa(const std::string& jsonResponse);

    const std::optional<AdsConfig>& config() const { return config_; }
    bool finished() const { return finished_; }

private:
    std::optional<AdsConfig> config_;
    bool finished_ = false;
};
