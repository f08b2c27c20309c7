#pragma once
// URI text for the content-bundle client.
// - `Uri::absolute(text)`: a URI with a scheme ("https://host/a b") stays as it is, with spaces,
//   control and non-ASCII bytes percent-escaped; anything else is a path, made absolute against the
//   working directory and turned into a file URI ("file:///home/x/Asset%20Bundles/"), where
//   every byte outside letters, digits and "-._~/!$&'()*+,;=:@" is escaped ("%", "?", "#" included).
// - `Uri::toFilePath(uri)`: the path of a "file:" URI (host empty or "localhost"), unescaped;
//   nothing for other schemes, a bad escape or an escaped NUL.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace eng {

class Uri {
public:
    static std::string absolute(std::string_view text);
    static bool hasScheme(std::string_view text);
    static std::string scheme(std::string_view text);  // lower case; empty without one
    static std::string escapePath(std::string_view path);
    static std::optional<std::filesystem::path> toFilePath(std::string_view uri);
};

}  // namespace eng
