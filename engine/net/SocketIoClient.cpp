// The Socket.IO client on Boost.Beast. Beast compiles slowly: it stays in this one file, behind
// SocketIoClient's pimpl. Every network operation runs on the client's io thread; each
// connection attempt is one `Conn`, and a generation number makes handlers of an old attempt
// harmless.
#include <utility>  // before Asio (its awaitable support wants it)

#include "engine/net/SocketIoClient.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <atomic>
#include <cctype>
#include <chrono>
#include <cmath>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "engine/base/Log.h"
#include "engine/base/MainThread.h"
#include "engine/base/Random.h"
#include "engine/net/NetTls.h"
#include "engine/net/SocketIoPacket.h"

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;

namespace eng {

// Several paths may report an outcome for the same emit, and the exchange lets only the first one
// count: after `written()` has settled it with true, a later report of false changes nothing. The
// outcome fields are filled before the post, so `complete()` on the main thread finds them set.
// `shared_from_this` requires that the operation is already owned by a shared_ptr; the captured
// copy keeps it alive until the completion has run.
void EmitOperation::settle(bool written, std::string error) {
    if (settled_.exchange(true)) return;
    written_ = written;
    error_ = std::move(error);
    auto self = shared_from_this();
    MainThread::post([self] { self->complete(); });
}

// The reference points into `args`, or to one shared static null when `args` is empty or not an
// array. It must not be kept beyond the event's lifetime.
const nlohmann::json& SocketIoEvent::first() const {
    static const nlohmann::json none;
    return args.is_array() && !args.empty() ? args[0] : none;
}

std::string SocketIoEvent::firstText() const {
    const auto& f = first();
    if (f.is_string()) return f.get<std::string>();
    return sio::dumpJson(f);
}

namespace {

// `ok` stays false until the whole address has been accepted, so every early return of `parseUrl`
// hands back a rejected result, whatever other fields are already filled.
struct ParsedUrl {
    bool tls = false;
    std::string host;  // without brackets
    std::string port;
    std::string nsp = "/";
    bool ok = false;
};

ParsedUrl parseUrl(const std::string& url) {
    ParsedUrl u;
    auto sep = url.find("://");
    if (sep == std::string::npos) return u;
    std::string scheme = url.substr(0, sep);
    // The cast to unsigned char is needed because `tolower` is undefined for negative values other
    // than EOF, which a signed char can hold.
    for (auto& ch : scheme) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    if (scheme == "wss" || scheme == "https") u.tls = true;
    else if (scheme != "ws" && scheme != "http") return u;
    std::string rest = url.substr(sep + 3);
    auto slash = rest.find_first_of("/?#");
    std::string authority = rest.substr(0, slash);
    std::string path = slash == std::string::npos ? "" : rest.substr(slash);
    // A query or fragment is cut off and never becomes part of the namespace: "/game?x=1" leaves
    // "/game", and "?x=1" leaves an empty path, so the namespace stays "/".
    if (auto q = path.find_first_of("?#"); q != std::string::npos) path = path.substr(0, q);
    // An IPv6 literal contains colons itself, so the port may only be looked for behind the
    // closing bracket: "[::1]:3000" gives host "::1" and port "3000". Without a closing bracket
    // the address is rejected.
    if (!authority.empty() && authority[0] == '[') {
        auto close = authority.find(']');
        if (close == std::string::npos) return u;
        u.host = authority.substr(1, close - 1);
        if (close + 1 < authority.size() && authority[close + 1] == ':') u.port = authority.substr(close + 2);
    } else {
        auto colon = authority.rfind(':');
        // Without a colon `rfind` gives npos, and `substr(0, npos)` takes the whole authority as
        // the host.
        u.host = authority.substr(0, colon);
        if (colon != std::string::npos) u.port = authority.substr(colon + 1);
    }
    if (u.host.empty()) return u;
    if (u.port.empty()) u.port = u.tls ? "443" : "80";
    if (!path.empty() && path != "/") u.nsp = path;
    u.ok = true;
    return u;
}

// Works byte by byte, so a multi-byte UTF-8 character becomes several escapes. A space (0x20)
// becomes "%20": the high four bits pick '2', the low four pick '0'.
std::string percentEncode(std::string_view s) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

// Only parses the text, IPv4 or IPv6 without brackets; no name lookup takes place.
bool isIpAddress(const std::string& host) {
    boost::system::error_code ec;
    asio::ip::make_address(host, ec);
    return !ec;
}

// A packet waiting to be written, with the emit that waits for it (none for the client's own
// packets). Whatever drops it unwritten (a lost connection, disposal, a discarded handler)
// settles its emit as dropped.
struct Outgoing {
    std::string frame;
    EmitOperationPtr op;
    explicit Outgoing(std::string f, EmitOperationPtr o = {}) : frame(std::move(f)), op(std::move(o)) {}
    // A move empties the source's `op`, so destroying the moved-from item settles nothing. The
    // declared move operations also rule out copies, so one packet never has two owners reporting
    // its outcome.
    Outgoing(Outgoing&&) = default;
    Outgoing& operator=(Outgoing&&) = default;
    ~Outgoing() {
        if (op) op->settle(false, "the connection ended before it went out");
    }
    void written() {
        if (op) op->settle(true);
        op.reset();
    }
};

using PlainWs = websocket::stream<beast::tcp_stream>;
using TlsWs = websocket::stream<beast::ssl_stream<beast::tcp_stream>>;

}  // namespace

// Handlers capture a shared_ptr to this state, and so does the io thread's function, so it
// outlives the `SocketIoClient` object until the last of them is gone.
struct SocketIoClient::Impl : std::enable_shared_from_this<Impl> {
    // One connection attempt and, once up, the connection.
    struct Conn {
        explicit Conn(asio::io_context& ioc) : resolver(ioc) {}
        // Compared with `Impl::gen` at the start of handlers; a difference means the attempt was
        // given up and the handler must not act on it.
        unsigned gen = 0;
        tcp::resolver resolver;
        // Declared before `tls`, so it is destroyed after the stream that was built from it.
        std::unique_ptr<ssl::context> sslCtx;
        std::unique_ptr<PlainWs> plain;
        std::unique_ptr<TlsWs> tls;
        // Filled by the asynchronous upgrade, so it has to live as long as the attempt, not as
        // long as the call that starts it.
        websocket::response_type upgrade;
        beast::flat_buffer buffer;
        // Bytes of the current message received so far, counted over all its parts, those already
        // thrown away included.
        std::size_t messageBytes = 0;
        bool skipping = false;
        // The front item is the one being written while `writing` is true. A deque keeps
        // references to its front element valid while items are added or removed at the back,
        // which the write in progress relies on.
        std::deque<Outgoing> out;
        bool writing = false;
        bool closeAfterWrites = false;  // disposing: close once the queue is written
        bool closed = false;
        bool opened = false;     // Engine.IO open received
        bool connected = false;  // namespace accepted

