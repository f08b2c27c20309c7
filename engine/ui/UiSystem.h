#pragma once
// The UI in the frame loop.
//
// `registerUiTypes()` names the UI components for scenes: RectTransform, Canvas, CanvasScaler,
// CanvasGroup, RectMask2D, Image (class UIImage), Text, RichText, Button, Toggle, ToggleGroup,
// Slider, ScrollRect, InputField, HorizontalLayoutGroup, VerticalLayoutGroup, GridLayoutGroup,
// ContentSizeFitter, LayoutElement.
//
// `UiSystem::install()` puts the UI in the frame (once; calling again does nothing):
// - a BeginFrame hook that routes pointer input (EventSystem::process) and hands typed text to
//   the focused input field. Installed after Input::install() it sees this frame's input; before
//   it, the previous frame's (every press and release is still seen exactly once, a frame late);
// - an overlay of the render system (RenderSystem::addOverlay), so canvases draw after every
//   camera has drawn the world, lowest sorting order first;
// - a reset hook clearing the selection and pointers on Engine::reset.
// `registerUiTypes()` calls install() too, so an application that calls it after setting up input
// needs nothing else.
//
// The UI pass (layout, then placement of every element's Transform) runs before routing when
// there is pointer input, before drawing, and on Canvas::forceUpdateCanvases(). Per frame it walks
// the canvases' objects once or twice and allocates nothing once warmed up; text is rasterised
// only when it changes.
#include <cstddef>

namespace eng {

class Graphics;

void registerUiTypes();

class UiSystem {
public:
    static void install();
    static void uninstall();

    // The UI pass: layout and placement for every canvas.
    static void updateLayout();
    // Draws every canvas on `graphics` (what the overlay does).
    static void render(Graphics& graphics);

    // Counts from the last render, for tests and tools.
    static std::size_t drawnGraphics();
};

}  // namespace eng
