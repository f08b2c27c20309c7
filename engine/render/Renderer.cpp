/*
 * Ties a renderer's enabled life to the draw list and caches its sorting layer's index.
 */
#include "engine/render/Renderer.h"

#include "engine/render/RenderSystem.h"
#include "engine/render/SortingLayers.h"

namespace eng {

// Covers destruction while still listed, which would leave a dangling pointer for the next frame.
Renderer::~Renderer() { RenderSystem::remove(this); }

void Renderer::onEnable() {
    enableSequence_ = RenderSystem::enter(this);
    onRendererEnable();
}

void Renderer::onDisable() {
    RenderSystem::remove(this);
    onRendererDisable();
}

int Renderer::sortingLayerIndex() {
    std::uint32_t rev = SortingLayers::revision();
    // The name is compared too, since sortingLayerName is a public field that changes without
    // notice.
    if (rev != cachedLayerRevision_ || cachedLayerName_ != sortingLayerName) {
        cachedLayerIndex_ = SortingLayers::indexOf(sortingLayerName);
        cachedLayerName_ = sortingLayerName;
        cachedLayerRevision_ = rev;
    }
    return cachedLayerIndex_;
}

}  // namespace eng
