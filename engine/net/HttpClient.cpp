/*
 * Runs HTTP requests and cached bundle downloads on one curl multi handle, which HttpClient::pump
 * moves forward on the main thread. A sent request goes to curl straight away, or, for a bundle,
 * first through the cache lookup and a claim on its cache entry. Curl's callbacks fill the
 * request's Impl; pump hands each ended transfer to onDone, which retries, resumes, fails or
 * passes a bundle on to be checked and published. Ended requests collect in a ready list, and pump
 * completes them last, when its own bookkeeping is done. The shared Client has no lock, so the
 * calls belong on the main thread; the one other thread here writes a bundle's bytes to disk.
 */
#include "engine/net/HttpClient.h"

#include <curl/curl.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>

#include "engine/base/Log.h"
#include "engine/base/MainThread.h"
#include "engine/base/Paths.h"
#include "engine/core/Engine.h"
#include "engine/net/NetTls.h"
#include "engine/net/Utf8.h"

namespace fs = std::filesystem;

namespace eng {

const char* toString(HttpResult result) {
    switch (result) {
    case HttpResult::InProgress: return "InProgress";
    case HttpResult::Success: return "Success";
    case HttpResult::ConnectionError: return "ConnectionError";
    case HttpResult::ProtocolError: return "ProtocolError";
    case HttpResult::DataProcessingError: return "DataProcessingError";
    }
    // Reached for a value outside the enum. The switch has no default, so a compiler can warn when
    // an enumerator is added without a name here.
    return "?";
}

namespace {

// Resumes within one request. When they are used up the .part stays on disk, so a later request
// for the same bundle can continue it.
constexpr int kMaxResumes = 3;
// With the 1 MiB reads of continueVerify this is eight reads per pump; a 100 MiB file takes 13
// pumps.
constexpr std::size_t kVerifyChunk = 8u << 20;  // bytes hashed per pump

// The casts matter: std::tolower is undefined for negative values, which a plain char holding a
// byte above 127 can be.
bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Returns a view into the argument, valid as long as those characters are. Line ends are stripped
// at the back because curl passes header lines with their CR LF.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

// High half of the byte first, so 0xAF gives "af". The digits must stay lower case: the results
// are compared as plain strings with hashes that lowerHex normalised.
std::string toHex(const unsigned char* p, std::size_t n) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    out.reserve(n * 2);
    for (std::size_t i = 0; i < n; ++i) {
        out.push_back(digits[p[i] >> 4]);
        out.push_back(digits[p[i] & 15]);
    }
    return out;
}

// Gives 64 digits. Used to turn an address into a directory name that holds no characters special
// to the file system.
std::string sha256Hex(std::string_view data) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(data.data(), data.size(), md, &len, EVP_sha256(), nullptr);
    return toHex(md, len);
}

// Returns an empty string for a wrong length or a character that is not a hex digit, which send()
// takes as a refusal. Lower-casing makes "AB.." and "ab.." name the same cache file and compare
// equal to toHex output.
std::string lowerHex(std::string_view s, std::size_t digits) {
    if (s.size() != digits) return {};
    std::string out;
    for (char c : s) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) return {};
        out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
    return out;
}

// Hosts on this machine never go through a proxy, whatever the environment says.
std::string noProxyList() {
    // Setting CURLOPT_NOPROXY makes curl ignore the environment's own list, so that list has to be
    // appended here to keep its effect.
    std::string list = "localhost,127.0.0.1,::1";
    for (const char* var : {"no_proxy", "NO_PROXY"}) {
        // The first variable that is set and not empty wins, the lower-case name before the
        // upper-case one; the two are not merged.
        if (const char* v = std::getenv(var); v && *v) {
            list += ",";
            list += v;
            break;
        }
    }
    return list;
}

// The whole trimmed text must be one decimal number that fits. " 12 " gives 12; "", "*", "12x",
// "-1" and a value over 64 bits give nothing.
std::optional<std::uint64_t> parseU64(std::string_view s) {
    s = trim(s);
    std::uint64_t v = 0;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || ptr != s.data() + s.size()) return std::nullopt;
    return v;
}

// A bundle's body goes to its file on a thread of its own, so the pump that moves the transfer
// never waits on the disk (the kernel's copy into the page cache, or a stall while dirty pages are
// written back): about half of a local download's time. The bytes are copied into blocks handed
// over in order; the main thread waits only when kMaxQueuedBlocks are still unwritten. A failed
// write shows at the next `write` or at `close`. The thread touches nothing but the file.
class FileWriter {
public:
    // Takes over the file once construction succeeds. If the thread cannot be started the
    // constructor throws, the destructor does not run, and the caller still has to close the file.
    explicit FileWriter(std::FILE* file) : file_(file), thread_([this] { run(); }) {}
    ~FileWriter() { close(); }
    FileWriter(const FileWriter&) = delete;
    FileWriter& operator=(const FileWriter&) = delete;

    // Main thread. False once any write failed (nothing more is taken).
    bool write(const char* p, std::size_t n) {
        // Relaxed order is enough because the flag guards no other data; seeing it late means some
        // more bytes are queued and then discarded.
        if (failed_.load(std::memory_order_relaxed)) return false;
        while (n > 0) {
            // The capacity is zero for the first block and after a hand-over that found no spare
            // one. Reserving the full size up front avoids regrowth while it fills.
            if (block_.capacity() == 0) block_.reserve(kBlockBytes);
            // Fills the block exactly to its limit. With 1,000,000 of 1,048,576 bytes used and
            // 100,000 arriving, 48,576 go in, the block is handed over, and 51,424 start the next
            // one.
            std::size_t take = std::min(n, kBlockBytes - block_.size());
            block_.insert(block_.end(), p, p + take);
            p += take;
            n -= take;
            if (block_.size() == kBlockBytes) handOver();
        }
        return !failed_.load(std::memory_order_relaxed);
    }
    // Main thread. Writes what is queued, closes the file; false when any write or the close failed.
    bool close() {
        // Makes a second call harmless, such as the destructor's after an explicit close: the
        // thread is not joined again and the earlier outcome is repeated.
        if (!file_) return !failed_;
        // The last, partly filled block must be queued before closing_ is set, because the thread
        // leaves as soon as it sees closing_ with an empty queue.
        if (!block_.empty()) handOver();
        {
            // Set under the mutex so the change cannot fall between the thread's test of its
            // condition and its going to sleep, which would lose the wake-up and hang the join.
            std::lock_guard lock(mutex_);
            closing_ = true;
        }
        wake_.notify_all();
        // The thread uses file_ up to its final flush, so the join has to come before fclose.
        thread_.join();
        if (std::fclose(file_) != 0) failed_ = true;
        file_ = nullptr;
        return !failed_;
    }

private:
    static constexpr std::size_t kBlockBytes = 1u << 20;
    // Bounds memory: eight queued blocks, one being filled, one being written and two spares make
    // about 12 MiB per download, however slow the disk is.
    static constexpr std::size_t kMaxQueuedBlocks = 8;

    void handOver() {
        std::unique_lock lock(mutex_);
        // The one place where a slow disk holds up the main thread. It relies on run() continuing
        // to take blocks even after a write has failed.
        space_.wait(lock, [&] { return queue_.size() < kMaxQueuedBlocks; });
        queue_.push_back(std::move(block_));
        block_ = {};
        if (!spare_.empty()) {
            block_ = std::move(spare_.back());  // reuse a written block's memory
            spare_.pop_back();
        }
        lock.unlock();
        wake_.notify_one();
    }
    void run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            // Either new work or closing ends the wait. The queue is looked at first afterwards,
            // so closing still drains what was queued.
            wake_.wait(lock, [&] { return !queue_.empty() || closing_; });
            if (queue_.empty()) break;  // closing, all written
            std::vector<char> block = std::move(queue_.front());
            queue_.pop_front();
            // The write happens without the mutex; otherwise handOver would wait for the disk each
            // time, and the thread would gain nothing.
            lock.unlock();
            // After a failure, blocks are still taken but no longer written, so the queue keeps
            // emptying and handOver cannot wait for ever.
            if (!failed_ && std::fwrite(block.data(), 1, block.size(), file_) != block.size()) failed_ = true;
            // clear() keeps the capacity, which is what makes the block worth keeping as a spare.
            block.clear();
            lock.lock();
            // Two spares cover the usual back and forth; further blocks are freed so a burst does
            // not hold its memory until the end.
            if (spare_.size() < 2) spare_.push_back(std::move(block));
            space_.notify_one();
        }
        lock.unlock();
        // Pushes out what stdio still buffers while on this thread, so the fclose on the main
        // thread has little left to do.
        if (!failed_ && std::fflush(file_) != 0) failed_ = true;
    }

    std::FILE* file_;
    std::vector<char> block_;  // main thread's block being filled
    // Guards queue_, spare_ and closing_. block_ belongs to the main thread, and file_ to the
    // writer thread until it is joined.
    std::mutex mutex_;
    std::condition_variable wake_, space_;
    std::deque<std::vector<char>> queue_;
    std::vector<std::vector<char>> spare_;
    bool closing_ = false;
    // Atomic because both threads read and set it without the mutex. Once true it stays true.
    std::atomic<bool> failed_{false};
    std::thread thread_;  // last: starts once the rest is set up
};

}  // namespace

