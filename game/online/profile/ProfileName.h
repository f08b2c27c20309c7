#pragma once
// The checks every path that stores "playerName" runs (the profile editor's save, the table's
// name entry): control characters removed (online::plainText, at most kMaxChars characters), then
// an empty name (after trimming white space) and a name with a bad word of the sources "en" and
// the UI language are refused with an "Error" popup (kind 1, shown at once).
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ProfileName {

inline constexpr std::size_t kMaxChars = 24;

// The typed text without control characters, cut to kMaxChars.
std::string clean(std::string_view typed);
// True when nothing but white space is left.
bool isBlank(std::string_view text);
// Shows the error popup (kind 1, "Error", `text`, no button label, closing by itself).
void showError(const std::string& text);
// The name to store, or none after showing the popup that says why.
std::optional<std::string> acceptForSave(std::string_view typed);

}  // namespace ProfileName
