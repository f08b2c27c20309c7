#pragma once
// Rescales a whole UI subtree by one factor. `TraverseChildren(parent, f)` visits the children of
// `parent` depth first, in child order, and scales on each: a RectTransform's size delta and
// anchored position (× f), a Text's whole font size and a RichText's real font size (× f, rounded
// to the nearest whole number, halves to the even one), the padding of a vertical and of a
// horizontal layout group (each side × f, rounded the same way; spacing stays), and a grid layout
// group's cell size and spacing (× f, no rounding; padding stays). The root itself is not scaled,
// and every run multiplies again.
#include "engine/core/Core.h"
#include "engine/ui/UiTypes.h"

namespace eng {
class GridLayoutGroup;
class HorizontalOrVerticalLayoutGroup;
class RectTransform;
class RichText;
class Text;
}  // namespace eng

class RectTransformModifier : public eng::Component {
public:
    float _scaleFactor = 1;

    static void describe(eng::TypeBuilder<RectTransformModifier>& t);

    void ModifyChildRectTransforms();

    static void TraverseChildren(eng::Transform& parent, float scaleFactor);
    static void ScaleRectTransform(eng::RectTransform& rect, float scaleFactor);
    static void ScaleTextComponent(eng::Text& text, float scaleFactor);
    static void ScaleTextMeshProUGUI(eng::RichText& text, float scaleFactor);
    static void ScaleLayoutGroup(eng::HorizontalOrVerticalLayoutGroup& group, float scaleFactor);
    static eng::RectOffset ScaleRectOffset(const eng::RectOffset& offset, float scaleFactor);
    static void ScaleGridLayoutGroup(eng::GridLayoutGroup& grid, float scaleFactor);
};
