// Opening web pages: what is refused, and that the opener gets the URL as one argument with no
// shell in between.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "engine/base/Log.h"
#include "engine/ui/Platform.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
using namespace eng;

namespace {

// Opened in binary mode so the bytes come back unchanged; a missing file gives an empty string.
std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Waits for the fake opener to finish writing (it renames its output into place when done).
bool waitFor(const fs::path& p) {
    // Polls up to 500 times, 10 ms apart, so a missing file costs about five seconds and then
    // returns false.
    for (int i = 0; i < 500 && !fs::exists(p); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return fs::exists(p);
}

class OpenUrlTest : public testing::Test {
protected:
    void SetUp() override {
        dir = basekeep_test::makeTempDir("open-url");
        out = dir / "args.txt";
        fs::path script = dir / "fake-opener";
        // One line per argument, then the count; written aside and renamed when complete.
        std::ofstream(script) << "#!/bin/sh\n"
                                 "tmp=\"" << (dir / "args.tmp").string() << "\"\n"
                                 "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$tmp\"; done\n"
                                 "printf 'count=%s\\n' \"$#\" >> \"$tmp\"\n"
                                 "mv \"$tmp\" \"" << out.string() << "\"\n";
        // The stream above is a temporary, so the script is closed before it is made executable
        // and run.
        fs::permissions(script, fs::perms::owner_all);
        ::setenv("BASEKEEP_URL_OPENER", script.c_str(), 1);
        Log::clear();
    }
    // The variable belongs to the whole process and would otherwise leak into later tests.
    void TearDown() override { ::unsetenv("BASEKEEP_URL_OPENER"); }

    fs::path dir, out;
};

}  // namespace

TEST_F(OpenUrlTest, RefusesAnythingButHttpAndHttps) {
    const char* refused[] = {
        "",
        "file:///etc/passwd",
        "javascript:alert(1)",
        "ftp://example.com/",
        "mailto:someone@example.com",
        "example.com",
        "http://",
        "https:///path",
        "https://exa mple.com/",
        "https://example.com/\nsecond line",
        "--help",
        "-https://example.com",
    };
    for (const char* url : refused) {
        EXPECT_FALSE(openUrl(url)) << url;
        EXPECT_TRUE(Log::containsPart("openUrl refused")) << url;
        // Without this clear, one refusal's message would satisfy the log check for every URL
        // after it.
        Log::clear();
    }
    // The 14-character prefix plus 9000 letters makes 9014 characters of otherwise well-formed
    // URL, so its length is what gets it refused.
    EXPECT_FALSE(openUrl(std::string(9000, 'a').insert(0, "https://x.com/")));
    // A started opener would write its file from another process, so the check for absence first
    // gives it time to appear.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(fs::exists(out)) << "nothing was started";
}

TEST_F(OpenUrlTest, RunsTheOpenerWithTheUrlAsOneArgumentAndNoShell) {
    fs::path marker = dir / "pwned";
    // Shell syntax without spaces (a space is refused anyway).
    std::string url = "HTTPS://example.com/apps?a=1&b=$(touch${IFS}" + marker.string() + ")`touch${IFS}" +
                      marker.string() + "`;touch${IFS}" + marker.string() + "|x>" + marker.string();
    ASSERT_TRUE(openUrl(url));
    ASSERT_TRUE(waitFor(out));
    // The exact match also shows that the upper-case scheme reaches the opener unchanged.
    EXPECT_EQ(readAll(out), url + "\ncount=1\n");
    // A shell would expand ${IFS} to whitespace and create this file through any of the
    // substitutions, the second command or the redirection.
    EXPECT_FALSE(fs::exists(marker));
}

TEST_F(OpenUrlTest, AMissingOpenerIsReportedNotCrashed) {
    ::setenv("BASEKEEP_URL_OPENER", (dir / "no-such-program").c_str(), 1);
    EXPECT_FALSE(openUrl("https://example.com/"));
    EXPECT_TRUE(Log::containsPart("cannot start"));
}

TEST(PlatformKind, NamesThisPlayer) { EXPECT_STREQ(platformKind(), "LinuxPlayer"); }
