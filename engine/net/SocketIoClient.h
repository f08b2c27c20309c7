#pragma once
// A Socket.IO client (Socket.IO 5 over Engine.IO 4, WebSocket transport only; ws:// or wss://).
//
// - Threads: the client runs its connection, reception and notices on a thread of its own.
//   Handlers and notices run there, one at a time, in arrival order; they must not touch scene
//   objects (hand results to the main thread through a queue). `emit`, `dispose` and the
//   registration calls may be made from any thread, the client's own included.
// - "Connected" means the server accepted the namespace (its `40{"sid":…}` answer); only then do
//   emits go out. An emit while not connected fails: false and a log line; emits never block.
// - Heartbeat: pings are answered at once; when no ping arrives within the server's
//   pingInterval + pingTimeout, the connection counts as lost ("ping timeout").
// - A lost connection (not one the server or the middleware ended on purpose) is retried after
//   a delay that starts at `reconnectionDelay`, doubles up to `reconnectionDelayMax` and is
//   jittered by ±`randomizationFactor`; each retry raises the reconnect-attempt notice with its
//   number (1, 2, …; back to 1 after a success). A namespace refusal (`44{…}`, e.g. a wrong
//   token) raises the connect-error notice and ends the connection: it is not retried.
// - Malformed packets, unknown types, binary packets, other namespaces' packets and packets
//   larger than `maxPacketSize` are logged and skipped; the connection stays up.
// - `dispose()` ends everything, is idempotent, and is safe from any thread, from inside a handler
//   too; once it returns (on another thread than the client's), no handler or notice runs again.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/base/AsyncOperation.h"

namespace eng {

// The outcome of one emit. It completes on the main thread (through MainThread's queue, so in a
// later frame, never inside the emit call) exactly once: `written()` when the packet was written
// to the connection, otherwise dropped with `error()` (not connected, not one JSON value, or the
// connection ended or the client was disposed before the packet went out). Written means handed
// to the socket whole; no acknowledgement from the server is asked.
class EmitOperation : public AsyncOperation, public std::enable_shared_from_this<EmitOperation> {
public:
    bool written() const { return written_; }
    const std::string& error() const { return error_; }

    // Io thread (or the caller's): records the outcome once and queues the completion.
    void settle(bool written, std::string error = {});
    bool settled() const { return settled_; }

private:
    std::atomic<bool> settled_{false};
    std::atomic<bool> written_{false};
    std::string error_;
};
using EmitOperationPtr = std::shared_ptr<EmitOperation>;

struct SocketIoOptions {
    std::string path = "/socket.io/";  // a trailing slash is added when missing
    std::vector<std::pair<std::string, std::string>> query;  // sent percent-encoded ("token")
    std::vector<std::pair<std::string, std::string>> extraHeaders;  // on the WebSocket upgrade
    nlohmann::json auth;  // sent with the namespace connect when it is an object
    std::chrono::milliseconds connectTimeout{20000};
    bool reconnection = true;
    int reconnectionAttempts = 0;  // 0 or less: unlimited
    std::chrono::milliseconds reconnectionDelay{1000};
    std::chrono::milliseconds reconnectionDelayMax{5000};
    double randomizationFactor = 0.5;
    std::size_t maxPacketSize = 1u << 20;  // received packets above this are skipped

    // The wait before reconnection attempt `attempt` (0 for the first), given a random number
    // in [0, 1]: reconnectionDelay * 2^attempt, moved by up to ±randomizationFactor of itself
    // (down when floor(random * 10) is even, up when odd), at most reconnectionDelayMax.
    std::chrono::milliseconds reconnectDelay(int attempt, double random01) const;
};

struct SocketIoEvent {
    std::string name;
    nlohmann::json args = nlohmann::json::array();  // every argument after the name

    // The first argument (null when there is none).
    const nlohmann::json& first() const;
    // The first argument as text: a string as it is, anything else as compact JSON.
    std::string firstText() const;
};

class SocketIoClient {
public:
    using EventHandler = std::function<void(const SocketIoEvent&)>;

    // `url`: ws://host:port, wss://host:port (http/https work as well); a path other than "/"
    // names the namespace.
    explicit SocketIoClient(std::string url, SocketIoOptions options = {});
    ~SocketIoClient();  // disposes
    SocketIoClient(const SocketIoClient&) = delete;
    SocketIoClient& operator=(const SocketIoClient&) = delete;

    // Handlers; one per event name (a later `on` replaces it). Any thread.
    void on(const std::string& event, EventHandler handler);
    void off(const std::string& event);
    void onConnected(std::function<void()> handler);
    void onDisconnected(std::function<void(const std::string& reason)> handler);
    void onReconnectAttempt(std::function<void(int attempt)> handler);
    void onConnectError(std::function<void(const std::string& message)> handler);
    void onReconnectFailed(std::function<void()> handler);  // attempts used up

    // Starts connecting (the first attempt at once). False when started already or disposed.
    bool connect();
    // Sends `42["event",arg]` (no ack asked). A string argument goes as JSON text.
    bool emit(const std::string& event, const nlohmann::json& arg);
    // Sends `42["event",<jsonText>]` with the argument's text as given, byte for byte (records
    // go out with their keys in field order). The text must be one JSON value (checked; else
    // the emit is dropped with a log line). Never null, never blocks; any thread.
    EmitOperationPtr emitText(const std::string& event, std::string_view jsonText);
    // The same for a JSON value, with its outcome.
    EmitOperationPtr emitAsync(const std::string& event, const nlohmann::json& arg);

    bool connected() const;
    // No further attempt will be made: the server ended the connection on purpose, refused it,
    // the reconnection attempts are used up, or the client was disposed.
    bool stopped() const;
    std::string id() const;  // the Socket.IO id of the current connection; empty when none
    void dispose();
    bool disposed() const;

    struct Impl;

private:
    bool emitFrame(const std::string& event, std::string payload, const EmitOperationPtr& op);
    std::shared_ptr<Impl> impl_;
};

}  // namespace eng