        template <class F>
        void withWs(F&& f) {
            if (tls) f(*tls);
            else f(*plain);
        }
        // Closes the socket without a WebSocket close frame. Repeated calls do nothing. Operations
        // still pending complete with an error afterwards, so their handlers have to cope with a
        // closed connection.
        void closeSocket() {
            if (closed) return;
            closed = true;
            boost::system::error_code ec;
            resolver.cancel();
            if (tls) beast::get_lowest_layer(*tls).socket().close(ec);
            else if (plain) beast::get_lowest_layer(*plain).socket().close(ec);
        }
    };

    std::string url;
    ParsedUrl parsed;
    SocketIoOptions options;
    std::string target;

    asio::io_context ioc;
    // Keeps `ioc.run()` from returning while nothing is pending, for instance after a refusal has
    // stopped all retries. Each way of shutting down resets it, and the thread then ends when the
    // remaining handlers are done.
    std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work;
    std::thread thread;
    // Until `connect` stores a real id this holds the id of no thread, so no caller is mistaken
    // for the io thread.
    std::atomic<std::thread::id> ioThreadId{};
    // Held around join and detach, since two threads must not do either on the same std::thread at
    // once.
    std::mutex joinMutex;
    asio::steady_timer connectTimer{ioc};
    asio::steady_timer pingTimer{ioc};
    asio::steady_timer reconnectTimer{ioc};

    std::shared_ptr<Conn> conn;  // io thread only
    // Raised when an attempt starts, when it is lost and at shutdown. The first attempt gets 1,
    // its loss raises this to 2, and the retry gets 3, so handlers still holding 1 see at once
    // that they are stale.
    unsigned gen = 0;            // io thread only
    int attempts = 0;            // reconnection attempts since the last success
    std::atomic<bool> stopped{false};  // set on the io thread: no more attempts (server ended it, refused, or disposed)
    std::chrono::milliseconds pingWindow{45000};
    Random rng{static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count())};

    // Emits are posted to the io thread only while it will still run them: the shutdown closes
    // this under the lock, so a posted emit always runs (and settles) before the thread ends.
    std::mutex postMutex;
    bool acceptingPosts = true;

