// The language table's text format: keys and values come out trimmed, with no backslash-n pair left.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/base/Log.h"
#include "game/battle/Localization.h"

namespace {
// A fixed set, independent of locale; std::isspace would also be undefined for negative char
// values.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    eng::Log::setEcho(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    Localization::Table table = Localization::parse(text, "fuzz");
    for (const auto& [key, value] : table) {
        if (key.find('=') != std::string::npos || key.find('\n') != std::string::npos) std::abort();
        // An empty key is accepted, and must be ruled out first because front() and back() are
        // undefined on an empty string.
        if (!key.empty() && (isSpace(key.front()) || isSpace(key.back()))) std::abort();
        // Looks for the two characters backslash and n; a real line break in a value passes.
        if (value.find("\\n") != std::string::npos) std::abort();
    }
    eng::Log::clear();
    return 0;
}
