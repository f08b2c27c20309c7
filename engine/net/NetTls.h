#pragma once
// TLS settings shared by the HTTP and WebSocket clients.
#include <filesystem>

namespace eng {

class NetTls {
public:
    // An extra CA file (PEM) trusted besides the system store; empty: none. Any thread.
    static void setExtraCaFile(std::filesystem::path path);
    static std::filesystem::path extraCaFile();
    // Changes with every setExtraCaFile, so clients can drop connections verified before.
    static unsigned generation();
};

}  // namespace eng
