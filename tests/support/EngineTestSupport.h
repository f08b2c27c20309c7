#pragma once
// A fresh engine per test, with the helpers most engine and game tests share: the engine's set-up
// once per process, UI objects made in code, frames run, and an empty settings store in a folder of
// its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "engine/base/Log.h"
#include "engine/core/Core.h"
#include "engine/input/Input.h"
#include "engine/render/Screen.h"
#include "engine/services/SettingsStore.h"
#include "engine/ui/Ui.h"
#include "tests/support/TestSupport.h"

namespace basekeep_test {

// Runs `install` the first time `what` is asked for in this process (frame hooks and registered
// types outlive every engine reset).
inline void installOnce(const std::string& what, const std::function<void()>& install) {
    static std::set<std::string> done;
    if (done.insert(what).second) install();
}

// Input, then the UI types: the application's order (the UI reads the input of its frame).
inline void installInputAndUi() {
    installOnce("input and ui", [] {
        eng::Input::install();
        eng::registerUiTypes();
    });
}

// No objects, routines or scenes (the engine's clocks and time scale back to their start), no
// pending input, the screen's size back, and an empty log.
inline void resetEngine() {
    eng::Engine::reset();
    eng::Input::reset();
    eng::Screen::reset();
    eng::Log::clear();
}

// Where a touch on a UI element lands: the middle of its rectangle on the screen.
inline eng::Vec2 screenCentre(eng::GameObject& g) {
    eng::Canvas::forceUpdateCanvases();
    return g.getComponent<eng::RectTransform>()->screenRect().center();
}

class EngineTest : public testing::Test {
protected:
    // The settings store in a new, empty folder named after `name` (dataDir_), until
    // `releaseSettings`.
    void useFreshSettings(const std::string& name) {
        dataDir_ = makeTempDir(name);
        eng::SettingsStore::resetForTests(dataDir_);
    }
    static void releaseSettings() { eng::SettingsStore::resetForTests({}); }

    // A UI object (its rectangle `size` at `pos`, anchored at the parent's centre).
    static eng::GameObject& ui(const std::string& name, eng::GameObject* parent = nullptr, eng::Vec2 size = {100, 100},
                               eng::Vec2 pos = {0, 0}) {
        eng::GameObject& g = eng::createUiObject(name, parent ? &parent->transform() : nullptr);
        auto* rt = g.getComponent<eng::RectTransform>();
        rt->setSizeDelta(size);
        rt->setAnchoredPosition(pos);
        return g;
    }
    static eng::GameObject& canvas(const char* name = "Canvas", std::int32_t order = 0) {
        eng::GameObject& g = eng::createUiObject(name);
        g.addComponent<eng::Canvas>()->sortingOrder = order;
        return g;
    }
    static eng::Text& label(const std::string& name, eng::GameObject* parent, const std::string& text = "") {
        auto* t = ui(name, parent).addComponent<eng::Text>();
        t->text = text;
        return *t;
    }
    static eng::UIImage& image(const std::string& name, eng::GameObject* parent) {
        return *ui(name, parent).addComponent<eng::UIImage>();
    }
    static eng::GameObject& object(const std::string& name, eng::GameObject* parent = nullptr) {
        return eng::GameObject::create(name, parent ? &parent->transform() : nullptr);
    }
    // Screen point of an element's centre.
    static eng::Vec2 centreOf(eng::GameObject& g) { return screenCentre(g); }

    static void frames(int n) { eng::Engine::runFrames(n, 1.0f / 60.0f); }
    // Frames until `done` holds (false after `limit` frames).
    static bool framesUntil(const std::function<bool()>& done, int limit = 300) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            frames(1);
        }
        return done();
    }

    std::filesystem::path dataDir_;
};

}  // namespace basekeep_test
