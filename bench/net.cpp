// Network clients against local servers, side by side with the reference tools:
// - Socket.IO: our SocketIoClient and the reference socket.io-client (node) against the same
//   chat test server: messages per second one way (client to server), and round-trip time.
// - HTTPS: a 100 MB bundle download over TLS from the HTTPS test server (tests/fixtures/score-server,
//   cpp-httplib with its own per-run CA, on 127.0.0.1), both sides in this process and timed the
//   same way, from the request to the last byte on disk: ours is HttpRequest::bundle (libcurl's
//   multi interface under our HttpClient, pumped like the frame loop with HttpClient::wait between
//   pumps, the body written to the bundle cache's temporary file and renamed into place); curl's
//   is one libcurl easy handle (a fresh one per run, as our request makes a fresh connection)
//   timed around curl_easy_perform, writing the body to a file as `curl -o` does. Both trust only
//   the test CA for the server (ours: HttpClient::setExtraCaFile; curl: CURLOPT_CAINFO), verify
//   the peer and the host, and pay the TLS handshake, the decryption and the file writes. Neither
//   includes a process start or a shell. The server makes the pattern bytes as it sends them,
//   alike for both.
// Compare the counters of the Ours / Reference pairs.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/base/Log.h"
#include "engine/base/MainThread.h"
#include "engine/net/HttpClient.h"
#include "engine/net/SocketIoClient.h"
#include "tests/fixtures/chat-server/ChatServerProcess.h"
#include "tests/fixtures/score-server/TestHttpServer.h"

#include <curl/curl.h>

namespace fs = std::filesystem;