// Curl's callbacks hold a plain pointer to this struct, so it has to stay alive and in place while
// a transfer runs. The reference in Client::active sees to that, even when the caller lets go of
// the request.
struct HttpRequest::Impl {
    HttpRequest* self = nullptr;
    HttpMethod method;
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    // Set when setHeader refuses a header, and not cleared by a later good one: send() then ends
    // the request with this text instead of sending it without the header.
    std::string headerError;
    std::string body;
    double timeout = 0;
    HttpLimits limits;
    CertificateHook hook;
    bool sent = false;

    // Stays InProgress until the request ends. It is set before complete() runs, which happens in
    // a pump, so for a while a request has a result but is not completed.
    HttpResult result = HttpResult::InProgress;
    std::string error;
    long status = 0;
    std::string statusLine;
    std::vector<std::pair<std::string, std::string>> responseHeaders;
    std::string data;
    std::uint64_t downloaded = 0;  // this request, all attempts
    float progress = 0;

    CURL* easy = nullptr;
    curl_slist* slist = nullptr;
    // Curl writes its detailed message here during a transfer, so the buffer lives in the request
    // and not on a stack. Empty when curl had nothing to add to the plain error code.
    char errbuf[CURL_ERROR_SIZE] = {};
    int certChecks = 0;
    bool hookRefused = false;
    bool freshRetry = false;  // retried once on a new connection (a kept one had died)
    std::string noProxy;

    // Bundle mode.
    bool isBundle = false;
    BundleOptions bundle;
    fs::path entry, part;
    std::unique_ptr<FileWriter> file;  // the .part being written
    std::uint64_t resumeFrom = 0;  // bytes already in the .part when this attempt began
    int resumes = 0;
    // Limits starting over to one time, so a server whose sizes do not add up cannot keep a
    // request looping.
    bool restartedFromZero = false;
    bool bodyStarted = false;
    // Set when the reply is an HTTP error: its body goes to `data`, under the memory cap, and not
    // into the .part.
    bool errorBodyToMemory = false;
    // Body bytes this attempt handed to the writer; resumeFrom + attemptBytes is how long the
    // .part will be once they are written.
    std::uint64_t attemptBytes = 0;
    std::string writeError;     // why a write callback stopped the transfer
    bool dropPart = false;      // ... and the .part holds content that must not be resumed
    bool fromCache = false;
    bool ownsEntry = false;  // this request is the one downloading `entry`
    fs::path publishedPath;

    // Content hash check before publishing, and of a cache entry before it is used.
    std::ifstream verifyIn;
    // Also the sign that a check is running: continueVerify does nothing when it is null, and
    // finish uses it to tell whether there is a check to tear down.
    EVP_MD_CTX* verifyMd = nullptr;
    bool checkingCache = false;  // verifyIn reads the cache entry, not a finished download
    // The body hashed as it is written, while it covers the .part from byte 0 (saves reading the
    // file again after the download).
    EVP_MD_CTX* streamMd = nullptr;
    // Must equal the size of the .part for the running digest to count. 400 hashed bytes and a
    // file of 1000 mean the digest lacks the rest, and the file is read back instead.
    std::uint64_t streamedBytes = 0;

    ~Impl() {
        if (slist) curl_slist_free_all(slist);
        if (verifyMd) EVP_MD_CTX_free(verifyMd);
        if (streamMd) EVP_MD_CTX_free(streamMd);
    }
    void dropStream() {
        if (streamMd) EVP_MD_CTX_free(streamMd);
        streamMd = nullptr;
        streamedBytes = 0;
    }

    // With duplicates the last one wins. onDone relies on this when it appends a Content-Range of
    // its own after the server's.
    std::optional<std::string> header(std::string_view name) const {
        std::optional<std::string> found;
        for (auto& [k, v] : responseHeaders)
            if (equalsNoCase(k, name)) found = v;
        return found;
    }
};

namespace {

struct Client {
    CURLM* multi = nullptr;
    std::vector<HttpRequestPtr> active;     // in curl's hands (or verifying)
    std::vector<HttpRequestPtr> ready;      // complete at the next pump
    std::vector<HttpRequestPtr> verifying;  // bundle content hash being computed
    // Entries with a download under way. An entry is added together with its request's ownsEntry
    // flag and removed in releaseEntry.
    std::set<fs::path> entriesInFlight;
    // Requests that want an entry another request is downloading. They are in neither `active` nor
    // `ready`, so abort() and activeCount() look here separately.
    std::map<fs::path, std::vector<HttpRequestPtr>> waitingForEntry;
    // Stops a nested pump, for instance from a certificate hook, which runs inside
    // curl_multi_perform.
    bool pumping = false;
    HttpLimits defaults;
    unsigned caGeneration = 0;
    bool staleConnections = false;  // kept connections were verified under another CA setting

