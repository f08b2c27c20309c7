#include "game/battle/TankFire.h"

#include <cstdint>
#include <vector>

#include "engine/physics2d/Physics2D.h"

using namespace eng;

namespace {
// The enemies under a circle swept upward from `from` (once per collider hit).
std::vector<Ref<GameObject>> enemiesAbove(Vec2 from, float radius) {
    std::vector<Ref<GameObject>> out;
    for (const RaycastHit2D& hit : Physics2D::circleCastAll(from, radius, Vec2{0, 1}, Physics2D::kInfinity))
        if (GameObject* go = hit.gameObject(); go && go->compareTag("enemy")) out.emplace_back(go);
    return out;
}
}  // namespace

void TankFire::start() {
    Vec3 p = transform().position();
    for (auto& e : enemiesAbove(Vec2{p.x, p.y}, kRadius))
        if (e) eng::sendMessage(e, "hurt", static_cast<std::int32_t>(damage));
}
