#pragma once
// Text from bytes that may not be UTF-8 (an HTTP reply body, a header): each maximal invalid
// sequence becomes one U+FFFD, as browsers decode; never throws.
#include <string>
#include <string_view>

namespace eng {

std::string toValidUtf8(std::string_view bytes);
bool isValidUtf8(std::string_view bytes);

}  // namespace eng
