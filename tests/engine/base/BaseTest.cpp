/*
 * Checks the engine's base layer: random numbers, the log, the main-thread queue, completion
 * callbacks, asset paths and a string-keyed map. The log, the queue and the assets root are
 * reached through static calls and outlive a test, so the tests empty them before relying on them
 * or reset them at the end. The generators, the operation and the map are local objects and start
 * fresh.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "engine/base/AsyncOperation.h"
#include "engine/base/Log.h"
#include "engine/base/MainThread.h"
#include "engine/base/Paths.h"
#include "engine/base/Random.h"
#include "engine/base/StringMaps.h"

namespace fs = std::filesystem;
using namespace eng;

TEST(Random, IntegerRangeExcludesUpperBoundAndFallsBackToLower) {
    Random r(7);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        int v = r.range(3, 7);
        ASSERT_GE(v, 3);
        ASSERT_LT(v, 7);
        seen.insert(v);
    }
    EXPECT_EQ(seen, (std::set<int>{3, 4, 5, 6}));
    // An empty or reversed span has nothing to draw from and gives back the first bound: (5, 2)
    // yields 5, while (0, 1) can yield only 0.
    struct Case { int a, b, want; } cases[] = {{5, 5, 5}, {5, 2, 5}, {-3, -3, -3}, {0, 1, 0}};
    for (auto c : cases) EXPECT_EQ(r.range(c.a, c.b), c.want) << c.a << ".." << c.b;
    // Extreme spans do not overflow.
    for (int i = 0; i < 100; ++i) {
        int v = r.range(INT32_MIN, INT32_MAX);
        EXPECT_LT(v, INT32_MAX);
    }
}

TEST(Random, RealRangeIsInclusiveAndSeedsRepeat) {
    Random r(11);
    for (int i = 0; i < 2000; ++i) {
        float v = r.range(-1.5f, 2.5f);
        ASSERT_GE(v, -1.5f);
        ASSERT_LE(v, 2.5f);
    }
    EXPECT_EQ(r.range(2.0f, 2.0f), 2.0f);
    Random a(42), b(42), c(43);
    bool differs = false;
    for (int i = 0; i < 50; ++i) {
        auto x = a.nextU32();
        EXPECT_EQ(x, b.nextU32());
        // The |= does not short-circuit, so c advances once per turn like a and b. Single equal
        // draws are allowed; only 50 in a row would fail the test.
        differs |= x != c.nextU32();
    }
    EXPECT_TRUE(differs);
}

TEST(Log, RingKeepsLinesByLevelAndDropsOldest) {
    Log::setEcho(false);
    Log::clear();
    Log::info("one");
    Log::warning("two");
    Log::error("three");
    EXPECT_TRUE(Log::contains("two"));
    EXPECT_FALSE(Log::contains("tw"));
    EXPECT_TRUE(Log::containsPart("hre"));
    EXPECT_EQ(Log::linesAtLeast(LogLevel::Warning).size(), 2u);
    // Writes a full ring of filler on top of the three lines, which pushes them out and leaves the
    // size at capacity, not capacity plus three.
    for (std::size_t i = 0; i < Log::capacity(); ++i) Log::info("filler");
    EXPECT_FALSE(Log::contains("one"));
    EXPECT_EQ(Log::lines().size(), Log::capacity());
    Log::clear();
}

TEST(MainThread, WorkPostedFromOtherThreadsRunsOnDrainOnly) {
    // Runs whatever earlier code left queued, so the counts returned below cover this test's work
    // alone.
    MainThread::drain();
    std::atomic<int> ran{0};
    std::thread t([&] {
        for (int i = 0; i < 100; ++i) MainThread::post([&] { ++ran; });
    });
    t.join();
    EXPECT_EQ(ran.load(), 0);
    // Work posted while draining waits for the next drain.
    MainThread::post([&] { MainThread::post([&] { ran += 1000; }); });
    // The 100 increments and the outer callback make 101. The callback it posts is left for the
    // second drain, which must come before ran goes out of scope, because the callback refers to
    // it.
    EXPECT_EQ(MainThread::drain(), 101u);
    EXPECT_EQ(ran.load(), 100);
    EXPECT_EQ(MainThread::drain(), 1u);
    EXPECT_EQ(ran.load(), 1100);
    EXPECT_TRUE(MainThread::isMainThread());
}

TEST(AsyncOperation, CompletesOnceAndLateListenersRunAtOnce) {
    AsyncOperation op;
    int calls = 0;
    op.onCompleted([&](AsyncOperation&) { ++calls; });
    op.setProgress(2.0f);
    EXPECT_FLOAT_EQ(op.progress(), 1.0f);
    EXPECT_FALSE(op.isDone());
    op.complete();
    op.complete();
    EXPECT_EQ(calls, 1);
    // Registered after completion, so it runs inside this call: 1 + 10 = 11. The first listener is
    // not run again, or the total would be 12.
    op.onCompleted([&](AsyncOperation&) { calls += 10; });
    EXPECT_EQ(calls, 11);
}

TEST(Resources, PathsThatLeaveAssetsAreRefused) {
    // A null want means the path is refused. Backslashes count as separators, and ".." may cancel
    // an earlier folder but not climb past the start: in a/../../x the first one cancels a and the
    // second has nothing left.
    struct Case { const char* in; const char* want; } cases[] = {
        {"sound\\hit", "sound/hit"}, {"a/./b//c", "a/b/c"}, {"a/../b", "b"},
        {"../x", nullptr}, {"a/../../x", nullptr}, {"/etc/passwd", nullptr},
        {"C:/x", nullptr}, {"", nullptr}, {"..", nullptr}, {"sound\\..\\..\\x", nullptr},
    };
    for (auto c : cases) {
        auto got = Resources::normalise(c.in);
        if (c.want) {
            ASSERT_TRUE(got) << c.in;
            EXPECT_EQ(*got, c.want) << c.in;
        } else {
            EXPECT_FALSE(got) << c.in;
        }
    }
}

TEST(Resources, ReadsInsideRootAndRefusesLinksOut) {
    Log::setEcho(false);
    fs::path root = fs::temp_directory_path() / ("bk_res_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "assets" / "texts");
    fs::create_directories(root / "outside");
    std::ofstream(root / "assets" / "texts" / "a.txt") << "hello";
    std::ofstream(root / "outside" / "secret.txt") << "no";
    fs::create_directory_symlink(root / "outside", root / "assets" / "link");
    Paths::setAssetsRoot(root / "assets");
    EXPECT_EQ(Resources::readText("texts\\a.txt").value_or(""), "hello");
    EXPECT_FALSE(Resources::readText("link/secret.txt"));
    EXPECT_FALSE(Resources::readText("../outside/secret.txt"));
    EXPECT_TRUE(Resources::find("texts/a", {".ogg", ".txt"}));
    EXPECT_FALSE(Resources::exists("texts/missing.txt"));
    // A folder is not a readable file.
    EXPECT_FALSE(Resources::readText("texts"));
    EXPECT_FALSE(Resources::readBytes("texts"));
    EXPECT_FALSE(Resources::exists("texts"));
    // A path whose real path cannot be resolved (a link loop) is refused, not let through.
    fs::create_symlink("loopB", root / "assets" / "loopA");
    fs::create_symlink("loopA", root / "assets" / "loopB");
    Log::clear();
    EXPECT_FALSE(Resources::resolve("loopA/secret.txt"));
    EXPECT_TRUE(Log::containsPart("cannot be resolved"));
    EXPECT_FALSE(Resources::readText("loopA"));
    // Replaces the root before the folder is deleted. The setting is shared, so a later test could
    // otherwise inherit a path that no longer exists.
    Paths::setAssetsRoot({});
    fs::remove_all(root);
}

TEST(SmallStringMap, FindsExactKeysOfEveryLengthAndNoNeighbour) {
    // Keys of 1 to 20 bytes, each with neighbours of the same length that differ in one byte
    // (the first, the middle or the last): the comparison reads words for some lengths and
    // bytes for others, and must tell every one apart.
    SmallStringMap<int> map;
    std::vector<std::string> keys;
    for (std::size_t n = 1; n <= 20; ++n) {
        const std::string base(n, 'a');
        for (std::size_t at : {std::size_t{0}, n / 2, n - 1}) {
            std::string k = base;
            k[at] = 'b';
            // For short keys the positions coincide (n = 1 gives "b" three times), so a key is
            // recorded only when its insert succeeds. This keeps each stored value equal to the
            // key's index in keys.
            if (map.emplace(k, static_cast<int>(keys.size())).second) keys.push_back(k);
        }
        map.emplace(base, static_cast<int>(keys.size()));
        keys.push_back(base);
    }
    for (std::size_t i = 0; i < keys.size(); ++i) {
        auto it = map.find(keys[i]);
        ASSERT_NE(it, map.end()) << keys[i];
        EXPECT_EQ(it->second, static_cast<int>(i)) << keys[i];
        // A view into a longer buffer finds the same entry (only its own bytes are read).
        const std::string longer = keys[i] + "zzzzzzzz";
        EXPECT_EQ(map.find(std::string_view(longer).substr(0, keys[i].size())), it);
    }
    EXPECT_EQ(map.find("c"), map.end());
    // Ten bytes long like some stored keys, but ending in a byte none of them contains, so a match
    // on length and prefix is not enough.
    EXPECT_EQ(map.find("aaaaaaaaac"), map.end());
    EXPECT_EQ(map.find(std::string(21, 'a')), map.end());
    EXPECT_EQ(map.find(""), map.end());
}
