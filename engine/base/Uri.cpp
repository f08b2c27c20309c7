#include "engine/base/Uri.h"

#include <cctype>

#include "engine/base/Paths.h"

namespace eng {
namespace {

bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

const char* kHex = "0123456789ABCDEF";

void escapeByte(std::string& out, unsigned char b) {
    out += '%';
    out += kHex[b >> 4];
    out += kHex[b & 15];
}

int hexValue(char c) {
    if (isDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

bool Uri::hasScheme(std::string_view text) {
    if (text.empty() || !isAlpha(text[0])) return false;
    for (std::size_t i = 1; i < text.size(); ++i) {
        char c = text[i];
        if (c == ':') return i >= 2 && text.substr(i + 1, 2) == "//";  // "C:/x" is a drive, not a scheme
        if (!isAlpha(c) && !isDigit(c) && c != '+' && c != '-' && c != '.') return false;
    }
    return false;
}

std::string Uri::scheme(std::string_view text) {
    if (!hasScheme(text)) return {};
    std::string s(text.substr(0, text.find(':')));
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string Uri::escapePath(std::string_view path) {
    static const std::string_view keep = "-._~/!$&'()*+,;=:@";
    std::string out;
    out.reserve(path.size());
    for (char ch : path) {
        auto b = static_cast<unsigned char>(ch);
        if (isAlpha(ch) || isDigit(ch) || keep.find(ch) != std::string_view::npos)
            out += ch;
        else
            escapeByte(out, b);
    }
    return out;
}

std::string Uri::absolute(std::string_view text) {
    if (hasScheme(text)) {
        std::string out;
        out.reserve(text.size());
        for (char ch : text) {
            auto b = static_cast<unsigned char>(ch);
            if (b <= 0x20 || b >= 0x7F)
                escapeByte(out, b);
            else
                out += ch;
        }
        return out;
    }
    std::filesystem::path p{std::string(text)};
    bool trailing = !text.empty() && (text.back() == '/' || text.back() == '\\');
    if (!p.is_absolute()) p = Paths::workingDirectory() / p;
    std::string s = p.lexically_normal().generic_string();
    if (trailing && (s.empty() || s.back() != '/')) s += '/';
    return "file://" + escapePath(s);
}

std::optional<std::filesystem::path> Uri::toFilePath(std::string_view uri) {
    if (scheme(uri) != "file") return std::nullopt;
    std::string_view rest = uri.substr(7);  // after "file://"
    std::size_t slash = rest.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    std::string_view host = rest.substr(0, slash);
    if (!host.empty() && host != "localhost") return std::nullopt;
    rest = rest.substr(slash);
    if (rest.find_first_of("?#") != std::string_view::npos) return std::nullopt;
    std::string out;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] != '%') {
            out += rest[i];
            continue;
        }
        if (i + 2 >= rest.size()) return std::nullopt;
        int hi = hexValue(rest[i + 1]), lo = hexValue(rest[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        char c = static_cast<char>(hi * 16 + lo);
        if (c == '\0') return std::nullopt;
        out += c;
        i += 2;
    }
    return std::filesystem::path(out);
}

}  // namespace eng
