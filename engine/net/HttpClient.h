#pragma once
// HTTP(S) requests on libcurl's multi interface, driven by the frame loop.
//
// - Make a request (`HttpRequest::get/post/head/bundle`), set headers, body, time-out and an
//   optional certificate hook, then `send()` it. `HttpClient::pump()` (main thread; never blocks)
//   moves every transfer on and completes the finished ones, so a routine that awaits a request
//   (an AsyncOperation) resumes on the main thread, at most once per frame. The client installs
//   it as a frame hook (begin of frame) itself, once per process, when it is first used: callers
//   that run frames need nothing more; tools and tests without frames call it by hand.
// - A request is held by std::shared_ptr and by the client while it runs: it outlives whoever
//   started it. Results are read on the main thread after `isDone()`.
// - Outcome: Success (completed, status < 400), ConnectionError (no connection, TLS or certificate
//   failure, time-out, abort, a cut transfer), ProtocolError (status >= 400; the body still
//   arrives), DataProcessingError (the reply could not be stored or failed its checks).
// - Certificates are always checked against the system store, plus the extra CA file of
//   `setExtraCaFile` (tests); the store is parsed once and shared by every connection, and again
//   when that setting or the extra file's content changes. A request's certificate hook sees the peer's certificates and the
//   standard check's verdict and may refuse; it can never accept what the standard check refused.
//   It runs inside the handshake, before any request byte is sent, on the main thread (inside
//   pump), on every hooked request (those never reuse a connection or a TLS session).
// - Bundle mode (`HttpRequest::bundle`): the file of a URL and a 128-bit version hash lives in an
//   on-disk cache; a miss downloads into "<entry>.part", checks it and publishes it by rename, so a
//   failed or cut download never leaves a bad entry; a cut transfer is resumed with a Range
//   request (at once, a few times, and by a later request for the same entry). The body reaches
//   the .part through a writer thread of its own (it touches only that file), so the pump never
//   waits on the disk; results and callbacks stay on the main thread. With an expected
//   SHA-256 the body is hashed as it is written (read back only for a .part left by an earlier
//   request), and a cache hit is hashed too (a chunk per pump) before it is used: an entry that no
//   longer matches, even at the same length, is removed and downloaded again.
// - Limits (`HttpLimits`): every request starts from `HttpClient::defaultLimits()` (a connect
//   time-out, a low-speed limit, a cap on a reply held in memory) and may change them with
//   `setLimits` before send. A bundle's expected size is enforced while it downloads. A reply past
//   a cap fails as a DataProcessingError whose error names the cap.
// - Only "http:" and "https:" addresses are requested (redirects too); any other scheme fails as a
//   ConnectionError without touching the network or the file system.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/base/AsyncOperation.h"

namespace eng {

enum class HttpMethod { Get, Post, Head };

enum class HttpResult { InProgress, Success, ConnectionError, ProtocolError, DataProcessingError };
const char* toString(HttpResult result);

// What a certificate hook is shown, once per TLS handshake of its request.
struct CertificateCheck {
    std::string host;               // host of the request's address
    bool standardCheckPassed = false;  // chain to a trusted root, validity, host name
    std::string standardError;      // why it did not pass (empty when it did)
    std::vector<unsigned char> leafDer;
    std::string leafPem;
    std::vector<std::vector<unsigned char>> chainDer;  // leaf first
};
// Returns true to accept. Exceptions count as a refusal.
using CertificateHook = std::function<bool(const CertificateCheck&)>;

// Limits of one request. The defaults suit the game's servers; a caller with other needs sets its
// own per request (`HttpRequest::setLimits`) or process-wide (`HttpClient::setDefaultLimits`).
struct HttpLimits {
    // Seconds to open the connection (TCP and TLS handshake); 0: libcurl's own (300 s).
    double connectTimeout = 15;
    // A transfer slower than `lowSpeedBytesPerSecond` for `lowSpeedSeconds` in a row fails as a
    // ConnectionError (a stalled or trickling reply ends). `lowSpeedSeconds` 0: no such limit.
    // A server that thinks longer than this before answering counts as stalled too.
    std::uint32_t lowSpeedBytesPerSecond = 64;
    double lowSpeedSeconds = 30;
    // Bytes of a reply kept in memory (`data()`: a plain request's body, a bundle's error reply);
    // 0: no cap. A larger reply is refused as soon as its Content-Length or its bytes pass the cap.
    std::uint64_t maxReplyBytes = 32ull << 20;
};

struct BundleOptions {
    std::string versionHash;                  // 32 hex digits (case does not matter)
    std::filesystem::path cacheDir;           // empty: Paths::dataDir() / "bundles"
    // The content checks of one bundle request; all are optional and checked before publishing.
    // The size is also enforced during the transfer: a reply that announces another size, or whose
    // bytes pass it, fails at once and its partial file is removed.
    std::optional<std::uint64_t> expectedSize;
    std::string expectedSha256;               // hex; checked before publishing, when given
};

class HttpRequest : public AsyncOperation, public std::enable_shared_from_this<HttpRequest> {
public:
    static std::shared_ptr<HttpRequest> get(std::string url);
    static std::shared_ptr<HttpRequest> head(std::string url);
    static std::shared_ptr<HttpRequest> post(std::string url, std::string body = {});
    static std::shared_ptr<HttpRequest> bundle(std::string url, BundleOptions options);
    ~HttpRequest() override;

