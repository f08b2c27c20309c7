/*
 * Tests how an orthographic camera converts points between world, viewport and screen, and which
 * camera counts as the main one. Cameras are built as tagged scene objects, and conversions depend
 * on both the camera's pose and the global screen size. The fixture therefore resets Engine and
 * Screen together, before and after each test.
 */
#include <gtest/gtest.h>

#include "engine/core/Core.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"

using namespace eng;

namespace {

class CameraTest : public testing::Test {
protected:
    void SetUp() override {
        Engine::reset();
        Screen::reset();
    }
    void TearDown() override {
        Engine::reset();
        Screen::reset();
    }

    // The size is half the visible height in world units. The returned reference is good only
    // until its object is destroyed or the engine is reset.
    Camera& camera(Vec3 pos, float size, float zDeg = 0, const char* tag = "MainCamera") {
        GameObject& o = GameObject::create("Main Camera");
        o.setTag(tag);
        o.transform().setPosition(pos);
        o.transform().setRotation(Quat::euler(0, 0, zDeg));
        Camera* c = o.addComponent<Camera>();
        c->orthographicSize = size;
        return *c;
    }
};

void expectNear(const Vec3& a, const Vec3& b, float eps, const std::string& what) {
    EXPECT_NEAR(a.x, b.x, eps) << what;
    EXPECT_NEAR(a.y, b.y, eps) << what;
    EXPECT_NEAR(a.z, b.z, eps) << what;
}

}  // namespace

TEST_F(CameraTest, WorldAndScreenPointsConvertBothWays) {
    // Screen points start at the bottom left, and their z is the distance in front of the camera.
    // One world unit covers h / (2 * size) pixels: 720 / 10 = 72, or 180 when zoomed to size 2.
    // With the camera turned a quarter, world +x points down the screen, hence 360 - 72.
    struct Case {
        const char* what;
        int w, h;
        Vec3 camPos;
        float size, zDeg;
        Vec3 world, screen;
    } cases[] = {
        {"centre", 1280, 720, {0, 0, -10}, 5, 0, {0, 0, 0}, {640, 360, 10}},
        {"top edge", 1280, 720, {0, 0, -10}, 5, 0, {0, 5, 0}, {640, 720, 10}},
        {"bottom-left corner", 1280, 720, {0, 0, -10}, 5, 0, {-5 * 1280.0f / 720, -5, 0}, {0, 0, 10}},
        {"moved camera", 1280, 720, {3, -2, -10}, 5, 0, {3, -2, 1}, {640, 360, 11}},
        {"zoomed in", 1280, 720, {0, 0, -10}, 2, 0, {1, 1, 0}, {640 + 180, 360 + 180, 10}},
        {"portrait phone", 720, 1280, {0, 0, -10}, 2.3f, 0, {0, 2.3f, 0}, {360, 1280, 10}},
        {"camera turned a quarter", 1280, 720, {0, 0, -10}, 5, 90, {1, 0, 0}, {640, 360 - 72, 10}},
    };
    for (const auto& c : cases) {
        // Removes the camera of the previous case; the screen size is then set before the new one
        // is used.
        Engine::reset();
        Screen::setSize(c.w, c.h);
        Camera& cam = camera(c.camPos, c.size, c.zDeg);
        expectNear(cam.worldToScreenPoint(c.world), c.screen, 1e-3f, c.what);
        expectNear(cam.screenToWorldPoint(c.screen), c.world, 1e-4f, c.what);
        Vec3 vp = cam.worldToViewportPoint(c.world);
        // The viewport divides x and y by the screen size, while z stays a distance in world
        // units.
        expectNear(vp, {c.screen.x / c.w, c.screen.y / c.h, c.screen.z}, 1e-5f, c.what);
        expectNear(cam.viewportToWorldPoint(vp), c.world, 1e-4f, c.what);
        // The width is cast first, as dividing two integers would cut off the fraction.
        EXPECT_FLOAT_EQ(cam.aspect(), float(c.w) / c.h) << c.what;
        // Any point survives the round trip.
        for (Vec3 p : {Vec3{0.3f, -7.1f, 2}, Vec3{123.5f, 40, 0}}) {
            expectNear(cam.worldToScreenPoint(cam.screenToWorldPoint(p)), p, 2e-3f, c.what);
        }
    }
}

TEST_F(CameraTest, MainIsTheFirstEnabledCameraTaggedMainCamera) {
    EXPECT_EQ(Camera::main(), nullptr);
    Camera& other = camera({}, 5, 0, "Untagged");
    EXPECT_EQ(Camera::main(), nullptr);
    Camera& first = camera({}, 5);
    Camera& second = camera({}, 5);
    // Of two cameras that both qualify, the one created first is chosen.
    EXPECT_EQ(Camera::main(), &first);
    first.setEnabled(false);
    EXPECT_EQ(Camera::main(), &second);
    // Deactivating the object rules its camera out just as disabling the component does.
    second.gameObject().setActive(false);
    EXPECT_EQ(Camera::main(), nullptr);
    first.setEnabled(true);
    EXPECT_EQ(Camera::main(), &first);
    destroyImmediate(&first.gameObject());
    EXPECT_EQ(Camera::main(), nullptr);
    // The second camera still exists but its object is inactive, so the list holds only the
    // untagged one.
    EXPECT_EQ(Camera::allCameras().size(), 1u);
    EXPECT_EQ(Camera::allCameras()[0], &other);
}