    // Runs at the first use of client(), which the HttpRequest constructor makes, so the frame
    // hook is in place before anything can be sent.
    Client() {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        multi = curl_multi_init();
        // The one frame pump of the process (hooks outlive engine resets): whoever sends requests
        // relies on it, and tools that run no frames pump by hand.
        Engine::addHook(FrameStage::BeginFrame, [] { HttpClient::pump(); });
    }
    ~Client() {
        // Process exit: drop what still runs without completing it.
        for (auto& r : active) {
            // A handle has to leave the multi handle before its cleanup. Setting it to null keeps
            // the HttpRequest destructor from cleaning it up a second time.
            auto& i = r->impl();
            if (i.easy) {
                curl_multi_remove_handle(multi, i.easy);
                curl_easy_cleanup(i.easy);
                i.easy = nullptr;
            }
        }
        active.clear();
        curl_multi_cleanup(multi);
    }
};

// Built on first use, so requests made during static initialisation do not depend on the order of
// other globals.
Client& client() {
    static Client c;
    return c;
}

// Matches by the Impl's address. This may drop the last reference and destroy the request, so a
// caller that goes on using it must hold one of its own.
void removeFrom(std::vector<HttpRequestPtr>& list, HttpRequest::Impl* impl) {
    list.erase(std::remove_if(list.begin(), list.end(), [&](const HttpRequestPtr& r) { return &r->impl() == impl; }),
               list.end());
}

// Returns a reference of its own, which keeps the request alive while lists are changed. Null when
// the request is not in `active`.
HttpRequestPtr findActive(HttpRequest::Impl* impl) {
    for (auto& r : client().active)
        if (&r->impl() == impl) return r;
    return nullptr;
}

// ---- curl callbacks (all run on the main thread, inside curl_multi_perform) ----

size_t onHeader(char* p, size_t size, size_t n, void* ud) {
    auto* r = static_cast<HttpRequest::Impl*>(ud);
    std::string_view line(p, size * n);
    std::string_view t = trim(line);
    // Headers of an earlier response must go: after a redirect, its Content-Length would otherwise
    // be mistaken for that of the final reply.
    if (t.rfind("HTTP/", 0) == 0) {
        r->statusLine = std::string(t);
        r->responseHeaders.clear();  // a new response (redirect, 100 Continue)
    } else if (auto colon = t.find(':'); colon != std::string_view::npos && colon > 0) {
        // Splits at the first colon, so "Date: 10:20:30" gives the value "10:20:30". Lines without
        // a colon or with nothing before it are skipped.
        r->responseHeaders.emplace_back(std::string(trim(t.substr(0, colon))), std::string(trim(t.substr(colon + 1))));
    }
    // Any other return value makes curl abort the transfer, so skipped lines also report their
    // full length.
    return size * n;
}

// The whole size a reply announces: a 206's Content-Range total, otherwise its Content-Length.
std::optional<std::uint64_t> announcedTotal(const HttpRequest::Impl* r, long status) {
    // A 206's Content-Length covers just the part sent. For "bytes 400-999/1000" it is 600, while
    // the file has 1000 bytes.
    if (status == 206) {
        if (auto range = r->header("Content-Range")) {
            auto slash = range->rfind('/');
            if (slash != std::string::npos) return parseU64(std::string_view(*range).substr(slash + 1));
        }
        // No fallback to Content-Length here, as it would be taken for the whole size. An unknown
        // total, written "*", gives nothing as well.
        return std::nullopt;
    }
    if (auto len = r->header("Content-Length")) return parseU64(*len);
    return std::nullopt;
}

std::string replyTooLarge(std::uint64_t cap) {
    return "reply is larger than the limit of " + std::to_string(cap) + " bytes held in memory";
}

// Appends reply bytes to `data`, within the request's cap.
bool keepInMemory(HttpRequest::Impl* r, const char* p, std::size_t len) {
    // Zero means no limit.
    std::uint64_t cap = r->limits.maxReplyBytes;
    if (cap) {
        bool over = r->data.size() + len > cap;
        // On the first bytes the announced length is judged as well: with a cap of 1000 and a
        // Content-Length of 5000 the reply is refused at once, not after 1000 bytes have been
        // gathered.
        if (!over && r->data.empty())
            if (auto announced = r->header("Content-Length"))
                over = parseU64(*announced).value_or(0) > cap;
        if (over) {
            r->writeError = replyTooLarge(cap);
            // Swapping with an empty string gives the memory back; clear() would keep it reserved.
            std::string().swap(r->data);
            return false;
        }
    }
    r->data.append(p, len);
    return true;
}

// The expected size of a bundle is the one place its length is judged during the transfer.
bool withinExpectedSize(HttpRequest::Impl* r, std::uint64_t bytesAfterWrite) {
    const auto& expected = r->bundle.expectedSize;
    // Passes when no size is expected. Exactly the expected size is fine; too few bytes can be
    // judged only at the end, in checkBundle.
    if (!expected || bytesAfterWrite <= *expected) return true;
    r->writeError = "download is larger than its expected " + std::to_string(*expected) + " bytes";
    // The bytes on disk belong to some other content, so onDone deletes them and no later request
    // resumes from them.
    r->dropPart = true;
    return false;
}

bool isHttpUrl(std::string_view url) {
    auto starts = [&](std::string_view prefix) {
        return url.size() >= prefix.size() && equalsNoCase(url.substr(0, prefix.size()), prefix);
    };
    return starts("http://") || starts("https://");
}

// First body bytes of a bundle attempt: decide where they go.
bool startBundleBody(HttpRequest::Impl* r) {
    long status = 0;
    curl_easy_getinfo(r->easy, CURLINFO_RESPONSE_CODE, &status);
    // An error page must not be appended to the .part, where it would spoil a partial download
    // that can still be resumed.
    if (status >= 400) {
        r->errorBodyToMemory = true;
        return true;
    }
    if (r->resumeFrom > 0) {
        if (status == 206) {
            auto range = r->header("Content-Range");
            // The start of the range is the number between the space and the dash: "bytes
            // 400-999/1000" gives 400. The largest value stands for a missing or unreadable one,
            // as it matches no real offset.
            std::uint64_t start = UINT64_MAX;
            if (range) {
                auto s = std::string_view(*range);
                auto sp = s.find(' ');
                auto dash = s.find('-');
                if (sp != std::string_view::npos && dash != std::string_view::npos && dash > sp)
                    start = parseU64(s.substr(sp + 1, dash - sp - 1)).value_or(UINT64_MAX);
            }
            // Appending at any other offset would leave a gap or repeat bytes. dropPart is not
            // set, so what was there stays on disk.
            if (start != r->resumeFrom) {
                r->writeError = "resumed download answered with an unexpected range";
                return false;
            }
        } else {
            // Has to happen before the file is opened: zero selects "wb", which empties the old
            // .part, and also restarts the size check, the progress and the digest.
            r->resumeFrom = 0;  // the server sent the whole file: start over
        }
    }
    // Compares the announced size before the file is opened, so a wrong file is turned down
    // without downloading it.
    if (r->bundle.expectedSize) {
        auto total = announcedTotal(r, status);
        if (total && *total != *r->bundle.expectedSize) {
            r->writeError = "the server announces " + std::to_string(*total) + " bytes, expected " +
                            std::to_string(*r->bundle.expectedSize);
            r->dropPart = true;
            return false;
        }
    }
    std::FILE* f = std::fopen(r->part.c_str(), r->resumeFrom > 0 ? "ab" : "wb");
    if (!f) {
        r->writeError = "cannot write " + r->part.string();
        return false;
    }
    try {
        r->file = std::make_unique<FileWriter>(f);
    } catch (const std::exception& e) {  // no thread to be had
        // The FileWriter was not constructed, so nobody else closes the file.
        std::fclose(f);
        r->writeError = "cannot write " + r->part.string() + ": " + e.what();
        return false;
    }
    // Hash as the bytes come when they start the file, or continue what this request hashed so far.
    if (r->resumeFrom == 0) r->dropStream();
    if (!r->bundle.expectedSha256.empty() && r->resumeFrom == 0) {
        r->streamMd = EVP_MD_CTX_new();
        // Without a running digest the download still works: checkBundle then reads the finished
        // file back to hash it.
        if (r->streamMd && EVP_DigestInit_ex(r->streamMd, EVP_sha256(), nullptr) != 1) r->dropStream();
    } else if (r->streamedBytes != r->resumeFrom) {
        // If this request hashed 400 bytes and resumes at 400, the digest goes on. With a .part
        // left by an earlier request it hashed 0 of 400, so a digest would not cover the start of
        // the file.
        r->dropStream();
    }
    return true;
}

size_t onWrite(char* p, size_t size, size_t n, void* ud) {
    auto* r = static_cast<HttpRequest::Impl*>(ud);
    size_t len = size * n;
    // Counted before any check, so bytes that are then refused, and the bodies of error replies,
    // are included.
    r->downloaded += len;
    // Returning less than was offered makes curl stop with CURLE_WRITE_ERROR. The real reason is
    // in writeError, which onDone prefers over curl's text.
    if (!r->isBundle) return keepInMemory(r, p, len) ? len : 0;
    if (!r->bodyStarted) {
        r->bodyStarted = true;
        if (!startBundleBody(r)) return 0;
    }
    if (r->errorBodyToMemory) return keepInMemory(r, p, len) ? len : 0;
    // Must follow startBundleBody, which may have set resumeFrom back to zero. With 400 resumed,
    // 500 written and 200 arriving, the length judged is 1100.
    if (!withinExpectedSize(r, r->resumeFrom + r->attemptBytes + len)) return 0;
    if (!r->file->write(p, len)) {
        r->writeError = "cannot write " + r->part.string();
        r->dropStream();
        return 0;
    }
    if (r->streamMd) {
        // Hashes what was queued, not what reached the disk. onDone closes the writer and looks at
        // its result before this digest is used.
        EVP_DigestUpdate(r->streamMd, p, len);
        r->streamedBytes += len;
    }
    r->attemptBytes += len;
    return len;
}

int onProgress(void* ud, curl_off_t dltotal, curl_off_t dlnow, curl_off_t, curl_off_t) {
    auto* r = static_cast<HttpRequest::Impl*>(ud);
    // The total is zero while the size is unknown; the last progress then stands.
    if (dltotal > 0) {
        double base = static_cast<double>(r->resumeFrom);
        // Curl counts just this attempt, so the resumed bytes are added on both sides: 400 resumed
        // and 200 of 600 received give 600 / 1000 = 0.6.
        double p = (base + static_cast<double>(dlnow)) / (base + static_cast<double>(dltotal));
        r->progress = static_cast<float>(std::clamp(p, 0.0, 1.0));
        r->self->setProgress(r->progress);
    }
    // Anything but zero would abort the transfer.
    return 0;
}

std::string hostOf(CURL* easy) {
    char* eff = nullptr;
    // The address in use now, which after a redirect differs from the request's own, so the check
    // is made against the host really connected to.
    curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &eff);
    std::string host;
    if (!eff) return host;
    CURLU* u = curl_url();
    if (curl_url_set(u, CURLUPART_URL, eff, 0) == CURLUE_OK) {
        char* h = nullptr;
        if (curl_url_get(u, CURLUPART_HOST, &h, 0) == CURLUE_OK && h) {
            host = h;
            curl_free(h);
        }
    }
    curl_url_cleanup(u);
    // An IPv6 host comes as "[::1]", but X509_VERIFY_PARAM_set1_ip_asc parses it without the
    // brackets.
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    return host;
}

