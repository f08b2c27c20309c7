#pragma once
// A test beam: `test()` draws a line from this object to `target` for one second of game time.
#include "engine/core/Core.h"
#include "engine/fx/LineRenderer.h"

class TestLaser : public eng::Component {
public:
    eng::Ref<eng::LineRenderer> line;
    eng::Ref<eng::Transform> target;

    static void describe(eng::TypeBuilder<TestLaser>& t) {
        t.field("line", &TestLaser::line).field("target", &TestLaser::target);
        t.handler("test", &TestLaser::test);
    }

    void test();
    eng::Routine BanLaser();
};
