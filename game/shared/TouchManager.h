#pragma once
// Announces the first touch on the event hub: "TouchPhaseBegan" when it begins (and `isTouching`
// is set), "TouchPhaseEnded" when it ends or is cancelled (after `isTouching` is cleared). Moving
// and still touches raise nothing.
#include "engine/core/Core.h"

namespace eng {
class Camera;
}

class TouchManager : public eng::Component {
public:
    eng::Ref<eng::Camera> camera;
    bool isTouching = false;
    bool isToggled = false;

    static void describe(eng::TypeBuilder<TouchManager>& t);

    void update() override;
};