// Encodes in two calls, the first for the length alone. The second moves the pointer it is given,
// hence the separate `p`. Empty when encoding fails.
std::vector<unsigned char> der(X509* cert) {
    std::vector<unsigned char> out;
    int len = i2d_X509(cert, nullptr);
    if (len <= 0) return out;
    out.resize(static_cast<std::size_t>(len));
    unsigned char* p = out.data();
    i2d_X509(cert, &p);
    return out;
}

std::string pem(X509* cert) {
    std::string out;
    BIO* bio = BIO_new(BIO_s_mem());
    if (PEM_write_bio_X509(bio, cert)) {
        char* p = nullptr;
        // The pointer leads into the BIO's own buffer, so the text is copied out before BIO_free.
        long len = BIO_get_mem_data(bio, &p);
        if (len > 0) out.assign(p, static_cast<std::size_t>(len));
    }
    BIO_free(bio);
    return out;
}

// Belongs to the TLS context, which may outlive one callback; freeHookContext deletes it together
// with the context. The request pointer is not owned.
struct HookContext {
    HttpRequest::Impl* request;
    std::string host;
};

// Stands in for OpenSSL's own verification step: it runs the standard check itself, then shows the
// outcome and the certificates to the request's hook. It returns 1 for a connection that may go
// on, 0 for one that must stop.
int verifyWithHook(X509_STORE_CTX* ctx, void* arg) {
    auto* hc = static_cast<HookContext*>(arg);
    auto* r = hc->request;
    X509_VERIFY_PARAM* param = X509_STORE_CTX_get0_param(ctx);
    // Makes X509_verify_cert check the name too. The IP form fails for anything that is not an
    // address, and the host is then set as a DNS name.
    if (X509_VERIFY_PARAM_set1_ip_asc(param, hc->host.c_str()) != 1) X509_VERIFY_PARAM_set1_host(param, hc->host.c_str(), 0);
    int ok = X509_verify_cert(ctx);

    CertificateCheck check;
    check.host = hc->host;
    check.standardCheckPassed = ok == 1;
    if (ok != 1) check.standardError = X509_verify_cert_error_string(X509_STORE_CTX_get_error(ctx));
    if (X509* leaf = X509_STORE_CTX_get0_cert(ctx)) {
        check.leafDer = der(leaf);
        check.leafPem = pem(leaf);
    }
    // A successful check leaves a built chain that starts with the leaf. After a failed one that
    // chain may be incomplete, so the hook gets the certificates the server sent.
    STACK_OF(X509)* chain = ok == 1 ? X509_STORE_CTX_get0_chain(ctx) : X509_STORE_CTX_get0_untrusted(ctx);
    // Puts the leaf first in this case too, and the loop skips its second appearance, so the hook
    // can rely on one order for both outcomes.
    if (chain && ok != 1 && check.leafDer.size()) check.chainDer.push_back(check.leafDer);
    if (chain)
        for (int i = 0; i < sk_X509_num(chain); ++i) {
            auto d = der(sk_X509_value(chain, i));
            if (ok != 1 && d == check.leafDer) continue;
            check.chainDer.push_back(std::move(d));
        }

    ++r->certChecks;
    // Starts as false so that a hook that throws counts as a refusal. Both handlers are needed
    // because an exception must not travel through OpenSSL's C code.
    bool accept = false;
    try {
        accept = r->hook(check);
    } catch (const std::exception& e) {
        Log::error(std::string("HttpRequest: certificate hook threw: ") + e.what());
    } catch (...) {
        Log::error("HttpRequest: certificate hook threw");
    }
    if (!accept) {
        // Lets onDone report the refusal by name instead of curl's general certificate error.
        r->hookRefused = true;
        X509_STORE_CTX_set_error(ctx, X509_V_ERR_APPLICATION_VERIFICATION);
        return 0;
    }
    // An accepting hook does not overrule the standard check: the connection needs both.
    return ok == 1 ? 1 : 0;
}

// Called by OpenSSL when a context goes away. A context without a hook passes null, which delete
// ignores.
void freeHookContext(void* parent, void* ptr, CRYPTO_EX_DATA*, int, long, void*) {
    (void)parent;
    delete static_cast<HookContext*>(ptr);
}

// The index is registered once for the process; asking for a new one per connection would use up a
// slot each time.
int hookContextIndex() {
    static int index = SSL_CTX_get_ex_new_index(0, nullptr, nullptr, nullptr, freeHookContext);
    return index;
}

