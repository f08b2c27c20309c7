#pragma once
// Small scenes for the UI tests: a canvas, elements placed by anchors, pointer gestures driven
// through Input and whole frames.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Core.h"
#include "engine/input/Input.h"
#include "engine/render/Screen.h"
#include "engine/ui/Ui.h"

namespace uitest {

inline void installOnce() {
    static bool done = false;
    if (done) return;
    done = true;
    // The application's order: input first, then the UI.
    eng::Input::install();
    eng::registerUiTypes();
}

class UiTest : public testing::Test {
protected:
    void SetUp() override {
        installOnce();
        eng::Engine::reset();
        eng::Input::reset();
        eng::Input::setMouseAsTouch(true);
        eng::TextInput::clear();
        eng::Screen::reset();
        eng::Screen::setSize(1280, 720);
    }
    void TearDown() override {
        eng::Engine::reset();
        eng::Input::reset();
        eng::Screen::reset();
    }

    static eng::GameObject& makeCanvas(std::int32_t order = 0, const char* name = "Canvas") {
        eng::GameObject& g = eng::createUiObject(name);
        g.addComponent<eng::Canvas>()->sortingOrder = order;
        return g;
    }

    // An element anchored at the parent's centre, at `pos` with `size`.
    static eng::GameObject& element(const std::string& name, eng::GameObject& parent, eng::Vec2 pos, eng::Vec2 size) {
        eng::GameObject& g = eng::createUiObject(name, &parent.transform());
        auto* rt = g.getComponent<eng::RectTransform>();
        rt->setSizeDelta(size);
        rt->setAnchoredPosition(pos);
        return g;
    }

    static eng::UIImage& image(const std::string& name, eng::GameObject& parent, eng::Vec2 pos, eng::Vec2 size) {
        return *element(name, parent, pos, size).addComponent<eng::UIImage>();
    }

    // Screen point of an element's centre.
    static eng::Vec2 centreOf(eng::GameObject& g) {
        eng::Canvas::forceUpdateCanvases();
        return g.getComponent<eng::RectTransform>()->screenRect().center();
    }

    static void frame() { eng::Engine::runFrame(1.0f / 60.0f); }

    static void press(eng::Vec2 p) {
        eng::Input::injectMouseButton(0, true, p.x, p.y);
        frame();
    }
    static void moveTo(eng::Vec2 p) {
        eng::Input::injectMouseMove(p.x, p.y);
        frame();
    }
    static void release(eng::Vec2 p) {
        eng::Input::injectMouseButton(0, false, p.x, p.y);
        frame();
    }
    static void tap(eng::Vec2 p) {
        press(p);
        release(p);
        frame();
    }
};

}  // namespace uitest
