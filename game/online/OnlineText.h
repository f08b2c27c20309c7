#pragma once
// Texts that come from other players or from a server, made safe to show and to log.
//
// - `plainText`: invalid UTF-8 becomes U+FFFD; tabs and line breaks become blanks; other control
//   characters (C0, DEL, C1), bidirectional overrides, embeddings, isolates and marks (U+200E,
//   U+200F, U+202A-U+202E, U+2066-U+2069, U+061C) and zero-width characters (U+200B-U+200D,
//   U+2060, U+FEFF, U+180E) are dropped; the result is cut after `maxChars` whole characters (a
//   letter keeps its combining marks). Shown with rich text off, so markup shows as typed.
// - `logSafe`: the text with controls written as escapes ("\n", "\x1b"), for log lines.
// - `formatText`: "{0}", "{1}", ... replaced by the arguments; a marker without its argument, or
//   a stray brace, stays as written.
// - `translate`: the term in the current language (the localisation service), or the term itself
//   when it has no text there.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace online {

inline constexpr std::size_t kMaxTextChars = 200;
inline constexpr std::size_t kMaxNameChars = 24;

std::string plainText(std::string_view text, std::size_t maxChars = kMaxTextChars);
std::string logSafe(std::string_view text);
std::string formatText(std::string_view format, const std::vector<std::string>& args);
std::string translate(std::string_view term);

}  // namespace online