// The roots every HTTPS connection trusts: the system store libcurl would load (its built-in CA
// file and directory), plus the extra CA file. Parsing the system bundle costs tens of milliseconds,
// more than the TLS handshake itself, so the store is built once and shared by the TLS context of
// every connection; it is built again when the extra CA setting, or that file's content, changes
// (the small extra file is read again for each new connection to tell).
// Main thread (curl's callbacks run inside pump).
class TrustedRoots {
public:
    ~TrustedRoots() {
        if (store_) X509_STORE_free(store_);
    }
    // Null only when OpenSSL cannot make a store (the handshake then fails its check).
    X509_STORE* get() {
        fs::path extra = NetTls::extraCaFile();
        std::string content = extra.empty() ? std::string() : contentOf(extra);
        unsigned generation = NetTls::generation();
        // Comparing the content catches an extra CA file that was replaced under the same path,
        // which leaves the generation unchanged.
        if (!store_ || generation != generation_ || content != extraContent_) {
            X509_STORE* fresh = build(extra);
            // A failed rebuild keeps the previous store. The remembered generation and content are
            // not updated, so the next connection tries again.
            if (!fresh) return store_;
            if (store_) X509_STORE_free(store_);  // contexts that use it hold their own reference
            store_ = fresh;
            generation_ = generation;
            extraContent_ = std::move(content);
        }
        return store_;
    }

private:
    static std::string contentOf(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    void findSystemPaths() {
        if (systemKnown_) return;
        // Set before the lookup, so a failed one is not repeated; empty paths then lead build() to
        // OpenSSL's default locations.
        systemKnown_ = true;
        // A fresh handle is used because it still reports curl's built-in paths, while configure
        // sets those of the request handles to null.
        if (CURL* h = curl_easy_init()) {
            char* file = nullptr;
            char* dir = nullptr;
            if (curl_easy_getinfo(h, CURLINFO_CAINFO, &file) == CURLE_OK && file) systemFile_ = file;
            if (curl_easy_getinfo(h, CURLINFO_CAPATH, &dir) == CURLE_OK && dir) systemDir_ = dir;
            curl_easy_cleanup(h);
        }
    }
    X509_STORE* build(const fs::path& extra) {
        findSystemPaths();
        X509_STORE* s = X509_STORE_new();
        if (!s) return nullptr;
        if (systemFile_.empty() && systemDir_.empty()) {
            X509_STORE_set_default_paths(s);
        } else {
            // A file that cannot be loaded is logged and the store is still used; servers that
            // depend on its roots then fail their check.
            if (!systemFile_.empty() && X509_STORE_load_file(s, systemFile_.c_str()) != 1)
                Log::warning("HttpRequest: cannot load the system CA file " + systemFile_);
            if (!systemDir_.empty()) X509_STORE_load_path(s, systemDir_.c_str());  // looked up by hash when needed
        }
        // Added on top of the system roots, not in place of them.
        if (!extra.empty() && X509_STORE_load_file(s, extra.c_str()) != 1)
            Log::warning("HttpRequest: cannot load the extra CA file " + extra.string());
        // As libcurl sets up its own store: trusted issuers first, and an intermediate in the
        // store is an anchor too.
        X509_STORE_set_flags(s, X509_V_FLAG_TRUSTED_FIRST | X509_V_FLAG_PARTIAL_CHAIN);
        ERR_clear_error();  // load failures are logged above; none may linger for the handshake
        return s;
    }

    X509_STORE* store_ = nullptr;
    unsigned generation_ = 0;
    std::string extraContent_;
    bool systemKnown_ = false;
    std::string systemFile_, systemDir_;
};

TrustedRoots& trustedRoots() {
    static TrustedRoots roots;
    return roots;
}

CURLcode onSslContext(CURL* easy, void* sslctx, void* ud) {
    auto* r = static_cast<HttpRequest::Impl*>(ud);
    auto* ctx = static_cast<SSL_CTX*>(sslctx);
    // libcurl was told to load no CA of its own (see configure): the shared store replaces the
    // context's empty one.
    if (X509_STORE* roots = trustedRoots().get()) SSL_CTX_set1_cert_store(ctx, roots);
    // Without a hook, OpenSSL's own verification runs, with the host name checked by curl.
    if (r->hook) {
        auto* hc = new HookContext{r, hostOf(easy)};
        SSL_CTX_set_ex_data(ctx, hookContextIndex(), hc);  // freed with the context
        SSL_CTX_set_cert_verify_callback(ctx, verifyWithHook, hc);
    }
    // Also returned when there is no store: the context then keeps its empty one, and no server
    // certificate passes.
    return CURLE_OK;
}

// ---- request life cycle ----

void finish(HttpRequest::Impl* r, HttpResult result, std::string error);

// Sets up the easy handle for one attempt. It runs again for each restart, so an option that
// depends on the request has to be set here and not where the request is first started.
void configure(HttpRequest::Impl* r) {
    CURL* e = r->easy;
    // Clears the options of the attempt before, such as an old range, but keeps the handle's
    // connections.
    curl_easy_reset(e);
    r->errbuf[0] = 0;
    curl_easy_setopt(e, CURLOPT_URL, r->url.c_str());
    curl_easy_setopt(e, CURLOPT_PRIVATE, r);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, r->errbuf);
    // Keeps curl from using signals for its timeouts, which do not mix with the threads of this
    // process.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 8L);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    // The trusted roots come from TrustedRoots in the TLS context callback, built once and shared
    // (libcurl would parse the system bundle again for every connection): libcurl loads none, and
    // its own cache of them stays off, so the extra CA setting applies as it stands.
    curl_easy_setopt(e, CURLOPT_CAINFO, nullptr);
    curl_easy_setopt(e, CURLOPT_CAPATH, nullptr);
    curl_easy_setopt(e, CURLOPT_CA_CACHE_TIMEOUT, 0L);
    curl_easy_setopt(e, CURLOPT_SSL_CTX_FUNCTION, onSslContext);
    curl_easy_setopt(e, CURLOPT_SSL_CTX_DATA, r);
    if (r->freshRetry) curl_easy_setopt(e, CURLOPT_FRESH_CONNECT, 1L);
    if (r->hook) {
        // The hook only runs on a full handshake of a new connection.
        curl_easy_setopt(e, CURLOPT_FRESH_CONNECT, 1L);
        // Keeps the connection out of the pool afterwards, so a request without this hook does not
        // inherit it.
        curl_easy_setopt(e, CURLOPT_FORBID_REUSE, 1L);
        curl_easy_setopt(e, CURLOPT_SSL_SESSIONID_CACHE, 0L);
    }
    curl_easy_setopt(e, CURLOPT_NOPROXY, r->noProxy.c_str());
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, onWrite);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, r);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, r);
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, r);
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(e, CURLOPT_BUFFERSIZE, 256L * 1024L);
    // Counted per attempt: a restart is a new transfer for curl and gets the full time again. Zero
    // leaves the total time unlimited.
    if (r->timeout > 0) curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(r->timeout * 1000.0));
    const HttpLimits& lim = r->limits;
    // Curl reads 0 ms as its own default timeout, so a tiny value such as 0.0004 s is raised to 1
    // ms.
    if (lim.connectTimeout > 0)
        curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, std::max(1L, static_cast<long>(lim.connectTimeout * 1000.0)));
    // Curl takes whole seconds here, so the time is rounded up: 0.5 becomes 1 and 2.2 becomes 3.
    // Both values must be positive for the limit to apply.
    if (lim.lowSpeedSeconds > 0 && lim.lowSpeedBytesPerSecond > 0) {
        curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, static_cast<long>(lim.lowSpeedBytesPerSecond));
        curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, std::max(1L, static_cast<long>(std::ceil(lim.lowSpeedSeconds))));
    }

    switch (r->method) {
    case HttpMethod::Head: curl_easy_setopt(e, CURLOPT_NOBODY, 1L); break;
    case HttpMethod::Post:
        curl_easy_setopt(e, CURLOPT_POST, 1L);
        // Curl keeps this pointer and does not copy, so the body must not change while the request
        // runs. The explicit size lets it hold zero bytes.
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, r->body.data());
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r->body.size()));
        break;
    case HttpMethod::Get:
        if (!r->body.empty()) {
            curl_easy_setopt(e, CURLOPT_POSTFIELDS, r->body.data());
            curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r->body.size()));
            // Setting post fields turns the request into a POST; this puts the method name back
            // while the body is still sent.
            curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, "GET");
        }
        break;
    }

    // Curl refers to the list without copying it. The reset above made the handle forget the old
    // one, so it can be freed now.
    if (r->slist) curl_slist_free_all(r->slist);
    r->slist = nullptr;
    bool hasContentType = false;
    for (auto& [k, v] : r->headers) {
        if (equalsNoCase(k, "Content-Type")) hasContentType = true;
        // Curl's notation: "Name;" sends the header with an empty value, whereas "Name:" would
        // remove it.
        std::string line = v.empty() ? k + ";" : k + ": " + v;
        r->slist = curl_slist_append(r->slist, line.c_str());
    }
    // A name with nothing after the colon removes the header. Without this, curl would label the
    // body as form data when the caller gave no type.
    if (!hasContentType && (r->method == HttpMethod::Post || !r->body.empty())) r->slist = curl_slist_append(r->slist, "Content-Type:");
    // Removes curl's "Expect: 100-continue", which can make an upload wait for an answer before
    // its body goes out.
    r->slist = curl_slist_append(r->slist, "Expect:");
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, r->slist);

    if (r->isBundle && r->resumeFrom > 0) {
        // An open range, "400-" for a .part of 400 bytes: from there to the end.
        std::string range = std::to_string(r->resumeFrom) + "-";
        curl_easy_setopt(e, CURLOPT_RANGE, range.c_str());  // copied by curl
    }

    // Per-attempt state.
    r->bodyStarted = false;
    r->errorBodyToMemory = false;
    r->attemptBytes = 0;
    r->writeError.clear();
    r->dropPart = false;
    r->hookRefused = false;
    r->statusLine.clear();
    r->responseHeaders.clear();
    // The writer is not reset here because onDone has closed and dropped it before any restart;
    // startBundleBody opens a new one.
    r->data.clear();
}

void startTransfer(const HttpRequestPtr& req) {
    auto* r = &req->impl();
    auto& c = client();
    // Kept connections were checked against the previous CA setting, so a new generation marks
    // them as stale.
    if (unsigned g = NetTls::generation(); g != c.caGeneration) {
        c.caGeneration = g;
        c.staleConnections = true;
    }
    // Replacing the multi handle would cut running transfers. While some are active, the flag
    // stays set and each new transfer is told to open its own connection instead.
    if (c.staleConnections && c.active.empty()) {
        // Nothing runs: a new multi handle drops every kept connection.
        curl_multi_cleanup(c.multi);
        c.multi = curl_multi_init();
        c.staleConnections = false;
    }
    if (!r->easy) r->easy = curl_easy_init();
    configure(r);
    if (c.staleConnections) curl_easy_setopt(r->easy, CURLOPT_FRESH_CONNECT, 1L);
    // Listed before it is handed to curl, because finish looks the request up in `active` to pass
    // it on to `ready`.
    client().active.push_back(req);
    CURLMcode mc = curl_multi_add_handle(client().multi, r->easy);
    if (mc != CURLM_OK) finish(r, HttpResult::ConnectionError, curl_multi_strerror(mc));
}

// Curl starts a handle afresh only when it is taken out and added again. The request stays in
// `active` throughout, so to its owner it is still the same one in progress.
void restartTransfer(HttpRequest::Impl* r) {
    curl_multi_remove_handle(client().multi, r->easy);
    configure(r);
    curl_multi_add_handle(client().multi, r->easy);
}

// A missing file counts as 0 bytes, the same as an empty one, so a resumeFrom of 0 simply means
// there is nothing to resume.
std::uint64_t fileSize(const fs::path& p) {
    std::error_code ec;
    auto n = fs::file_size(p, ec);
    return ec ? 0 : n;
}

// Errors are ignored, because a file that is already gone is the wanted outcome.
void removeQuietly(const fs::path& p) {
    std::error_code ec;
    fs::remove(p, ec);
}

void startBundle(const HttpRequestPtr& req);

void releaseEntry(HttpRequest::Impl* r) {
    auto& c = client();
    // finish calls this for any bundle. One that merely waited, or was checking the cache, must
    // not free an entry that another request is downloading.
    if (!r->ownsEntry) return;
    r->ownsEntry = false;
    c.entriesInFlight.erase(r->entry);
    auto it = c.waitingForEntry.find(r->entry);
    if (it == c.waitingForEntry.end()) return;
    // The list is moved out and erased first because startBundle can put requests back into it.
    // After a failed download the first waiter becomes the new owner and the others queue up
    // behind it.
    auto waiting = std::move(it->second);
    c.waitingForEntry.erase(it);
    for (auto& w : waiting) startBundle(w);
}

