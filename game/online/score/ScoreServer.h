#pragma once
// What the score components share about the score server: its base address, the device's
// identity, the requests' time-out, and the record list reader. (The HTTP client moves the
// requests on in the frame loop by itself.)
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/net/HttpClient.h"

namespace ScoreServer {

// The base address from the online settings, without trailing '/'.
std::string baseAddress();
// `base` without its trailing slashes.
std::string trimBase(std::string_view base);
// base + "/api/top-scores?count=" + count.
std::string topScoresUrl(std::string_view base, std::int32_t count);
// The device's own identifier (bare).
std::string deviceUniqueIdentifier();

// Seconds a score request may take before it fails (the default of `requestTimeout`).
inline constexpr float kDefaultRequestTimeout = 30.0f;
// The largest reply body read as a list.
inline constexpr std::size_t kMaxReplyBytes = 1 << 20;

// The top-scores GET: headers "software-id" then "level-name". False when a header was refused
// (the request then fails when sent, with that error).
eng::HttpRequestPtr makeTopScoresRequest(std::string_view base, std::int32_t count, std::string_view softwareId,
                                         std::string_view levelName, float timeoutSeconds);

// An integer in ASCII decimal ("-300"), whatever the locale.
std::string decimal(std::int64_t value);

}  // namespace ScoreServer