    std::atomic<bool> started{false};
    std::atomic<bool> isDisposed{false};
    std::atomic<bool> isConnected{false};
    // The generation of the latest accepted connection, atomic because emitting threads read it
    // while `gen` belongs to the io thread.
    std::atomic<unsigned> connectedGen{0};
    mutable std::mutex mutex;  // guards the fields below
    std::string sid;
    std::map<std::string, std::shared_ptr<EventHandler>> handlers;
    std::shared_ptr<std::function<void()>> connectedHandler, reconnectFailedHandler;
    std::shared_ptr<std::function<void(const std::string&)>> disconnectedHandler, connectErrorHandler;
    std::shared_ptr<std::function<void(int)>> reconnectAttemptHandler;

    // ---- notices (io thread) ----

    template <class Fn, class... A>
    void notify(const std::shared_ptr<Fn>& fnRef, A&&... args) {
        std::shared_ptr<Fn> fn;
        {
            std::lock_guard lock(mutex);
            fn = fnRef;
        }
        if (!fn || !*fn || isDisposed) return;
        // An exception leaving here would pass through `ioc.run()` and out of the thread function,
        // which ends the process.
        try {
            (*fn)(std::forward<A>(args)...);
        } catch (const std::exception& e) {
            Log::error(std::string("SocketIoClient: a handler threw: ") + e.what());
        } catch (...) {
            Log::error("SocketIoClient: a handler threw");
        }
    }

    // ---- connecting ----

    void startAttempt() {
        if (stopped || isDisposed) return;
        auto c = std::make_shared<Conn>(ioc);
        c->gen = ++gen;
        conn = c;
        if (parsed.tls) {
            c->sslCtx = std::make_unique<ssl::context>(ssl::context::tls_client);
            boost::system::error_code ec;
            c->sslCtx->set_default_verify_paths(ec);
            auto extra = NetTls::extraCaFile();
            // A file that cannot be loaded costs only a warning; the attempt goes on with the
            // default verify paths.
            if (!extra.empty()) {
                c->sslCtx->load_verify_file(extra.string(), ec);
                if (ec) Log::warning("SocketIoClient: cannot load the extra CA file " + extra.string());
            }
            // Set before the stream is created, because an OpenSSL connection takes over its
            // verify mode from the context at creation.
            c->sslCtx->set_verify_mode(ssl::verify_peer);
            c->tls = std::make_unique<TlsWs>(ioc, *c->sslCtx);
            // `verify_peer` only checks the certificate chain; this callback also ties the
            // certificate to the host asked for.
            c->tls->next_layer().set_verify_callback(ssl::host_name_verification(parsed.host));
            // The server name extension (SNI) allows host names only, not address literals, so it
            // is left out for an IP address.
            if (!isIpAddress(parsed.host)) SSL_set_tlsext_host_name(c->tls->next_layer().native_handle(), parsed.host.c_str());
        } else {
            c->plain = std::make_unique<PlainWs>(ioc);
        }
        // One deadline covers the whole attempt, from resolving to the server's acceptance of the
        // namespace, where `onMessage` cancels it.
        connectTimer.expires_after(options.connectTimeout);
        auto self = shared_from_this();
        connectTimer.async_wait([self, c](boost::system::error_code ec) {
            // `ec` is set when the timer was cancelled. The other two checks catch an expiry that
            // was already queued when the attempt ended or succeeded.
            if (ec || c->gen != self->gen || c->connected) return;
            self->lost(c, "timeout", true);
        });
        c->resolver.async_resolve(parsed.host, parsed.port,
                                  [self, c](boost::system::error_code ec, tcp::resolver::results_type results) {
                                      if (c->gen != self->gen) return;
                                      if (ec) return self->lost(c, "cannot resolve " + self->parsed.host + ": " + ec.message(), true);
                                      self->connectTcp(c, results);
                                  });
    }

    // Tries the resolved endpoints in turn until one accepts, then goes on to TLS or directly to
    // the upgrade.
    void connectTcp(const std::shared_ptr<Conn>& c, const tcp::resolver::results_type& results) {
        auto self = shared_from_this();
        c->withWs([&](auto& ws) {
            beast::get_lowest_layer(ws).async_connect(
                results, [self, c](boost::system::error_code ec, const tcp::endpoint&) {
                    if (c->gen != self->gen) return;
                    if (ec) return self->lost(c, "cannot connect: " + ec.message(), true);
                    boost::system::error_code nd;
                    // Turns off Nagle's algorithm so small packets are not held back. The error is
                    // ignored because the connection works without the option.
                    c->withWs([&](auto& w) { beast::get_lowest_layer(w).socket().set_option(tcp::no_delay(true), nd); });
                    if (c->tls) self->handshakeTls(c);
                    else self->handshakeWs(c);
                });
        });
    }