// Ends a request: closes its transfer, file and hash check, records the outcome and moves it to
// `ready`. It does not call complete() itself, so handlers do not run in the middle of curl's or
// the client's work.
void finish(HttpRequest::Impl* r, HttpResult result, std::string error) {
    auto& c = client();
    // Holds the request across the removals below, which may drop the last other reference while
    // `r` is still in use.
    HttpRequestPtr keep = findActive(r);
    if (r->easy) {
        curl_multi_remove_handle(c.multi, r->easy);
        long status = 0;
        // The code has to be read before the handle is cleaned up. Zero means no response came,
        // and an earlier status is then kept.
        curl_easy_getinfo(r->easy, CURLINFO_RESPONSE_CODE, &status);
        if (status) r->status = status;
        curl_easy_cleanup(r->easy);
        r->easy = nullptr;
    }
    // The .part itself is left alone, so an aborted or cut download can be resumed by a later
    // request.
    r->file.reset();  // what was queued is written, the file closed
    if (r->verifyMd) {
        EVP_MD_CTX_free(r->verifyMd);
        r->verifyMd = nullptr;
        r->verifyIn.close();
    }
    r->checkingCache = false;
    r->dropStream();
    r->result = result;
    r->error = std::move(error);
    if (result != HttpResult::Success && result != HttpResult::InProgress)
        Log::warning("HttpRequest " + r->url + ": " + toString(result) + ": " + r->error);
    removeFrom(c.active, r);
    removeFrom(c.verifying, r);
    if (keep) c.ready.push_back(keep);
    // Comes last because it can start other requests at once; by then this one is out of the lists
    // and its file, if published, is in place.
    if (r->isBundle) releaseEntry(r);
}

void publish(HttpRequest::Impl* r) {
    std::error_code ec;
    // The .part lies beside the entry, so this is a rename within one directory: the entry's name
    // appears with complete content or not at all.
    fs::rename(r->part, r->entry, ec);
    if (ec) {
        removeQuietly(r->part);
        finish(r, HttpResult::DataProcessingError, "cannot publish " + r->entry.string() + ": " + ec.message());
        return;
    }
    // Older versions of the same address are stale now.
    for (auto& e : fs::directory_iterator(r->entry.parent_path(), ec)) {
        auto name = e.path().filename().string();
        // The directory holds the versions of one address. Files with ".part" in their name are
        // spared, since another version may be downloading right now.
        if (e.path() != r->entry && e.is_regular_file() && name.find(".part") == std::string::npos)
            removeQuietly(e.path());
    }
    r->publishedPath = r->entry;
    finish(r, HttpResult::Success, {});
}

// For content known to be wrong. Deleting the .part makes the next request start clean, unlike a
// broken connection, whose bytes are worth keeping.
void failBundleContent(HttpRequest::Impl* r, std::string why) {
    removeQuietly(r->part);
    finish(r, HttpResult::DataProcessingError, std::move(why));
}

// Judges a finished .part: first the size the server announced, then the expected size, then the
// hash. The cheap tests come first, and a part that was resumed gets one fresh start before a
// mismatch is final.
void checkBundle(HttpRequest::Impl* r) {
    std::uint64_t size = fileSize(r->part);
    std::optional<std::uint64_t> total = announcedTotal(r, r->status);
    if (total && *total != size && r->resumeFrom > 0 && !r->restartedFromZero && r->easy) {
        // The .part did not belong with what the server has now: start over once.
        Log::info("HttpRequest " + r->url + ": partial download does not fit, starting over");
        removeQuietly(r->part);
        r->resumeFrom = 0;
        r->restartedFromZero = true;
        restartTransfer(r);
        return;
    }
    // A reply that announces no size skips this test; the expected size and hash, where given,
    // still apply.
    if (total && *total != size) {
        failBundleContent(r, "incomplete download: " + std::to_string(size) + " of " + std::to_string(*total) + " bytes");
        return;
    }
    if (r->bundle.expectedSize && *r->bundle.expectedSize != size) {
        failBundleContent(r, "download has " + std::to_string(size) + " bytes, expected " +
                                 std::to_string(*r->bundle.expectedSize));
        return;
    }
    // Equal counts mean the digest covers the file from its first byte to its last, so no second
    // read is needed.
    if (!r->bundle.expectedSha256.empty() && r->streamMd && r->streamedBytes == size) {
        unsigned char md[EVP_MAX_MD_SIZE];
        unsigned int len = 0;
        EVP_DigestFinal_ex(r->streamMd, md, &len);
        r->dropStream();
        if (toHex(md, len) != r->bundle.expectedSha256) {
            failBundleContent(r, "downloaded content does not match its expected hash");
            return;
        }
        publish(r);
        return;
    }
    r->dropStream();
    if (!r->bundle.expectedSha256.empty()) {
        // Not hashed while downloading (resumed from an earlier request's .part): read it back.
        r->verifyIn.open(r->part, std::ios::binary);
        r->verifyMd = EVP_MD_CTX_new();
        EVP_DigestInit_ex(r->verifyMd, EVP_sha256(), nullptr);
        if (!r->verifyIn) {
            failBundleContent(r, "cannot read " + r->part.string());
            return;
        }
        // The request stays in `active` as well, so abort() and finish find it while the hash is
        // computed.
        client().verifying.push_back(findActive(r));
        return;
    }
    publish(r);
}

void downloadBundle(const HttpRequestPtr& req);

// One chunk of the content hash per pump, so a large file never stalls a frame.
void continueVerify(HttpRequest::Impl* r) {
    // pump walks a copy of the list, so a request may have ended since the copy was made.
    if (!r->verifyMd) return;
    std::vector<char> buf(1 << 20);
    std::size_t done = 0;
    while (done < kVerifyChunk && r->verifyIn) {
        r->verifyIn.read(buf.data(), static_cast<std::streamsize>(buf.size()));
        auto got = static_cast<std::size_t>(r->verifyIn.gcount());
        if (got) EVP_DigestUpdate(r->verifyMd, buf.data(), got);
        done += got;
        // A read that comes up short has met the end of the file or an error; there is nothing
        // more to read in either case.
        if (got < buf.size()) break;
    }
    // After full reads the stream is still good, and the digest is kept for the next call. A short
    // read has set its fail state, so the hash is finished below.
    if (r->verifyIn && !r->verifyIn.eof()) return;  // more next pump
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_DigestFinal_ex(r->verifyMd, md, &len);
    EVP_MD_CTX_free(r->verifyMd);
    r->verifyMd = nullptr;
    r->verifyIn.close();
    removeFrom(client().verifying, r);
    bool matches = toHex(md, len) == r->bundle.expectedSha256;
    if (r->checkingCache) {
        r->checkingCache = false;
        if (matches) {
            r->fromCache = true;
            r->publishedPath = r->entry;
            r->downloaded = 0;
            finish(r, HttpResult::Success, {});
            return;
        }
        // Changed on disk since it was published: never used; fetched again.
        Log::warning("HttpRequest " + r->url + ": cached " + r->entry.string() +
                     " does not match its expected hash, fetching it again");
        removeQuietly(r->entry);
        // Takes a reference before leaving `active`, which may hold the last one. startTransfer
        // lists the request again, so staying in would list it twice.
        HttpRequestPtr req = findActive(r);
        removeFrom(client().active, r);
        if (req) downloadBundle(req);
        return;
    }
    if (!matches) {
        failBundleContent(r, "downloaded content does not match its expected hash");
        return;
    }
    publish(r);
}

// Errors that mean an established connection broke, where another attempt can help. Timeouts and
// failures to connect are not among them.
bool isCut(CURLcode code) {
    return code == CURLE_PARTIAL_FILE || code == CURLE_RECV_ERROR || code == CURLE_GOT_NOTHING ||
           code == CURLE_HTTP2_STREAM || code == CURLE_HTTP2 || code == CURLE_SEND_ERROR;
}

