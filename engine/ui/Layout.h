#pragma once
// Automatic layout: layout groups place their children, ContentSizeFitter sizes an element to its
// content, LayoutElement overrides an element's sizes. The UI pass runs layout every frame before
// presses are routed and before drawing (and Canvas::forceUpdateCanvases runs it at once): first
// the widths (children before parents, then parents place children), then the heights the same
// way, so a wrapped text's height follows the width it was given.
//
// Sizes of an element (canvas units): min, preferred and flexible, per axis. A LayoutElement's
// values (>= 0) win; otherwise the largest of what its enabled layout components say (a layout
// group: its children plus padding and spacing; a text: its text; an image: its sprite).
//
// Horizontal/VerticalLayoutGroup: children (active, with a RectTransform, not ignoring layout)
// in a row or a column after `padding`, `spacing` apart. With childControlWidth/Height the group
// sets their sizes from their min/preferred/flexible sizes (preferred when there is room, between
// min and preferred when short; left-over room goes to flexible children, and
// childForceExpandWidth/Height counts every child as flexible); without it each child keeps its
// own size. `childAlignment` places the row or column (and each child across it) when the content
// does not fill the group. The group re-anchors its children to its top-left corner.
//
// GridLayoutGroup: cells of `cellSize`, `spacing` apart, after `padding`, filled from
// `startCorner` along `startAxis`; `constraint` fixes the column or row count
// (`constraintCount`), Flexible fits as many columns (or rows) as the width (height) allows.
//
// ContentSizeFitter: sets the element's own width and/or height to its min or preferred size.
#include <cstdint>

#include "engine/ui/RectTransform.h"
#include "engine/ui/UiTypes.h"

namespace eng {

struct LayoutSizes {
    float min = 0, preferred = 0, flexible = 0;
};

class LayoutElement : public Component {
public:
    bool ignoreLayout = false;
    float minWidth = -1, minHeight = -1;
    float preferredWidth = -1, preferredHeight = -1;
    float flexibleWidth = -1, flexibleHeight = -1;

    static void describe(TypeBuilder<LayoutElement>& t) {
        t.field("ignoreLayout", &LayoutElement::ignoreLayout)
            .field("minWidth", &LayoutElement::minWidth)
            .field("minHeight", &LayoutElement::minHeight)
            .field("preferredWidth", &LayoutElement::preferredWidth)
            .field("preferredHeight", &LayoutElement::preferredHeight)
            .field("flexibleWidth", &LayoutElement::flexibleWidth)
            .field("flexibleHeight", &LayoutElement::flexibleHeight);
    }
};

class LayoutGroup : public Component {
public:
    RectOffset padding;
    TextAnchor childAlignment = TextAnchor::UpperLeft;

    // Computes this group's own sizes along the axis from its children (children's sizes are
    // already known), then places the children along it.
    virtual void calculateLayout(RectAxis axis) = 0;
    virtual void setLayout(RectAxis axis) = 0;
    const LayoutSizes& totals(RectAxis axis) const { return totals_[static_cast<int>(axis)]; }

protected:
    // The children that take part, in order (reuses storage).
    const std::vector<RectTransform*>& rectChildren();
    // Where content of `requiredSpace` (padding excluded) starts along the axis.
    float startOffset(RectAxis axis, float requiredSpace) const;
    // Anchors a child to the top-left corner and places it at `pos` from that corner along the
    // axis with `size` (a negative size keeps its own).
    static void setChildAlongAxis(RectTransform& child, RectAxis axis, float pos, float size = -1);
    float ownSize(RectAxis axis) const;

    LayoutSizes totals_[2];
    std::vector<RectTransform*> children_;
};

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
public:
    float spacing = 0;
    bool childForceExpandWidth = true;
    bool childForceExpandHeight = true;
    bool childControlWidth = true;
    bool childControlHeight = true;
    bool reverseArrangement = false;

    void calculateLayout(RectAxis axis) override;
    void setLayout(RectAxis axis) override;

protected:
    virtual bool isVertical() const = 0;

private:
    void childSizes(RectTransform& child, RectAxis axis, bool control, bool expand, LayoutSizes& out) const;
};