    void handshakeTls(const std::shared_ptr<Conn>& c) {
        auto self = shared_from_this();
        c->tls->next_layer().async_handshake(ssl::stream_base::client, [self, c](boost::system::error_code ec) {
            if (c->gen != self->gen) return;
            if (ec) return self->lost(c, "TLS handshake failed: " + ec.message(), true);
            self->handshakeWs(c);
        });
    }

    void handshakeWs(const std::shared_ptr<Conn>& c) {
        auto self = shared_from_this();
        auto headers = options.extraHeaders;
        c->withWs([&](auto& ws) {
            // The stream's own timeout is switched off; from here `connectTimer`, and later the
            // ping watch, bound the waiting.
            beast::get_lowest_layer(ws).expires_never();
            ws.set_option(websocket::stream_base::decorator([headers](websocket::request_type& req) {
                req.set(beast::http::field::user_agent, "Basekeep");
                // `set` replaces a field of the same name, so an extra "User-Agent" header takes
                // the place of the one above.
                for (auto& [k, v] : headers) req.set(k, v);
            }));
            ws.read_message_max(0);  // we enforce maxPacketSize ourselves, skipping instead of failing
            // Each message goes out as a single WebSocket frame.
            ws.auto_fragment(false);
            // Puts back the brackets `parseUrl` removed: host "::1" with port "3000" gives the
            // Host header "[::1]:3000".
            std::string host = parsed.host.find(':') != std::string::npos ? "[" + parsed.host + "]" : parsed.host;
            ws.async_handshake(c->upgrade, host + ":" + parsed.port, target, [self, c](boost::system::error_code ec) {
                if (c->gen != self->gen) return;
                if (ec) {
                    std::string why = "WebSocket upgrade failed: " + ec.message();
                    // Adds the status when the server answered with something other than 101
                    // Switching Protocols; a 403 answer makes the reason end in " (HTTP 403)".
                    if (c->upgrade.result_int() && c->upgrade.result_int() != 101)
                        why += " (HTTP " + std::to_string(c->upgrade.result_int()) + ")";
                    return self->lost(c, why, true);
                }
                c->withWs([](auto& w) { w.text(true); });
                self->readNext(c);
            });
        });
    }

    // ---- reading ----

    void readNext(const std::shared_ptr<Conn>& c) {
        auto self = shared_from_this();
        c->withWs([&](auto& ws) {
            ws.async_read_some(c->buffer, 64 * 1024, [self, c](boost::system::error_code ec, std::size_t n) {
                if (c->gen != self->gen) return;
                if (ec) {
                    // `error::closed` means that the WebSocket was closed by a close handshake;
                    // anything else counts as a transport error.
                    std::string reason = ec == websocket::error::closed ? "transport close" : "transport error";
                    return self->lost(c, reason, !c->connected);
                }
                self->onBytes(c, n);
            });
        });
    }

    void onBytes(const std::shared_ptr<Conn>& c, std::size_t n) {
        c->messageBytes += n;
        bool done = false, binary = false;
        c->withWs([&](auto& ws) {
            done = ws.is_message_done();
            binary = ws.got_binary();
        });
        // Checked after each part, so an oversized message is never gathered whole. With the
        // default limit of 1048576, sixteen full parts of 65536 bytes just fit; the seventeenth
        // brings the count to 1114112 and the content is dropped. Further parts are still read and
        // cleared, to find where the next message begins.
        if (c->messageBytes > options.maxPacketSize) {
            c->skipping = true;
            c->buffer.clear();
        }
        if (done) {
            if (c->skipping) {
                Log::warning("SocketIoClient: skipped a packet of " + std::to_string(c->messageBytes) +
                             " bytes (limit " + std::to_string(options.maxPacketSize) + ")");
            } else if (binary) {
                Log::warning("SocketIoClient: skipped a binary frame");
            } else {
                auto data = c->buffer.data();
                // The frame is copied out and the buffer emptied before it is handled, so nothing
                // in `onFrame` depends on the read buffer.
                std::string frame(static_cast<const char*>(data.data()), data.size());
                c->buffer.clear();
                onFrame(c, frame);
            }
            c->buffer.clear();
            c->messageBytes = 0;
            c->skipping = false;
        }
        // Handling the frame may have ended this connection, in which case no further read may be
        // started on it.
        if (c->gen == gen && !c->closed) readNext(c);
    }

    // Setting a new expiry cancels the previous wait, whose handler then returns on `ec`. An
    // interval of 25000 ms and a timeout of 20000 ms give a window of 45000 ms from the last ping;
    // other packets do not extend it.
    void armPingWatch(const std::shared_ptr<Conn>& c) {
        pingTimer.expires_after(pingWindow);
        auto self = shared_from_this();
        pingTimer.async_wait([self, c](boost::system::error_code ec) {
            if (ec || c->gen != self->gen) return;
            self->lost(c, "ping timeout", false);
        });
    }