namespace {

constexpr int kMessages = 20000;
constexpr int kRoundTrips = 2000;
// 100 shifted left by 20 is 104,857,600 bytes. The MB_per_s counters divide by 1e6, so one
// download counts as about 104.9 MB.
constexpr std::uint64_t kDownloadBytes = 100ull << 20;

std::string chatDir() { return std::string(BASEKEEP_SOURCE_DIR) + "/tests/fixtures/chat-server"; }

// The server is constructed on the first call and shared by all the benchmarks, ours and the
// reference ones, until the process exits.
basekeep_test::ChatServerProcess& server() {
    static basekeep_test::ChatServerProcess s(chatDir());
    return s;
}

// Runs the reference client; returns its measured seconds (or a negative value on failure).
double reference(const std::string& mode, int n) {
    // The script's arguments are, in order, the mode, the server's port and the number of messages
    // or round trips.
    std::string cmd = "node '" + chatDir() + "/bench-client.js' " + mode + " " + std::to_string(server().port()) + " " +
                      std::to_string(n);
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return -1;
    std::string out;
    char buf[256];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    ::pclose(p);
    // With exceptions turned off, empty or malformed output yields a value that is not an object,
    // so it ends as -1 like a failed popen.
    auto j = nlohmann::json::parse(out, nullptr, false);
    return j.is_object() && j.contains("seconds") ? j["seconds"].get<double>() : -1;
}

// Lets a benchmark thread sleep until an event handler has run. The count only rises and is never
// reset, so a caller notes it before sending and waits for one more: with 2 noted, it waits for 3.
struct Waiter {
    std::mutex m;
    std::condition_variable cv;
    int count = 0;
    void bump() {
        {
            std::lock_guard l(m);
            ++count;
        }
        // Notified after the lock is released, so the woken thread need not block on the mutex at
        // once.
        cv.notify_one();
    }
    bool waitFor(int n) {
        std::unique_lock l(m);
        // The predicate is tested before sleeping, so a bump that came first is not missed.
        // Returns false if the count is still short after 60 seconds.
        return cv.wait_for(l, std::chrono::seconds(60), [&] { return count >= n; });
    }
};

// The handlers keep a reference to w, so it must outlive the client. Callers declare the Waiter
// before the client, which makes it the later of the two to be destroyed.
std::unique_ptr<eng::SocketIoClient> connectedClient(Waiter& w) {
    eng::SocketIoOptions o;
    o.query = {{"token", "KORVA"}};
    auto c = std::make_unique<eng::SocketIoClient>("ws://127.0.0.1:" + std::to_string(server().port()), o);
    Waiter connected;
    c->onConnected([&connected] { connected.bump(); });
    c->on("benchDone", [&w](const eng::SocketIoEvent&) { w.bump(); });
    c->on("echo", [&w](const eng::SocketIoEvent&) { w.bump(); });
    c->connect();
    // Waiting here keeps connection set-up out of the callers' timings.
    connected.waitFor(1);
    return c;
}

void SocketIoThroughput_Ours(benchmark::State& state) {
    Waiter w;
    auto c = connectedClient(w);
    for (auto _ : state) {
        int before = w.count;
        auto start = std::chrono::steady_clock::now();
        c->emit("benchReset", kMessages);
        // The messages go out without waiting for replies; a single benchDone ends the iteration.
        // That makes this a measure of one-way flow, not of round trips.
        for (int i = 0; i < kMessages; ++i) c->emit("bench", i);
        if (!w.waitFor(before + 1)) state.SkipWithError("no benchDone");
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    // kIsRate divides by the measured time, here the manual one: 5 iterations of 20,000 messages
    // are 100,000 messages over the summed seconds.
    state.counters["msg_per_s"] = benchmark::Counter(kMessages * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void SocketIoThroughput_Reference(benchmark::State& state) {
    for (auto _ : state) {
        double s = reference("throughput", kMessages);
        // Catches the -1 of a failed run as well as a zero time, which would be no use for a rate.
        if (s <= 0) state.SkipWithError("reference client failed");
        state.SetIterationTime(s);
    }
    state.counters["msg_per_s"] = benchmark::Counter(kMessages * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// Each echo's handler sends the next one, as the reference client's loop does on its one thread.
void SocketIoRoundTrip_Ours(benchmark::State& state) {
    Waiter w;
    auto c = connectedClient(w);
    eng::SocketIoClient* client = c.get();
    // Atomic because the benchmark thread sets it while the echo handler counts it down.
    std::atomic<int> left{0};
    double total = 0;
    c->on("echo", [&](const eng::SocketIoEvent&) {
        // The first emit comes from the loop below. Each of the first 1999 echoes sends another
        // and the 2000th brings left to 0, so there are exactly kRoundTrips trips with one message
        // in flight at a time.
        if (--left > 0) client->emit("echo", left.load());
        else w.bump();
    });
    for (auto _ : state) {
        int before = w.count;
        left = kRoundTrips;
        auto start = std::chrono::steady_clock::now();
        c->emit("echo", kRoundTrips);
        if (!w.waitFor(before + 1)) state.SkipWithError("no echo");
        double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        total += s;
        state.SetIterationTime(s);
    }
    // Total seconds become microseconds per trip: 0.5 s over 5 iterations of 2000 trips would give
    // 50.
    state.counters["rtt_us"] = total * 1e6 / (static_cast<double>(kRoundTrips) * static_cast<double>(state.iterations()));
}

void SocketIoRoundTrip_Reference(benchmark::State& state) {
    double total = 0;
    for (auto _ : state) {
        double s = reference("roundtrip", kRoundTrips);
        if (s <= 0) state.SkipWithError("reference client failed");
        total += s;
        state.SetIterationTime(s);
    }
    state.counters["rtt_us"] = total * 1e6 / (static_cast<double>(kRoundTrips) * static_cast<double>(state.iterations()));
}

basekeep_test::TestHttpServer& httpsServer() {
    static basekeep_test::TestHttpServer s(basekeep_test::ServerCert::Good);
    return s;
}

std::string downloadUrl() { return httpsServer().url("/bytes/" + std::to_string(kDownloadBytes)); }

// Our bundle download of `bytes`, timed from the request to the published file. `framePaced`:
// one pump per 60 Hz frame with the rest of the frame slept, as the game pumps while it draws;
// otherwise the benchmark's tight loop (HttpClient::wait until data comes, then pump). Returns the
// pumps made.
long downloadOurs(benchmark::State& state, std::uint64_t bytes, bool framePaced) {
    eng::MainThread::bindToCurrentThread();
    eng::HttpClient::setExtraCaFile(basekeep_test::TestCertificates::get().caCert);
    const std::string url = httpsServer().url("/bytes/" + std::to_string(bytes));
    fs::path dir = fs::temp_directory_path() / ("basekeep_bench_dl_" + std::to_string(::getpid()));
    long pumps = 0;
    double waited = 0;  // in HttpClient::wait: no data had come yet
    for (auto _ : state) {
        fs::remove_all(dir);
        auto start = std::chrono::steady_clock::now();
        auto frame = start;
        auto r = eng::HttpRequest::bundle(url, {"00000000000000000000000000000001", dir, {}, {}});
        r->send();
        while (!r->isDone()) {
            if (framePaced) {
                frame += std::chrono::microseconds(16667);
                std::this_thread::sleep_until(frame);
            } else {
                auto waitStart = std::chrono::steady_clock::now();
                eng::HttpClient::wait(50);
                waited += std::chrono::duration<double>(std::chrono::steady_clock::now() - waitStart).count();
            }
            eng::HttpClient::pump();
            ++pumps;
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (r->result() != eng::HttpResult::Success) state.SkipWithError(r->error().c_str());
    }
    fs::remove_all(dir);
    eng::HttpClient::setExtraCaFile({});
    state.counters["MB_per_s"] =
        benchmark::Counter(static_cast<double>(bytes) * state.iterations() / 1e6, benchmark::Counter::kIsRate);
    if (!framePaced) state.counters["waited_ms"] = waited * 1000 / static_cast<double>(state.iterations());
    return pumps;
}

void Download100MB_Ours(benchmark::State& state) { downloadOurs(state, kDownloadBytes, false); }

// Not against curl: how much the game's once-a-frame pump moves (a bundle downloading behind the
// loading screen). `KB_per_frame` = body bytes per pump.
void Download32MB_OursAtFrameRate(benchmark::State& state) {
    constexpr std::uint64_t bytes = 32ull << 20;
    long pumps = downloadOurs(state, bytes, true);
    state.counters["KB_per_frame"] =
        pumps ? static_cast<double>(bytes) * static_cast<double>(state.iterations()) / 1024.0 / static_cast<double>(pumps) : 0;
}

std::size_t writeToFile(char* data, std::size_t size, std::size_t count, void* file) {
    return std::fwrite(data, size, count, static_cast<std::FILE*>(file)) * size;
}

void Download100MB_Curl(benchmark::State& state) {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    const std::string url = downloadUrl();
    const std::string ca = basekeep_test::TestCertificates::get().caCert.string();
    fs::path file = fs::temp_directory_path() / ("basekeep_bench_curl_" + std::to_string(::getpid()));
    for (auto _ : state) {
        std::FILE* out = std::fopen(file.c_str(), "wb");
        if (!out) {
            state.SkipWithError("cannot write the download's file");
            break;
        }
        CURL* h = curl_easy_init();
        curl_easy_setopt(h, CURLOPT_URL, url.c_str());
        curl_easy_setopt(h, CURLOPT_CAINFO, ca.c_str());
        curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(h, CURLOPT_FAILONERROR, 1L);
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, writeToFile);
        curl_easy_setopt(h, CURLOPT_WRITEDATA, out);
        auto start = std::chrono::steady_clock::now();
        const CURLcode rc = curl_easy_perform(h);
        const int closed = std::fclose(out);  // the last bytes on disk, as ours renames a closed file
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        curl_easy_cleanup(h);
        if (rc != CURLE_OK || closed != 0) state.SkipWithError(curl_easy_strerror(rc));
        fs::remove(file);
    }
    state.counters["MB_per_s"] =
        benchmark::Counter(static_cast<double>(kDownloadBytes) * state.iterations() / 1e6, benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(SocketIoThroughput_Ours)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(SocketIoThroughput_Reference)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(SocketIoRoundTrip_Ours)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(SocketIoRoundTrip_Reference)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(Download100MB_Ours)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(Download100MB_Curl)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(Download32MB_OursAtFrameRate)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

// Written out in place of BENCHMARK_MAIN so that log echo is off before any benchmark runs.
// Initialize must come before the run, since it reads the command-line flags.
int main(int argc, char** argv) {
    eng::Log::setEcho(false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