void onDone(HttpRequest::Impl* r, CURLcode code) {
    long status = 0;
    curl_easy_getinfo(r->easy, CURLINFO_RESPONSE_CODE, &status);
    r->status = status;
    // Closing comes before any decision below: the size of the .part is right only when the queued
    // blocks are written, and a late write failure has to be known.
    if (r->file) {
        bool written = r->file->close();
        r->file.reset();
        if (!written && r->writeError.empty()) {
            // The transfer ended before the writer's failure showed in a write callback.
            r->dropStream();
            finish(r, HttpResult::DataProcessingError, "cannot write " + r->part.string());
            return;
        }
    }
    if (code != CURLE_OK) {
        // Looked at before curl's code, which says no more than that a write callback stopped.
        if (!r->writeError.empty()) {
            if (r->dropPart) removeQuietly(r->part);
            finish(r, HttpResult::DataProcessingError, r->writeError);
            return;
        }
        if (r->hookRefused) {
            finish(r, HttpResult::ConnectionError, "the server's certificate was refused by the request's certificate hook");
            return;
        }
        if (isCut(code) && r->statusLine.empty() && r->downloaded == 0 && !r->freshRetry &&
            r->method != HttpMethod::Post) {
            // Nothing came back, typically a kept connection the server closed just then: one
            // more try on a new connection (reads only; a POST may have been taken already).
            r->freshRetry = true;
            restartTransfer(r);
            return;
        }
        // At least one byte must have arrived in this attempt, so a server that drops each
        // connection at once is not asked again.
        if (r->isBundle && isCut(code) && r->attemptBytes > 0 && !r->errorBodyToMemory && r->resumes < kMaxResumes) {
            // Taken from the file and not from the counters. A download cut after 400 of 1000
            // bytes asks for "400-" next.
            r->resumeFrom = fileSize(r->part);
            ++r->resumes;
            Log::info("HttpRequest " + r->url + ": transfer cut at " + std::to_string(r->resumeFrom) +
                      " bytes, resuming");
            restartTransfer(r);
            return;
        }
        // The buffer's text names the host or the cause; the general text for the code is the
        // fallback.
        std::string text = r->errbuf[0] ? std::string(r->errbuf) : curl_easy_strerror(code);
        bool dataError = code == CURLE_WRITE_ERROR || code == CURLE_BAD_CONTENT_ENCODING ||
                         code == CURLE_FILESIZE_EXCEEDED || code == CURLE_OUT_OF_MEMORY;
        finish(r, dataError ? HttpResult::DataProcessingError : HttpResult::ConnectionError, text);
        return;
    }
    if (status >= 400) {
        if (r->isBundle && status == 416 && r->resumeFrom > 0) {
            // "bytes */N" with N the size of the .part: it was complete already.
            auto range = r->header("Content-Range");
            auto slash = range ? range->rfind('/') : std::string::npos;
            if (slash != std::string::npos &&
                parseU64(std::string_view(*range).substr(slash + 1)) == std::optional<std::uint64_t>(r->resumeFrom)) {
                r->status = 206;
                r->responseHeaders.emplace_back("Content-Range", "bytes 0-0/" + std::to_string(r->resumeFrom));
                checkBundle(r);
                return;
            }
        }
        if (r->isBundle && status == 416 && r->resumeFrom > 0 && !r->restartedFromZero) {
            // The .part does not fit what the server has now: start over.
            removeQuietly(r->part);
            r->resumeFrom = 0;
            r->restartedFromZero = true;
            restartTransfer(r);
            return;
        }
        finish(r, HttpResult::ProtocolError, r->statusLine.empty() ? "HTTP " + std::to_string(status) : r->statusLine);
        return;
    }
    if (!r->isBundle) {
        finish(r, HttpResult::Success, {});
        return;
    }
    // Covers a reply without a body. A 206 to a resumed download keeps its .part; otherwise an
    // empty .part is created, so that checkBundle has a file to measure and publish one to rename.
    if (!r->bodyStarted && (r->resumeFrom == 0 || status != 206)) {
        r->resumeFrom = 0;
        // An empty file: no body bytes came, so nothing was written yet.
        if (std::FILE* f = std::fopen(r->part.c_str(), "wb")) std::fclose(f);
    }
    checkBundle(r);
}

// Entry point for a bundle, also for requests that waited for another's download. It uses the
// cached file if that fits and otherwise goes on to downloadBundle.
void startBundle(const HttpRequestPtr& req) {
    auto* r = &req->impl();
    auto& c = client();
    std::error_code ec;
    if (fs::is_regular_file(r->entry, ec) &&
        (!r->bundle.expectedSize || fileSize(r->entry) == *r->bundle.expectedSize)) {
        // With no hash to compare, existence and any expected size decide. The request goes
        // straight to `ready` and is completed by a later step of pump.
        if (r->bundle.expectedSha256.empty()) {
            r->fromCache = true;
            r->publishedPath = r->entry;
            r->result = HttpResult::Success;
            r->downloaded = 0;
            c.ready.push_back(req);
            return;
        }
        // A hit is used only once its content hashes to the expected value (a chunk per pump):
        // a file changed on disk, even at the same length, is fetched again.
        r->verifyIn.open(r->entry, std::ios::binary);
        // Null when the file cannot be opened; the code then falls through to a download.
        r->verifyMd = r->verifyIn ? EVP_MD_CTX_new() : nullptr;
        if (r->verifyMd && EVP_DigestInit_ex(r->verifyMd, EVP_sha256(), nullptr) == 1) {
            r->checkingCache = true;
            // In `active` so that finish and abort() can find it, though curl has no handle for it
            // yet.
            c.active.push_back(req);
            c.verifying.push_back(req);
            return;
        }
        if (r->verifyMd) EVP_MD_CTX_free(r->verifyMd);
        r->verifyMd = nullptr;
        r->verifyIn.close();
        // Resets the error state, since the same stream may later read the downloaded .part.
        r->verifyIn.clear();
    }
    downloadBundle(req);
}

void downloadBundle(const HttpRequestPtr& req) {
    auto* r = &req->impl();
    auto& c = client();
    std::error_code ec;
    if (c.entriesInFlight.count(r->entry)) {
        c.waitingForEntry[r->entry].push_back(req);  // one download per entry; this one then hits
        return;
    }
    fs::create_directories(r->entry.parent_path(), ec);
    // Fails before the entry is claimed, so there is nothing to release and no need to go through
    // finish.
    if (ec) {
        r->result = HttpResult::DataProcessingError;
        r->error = "cannot create " + r->entry.parent_path().string() + ": " + ec.message();
        c.ready.push_back(req);
        return;
    }
    // The claim and the flag go together: finish releases the entry just for the request that has
    // the flag, and then starts those waiting.
    c.entriesInFlight.insert(r->entry);
    r->ownsEntry = true;
    r->resumeFrom = fileSize(r->part);
    // A .part of exactly the expected size is kept: its range request is answered with 416, which
    // onDone recognises as a complete file.
    if (r->bundle.expectedSize && r->resumeFrom > *r->bundle.expectedSize) {
        removeQuietly(r->part);  // longer than the bundle can be: not worth resuming
        r->resumeFrom = 0;
    }
    if (r->resumeFrom > 0)
        Log::info("HttpRequest " + r->url + ": resuming a partial download at " + std::to_string(r->resumeFrom) + " bytes");
    startTransfer(req);
}

// Accepts the characters HTTP allows in a header name: printable ASCII without spaces and
// separators. "X-Id" passes, "X Id" and "X:Id" do not.
bool validHeaderName(std::string_view name) {
    if (name.empty()) return false;
    for (char ch : name) {
        auto c = static_cast<unsigned char>(ch);
        if (c <= 32 || c >= 127 || c == ':' || c == '(' || c == ')' || c == ',' || c == ';' || c == '"' ||
            c == '/' || c == '[' || c == ']' || c == '?' || c == '=' || c == '{' || c == '}' || c == '\\' ||
            c == '@' || c == '<' || c == '>')
            return false;
    }
    return true;
}

}  // namespace

// ---- HttpRequest ----

HttpRequest::HttpRequest(HttpMethod method, std::string url) : impl_(std::make_unique<Impl>()) {
    impl_->self = this;
    impl_->method = method;
    impl_->url = std::move(url);
    // The environment is read when the request is created, so later changes to it do not reach
    // this request.
    impl_->noProxy = noProxyList();
    // A copy: setDefaultLimits affects requests created afterwards.
    impl_->limits = client().defaults;
}

HttpRequest::~HttpRequest() {
    // Runs before impl_ is destroyed, so the header list and the error buffer curl points to still
    // exist during the cleanup.
    if (impl_->easy) curl_easy_cleanup(impl_->easy);
}

// The factories return shared pointers because send() and abort() call shared_from_this, which
// needs the object to be owned by one.
std::shared_ptr<HttpRequest> HttpRequest::get(std::string url) {
    return std::shared_ptr<HttpRequest>(new HttpRequest(HttpMethod::Get, std::move(url)));
}
std::shared_ptr<HttpRequest> HttpRequest::head(std::string url) {
    return std::shared_ptr<HttpRequest>(new HttpRequest(HttpMethod::Head, std::move(url)));
}
std::shared_ptr<HttpRequest> HttpRequest::post(std::string url, std::string body) {
    auto r = std::shared_ptr<HttpRequest>(new HttpRequest(HttpMethod::Post, std::move(url)));
    r->impl_->body = std::move(body);
    return r;
}
std::shared_ptr<HttpRequest> HttpRequest::bundle(std::string url, BundleOptions options) {
    auto r = std::shared_ptr<HttpRequest>(new HttpRequest(HttpMethod::Get, std::move(url)));
    r->impl_->isBundle = true;
    r->impl_->bundle = std::move(options);
    return r;
}

