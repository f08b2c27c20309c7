#pragma once
// Draws scene objects at random without repetition, like RandomStringPicker. An object destroyed
// since the picker was built comes out as null in its turn. A picker built from no objects returns
// null and logs that once.
#include <vector>

#include "engine/core/Core.h"

class RandomObjectPicker {
public:
    explicit RandomObjectPicker(const std::vector<eng::GameObject*>& objects);

    eng::GameObject* GetRandom();

    std::vector<eng::Ref<eng::GameObject>> availableObjects;
    std::vector<eng::Ref<eng::GameObject>> TempObjects;

private:
    bool warned_ = false;
};
