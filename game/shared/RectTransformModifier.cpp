/*
 * Walks a UI tree recursively and multiplies sizes, positions, fonts and layout values in place.
 * The traversal picks a scaling helper for each component it finds, and the helpers that must give
 * whole numbers share one rounding function. No original values are kept, so a second run starts
 * from the results of the first, and rounding means the inverse factor may not restore them.
 */
#include "game/shared/RectTransformModifier.h"

#include <cmath>

#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace {
// Nearest whole number, halves to the even neighbour (12.5 -> 12, 13.5 -> 14).
// (std::nearbyint rounds so under the default rounding mode, which nothing here changes.)
float roundHalfEven(float v) { return std::nearbyint(v); }
}  // namespace

void RectTransformModifier::describe(eng::TypeBuilder<RectTransformModifier>& t) {
    t.field("_scaleFactor", &RectTransformModifier::_scaleFactor);
    t.handler("ModifyChildRectTransforms", &RectTransformModifier::ModifyChildRectTransforms);
}

void RectTransformModifier::ModifyChildRectTransforms() { TraverseChildren(transform(), _scaleFactor); }

// Static and given its root and factor, so it can also run on a subtree without a modifier
// component.
void RectTransformModifier::TraverseChildren(eng::Transform& parent, float scaleFactor) {
    // A snapshot: scaling never changes the children, but a layout callback might.
    const std::vector<eng::Transform*> children = parent.children();
    for (eng::Transform* child : children) {
        eng::GameObject& g = child->gameObject();
        // The checks are independent: an object with several of these components has each of them
        // scaled.
        if (auto* rect = g.getComponent<eng::RectTransform>()) ScaleRectTransform(*rect, scaleFactor);
        if (auto* text = g.getComponent<eng::Text>()) ScaleTextComponent(*text, scaleFactor);
        if (auto* rich = g.getComponent<eng::RichText>()) ScaleTextMeshProUGUI(*rich, scaleFactor);
        if (auto* vertical = g.getComponent<eng::VerticalLayoutGroup>()) ScaleLayoutGroup(*vertical, scaleFactor);
        if (auto* horizontal = g.getComponent<eng::HorizontalLayoutGroup>()) ScaleLayoutGroup(*horizontal, scaleFactor);
        if (auto* grid = g.getComponent<eng::GridLayoutGroup>()) ScaleGridLayoutGroup(*grid, scaleFactor);
        // Runs even when the child had nothing to scale, so plain grouping objects do not cut off
        // what lies below them.
        TraverseChildren(*child, scaleFactor);
    }
}

void RectTransformModifier::ScaleRectTransform(eng::RectTransform& rect, float f) {
    // With factor 1.5, a size delta of (100, 40) at (10, -20) becomes (150, 60) at (15, -30).
    rect.setSizeDelta(rect.sizeDelta() * f);
    rect.setAnchoredPosition(rect.anchoredPosition() * f);
}

void RectTransformModifier::ScaleTextComponent(eng::Text& text, float f) {
    // Size 25 at factor 0.5 gives 12.5, stored as 12; doubling that later gives 24, not 25.
    text.fontSize = static_cast<std::int32_t>(roundHalfEven(static_cast<float>(text.fontSize) * f));
}

void RectTransformModifier::ScaleTextMeshProUGUI(eng::RichText& text, float f) {
    // The fraction is lost even at factor 1: 14.4 becomes 14.
    text.fontSize = roundHalfEven(text.fontSize * f);
}

void RectTransformModifier::ScaleLayoutGroup(eng::HorizontalOrVerticalLayoutGroup& group, float f) {
    // Takes the common base type, so vertical and horizontal groups share this code.
    group.padding = ScaleRectOffset(group.padding, f);
}

eng::RectOffset RectTransformModifier::ScaleRectOffset(const eng::RectOffset& o, float f) {
    // Each side is rounded by itself: at factor 1.5, 3 gives 4.5 and becomes 4, while 5 gives 7.5
    // and becomes 8.
    auto s = [f](std::int32_t v) { return static_cast<std::int32_t>(roundHalfEven(static_cast<float>(v) * f)); };
    return eng::RectOffset(s(o.left), s(o.right), s(o.top), s(o.bottom));
}

void RectTransformModifier::ScaleGridLayoutGroup(eng::GridLayoutGroup& grid, float f) {
    grid.cellSize = grid.cellSize * f;
    grid.spacing = grid.spacing * f;
}
