#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/services/ObjectPool.h"

using namespace eng;

namespace {

struct Item {
    int id;
    bool active = false;
};

// A pool of owned items that records every callback.
struct Harness {
    // Owns the items for the whole test, so the pool deals in plain pointers and the destroy
    // callback only counts. The callbacks capture this, so a harness has to outlive its pool and
    // stay where it is.
    std::vector<std::unique_ptr<Item>> made;
    std::vector<std::string> calls;
    int destroyed = 0;

    ObjectPool<Item*> make(int maxSize, int defaultCapacity = 10, bool check = true) {
        return ObjectPool<Item*>(
            [this] {
                // The size is read before the push, so ids run 0, 1, 2 in order of creation.
                made.push_back(std::make_unique<Item>(Item{static_cast<int>(made.size())}));
                calls.push_back("create " + std::to_string(made.back()->id));
                return made.back().get();
            },
            [this](Item*& i) { i->active = true; calls.push_back("get " + std::to_string(i->id)); },
            [this](Item*& i) { i->active = false; calls.push_back("release " + std::to_string(i->id)); },
            [this](Item*& i) { ++destroyed; calls.push_back("destroy " + std::to_string(i->id)); }, check,
            defaultCapacity, maxSize);
    }
};

}  // namespace

TEST(ObjectPool, ReusesTheNewestIdleObjectAndKeepsAtMostMaxSizeIdle) {
    Harness h;
    auto pool = h.make(3);
    EXPECT_EQ(pool.countAll(), 0) << "the default capacity makes nothing in advance";
    EXPECT_EQ(pool.defaultCapacity(), 10);

    std::vector<Item*> out;
    for (int i = 0; i < 5; ++i) out.push_back(pool.get());
    EXPECT_EQ(pool.countAll(), 5);
    EXPECT_EQ(pool.countActive(), 5);
    EXPECT_EQ(pool.countInactive(), 0);

    // Items 0, 1 and 2 fill the three idle places, so 3 and 4 are destroyed on release and
    // countAll drops from 5 to 3. All five releases still return true.
    for (Item* i : out) EXPECT_TRUE(pool.release(i));
    EXPECT_EQ(pool.countInactive(), 3);
    EXPECT_EQ(pool.countAll(), 3);
    EXPECT_EQ(pool.countActive(), 0);
    EXPECT_EQ(h.destroyed, 2);
    EXPECT_EQ(h.calls.back(), "destroy 4") << "each release runs its callback before the overflow is destroyed";

    h.calls.clear();
    Item* again = pool.get();
    EXPECT_EQ(again->id, 2) << "most recently kept first";
    EXPECT_TRUE(again->active);
    // No "create" entry: the idle item was reused.
    EXPECT_EQ(h.calls, (std::vector<std::string>{"get 2"}));
    EXPECT_EQ(pool.countAll(), 3);
    EXPECT_EQ(pool.countActive(), 1);
}

TEST(ObjectPool, DoubleReleaseIsRefusedWithAnErrorAndChangesNothing) {
    Harness h;
    auto pool = h.make(5);
    Item* a = pool.get();
    ASSERT_TRUE(pool.release(a));
    h.calls.clear();
    Log::clear();
    EXPECT_FALSE(pool.release(a));
    EXPECT_TRUE(h.calls.empty()) << "no callback for a refused release";
    EXPECT_EQ(Log::linesAtLeast(LogLevel::Error).size(), 1u);
    EXPECT_EQ(pool.countInactive(), 1);
    // Otherwise the item would be handed out twice.
    Item* x = pool.get();
    // The single idle item went to x, so this call has to create a new one.
    Item* y = pool.get();
    EXPECT_NE(x, y);

    // Without the check the caller's bug goes through unnoticed.
    Harness h2;
    auto unchecked = h2.make(5, 10, false);
    Item* b = unchecked.get();
    unchecked.release(b);
    EXPECT_TRUE(unchecked.release(b));
    // The same pointer now sits in the idle list twice and is counted twice.
    EXPECT_EQ(unchecked.countInactive(), 2);
}

TEST(ObjectPool, DoubleReleaseIsCaughtAmongManyIdleObjectsAndOnlyThen) {
    // More idle objects than the check has buckets, so several share one: every second release
    // is refused, every first one (after a get, after clear) goes through.
    Harness h;
    auto pool = h.make(500);
    std::vector<Item*> out;
    for (int i = 0; i < 200; ++i) out.push_back(pool.get());
    for (Item* i : out) ASSERT_TRUE(pool.release(i));
    Log::clear();
    int refused = 0;
    for (Item* i : out) refused += pool.release(i) ? 0 : 1;
    EXPECT_EQ(refused, 200);
    EXPECT_EQ(pool.countInactive(), 200);

    // Half of them out again: those may be released once more, the idle half still may not.
    std::vector<Item*> back;
    for (int i = 0; i < 100; ++i) back.push_back(pool.get());
    for (Item* i : back) EXPECT_TRUE(pool.release(i));
    for (Item* i : back) EXPECT_FALSE(pool.release(i));
    EXPECT_EQ(pool.countInactive(), 200);
    for (int i = 0; i < 200; ++i) back.push_back(pool.get());
    std::sort(back.begin() + 100, back.end());
    EXPECT_EQ(std::unique(back.begin() + 100, back.end()), back.end()) << "no object handed out twice";
    for (std::size_t i = 100; i < back.size(); ++i) ASSERT_TRUE(pool.release(back[i]));

    // Cleared, the pool forgets its idle objects: one released again is adopted, not refused.
    pool.clear();
    EXPECT_TRUE(pool.release(out[0]));
    EXPECT_FALSE(pool.release(out[0]));
}

TEST(ObjectPool, ClearDestroysIdleObjectsOnlyAndBadSizesAreRefused) {
    Harness h;
    auto pool = h.make(10);
    Item* a = pool.get();
    Item* b = pool.get();
    pool.get();
    pool.release(a);
    pool.release(b);
    pool.clear();
    EXPECT_EQ(h.destroyed, 2);
    EXPECT_EQ(pool.countInactive(), 0);
    EXPECT_EQ(pool.countAll(), 1) << "the object still in use stays counted";
    EXPECT_EQ(pool.countActive(), 1);
    pool.forget();  // ... until it is gone for good
    pool.forget();  // nothing left in use: no effect
    EXPECT_EQ(pool.countAll(), 0);
    EXPECT_EQ(pool.countActive(), 0);
    EXPECT_EQ(h.destroyed, 2) << "forgetting calls no callback";

    EXPECT_THROW(h.make(0), std::invalid_argument);
    EXPECT_THROW(h.make(-1), std::invalid_argument);
    EXPECT_THROW(h.make(1, -1), std::invalid_argument);
    EXPECT_THROW(ObjectPool<int>(nullptr), std::invalid_argument);

    // An object that did not come from the pool is adopted: counts never go negative.
    ObjectPool<int> ints([] { return 0; }, {}, {}, {}, true, 1, 1);
    EXPECT_TRUE(ints.release(42));
    EXPECT_EQ(ints.countAll(), 1);
    EXPECT_EQ(ints.countActive(), 0);
    EXPECT_EQ(ints.get(), 42);
}
