#pragma once
// Small scenes for the 2D physics tests: objects with a box or circle collider and an optional body.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "engine/physics2d/Physics2D.h"

namespace p2test {

using namespace eng;

constexpr float kStep = 0.02f;  // the default fixed step; one frame of this length runs one step

class Physics2DTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::reset();
        registerPhysics2DTypes();
    }
    void TearDown() override { Engine::reset(); }

    static void steps(int n) { Engine::runFrames(n, kStep); }
};

inline Rigidbody2D* addBody(GameObject& go, RigidbodyType2D type) {
    auto* rb = go.addComponent<Rigidbody2D>();
    rb->setBodyType(type);
    return rb;
}

// A box object at `pos`; with `body` set it also gets a Rigidbody2D of that kind.
inline GameObject& box(const std::string& name, Vec2 pos, Vec2 size = {1, 1},
                       std::optional<RigidbodyType2D> body = std::nullopt, bool trigger = false,
                       Transform* parent = nullptr) {
    GameObject& go = parent ? GameObject::create(name, parent) : GameObject::create(name);
    go.transform().setPosition(Vec3{pos.x, pos.y, 0});
    auto* c = go.addComponent<BoxCollider2D>();
    c->size = size;
    c->isTrigger = trigger;
    if (body) addBody(go, *body);
    return go;
}

inline GameObject& circle(const std::string& name, Vec2 pos, float radius,
                          std::optional<RigidbodyType2D> body = std::nullopt, bool trigger = false) {
    GameObject& go = GameObject::create(name);
    go.transform().setPosition(Vec3{pos.x, pos.y, 0});
    auto* c = go.addComponent<CircleCollider2D>();
    c->radius = radius;
    c->isTrigger = trigger;
    if (body) addBody(go, *body);
    return go;
}

inline Vec2 pos2(const GameObject& go) {
    Vec3 p = go.transform().position();
    return {p.x, p.y};
}

inline std::vector<std::string> names(const std::vector<Collider2D*>& cs) {
    std::vector<std::string> out;
    for (Collider2D* c : cs) out.push_back(c->name());
    return out;
}

}  // namespace p2test
