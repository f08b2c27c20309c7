/*
 * Computes the wait before a reconnection attempt: exponential growth first, then jitter, then the
 * cap.
 */
#include <algorithm>
#include <cmath>

#include "engine/net/SocketIoClient.h"

namespace eng {

std::chrono::milliseconds SocketIoOptions::reconnectDelay(int attempt, double random01) const {
    double ms = static_cast<double>(reconnectionDelay.count()) * std::pow(2.0, std::clamp(attempt, 0, 30));
    double jitter = std::clamp(randomizationFactor, 0.0, 1.0);
    double r = std::clamp(random01, 0.0, 1.0);
    if (jitter > 0) {
        double deviation = std::floor(r * jitter * ms);
        // With 1000 ms, factor 0.5 and random 0.75, the deviation is 375 and digit 7 is odd,
        // giving 1375 ms.
        ms = (static_cast<int>(std::floor(r * 10)) & 1) == 0 ? ms - deviation : ms + deviation;
    }
    ms = std::min(ms, static_cast<double>(reconnectionDelayMax.count()));
    return std::chrono::milliseconds(static_cast<std::int64_t>(std::max(ms, 0.0)));
}

}  // namespace eng
