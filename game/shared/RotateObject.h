#pragma once
// Spins its object about its own X, Y or Z axis at `speed` degrees per second of scaled time, once
// `setActive` has switched it on (nothing switches it off again).
#include <cstdint>

#include "engine/core/Core.h"

class RotateObject : public eng::Component {
public:
    enum class rotateType : std::int32_t { RotateX = 0, RotateY = 1, RotateZ = 2 };

    rotateType type = rotateType::RotateY;
    float speed = 10;
    bool active = false;

    static void describe(eng::TypeBuilder<RotateObject>& t);

    void setActive();

    void update() override;
};
