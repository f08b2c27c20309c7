#pragma once
// Where the online services live: the chat server's address and connection token, and the score
// server's base address.
//
// - Read from assets/online.json ({"chatUrl", "chatToken", "scoreUrl"}, all texts), then
//   overridden by the environment: BASEKEEP_CHAT_URL, BASEKEEP_CHAT_TOKEN, BASEKEEP_SCORE_URL.
//   BASEKEEP_CA_FILE names an extra CA file (PEM) that HTTPS and WSS trust besides the system
//   store (`HttpClient::setExtraCaFile`), for servers with a test CA.
// - The shipped values point at 127.0.0.1, so a machine without those servers is simply offline.
// - A value of the wrong kind, an address that is not ws/wss/http/https (chat) or http/https
//   (score), or an empty token is refused with a warning and the previous value stays (the file's
//   over the built-in one, the environment's over the file's). A missing or unreadable file is a
//   warning and the built-in values (the shipped ones) are used.
// - The token is a secret of sorts: it is never written to the log.
// - The score address is kept without a trailing '/', so callers append "/api/...".
// Main thread; `get()` reads once and applies the CA file then.
#include <string>

struct OnlineSettings {
    std::string chatUrl = "ws://127.0.0.1:11100";
    std::string chatToken = "KORVA";
    std::string scoreUrl = "https://127.0.0.1:11200";
    std::string caFile;  // empty: none

    // The settings of this run: read on first use (and the CA file applied).
    static const OnlineSettings& get();
    // Reads the file and the environment again, without applying anything.
    static OnlineSettings load();
    // Drops what `get()` read, so the next call reads again (tests change the environment).
    static void resetForTests();

    // Hands `caFile` to the HTTP and WebSocket clients when it names a readable file.
    void applyCaFile() const;
};
