#pragma once
// Marks an object that a floating number follows: `floatTextPool` is the number attached to it,
// cleared by that number when it goes back to its pool.
#include "engine/core/Core.h"

class PoolFolowTarget : public eng::Component {
public:
    eng::Ref<eng::Transform> floatTextPool;

    static void describe(eng::TypeBuilder<PoolFolowTarget>& t) {
        t.field("floatTextPool", &PoolFolowTarget::floatTextPool);
    }
};
