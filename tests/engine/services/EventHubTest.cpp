/*
 * Exercises an event hub that delivers named events to lambdas, free functions and member
 * functions. Listeners append to a list of strings, so one comparison checks who was called, in
 * what order and with which values. The tests cover type matching, changes to the listener list
 * during delivery, the ways to unsubscribe, and listeners that throw.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/services/EventHub.h"

using namespace eng;

namespace {

// A plain function cannot capture a local list, so it records here; a test that uses it must clear
// this first.
std::vector<std::string> g_calls;
void freeListener(int n) { g_calls.push_back("free " + std::to_string(n)); }

struct Profile {
    std::string name;
    // Points at the test's own list, which has to outlive the profile.
    std::vector<std::string>* calls;
    void onSave() { calls->push_back(name + " save"); }
    void onScore(int score, const std::string& who) { calls->push_back(name + " " + who + "=" + std::to_string(score)); }
    void onAll(int a, float b, const std::string& c, bool d) const {
        calls->push_back(name + " " + std::to_string(a) + "," + std::to_string(b) + "," + c + "," + (d ? "t" : "f"));
    }
};

}  // namespace

TEST(EventHub, DeliversInRegistrationOrderWithZeroToFourArguments) {
    EventHub hub;
    std::vector<std::string> calls;
    Profile p{"p", &calls};
    hub.addListener("none", [&] { calls.push_back("lambda none"); });
    hub.addListener("none", &p, &Profile::onSave);
    hub.addListener("one", [&](int n) { calls.push_back("one " + std::to_string(n)); });
    hub.addListener("two", &p, &Profile::onScore);
    hub.addListener("three", [&](const std::string& a, double b, char c) {
        calls.push_back(a + std::to_string(b) + c);
    });
    hub.addListener("four", &p, &Profile::onAll);

    hub.raise("none");
    hub.raise("one", 7);
    hub.raise("two", 5, std::string("An"));
    // The listener takes a std::string, so a string_view must be turned into one before types are
    // matched; otherwise this call would be skipped.
    hub.raise("two", 6, std::string_view("Bo"));
    hub.raise("three", "lit", 1.5, 'z');  // a literal is raised as std::string
    hub.raise<int, float, std::string, bool>("four", 1, 2.5f, "c", true);
    // An event without listeners is simply ignored.
    hub.raise("nobody listens", 1, 2);
    EXPECT_EQ(calls, (std::vector<std::string>{"lambda none", "p save", "one 7", "p An=5", "p Bo=6", "lit1.500000z",
                                               "p 1,2.500000,c,t"}));
}

TEST(EventHub, ListenersOfOtherTypesAreSkippedWithAWarningNamingTheEvent) {
    EventHub hub;
    std::vector<std::string> calls;
    hub.addListener("OnCoin", [&](int n) { calls.push_back("int " + std::to_string(n)); });
    hub.addListener("OnCoin", [&](float f) { calls.push_back("float " + std::to_string(f)); });
    hub.addListener("OnCoin", [&] { calls.push_back("none"); });
    Log::clear();
    // Argument types must match exactly: the int 3 is not converted for the float listener, and
    // the listener without arguments is skipped too. That makes two warnings, in registration
    // order, so the first names the listener's (float) and the raised (int).
    hub.raise("OnCoin", 3);
    EXPECT_EQ(calls, (std::vector<std::string>{"int 3"}));
    auto warnings = Log::linesAtLeast(LogLevel::Warning);
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_NE(warnings[0].text.find("\"OnCoin\""), std::string::npos) << warnings[0].text;
    EXPECT_NE(warnings[0].text.find("(float)"), std::string::npos) << warnings[0].text;
    EXPECT_NE(warnings[0].text.find("(int)"), std::string::npos) << warnings[0].text;

    calls.clear();
    hub.raise<float>("OnCoin", 2);  // explicit types pick the float listener
    EXPECT_EQ(calls, (std::vector<std::string>{"float 2.000000"}));
}

TEST(EventHub, DeliveryRunsOverASnapshotButRemovedListenersAreNotCalled) {
    EventHub hub;
    std::vector<std::string> calls;
    // The first listener captures both tokens by reference, because they are assigned only after
    // it has been registered. Zero stands for "not added yet".
    EventHub::Token second = 0, late = 0;
    hub.addListener("e", [&] {
        calls.push_back("first");
        // Without this check every raise would add another "late" listener, and the second raise
        // would register one more.
        if (!late) late = hub.addListener("e", [&] { calls.push_back("late"); });
        // On the second raise this token is already spent, and removing it again does nothing.
        hub.removeListener(second);
    });
    second = hub.addListener("e", [&] { calls.push_back("second"); });
    hub.addListener("e", [&] { calls.push_back("third"); });

    hub.raise("e");
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "third"})) << "added: not this time; removed: not called";
    calls.clear();
    hub.raise("e");
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "third", "late"}));
}

TEST(EventHub, AListenerMayDestroyAnotherSubscriberDuringDelivery) {
    // The destroyed owner withdraws its subscriptions from its destructor, as a component does.
    EventHub hub;
    std::vector<std::string> calls;
    struct Owner {
        EventHub* hub;
        std::vector<std::string>* calls;
        // The hub must outlive its owners, as this calls into it; in the test the hub is declared
        // first and so destroyed last.
        ~Owner() { hub->removeAllFor(this); }
        void hear() { calls->push_back("owner"); }
    };
    // The temporary Owner runs its destructor at the end of this statement. It withdraws only what
    // is registered under its own address, which is nothing, so the copy held by victim is
    // unaffected.
    auto victim = std::make_unique<Owner>(Owner{&hub, &calls});
    // Registered before the owner's own listener, so the owner is gone by the time its turn would
    // come.
    hub.addListener("hit", [&] { victim.reset(); });
    hub.addListener("hit", victim.get(), &Owner::hear);
    hub.raise("hit");  // would read freed memory if the snapshot still called the owner
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(hub.listenerCount("hit"), 1u);
}

TEST(EventHub, RemovalByIdentityTokenAndOwner) {
    EventHub hub;
    std::vector<std::string> calls;
    Profile a{"a", &calls}, b{"b", &calls};
    g_calls.clear();

    hub.add("OnAvatarSave", &a, &Profile::onSave);
    hub.add("OnAvatarSave", &b, &Profile::onSave);
    hub.add("OnAvatarSave", &a, &Profile::onSave);  // twice: heard twice
    hub.addListener("score", &a, &Profile::onScore);
    hub.addListener("n", freeListener);
    auto token = hub.addListener("n", [&](int) { calls.push_back("lambda"); }, &b);

    hub.raise("OnAvatarSave");
    EXPECT_EQ(calls, (std::vector<std::string>{"a save", "b save", "a save"}));

    // Identity is the (object, member) pair: b's subscription and other members are untouched.
    EXPECT_TRUE(hub.remove("OnAvatarSave", &a, &Profile::onSave));
    // a does listen with onScore, but to "score"; the event name has to match as well as the pair.
    EXPECT_FALSE(hub.remove("OnAvatarSave", &a, &Profile::onScore));
    EXPECT_FALSE(hub.remove("other event", &a, &Profile::onSave));
    calls.clear();
    hub.raise("OnAvatarSave");
    // One call removes one subscription, the newest match: from a, b, a the last goes. Had the
    // first gone, the order would be b, a.
    EXPECT_EQ(calls, (std::vector<std::string>{"a save", "b save"}));
    EXPECT_TRUE(hub.remove("OnAvatarSave", &a, &Profile::onSave));
    EXPECT_FALSE(hub.remove("OnAvatarSave", &a, &Profile::onSave)) << "absent: harmless";

    // Both listeners hear this, but the lambda writes to calls and the free function to g_calls.
    hub.raise("n", 4);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"free 4"}));
    EXPECT_TRUE(hub.removeListener("n", &freeListener));
    EXPECT_FALSE(hub.removeListener("n", &freeListener));
    EXPECT_EQ(hub.listenerCount("n"), 1u);

    // b owns its member subscription and the lambda it registered.
    EXPECT_EQ(hub.removeAllFor(&b), 2u);
    // The lambda went with its owner b, so its token no longer finds anything.
    EXPECT_FALSE(hub.removeListener(token));
    // Both of a's save subscriptions were removed one by one above, which leaves only "score".
    EXPECT_EQ(hub.removeAllFor(&a), 1u);
    EXPECT_EQ(hub.removeAllFor(nullptr), 0u);
    calls.clear();
    hub.raise("OnAvatarSave");
    hub.raise("score", 1, std::string("x"));
    hub.raise("n", 1);
    EXPECT_TRUE(calls.empty());
}

TEST(EventHub, AThrowingListenerIsLoggedAndTheOthersStillHear) {
    EventHub hub;
    int heard = 0;
    // Registered first, so the second listener is reached only if delivery goes on after the
    // exception.
    hub.addListener("boom", [] { throw std::runtime_error("bad data"); });
    hub.addListener("boom", [&] { ++heard; });
    Log::clear();
    hub.raise("boom");
    EXPECT_EQ(heard, 1);
    EXPECT_TRUE(Log::containsPart("\"boom\": a listener threw: bad data"));
}
