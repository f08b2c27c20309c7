#pragma once
// What the game asks of the platform it runs on.
#include <string>
#include <string_view>

namespace eng {

// Opens a web page in the desktop's browser. Only http:// and https:// URLs are accepted (the
// scheme in any case, at most 8 KiB, no spaces or control characters); anything else is refused
// with a log line and false. The page is opened by running the desktop's opener — `xdg-open`, or
// the program named by BASEKEEP_URL_OPENER — directly with the URL as its one argument (never
// through a shell), without waiting for it. True when the opener was started.
bool openUrl(std::string_view url);

// The check openUrl applies: why `url` may not be opened as a web page, or null when it may.
// Every opener of web pages (Application::openURL too) uses it.
const char* webUrlRefusal(std::string_view url);
// A printable copy of a URL for a log line: control characters as '?', at most 200 bytes.
std::string urlForLog(std::string_view url);

// The kind of player this build is, in the names the game's code compares against:
// "LinuxPlayer", "WindowsPlayer", "OSXPlayer" or "Android" (by the platform compiled for).
const char* platformKind();

}  // namespace eng
