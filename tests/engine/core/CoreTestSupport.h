#pragma once
// Shared by the core tests: a fixture that resets the engine and the log, and a recorder of events.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/core/Core.h"

namespace coretest {

// Every recorded event, in order ("A.awake", "update", ...).
inline std::vector<std::string>& events() {
    static std::vector<std::string> e;
    return e;
}
inline void record(std::string s) { events().push_back(std::move(s)); }
inline std::vector<std::string> take() {
    auto e = events();
    events().clear();
    return e;
}
// Events that start with `prefix`.
inline std::vector<std::string> filtered(const std::string& prefix) {
    std::vector<std::string> out;
    for (auto& e : events())
        if (e.rfind(prefix, 0) == 0) out.push_back(e);
    return out;
}

class CoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Engine::reset();
        eng::Log::clear();
        events().clear();
    }
    void TearDown() override {
        eng::Engine::reset();
        events().clear();
    }
    static bool logged(const std::string& part) { return eng::Log::containsPart(part); }
};

// Records every callback under the object's name: "<name>.<callback>".
class Probe : public eng::Component {
public:
    std::string label() const { return gameObject().name(); }
    void awake() override { coretest::record(label() + ".awake"); }
    void onEnable() override { coretest::record(label() + ".onEnable"); }
    void start() override { coretest::record(label() + ".start"); }
    void update() override { coretest::record(label() + ".update"); }
    void fixedUpdate() override { coretest::record(label() + ".fixedUpdate"); }
    void lateUpdate() override { coretest::record(label() + ".lateUpdate"); }
    void onDisable() override { coretest::record(label() + ".onDisable"); }
    void onDestroy() override { coretest::record(label() + ".onDestroy"); }
    void onApplicationFocus(bool f) override { coretest::record(label() + (f ? ".focus" : ".blur")); }
    void onApplicationQuit() override { coretest::record(label() + ".quit"); }
    static void describe(eng::TypeBuilder<Probe>&) {}
};

}  // namespace coretest
