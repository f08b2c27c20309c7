/*
 * Checks rotations, vectors, colours and rectangles against values worked out by hand or against a
 * second way of computing the same result. Many rotations are compared by turning a sample vector,
 * within a small tolerance because the trigonometry rounds. The cases share no state and start no
 * engine, so they can run in any order.
 */
#include <gtest/gtest.h>

#include "engine/core/Math.h"

using namespace eng;

namespace {
void expectNear(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
}  // namespace

TEST(Math, EulerAppliesZThenXThenY) {
    // A rotation of 90 degrees about z turns x into y; then 90 about y turns y into y.
    expectNear(Quat::euler(0, 0, 90).rotate({1, 0, 0}), {0, 1, 0});
    Quat q = Quat::euler(30, 45, 60);
    Vec3 v{1, 2, 3};
    // The innermost call runs first: v turns 60 about forward, then 30 about right, then 45 about
    // up.
    Vec3 stepwise = Quat::angleAxis(45, Vec3::up()).rotate(Quat::angleAxis(30, Vec3::right()).rotate(Quat::angleAxis(60, Vec3::forward()).rotate(v)));
    expectNear(q.rotate(v), stepwise);
}

TEST(Math, EulerAnglesRoundTripAndWrapTo0To360) {
    struct Case { Vec3 in, out; };
    // In the last case x is 90, where y and z turn about the same axis and many triples give one
    // rotation; the whole turn is expected in y, with z at 0.
    const Case cases[] = {{{10, 20, 30}, {10, 20, 30}}, {{0, 0, -90}, {0, 0, 270}}, {{-30, 0, 0}, {330, 0, 0}},
                          {{0, 370, 0}, {0, 10, 0}}, {{90, 30, 0}, {90, 30, 0}}};
    for (const Case& c : cases) expectNear(Quat::euler(c.in).eulerAngles(), c.out, 1e-2f);
}

TEST(Math, QuatInverseAndProductCompose) {
    Quat a = Quat::euler(10, 80, -40), b = Quat::euler(-25, 5, 170);
    Vec3 v{0.5f, -2, 7};
    expectNear((a * b).rotate(v), a.rotate(b.rotate(v)));
    expectNear((a.inverse() * a).rotate(v), v);
    EXPECT_NEAR(Quat::angle(Quat::identity(), Quat::euler(0, 0, 90)), 90.0f, 1e-3f);
    expectNear(Quat::slerp(Quat::identity(), Quat::euler(0, 0, 90), 0.5f).rotate({1, 0, 0}),
               Quat::euler(0, 0, 45).rotate({1, 0, 0}));
}

TEST(Math, VectorsColoursAndRects) {
    EXPECT_FLOAT_EQ(Vec3(3, 4, 0).length(), 5.0f);
    EXPECT_EQ(Vec3::cross({1, 0, 0}, {0, 1, 0}), Vec3(0, 0, 1));
    EXPECT_EQ(Vec3(Vec2(1, 2)), Vec3(1, 2, 0));
    EXPECT_EQ(Vec3::zero().normalized(), Vec3::zero());  // no NaN from a zero vector
    EXPECT_EQ(Vec3::moveTowards({0, 0, 0}, {10, 0, 0}, 3), Vec3(3, 0, 0));
    EXPECT_EQ(Vec3::moveTowards({0, 0, 0}, {1, 0, 0}, 3), Vec3(1, 0, 0));
    EXPECT_EQ(Color::bytes(255, 0, 51), Color(1, 0, 0.2f, 1));
    Rect r{0, 0, 2, 1};
    EXPECT_TRUE(r.contains({1, 0.5f}));
    // The right edge is exclusive, so a rect starting at x = 2 does not overlap this one either.
    EXPECT_FALSE(r.contains({2, 0.5f}));
    EXPECT_TRUE(r.overlaps({1.5f, 0.5f, 1, 1}));
    EXPECT_FALSE(r.overlaps({2, 0, 1, 1}));
}