    // Before send. A header is kept in the order first set; setting it again replaces its value.
    // A name or value with CR or LF (or a bad name) is refused: false, an error in the log, and
    // the request then fails when sent, with that error.
    bool setHeader(std::string_view name, std::string_view value);
    void setBody(std::string bytes);
    void setTimeout(double seconds);  // whole request; 0 (the default): none
    void setLimits(const HttpLimits& limits);
    const HttpLimits& limits() const;
    void setCertificateHook(CertificateHook hook);

    // Main thread. False when already sent. Failures found at once still complete in the pump.
    bool send();
    // Main thread. Ends a running request as a ConnectionError ("Request aborted").
    void abort();

    const std::string& url() const;
    HttpMethod method() const;
    bool isSent() const;

    // After isDone().
    HttpResult result() const;
    bool isError() const { return result() != HttpResult::Success && result() != HttpResult::InProgress; }
    const std::string& error() const;  // empty on success
    long responseCode() const;          // 0 when no HTTP reply came (or a cache hit)
    const std::vector<std::pair<std::string, std::string>>& responseHeaders() const;
    std::optional<std::string> responseHeader(std::string_view name) const;  // any case; the last
    const std::string& data() const;  // raw reply bytes (for bundles: only an error reply's)
    std::string text() const;         // the reply as UTF-8, invalid bytes as U+FFFD

    // Any time.
    std::uint64_t downloadedBytes() const;
    float downloadProgress() const;  // 0..1; 0 while the total is unknown

    // Bundle mode.
    const std::filesystem::path& bundlePath() const;  // the cache entry, after success
    bool fromCache() const;
    int resumeCount() const;  // Range requests made to continue a cut transfer

    // How many times the certificate hook ran (tests).
    int certificateChecks() const;

    struct Impl;
    Impl& impl() { return *impl_; }

private:
    HttpRequest(HttpMethod method, std::string url);
    std::unique_ptr<Impl> impl_;
};

using HttpRequestPtr = std::shared_ptr<HttpRequest>;

class HttpClient {
public:
    // Main thread, once per frame: moves transfers on and completes finished requests.
    static void pump();
    // Blocks up to `timeoutMs` for network activity of running requests (tools, tests,
    // benchmarks; never from a frame). Returns at once when nothing runs.
    static void wait(int timeoutMs);
    static std::size_t activeCount();

    // Main thread. The limits new requests start from (see HttpLimits for the defaults).
    static void setDefaultLimits(const HttpLimits& limits);
    static HttpLimits defaultLimits();

    // Process-wide: an extra CA file (PEM) trusted besides the system store, for HTTPS and WSS.
    static void setExtraCaFile(std::filesystem::path path);
    static std::filesystem::path extraCaFile();

    // Where bundles are cached by default.
    static std::filesystem::path defaultBundleDir();
};

}  // namespace eng
