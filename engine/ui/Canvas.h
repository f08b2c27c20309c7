#pragma once
// Canvas: the root of a UI tree, drawn over the world in screen space.
//
// A root object with an enabled Canvas covers the whole screen: its RectTransform is sized to the
// screen divided by the scale factor (canvas units) and its Transform is placed at the screen's
// centre with that scale, so every element's Transform position below it is in screen pixels
// (origin bottom-left, like Input). Canvases draw after the world, lowest `sortingOrder` first
// (equal orders: the order they were enabled, which is hierarchy order for a loaded scene);
// inside a canvas, elements draw in hierarchy order, children after their parent, so later
// siblings are on top. A canvas nested under another one belongs to the outer canvas unless it
// sets `overrideSorting`, in which case it draws (and takes presses) at its own sorting order,
// with the outer canvas's space.
//
// Every render mode draws as a screen-space overlay (this engine has no camera-space or world-space
// UI); `renderMode` is kept so scene data can name it.
//
// CanvasScaler (on the canvas's object) picks the scale factor:
// - ConstantPixelSize: `scaleFactor` (1 by default);
// - ScaleWithScreenSize: the screen compared with `referenceResolution`; MatchWidthOrHeight mixes
//   the width and height ratios by `matchWidthOrHeight` (0 = width, 1 = height) on a log scale,
//   Expand takes the smaller ratio (the whole reference area stays visible), Shrink the larger;
// - ConstantPhysicalSize: the screen's dpi over `defaultSpriteDPI`.
#include <cstdint>
#include <vector>

#include "engine/core/Core.h"

namespace eng {

class RectTransform;

enum class RenderMode : std::uint8_t { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };

class Canvas : public Component {
public:
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    std::int32_t sortingOrder = 0;
    bool overrideSorting = false;  // nested canvases only
    bool pixelPerfect = false;     // kept for data; drawing already snaps text to whole pixels

    static void describe(TypeBuilder<Canvas>& t) {
        t.enumField("renderMode", &Canvas::renderMode,
                    {{"ScreenSpaceOverlay", RenderMode::ScreenSpaceOverlay},
                     {"ScreenSpaceCamera", RenderMode::ScreenSpaceCamera},
                     {"WorldSpace", RenderMode::WorldSpace}})
            .field("sortingOrder", &Canvas::sortingOrder)
            .field("overrideSorting", &Canvas::overrideSorting)
            .field("pixelPerfect", &Canvas::pixelPerfect);
    }

    ~Canvas() override;

    // True for a canvas with no enabled canvas above it.
    bool isRootCanvas() const;
    Canvas* rootCanvas();
    // Screen pixels per canvas unit (the root canvas's).
    float scaleFactor() const;
    // The canvas's size in canvas units (the screen divided by the scale factor).
    Vec2 size() const;
    // The sorting order this canvas draws at (a nested canvas without overrideSorting: its root's).
    std::int32_t effectiveSortingOrder() const;

    // Conversions between screen pixels (origin bottom-left) and canvas points: canvas units
    // relative to the canvas's centre (its pivot), the space of the canvas's direct children.
    Vec2 screenToCanvasPoint(Vec2 screen) const;
    Vec2 canvasToScreenPoint(Vec2 canvasPoint) const;

    // Places the canvas's RectTransform and Transform for the current screen (the UI pass does it
    // every frame; conversions call it so they never use a stale screen size).
    void refresh();

    // Runs the UI pass now: canvas sizes, layout groups and content size fitters, and the
    // placement of every element, for all canvases.
    static void forceUpdateCanvases();
    // Enabled canvases, in the order they were enabled.
    static const std::vector<Canvas*>& allCanvases();

    void onEnable() override;
    void onDisable() override;

    std::uint64_t enableSequence() const { return sequence_; }

private:
    std::uint64_t sequence_ = 0;
};

enum class ScaleMode : std::uint8_t { ConstantPixelSize, ScaleWithScreenSize, ConstantPhysicalSize };
enum class ScreenMatchMode : std::uint8_t { MatchWidthOrHeight, Expand, Shrink };

class CanvasScaler : public Component {
public:
    ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
    float scaleFactor = 1;
    Vec2 referenceResolution{800, 600};
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    float matchWidthOrHeight = 0;
    float referencePixelsPerUnit = 100;
    float defaultSpriteDPI = 96;

    static void describe(TypeBuilder<CanvasScaler>& t) {
        t.enumField("uiScaleMode", &CanvasScaler::uiScaleMode,
                    {{"ConstantPixelSize", ScaleMode::ConstantPixelSize},
                     {"ScaleWithScreenSize", ScaleMode::ScaleWithScreenSize},
                     {"ConstantPhysicalSize", ScaleMode::ConstantPhysicalSize}})
            .field("scaleFactor", &CanvasScaler::scaleFactor)
            .field("referenceResolution", &CanvasScaler::referenceResolution)
            .enumField("screenMatchMode", &CanvasScaler::screenMatchMode,
                       {{"MatchWidthOrHeight", ScreenMatchMode::MatchWidthOrHeight},
                        {"Expand", ScreenMatchMode::Expand},
                        {"Shrink", ScreenMatchMode::Shrink}})
            .field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight)
            .field("referencePixelsPerUnit", &CanvasScaler::referencePixelsPerUnit)
            .field("defaultSpriteDPI", &CanvasScaler::defaultSpriteDPI);
    }

    // The scale factor for a screen of that size and density (always > 0; nonsense settings such
    // as a zero reference resolution fall back to 1).
    float computeScale(float screenWidth, float screenHeight, float dpi) const;

private:
    float compute(float w, float h, float dpi) const;
    // The last answer and what it was computed from (asked many times per frame).
    struct Memo {
        float w = -1, h = -1, dpi = -1, scaleFactor = 0, refW = 0, refH = 0, match = 0, spriteDpi = 0;
        ScaleMode mode = ScaleMode::ConstantPixelSize;
        ScreenMatchMode matchMode = ScreenMatchMode::MatchWidthOrHeight;
        float result = 1;
    };
    mutable Memo memo_;
};

// Groups of elements drawn and pressed together: `alpha` multiplies the alpha of every graphic
// below (groups multiply with the groups above unless `ignoreParentGroups`), `interactable` off
// makes every Selectable below non-interactable, `blocksRaycasts` off lets presses through every
// graphic below. A disabled group has no effect.
class CanvasGroup : public Component {
public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    static void describe(TypeBuilder<CanvasGroup>& t) {
        t.field("alpha", &CanvasGroup::alpha)
            .field("interactable", &CanvasGroup::interactable)
            .field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
            .field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
    }
};

// Clips the drawing of this element's children to its rectangle (axis-aligned, in screen space),
// and presses outside it miss them.
class RectMask2D : public Component {
public:
    static void describe(TypeBuilder<RectMask2D>&) {}
    void onEnable() override;
    void onDisable() override;

private:
    Ref<RectTransform> target_;
};

}  // namespace eng
