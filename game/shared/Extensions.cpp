/*
 * Supplies stateless helpers for parsing numbers, replacing listeners, hashing text and stopping
 * an agent. Both hash overloads end in the same loop, so equal text gives an equal result through
 * either.
 */
#include "game/shared/Extensions.h"

#include <charconv>
#include <stdexcept>

#include "engine/nav/NavMesh.h"
#include "engine/services/Crypto.h"

std::int32_t Extensions::ToInt(std::string_view value, std::int32_t errVal) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
    while (!value.empty() && blank(value.front())) value.remove_prefix(1);
    while (!value.empty() && blank(value.back())) value.remove_suffix(1);
    // `from_chars` accepts a minus but no plus, so the plus is removed by hand. The second test
    // keeps "+-5" from being read as -5.
    if (!value.empty() && value.front() == '+') {
        value.remove_prefix(1);
        if (!value.empty() && value.front() == '-') return errVal;
    }
    if (value.empty()) return errVal;
    std::int32_t out = 0;
    auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), out, 10);
    // Comparing `end` rejects trailing characters such as "12a"; `ec` reports text without digits
    // and overflow such as "2147483648".
    if (ec != std::errc() || end != value.data() + value.size()) return errVal;
    return out;
}

void Extensions::SetListener(eng::CallList& uEvent, std::function<void()> call) {
    uEvent.removeAllListeners();
    uEvent.addListener(std::move(call));
}

std::int32_t Extensions::GetStableHashCode(std::string_view text) {
    std::uint32_t h = 23;
    // Unsigned arithmetic makes the wrap well defined. "a" gives 23 × 31 + 97 = 810, and "ab"
    // gives 810 × 31 + 98 = 25208.
    for (char16_t c : eng::utf8ToUtf16(text)) h = h * 31u + static_cast<std::uint32_t>(c);
    return static_cast<std::int32_t>(h);
}

std::int32_t Extensions::GetStableHashCode(const char* text) {
    if (!text) throw std::invalid_argument("GetStableHashCode: no text");
    // The explicit view selects the other overload; passing `text` itself would call this one
    // again without end.
    return GetStableHashCode(std::string_view(text));
}

void Extensions::ResetMovement(eng::NavMeshAgent& agent) {
    agent.resetPath();
    agent.velocity = eng::Vec3{};
}