    void onFrame(const std::shared_ptr<Conn>& c, const std::string& frame) {
        std::string error;
        auto eio = sio::decodeEio(frame, &error);
        if (!eio) {
            Log::warning("SocketIoClient: skipped a malformed packet (" + error + ")");
            return;
        }
        switch (eio->type) {
        case sio::EioType::Open: {
            // A repeated open packet is ignored, so the namespace connect is sent once per
            // connection.
            if (c->opened) return;
            auto open = sio::decodeOpen(eio->data, &error);
            if (!open) return lost(c, "bad open packet: " + error, true);
            c->opened = true;
            pingWindow = std::chrono::milliseconds(open->pingInterval + open->pingTimeout);
            armPingWatch(c);
            const nlohmann::json* auth = options.auth.is_object() ? &options.auth : nullptr;
            // The WebSocket being up is not enough to emit: the namespace is asked for here, and
            // `connected` turns true only with the answer in `onMessage`.
            send(c, sio::encodeEio(sio::EioType::Message, sio::encodeConnect(parsed.nsp, auth)));
            return;
        }
        case sio::EioType::Ping:
            // "3" is the Engine.IO pong packet.
            send(c, "3");
            armPingWatch(c);
            return;
        case sio::EioType::Close:
            return lost(c, "transport close", !c->connected);
        case sio::EioType::Message:
            return onMessage(c, eio->data);
        case sio::EioType::Pong:
        case sio::EioType::Upgrade:
        case sio::EioType::Noop:
            return;
        }
    }

    void onMessage(const std::shared_ptr<Conn>& c, std::string_view payload) {
        std::string error;
        auto p = sio::decodeSio(payload, &error);
        if (!p) {
            Log::warning("SocketIoClient: skipped a malformed packet (" + error + ")");
            return;
        }
        if (p->nsp != parsed.nsp) {
            Log::warning("SocketIoClient: skipped a packet of namespace " + p->nsp);
            return;
        }
        switch (p->type) {
        case sio::SioType::Connect: {
            // The order matters: `contains` and the type are checked before the id is read, so an
            // answer of another shape is skipped instead of throwing.
            if (!p->hasData() || !p->data.contains("sid") || !p->data["sid"].is_string()) {
                Log::warning("SocketIoClient: skipped a connect packet without a session id");
                return;
            }
            if (c->connected) return;
            c->connected = true;
            connectTimer.cancel();
            // The next loss starts again at the shortest delay and with attempt number 1.
            attempts = 0;
            {
                std::lock_guard lock(mutex);
                sid = p->data["sid"].get<std::string>();
            }
            // Stored before `isConnected`, so a thread that sees the client connected also reads a
            // generation at least this new. Both, and `sid`, are set before the notice, so its
            // handler can already call `id()` and emit.
            connectedGen = c->gen;
            isConnected = true;
            notify(connectedHandler);
            return;
        }
        case sio::SioType::Disconnect:
            // Has to be set before `lost`, which reads it to decide whether to schedule a retry.
            stopped = true;  // the server ended it on purpose: no reconnection
            return lost(c, "io server disconnect", false);
        case sio::SioType::ConnectError: {
            // Uses the "message" text of the refusal if there is one, otherwise the whole data as
            // JSON.
            std::string message = p->data.is_object() && p->data.contains("message") && p->data["message"].is_string()
                                      ? p->data["message"].get<std::string>()
                                      : sio::dumpJson(p->data);
            Log::warning("SocketIoClient: connection refused by the server: " + message);
            stopped = true;
            notify(connectErrorHandler, message);
            // The connect-error notice was raised just above, so `lost` is told to raise none.
            return lost(c, "connect error", false, /*notice=*/false);
        }
        case sio::SioType::Event: {
            if (!c->connected) {
                Log::warning("SocketIoClient: skipped an event before the namespace connect");
                return;
            }
            SocketIoEvent ev;
            ev.name = p->eventName();
            ev.args = p->eventArgs();
            std::shared_ptr<EventHandler> h;
            {
                std::lock_guard lock(mutex);
                auto it = handlers.find(ev.name);
                if (it != handlers.end()) h = it->second;
            }
            // Called after the lock's scope has ended, since `notify` takes the same mutex. An
            // event without a handler is dropped silently.
            if (h) notify(h, ev);
            return;
        }
        case sio::SioType::Ack:
        case sio::SioType::BinaryEvent:
        case sio::SioType::BinaryAck:
            Log::warning("SocketIoClient: skipped a packet of a kind this client does not use (" +
                         std::to_string(static_cast<int>(p->type)) + ")");
            return;
        }
    }