bool HttpRequest::setHeader(std::string_view name, std::string_view value) {
    auto& i = *impl_;
    // A line break in a name or value would end the header line and start another one in the
    // request.
    bool crlf = name.find_first_of("\r\n") != std::string_view::npos || value.find_first_of("\r\n") != std::string_view::npos;
    if (crlf || !validHeaderName(name) || value.find('\0') != std::string_view::npos) {
        std::string why = crlf ? "holds CR or LF" : "is not a valid header";
        // Shortened to 64 characters and kept on one line for the log.
        std::string shown = std::string(name.substr(0, 64));
        for (auto& ch : shown)
            if (ch == '\r' || ch == '\n') ch = ' ';
        i.headerError = "request header \"" + shown + "\" refused: its name or value " + why;
        Log::error("HttpRequest " + i.url + ": " + i.headerError);
        return false;
    }
    // Setting a header again replaces its value, whatever the case of the name; the spelling given
    // first is kept.
    for (auto& [k, v] : i.headers)
        if (equalsNoCase(k, name)) {
            v = std::string(value);
            return true;
        }
    i.headers.emplace_back(std::string(name), std::string(value));
    return true;
}

void HttpRequest::setBody(std::string bytes) { impl_->body = std::move(bytes); }
void HttpRequest::setTimeout(double seconds) { impl_->timeout = seconds > 0 ? seconds : 0; }
void HttpRequest::setLimits(const HttpLimits& limits) { impl_->limits = limits; }
const HttpLimits& HttpRequest::limits() const { return impl_->limits; }
void HttpRequest::setCertificateHook(CertificateHook hook) { impl_->hook = std::move(hook); }

// Returns false just for a second call. Bad input still returns true: the request then fails with
// an error through its normal completion, so callers have one place to handle failures.
bool HttpRequest::send() {
    auto& i = *impl_;
    if (i.sent) return false;
    i.sent = true;
    auto self = shared_from_this();
    auto& c = client();
    if (!i.headerError.empty()) {
        i.result = HttpResult::ConnectionError;
        i.error = i.headerError;
        // Queued rather than completed here, so completion handlers do not run inside send().
        c.ready.push_back(self);
        return true;
    }
    if (!isHttpUrl(i.url)) {
        // The address may be anything, so it is shortened and its control characters replaced
        // before it goes into the log.
        std::string shown = i.url.substr(0, 120);
        for (auto& ch : shown)
            if (static_cast<unsigned char>(ch) < 32 || ch == 127) ch = '?';
        i.result = HttpResult::ConnectionError;
        i.error = "address \"" + shown + "\" refused: only http and https addresses are requested";
        Log::warning("HttpRequest: " + i.error);
        c.ready.push_back(self);
        return true;
    }
    if (i.isBundle) {
        std::string version = lowerHex(i.bundle.versionHash, 32);
        std::string sha = i.bundle.expectedSha256.empty() ? std::string() : lowerHex(i.bundle.expectedSha256, 64);
        if (version.empty() || (!i.bundle.expectedSha256.empty() && sha.empty())) {
            i.result = HttpResult::DataProcessingError;
            i.error = version.empty() ? "bundle version hash is not 32 hex digits" : "expected SHA-256 is not 64 hex digits";
            c.ready.push_back(self);
            return true;
        }
        // Stored in lower case, the form the computed hash is compared with.
        i.bundle.expectedSha256 = sha;
        fs::path dir = i.bundle.cacheDir.empty() ? HttpClient::defaultBundleDir() : i.bundle.cacheDir;
        // One directory per address, named by the first 32 digits of its hash, and one file per
        // version. publish depends on this layout when it clears out older versions.
        i.entry = dir / sha256Hex(i.url).substr(0, 32) / version;
        i.part = i.entry;
        // += appends to the file name; / would make a path below it.
        i.part += ".part";
        startBundle(self);
        return true;
    }
    startTransfer(self);
    return true;
}

void HttpRequest::abort() {
    auto& i = *impl_;
    // Does nothing for a request that was not sent or already has its result, including one still
    // waiting in `ready` for its completion.
    if (!i.sent || isDone() || i.result != HttpResult::InProgress) return;
    auto& c = client();
    // A request left in a waiting list would be started by releaseEntry after it was aborted.
    for (auto& [entry, list] : c.waitingForEntry) removeFrom(list, &i);
    // Keeps the request alive through finish, even if the lists held the last references.
    HttpRequestPtr self = shared_from_this();
    if (!findActive(&i)) c.active.push_back(self);  // waiting for its entry: finish it the same way
    finish(&i, HttpResult::ConnectionError, "Request aborted");
}

const std::string& HttpRequest::url() const { return impl_->url; }
HttpMethod HttpRequest::method() const { return impl_->method; }
bool HttpRequest::isSent() const { return impl_->sent; }
HttpResult HttpRequest::result() const { return impl_->result; }
const std::string& HttpRequest::error() const { return impl_->error; }
long HttpRequest::responseCode() const { return impl_->status; }
const std::vector<std::pair<std::string, std::string>>& HttpRequest::responseHeaders() const {
    return impl_->responseHeaders;
}
std::optional<std::string> HttpRequest::responseHeader(std::string_view name) const { return impl_->header(name); }
const std::string& HttpRequest::data() const { return impl_->data; }
// For display or parsing as text; data() has the bytes exactly as received.
std::string HttpRequest::text() const { return toValidUtf8(impl_->data); }
std::uint64_t HttpRequest::downloadedBytes() const { return impl_->downloaded; }
// Success reports 1 even when the server announced no size and the progress had therefore stayed
// at 0.
float HttpRequest::downloadProgress() const { return isDone() && impl_->result == HttpResult::Success ? 1.0f : impl_->progress; }
const fs::path& HttpRequest::bundlePath() const { return impl_->publishedPath; }
bool HttpRequest::fromCache() const { return impl_->fromCache; }
int HttpRequest::resumeCount() const { return impl_->resumes; }
int HttpRequest::certificateChecks() const { return impl_->certChecks; }

// ---- HttpClient ----

void HttpClient::pump() {
    auto& c = client();
    if (c.pumping) return;
    c.pumping = true;
    int running = 0;
    curl_multi_perform(c.multi, &running);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(c.multi, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        HttpRequest::Impl* r = nullptr;
        curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &r);
        // Copied out first: onDone may remove the handle from the multi handle, after which `msg`
        // must not be read.
        CURLcode code = msg->data.result;
        if (r) onDone(r, code);
    }
    // A copy, because continueVerify removes requests from the list. It also holds references, and
    // includes checks that onDone queued a moment ago.
    auto verifying = c.verifying;
    for (auto& v : verifying) continueVerify(&v->impl());

    std::vector<HttpRequestPtr> done;
    // Taken out in one go, so requests that become ready while handlers run wait for the next pump
    // and cannot keep this one going without end.
    done.swap(c.ready);
    // Cleared before the handlers run, so they may send requests and even pump again.
    c.pumping = false;
    for (auto& r : done) r->complete();
}

void HttpClient::wait(int timeoutMs) {
    auto& c = client();
    // Sleeping makes no sense when nothing is active, or when the next pump already has work:
    // requests to complete or a file to hash.
    if (c.active.empty() || !c.ready.empty() || !c.verifying.empty()) return;
    int fds = 0;
    // Returns early on network activity. It moves no data; that takes a pump.
    curl_multi_poll(c.multi, nullptr, 0, timeoutMs, &fds);
}

std::size_t HttpClient::activeCount() {
    auto& c = client();
    std::size_t waiting = 0;
    for (auto& [k, v] : c.waitingForEntry) waiting += v.size();
    // Requests being verified are in `active` too, so adding `verifying` would count them twice.
    return c.active.size() + c.ready.size() + waiting;
}

void HttpClient::setDefaultLimits(const HttpLimits& limits) { client().defaults = limits; }
HttpLimits HttpClient::defaultLimits() { return client().defaults; }

void HttpClient::setExtraCaFile(fs::path path) { NetTls::setExtraCaFile(std::move(path)); }
fs::path HttpClient::extraCaFile() { return NetTls::extraCaFile(); }
fs::path HttpClient::defaultBundleDir() { return Paths::dataDir() / "bundles"; }

}  // namespace eng
