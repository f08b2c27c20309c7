#pragma once
// The base of everything drawn in the world (sprites, world text, and other areas' renderers).
//
// While a renderer is enabled on an active object it is in the draw list; every camera draws the
// list sorted back to front by (sorting layer's place in SortingLayers, sortingOrder, then the
// order in which the renderers were enabled). Subclasses draw in `draw`; they must leave onEnable
// and onDisable to this class (hooks `onRendererEnable`/`onRendererDisable` are theirs).
#include <cstdint>
#include <string>

#include "engine/core/Core.h"

namespace eng {

class Graphics;
struct CameraView;

class Renderer : public Component {
public:
    std::int32_t sortingOrder = 0;
    std::string sortingLayerName = "Default";

    static void describe(TypeBuilder<Renderer>& t) {
        t.field("sortingOrder", &Renderer::sortingOrder).field("sortingLayerName", &Renderer::sortingLayerName);
    }

    ~Renderer() override;
    // The layer's place in the table (cached until the name or the table changes).
    int sortingLayerIndex();
    // Draws this renderer for one camera.
    virtual void draw(Graphics& graphics, const CameraView& view) = 0;

    void onEnable() final;
    void onDisable() final;

    // Draw-list bookkeeping (RenderSystem).
    std::uint64_t enableSequence() const { return enableSequence_; }
    int& listIndex() { return listIndex_; }

protected:
    virtual void onRendererEnable() {}
    virtual void onRendererDisable() {}

private:
    std::uint64_t enableSequence_ = 0;
    int listIndex_ = -1;
    std::string cachedLayerName_;
    std::uint32_t cachedLayerRevision_ = 0;
    int cachedLayerIndex_ = 0;
};

}  // namespace eng