    // ---- writing ----

    void send(const std::shared_ptr<Conn>& c, std::string frame) { send(c, Outgoing(std::move(frame))); }
    // `item` is taken by value, so returning early destroys it and thereby settles its emit. If a
    // write is in progress the item only queues up, and the write handler picks it up later.
    void send(const std::shared_ptr<Conn>& c, Outgoing item) {
        if (c->closed) return;  // `item` settles as dropped
        c->out.push_back(std::move(item));
        if (!c->writing) writeNext(c);
    }

    // Writes the queue one item at a time, as a WebSocket stream allows only one write in
    // progress. When the queue is empty during disposal, this is also where the closing handshake
    // starts.
    void writeNext(const std::shared_ptr<Conn>& c) {
        if (c->out.empty() || c->closed) {
            c->writing = false;
            if (c->closeAfterWrites && !c->closed) closeGracefully(c);
            return;
        }
        c->writing = true;
        auto self = shared_from_this();
        c->withWs([&](auto& ws) {
            // The buffer only refers to the item's text, so the item must stay at the front of the
            // queue until the handler has run.
            ws.async_write(asio::buffer(c->out.front().frame), [self, c](boost::system::error_code ec, std::size_t) {
                // The outcome is settled without looking at the generation: shutdown raises it
                // while the queue still has to go out, and a lost connection leaves its last item
                // for this handler.
                if (!c->out.empty()) {
                    if (!ec) c->out.front().written();
                    c->out.pop_front();
                }
                if (ec) {
                    c->writing = false;
                    if (c->gen == self->gen) self->lost(c, "transport error", !c->connected);
                    return;
                }
                self->writeNext(c);
            });
        });
    }

    // ---- losing a connection ----

    // `duringConnect`: the attempt failed before the namespace accepted it (a connect error).
    void lost(const std::shared_ptr<Conn>& c, const std::string& reason, bool duringConnect, bool notice = true) {
        if (c->gen != gen) return;
        ++gen;  // every pending handler of this attempt is stale now
        bool wasConnected = c->connected;
        c->closeSocket();
        // What waits behind the packet being written can never go out now (the one being written
        // settles in its handler).
        while (c->out.size() > (c->writing ? 1u : 0u)) c->out.pop_back();
        connectTimer.cancel();
        pingTimer.cancel();
        // The state is cleared before the notices, so a handler already sees `connected()` false
        // and an empty `id()`.
        isConnected = false;
        {
            std::lock_guard lock(mutex);
            sid.clear();
        }
        if (wasConnected) {
            Log::info("SocketIoClient: disconnected (" + reason + ")");
            if (notice) notify(disconnectedHandler, reason);
        } else if (duringConnect && notice) {
            Log::warning("SocketIoClient: connection attempt failed: " + reason);
            notify(connectErrorHandler, reason);
        }
        // Checked after the notices, so a handler that disposes the client prevents the retry.
        if (!stopped && options.reconnection && !isDisposed) scheduleReconnect();
    }

    std::chrono::milliseconds backoff(int attempt) { return options.reconnectDelay(attempt, rng.range(0.0f, 1.0f)); }

    // `attempts` counts the retries scheduled since the last success. With a limit of 3, three
    // losses in a row schedule retries 1, 2 and 3; the next finds 3 >= 3, raises the failed notice
    // and stops.
    void scheduleReconnect() {
        if (options.reconnectionAttempts > 0 && attempts >= options.reconnectionAttempts) {
            Log::warning("SocketIoClient: reconnection attempts used up");
            stopped = true;
            notify(reconnectFailedHandler);
            return;
        }
        // Uses the count before it is raised, as `reconnectDelay` counts from 0: with the defaults
        // about 1000 ms, then 2000, then 4000, held to 5000 at most, jitter aside.
        auto delay = backoff(attempts);
        ++attempts;
        int attempt = attempts;
        unsigned expect = gen;
        reconnectTimer.expires_after(delay);
        auto self = shared_from_this();
        reconnectTimer.async_wait([self, attempt, expect](boost::system::error_code ec) {
            if (ec || self->gen != expect || self->stopped || self->isDisposed) return;
            self->notify(self->reconnectAttemptHandler, attempt);
            // The notice's handler may have disposed the client, which `startAttempt` checks
            // again.
            self->startAttempt();
        });
    }

    // ---- ending ----

