#pragma once
// Small scenes for the UI tests: a canvas, elements placed by anchors, pointer gestures driven
// through Input and whole frames.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Core.h"
#include "engine/input/Input.h"
#include "engine/render/Screen.h"
#include "engine/ui/Ui.h"
#include "tests/support/EngineTestSupport.h"

namespace uitest {

inline void installOnce() { basekeep_test::installInputAndUi(); }

class UiTest : public basekeep_test::EngineTest {
protected:
    void SetUp() override {
        installOnce();
        basekeep_test::resetEngine();
        eng::Input::setMouseAsTouch(true);
        eng::TextInput::clear();
        eng::Screen::setSize(1280, 720);
    }
    void TearDown() override { basekeep_test::resetEngine(); }

    static eng::GameObject& makeCanvas(std::int32_t order = 0, const char* name = "Canvas") { return canvas(name, order); }

    // An element anchored at the parent's centre, at `pos` with `size`.
    static eng::GameObject& element(const std::string& name, eng::GameObject& parent, eng::Vec2 pos, eng::Vec2 size) {
        return ui(name, &parent, size, pos);
    }

    static eng::UIImage& image(const std::string& name, eng::GameObject& parent, eng::Vec2 pos, eng::Vec2 size) {
        return *element(name, parent, pos, size).addComponent<eng::UIImage>();
    }

    static void frame() { frames(1); }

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
