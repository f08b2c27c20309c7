/*
 * Builds the addresses, requests and number texts that the score components share. Base addresses
 * pass through trimBase before a path is added, so a configured trailing slash does not double up.
 */
#include "game/online/score/ScoreServer.h"

#include <charconv>

#include "engine/platform/DeviceInfo.h"
#include "game/online/OnlineSettings.h"

namespace ScoreServer {

// Inner slashes stay: "a/b//" becomes "a/b", and a text of slashes alone becomes empty.
std::string trimBase(std::string_view base) {
    while (!base.empty() && base.back() == '/') base.remove_suffix(1);
    return std::string(base);
}

std::string baseAddress() { return trimBase(OnlineSettings::get().scoreUrl); }

std::string topScoresUrl(std::string_view base, std::int32_t count) {
    return trimBase(base) + "/api/top-scores?count=" + decimal(count);
}

std::string deviceUniqueIdentifier() { return eng::DeviceInfo::deviceUniqueIdentifier(); }

eng::HttpRequestPtr makeTopScoresRequest(std::string_view base, std::int32_t count, std::string_view softwareId,
                                         std::string_view levelName, float timeoutSeconds) {
    auto request = eng::HttpRequest::get(topScoresUrl(base, count));
    request->setHeader("software-id", softwareId);
    request->setHeader("level-name", levelName);
    // Zero or a negative value leaves the client's own time-out in force.
    if (timeoutSeconds > 0) request->setTimeout(timeoutSeconds);
    return request;
}

std::string decimal(std::int64_t value) {
    // The longest 64-bit value, the minimum, takes 20 characters with its sign, so the conversion
    // cannot run out of room.
    char buf[24];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, end);
}

}  // namespace ScoreServer