#define ENG_HV_LAYOUT_FIELDS(T)                                                \
    t.field("padding", &T::padding)                                            \
        .enumField("childAlignment", &T::childAlignment, ENG_TEXT_ANCHOR_NAMES) \
        .field("spacing", &T::spacing)                                         \
        .field("childForceExpandWidth", &T::childForceExpandWidth)             \
        .field("childForceExpandHeight", &T::childForceExpandHeight)           \
        .field("childControlWidth", &T::childControlWidth)                     \
        .field("childControlHeight", &T::childControlHeight)                   \
        .field("reverseArrangement", &T::reverseArrangement)

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    static void describe(TypeBuilder<HorizontalLayoutGroup>& t) { ENG_HV_LAYOUT_FIELDS(HorizontalLayoutGroup); }

protected:
    bool isVertical() const override { return false; }
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    static void describe(TypeBuilder<VerticalLayoutGroup>& t) { ENG_HV_LAYOUT_FIELDS(VerticalLayoutGroup); }

protected:
    bool isVertical() const override { return true; }
};

enum class GridCorner : std::uint8_t { UpperLeft, UpperRight, LowerLeft, LowerRight };
enum class GridAxis : std::uint8_t { Horizontal, Vertical };
enum class GridConstraint : std::uint8_t { Flexible, FixedColumnCount, FixedRowCount };

class GridLayoutGroup : public LayoutGroup {
public:
    GridCorner startCorner = GridCorner::UpperLeft;
    GridAxis startAxis = GridAxis::Horizontal;
    Vec2 cellSize{100, 100};
    Vec2 spacing{0, 0};
    GridConstraint constraint = GridConstraint::Flexible;
    std::int32_t constraintCount = 2;

    static void describe(TypeBuilder<GridLayoutGroup>& t) {
        t.field("padding", &GridLayoutGroup::padding)
            .enumField("childAlignment", &GridLayoutGroup::childAlignment, ENG_TEXT_ANCHOR_NAMES)
            .enumField("startCorner", &GridLayoutGroup::startCorner,
                       {{"UpperLeft", GridCorner::UpperLeft},
                        {"UpperRight", GridCorner::UpperRight},
                        {"LowerLeft", GridCorner::LowerLeft},
                        {"LowerRight", GridCorner::LowerRight}})
            .enumField("startAxis", &GridLayoutGroup::startAxis,
                       {{"Horizontal", GridAxis::Horizontal}, {"Vertical", GridAxis::Vertical}})
            .field("cellSize", &GridLayoutGroup::cellSize)
            .field("spacing", &GridLayoutGroup::spacing)
            .enumField("constraint", &GridLayoutGroup::constraint,
                       {{"Flexible", GridConstraint::Flexible},
                        {"FixedColumnCount", GridConstraint::FixedColumnCount},
                        {"FixedRowCount", GridConstraint::FixedRowCount}})
            .field("constraintCount", &GridLayoutGroup::constraintCount);
    }

    void calculateLayout(RectAxis axis) override;
    void setLayout(RectAxis axis) override;

private:
    void setCells();
};

enum class FitMode : std::uint8_t { Unconstrained, MinSize, PreferredSize };

class ContentSizeFitter : public Component {
public:
    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::Unconstrained;

    static void describe(TypeBuilder<ContentSizeFitter>& t) {
        t.enumField("horizontalFit", &ContentSizeFitter::horizontalFit,
                    {{"Unconstrained", FitMode::Unconstrained},
                     {"MinSize", FitMode::MinSize},
                     {"PreferredSize", FitMode::PreferredSize}})
            .enumField("verticalFit", &ContentSizeFitter::verticalFit,
                       {{"Unconstrained", FitMode::Unconstrained},
                        {"MinSize", FitMode::MinSize},
                        {"PreferredSize", FitMode::PreferredSize}});
    }
};

class LayoutUtility {
public:
    // The element's sizes along the axis, as layout groups see them.
    static LayoutSizes sizes(RectTransform& rt, RectAxis axis);
    static float minSize(RectTransform& rt, RectAxis axis) { return sizes(rt, axis).min; }
    static float preferredSize(RectTransform& rt, RectAxis axis) { return sizes(rt, axis).preferred; }
    static float flexibleSize(RectTransform& rt, RectAxis axis) { return sizes(rt, axis).flexible; }
    // Runs layout for the subtree of `root` (the UI pass does it for every canvas).
    static void rebuild(RectTransform& root);
};

}  // namespace eng
