// The UTF-8 repair: never crashes, always gives valid UTF-8, keeps valid input as it is.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/net/Utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view in(reinterpret_cast<const char*>(data), size);
    auto out = eng::toValidUtf8(in);
    if (!eng::isValidUtf8(out)) std::abort();
    if (eng::isValidUtf8(in) != (out == in)) std::abort();
    if (eng::toValidUtf8(out) != out) std::abort();
    return 0;
}