    void shutdownOnIoThread() {
        {
            std::lock_guard lock(postMutex);
            acceptingPosts = false;
        }
        stopped = true;
        // Makes the resolve, connect, handshake, read and timer handlers stale. The write handler
        // goes on, so what is queued can still be sent.
        ++gen;
        connectTimer.cancel();
        pingTimer.cancel();
        reconnectTimer.cancel();
        isConnected = false;
        auto c = conn;
        conn.reset();
        // With no accepted connection there is nobody to say goodbye to, so the socket is closed
        // at once and the thread may end.
        if (!c || !c->connected || c->closed) {
            if (c) c->closeSocket();
            work.reset();
            return;
        }
        // Tell the server (after what is queued), then close; bounded so that disposal never
        // hangs on a dead peer.
        auto self = shared_from_this();
        // The timer is free for this use, since `stopped` rules out another retry.
        // `closeGracefully` cancels it when the close completes in time.
        reconnectTimer.expires_after(std::chrono::milliseconds(500));
        reconnectTimer.async_wait([self, c](boost::system::error_code ec) {
            if (ec) return;
            c->closeSocket();
            self->work.reset();
        });
        c->closeAfterWrites = true;
        // "41" is an Engine.IO message (4) carrying a Socket.IO disconnect (1). It queues behind
        // pending emits, and `closeAfterWrites` makes `writeNext` close once it is out.
        send(c, "41");
    }

    void closeGracefully(const std::shared_ptr<Conn>& c) {
        auto self = shared_from_this();
        c->withWs([&](auto& ws) {
            // The result does not matter: success or failure both end here, and if the timer came
            // first, closing and resetting again changes nothing.
            ws.async_close(websocket::close_code::normal, [self, c](boost::system::error_code) {
                self->reconnectTimer.cancel();
                c->closeSocket();
                self->work.reset();
            });
        });
    }
};

// Only prepares the address and the request target; nothing touches the network before `connect`.
// An unusable address is reported there too.
SocketIoClient::SocketIoClient(std::string url, SocketIoOptions options) : impl_(std::make_shared<Impl>()) {
    auto& i = *impl_;
    i.url = std::move(url);
    i.parsed = parseUrl(i.url);
    i.options = std::move(options);
    // The empty path is replaced first, because `front()` and `back()` need at least one
    // character. A path "ws" becomes "/ws/".
    std::string path = i.options.path.empty() ? "/socket.io/" : i.options.path;
    if (path.front() != '/') path.insert(path.begin(), '/');
    if (path.back() != '/') path.push_back('/');
    i.target = path + "?EIO=4&transport=websocket";
    // A query pair ("token", "a b") appends "&token=a%20b".
    for (auto& [k, v] : i.options.query) i.target += "&" + percentEncode(k) + "=" + percentEncode(v);
}

SocketIoClient::~SocketIoClient() { dispose(); }

void SocketIoClient::on(const std::string& event, EventHandler handler) {
    std::lock_guard lock(impl_->mutex);
    impl_->handlers[event] = std::make_shared<EventHandler>(std::move(handler));
}
// Does not wait for a call already under way: the io thread may have copied the handler before it
// was removed here.
void SocketIoClient::off(const std::string& event) {
    std::lock_guard lock(impl_->mutex);
    impl_->handlers.erase(event);
}
void SocketIoClient::onConnected(std::function<void()> handler) {
    std::lock_guard lock(impl_->mutex);
    impl_->connectedHandler = std::make_shared<std::function<void()>>(std::move(handler));
}
void SocketIoClient::onDisconnected(std::function<void(const std::string&)> handler) {
    std::lock_guard lock(impl_->mutex);
    impl_->disconnectedHandler = std::make_shared<std::function<void(const std::string&)>>(std::move(handler));
}
void SocketIoClient::onReconnectAttempt(std::function<void(int)> handler) {
    std::lock_guard lock(impl_->mutex);
    impl_->reconnectAttemptHandler = std::make_shared<std::function<void(int)>>(std::move(handler));
}
void SocketIoClient::onConnectError(std::function<void(const std::string&)> handler) {
    std::lock_guard lock(impl_->mutex);
    impl_->connectErrorHandler = std::make_shared<std::function<void(const std::string&)>>(std::move(handler));
}
void SocketIoClient::onReconnectFailed(std::function<void()> handler) {
    std::lock_guard lock(impl_->mutex);
    impl_->reconnectFailedHandler = std::make_shared<std::function<void()>>(std::move(handler));
}

bool SocketIoClient::connect() {
    auto& i = *impl_;
    // The exchange lets only one caller start the client, even when several call at once.
    if (i.isDisposed || i.started.exchange(true)) return false;
    if (!i.parsed.ok) {
        Log::error("SocketIoClient: cannot use the address " + i.url);
        return false;
    }
    i.work.emplace(i.ioc.get_executor());
    auto impl = impl_;
    // Posted rather than called, so that the attempt's state is touched on the io thread from the
    // start.
    asio::post(i.ioc, [impl] { impl->startAttempt(); });
    i.thread = std::thread([impl] { impl->ioc.run(); });
    i.ioThreadId = i.thread.get_id();
    return true;
}

// True means the packet was accepted for sending, not that it was written; `emitAsync` reports
// that outcome.
bool SocketIoClient::emit(const std::string& event, const nlohmann::json& arg) {
    return emitFrame(event, sio::encodeEvent(impl_->parsed.nsp, event, arg), nullptr);
}

EmitOperationPtr SocketIoClient::emitAsync(const std::string& event, const nlohmann::json& arg) {
    auto op = std::make_shared<EmitOperation>();
    emitFrame(event, sio::encodeEvent(impl_->parsed.nsp, event, arg), op);
    return op;
}

EmitOperationPtr SocketIoClient::emitText(const std::string& event, std::string_view jsonText) {
    auto op = std::make_shared<EmitOperation>();
    std::string error;
    auto payload = sio::encodeEventText(impl_->parsed.nsp, event, jsonText, &error);
    if (!payload) {
        Log::warning("SocketIoClient: emit \"" + event + "\" dropped: its argument is " + error);
        // The completion is queued for the main thread, so returning an already settled operation
        // is fine.
        op->settle(false, "the argument is " + error);
        return op;
    }
    emitFrame(event, std::move(*payload), op);
    return op;
}

// Shared end of all emits. Once `item` exists, any path that does not hand it on destroys it,
// which settles `op` as dropped.
bool SocketIoClient::emitFrame(const std::string& event, std::string payload, const EmitOperationPtr& op) {
    auto& i = *impl_;
    if (i.isDisposed || !i.isConnected) {
        Log::warning("SocketIoClient: emit \"" + event + "\" failed: not connected");
        if (op) op->settle(false, "not connected");
        return false;
    }
    Outgoing item(sio::encodeEio(sio::EioType::Message, payload), op);
    // Ties the emit to the connection that is up now. If that one is lost and another accepted
    // before the posted task runs, the numbers differ and the packet is dropped rather than sent
    // on the new connection.
    unsigned gen = i.connectedGen;
    if (std::this_thread::get_id() == i.ioThreadId.load()) {
        // From a handler: straight into the write queue, no hop through the queue of work.
        auto c = i.conn;
        // `conn` may be read directly only because this is the io thread.
        if (c && c->gen == gen && c->connected) i.send(c, std::move(item));
        return true;  // otherwise `item` settles as dropped here
    }
    auto impl = impl_;
    std::lock_guard lock(i.postMutex);
    if (!i.acceptingPosts) return false;  // disposed meanwhile: `item` settles as dropped
    // The lambda is mutable so that `item` can be moved out of it.
    asio::post(i.ioc, [impl, gen, item = std::move(item)]() mutable {
        auto c = impl->conn;
        if (!c || c->gen != gen || !c->connected) {
            Log::warning("SocketIoClient: an emit was dropped: the connection ended before it went out");
            return;  // `item` settles as dropped
        }
        impl->send(c, std::move(item));
    });
    return true;
}

bool SocketIoClient::connected() const { return impl_->isConnected && !impl_->isDisposed; }

bool SocketIoClient::stopped() const { return impl_->stopped || impl_->isDisposed; }

// Returns a copy made under the lock, because the io thread changes `sid`.
std::string SocketIoClient::id() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->sid;
}

bool SocketIoClient::disposed() const { return impl_->isDisposed; }

void SocketIoClient::dispose() {
    auto& i = *impl_;
    // The flag takes effect at once: from here `notify` starts no further handler, even before the
    // io thread gets to the shutdown. On the io thread a second call returns without waiting,
    // since it would wait for itself while another thread may hold `joinMutex` in the join.
    if (i.isDisposed.exchange(true)) {
        // A second call from another thread still waits for the first one's thread to end.
        if (std::this_thread::get_id() != i.ioThreadId.load()) {
            std::lock_guard lock(i.joinMutex);
            if (i.thread.joinable()) i.thread.join();
        }
        return;
    }
    i.isConnected = false;
    // Without a `connect` there is no thread to end.
    if (!i.started) return;
    auto impl = impl_;
    asio::post(i.ioc, [impl] { impl->shutdownOnIoThread(); });
    std::lock_guard lock(i.joinMutex);
    if (std::this_thread::get_id() == i.ioThreadId.load()) {
        // Called by a handler: the thread ends by itself once the handler returns.
        if (i.thread.joinable()) i.thread.detach();
        return;
    }
    if (i.thread.joinable()) i.thread.join();
}

}  // namespace eng
