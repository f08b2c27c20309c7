/*
 * Sizes and places UI rectangles with two walks of the tree per axis. calculate() works from the
 * leaves up, so a group adds up sizes its children already know; setAlong() works from the root
 * down, so a group has its own size before it places its children. LayoutUtility::rebuild()
 * finishes the width before starting the height, because a height can depend on it, as the row
 * count of an unconstrained grid does. Between the walks the results rest in `totals_`, which
 * LayoutUtility::sizes() reads for the parent and the row and column groups read back in
 * setLayout(), so calculateLayout() must run first for the same axis.
 */
#include "engine/ui/Layout.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/ui/Graphic.h"
#include "engine/ui/UiInternal.h"

namespace eng {

namespace {

float get(Vec2 v, RectAxis a) { return a == RectAxis::Horizontal ? v.x : v.y; }
void put(Vec2& v, RectAxis a, float x) { (a == RectAxis::Horizontal ? v.x : v.y) = x; }

struct NodeParts {
    RectTransform* rt = nullptr;
    LayoutGroup* group = nullptr;
    ContentSizeFitter* fitter = nullptr;
};

// Takes the first live component of each kind. A disabled group or fitter is passed over, so a
// later enabled one can be used; a rectangle counts whether enabled or not.
NodeParts partsOf(GameObject& g) {
    NodeParts p;
    for (Component* c : g.components()) {
        if (!c->alive()) continue;
        std::uint32_t k = detail::uiKinds(*c);
        if (k & detail::kUiRect) {
            if (!p.rt) p.rt = static_cast<RectTransform*>(c);
        } else if (k & detail::kUiLayoutGroup) {
            if (c->enabled() && !p.group) p.group = static_cast<LayoutGroup*>(c);
        } else if (k & detail::kUiFitter) {
            if (c->enabled() && !p.fitter) p.fitter = static_cast<ContentSizeFitter*>(c);
        }
    }
    return p;
}

void calculate(GameObject& g, RectAxis axis) {
    // Children first: the group's calculation below reads their totals.
    for (Transform* child : g.transform().children())
        if (child->gameObject().activeInHierarchy()) calculate(child->gameObject(), axis);
    NodeParts p = partsOf(g);
    if (p.group && p.rt) p.group->calculateLayout(axis);
}

void setAlong(GameObject& g, RectAxis axis) {
    NodeParts p = partsOf(g);
    if (p.rt) {
        // The fitter resizes the object before its group runs, so the children are placed in the
        // fitted size.
        if (p.fitter) {
            FitMode mode = axis == RectAxis::Horizontal ? p.fitter->horizontalFit : p.fitter->verticalFit;
            if (mode != FitMode::Unconstrained) {
                LayoutSizes s = LayoutUtility::sizes(*p.rt, axis);
                float size = mode == FitMode::MinSize ? s.min : s.preferred;
                // Differences up to 0.0001 are left alone, so rounding noise causes no write.
                if (std::fabs(get(p.rt->rect().size(), axis) - size) > 1e-4f) p.rt->setSizeWithCurrentAnchors(axis, size);
            }
        }
        if (p.group) p.group->setLayout(axis);
    }
    for (Transform* child : g.transform().children())
        if (child->gameObject().activeInHierarchy()) setAlong(child->gameObject(), axis);
}

}  // namespace

// Takes the largest value offered by the enabled groups and graphics, then lets the first enabled
// LayoutElement replace each one it sets. A text preferring 120 with an element preferring 80 ends
// at 80; if that element also sets a minimum of 100, the result is 100.
LayoutSizes LayoutUtility::sizes(RectTransform& rt, RectAxis axis) {
    LayoutSizes s;
    LayoutElement* element = nullptr;
    for (Component* c : rt.gameObject().components()) {
        if (!c->alive() || !c->enabled()) continue;
        std::uint32_t k = detail::uiKinds(*c);
        if (k & detail::kUiLayoutElement) {
            if (!element) element = static_cast<LayoutElement*>(c);
        } else if (k & detail::kUiLayoutGroup) {
            const LayoutSizes& t = static_cast<LayoutGroup*>(c)->totals(axis);
            s.min = std::max(s.min, t.min);
            s.preferred = std::max(s.preferred, t.preferred);
            s.flexible = std::max(s.flexible, t.flexible);
        } else if (k & detail::kUiGraphic) {
            auto* gr = static_cast<Graphic*>(c);
            s.min = std::max(s.min, gr->minSize(axis));
            float p = gr->preferredSize(axis);
            // A negative preferred size means no opinion and must not take part.
            if (p >= 0) s.preferred = std::max(s.preferred, p);
        }
    }
    if (element) {
        bool h = axis == RectAxis::Horizontal;
        float mn = h ? element->minWidth : element->minHeight;
        float pr = h ? element->preferredWidth : element->preferredHeight;
        float fl = h ? element->flexibleWidth : element->flexibleHeight;
        if (mn >= 0) s.min = mn;
        if (pr >= 0) s.preferred = pr;
        if (fl >= 0) s.flexible = fl;
    }
    // Keeps preferred at or above min, which the interpolation in setLayout() depends on.
    s.preferred = std::max(s.preferred, s.min);
    return s;
}

void LayoutUtility::rebuild(RectTransform& root) {
    GameObject& g = root.gameObject();
    if (!g.activeInHierarchy()) return;
    calculate(g, RectAxis::Horizontal);
    setAlong(g, RectAxis::Horizontal);
    calculate(g, RectAxis::Vertical);
    setAlong(g, RectAxis::Vertical);
}

// ---- LayoutGroup ----

const std::vector<RectTransform*>& LayoutGroup::rectChildren() {
    // The list is a reused member, so the returned reference holds only until the next call on
    // this group.
    children_.clear();
    for (Transform* child : transform().children()) {
        GameObject& g = child->gameObject();
        if (!g.activeInHierarchy()) continue;
        RectTransform* rt = nullptr;
        bool ignore = false;
        for (Component* c : g.components()) {
            if (!c->alive()) continue;
            std::uint32_t k = detail::uiKinds(*c);
            if (k & detail::kUiRect) {
                if (!rt) rt = static_cast<RectTransform*>(c);
            } else if ((k & detail::kUiLayoutElement) && c->enabled() && static_cast<LayoutElement*>(c)->ignoreLayout) {
                // One enabled element that asks to be ignored is enough to leave the child out,
                // whatever its other components say.
                ignore = true;
            }
        }
        if (rt && !ignore) children_.push_back(rt);
    }
    return children_;
}

float LayoutGroup::ownSize(RectAxis axis) const {
    const RectTransform* rt = detail::rectOf(gameObject());
    return rt ? get(rt->rect().size(), axis) : 0;
}

float LayoutGroup::startOffset(RectAxis axis, float requiredSpaceWithoutPadding) const {
    bool h = axis == RectAxis::Horizontal;
    float required = requiredSpaceWithoutPadding + static_cast<float>(h ? padding.horizontal() : padding.vertical());
    float surplus = ownSize(axis) - required;
    float align = h ? anchorFractionX(childAlignment) : anchorFractionFromTop(childAlignment);
    return static_cast<float>(h ? padding.left : padding.top) + surplus * align;
}

void LayoutGroup::setChildAlongAxis(RectTransform& child, RectAxis axis, float pos, float size) {
    // A negative size means the child keeps the size it has and is only moved.
    if (size < 0) size = get(child.rect().size(), axis);
    Vec2 amin = child.anchorMin(), amax = child.anchorMax();
    // Anchored to the group's top-left corner.
    float a = axis == RectAxis::Horizontal ? 0.0f : 1.0f;
    // Here and below, values are written only when they differ, so a settled layout causes no
    // changes.
    if (get(amin, axis) != a || get(amax, axis) != a) {
        put(amin, axis, a);
        put(amax, axis, a);
        child.setAnchors(amin, amax);
    }
    // Both anchors now share one point on this axis, so sizeDelta is the size itself.
    Vec2 sd = child.sizeDelta();
    if (get(sd, axis) != size) {
        put(sd, axis, size);
        child.setSizeDelta(sd);
    }
    Vec2 ap = child.anchoredPosition();
    Vec2 pivot = child.pivot();
    // Converts the near edge into a pivot position, with y pointing up from the top edge. For pos
    // 20, size 50 and a pivot of 0.5, x becomes 45 and y becomes -45.
    float want = axis == RectAxis::Horizontal ? pos + size * pivot.x : -pos - size * (1 - pivot.y);
    if (get(ap, axis) != want) {
        put(ap, axis, want);
        child.setAnchoredPosition(ap);
    }
}

// ---- Horizontal / vertical ----

void HorizontalOrVerticalLayoutGroup::childSizes(RectTransform& child, RectAxis axis, bool control, bool expand,
                                                 LayoutSizes& out) const {
    // A child the group does not control counts at its present size, both as minimum and as
    // preferred.
    if (!control) {
        out.min = get(child.rect().size(), axis);
        out.preferred = out.min;
        out.flexible = 0;
    } else {
        out = LayoutUtility::sizes(child, axis);
    }
    // Forced expansion gives every child a weight of at least 1, so children without a larger
    // weight share spare room equally.
    if (expand) out.flexible = std::max(out.flexible, 1.0f);
}

void HorizontalOrVerticalLayoutGroup::calculateLayout(RectAxis axis) {
    const auto& kids = rectChildren();
    bool h = axis == RectAxis::Horizontal;
    float pad = static_cast<float>(h ? padding.horizontal() : padding.vertical());
    bool control = h ? childControlWidth : childControlHeight;
    bool expand = h ? childForceExpandWidth : childForceExpandHeight;
    // True for the width of a column and the height of a row. Across, the group needs its largest
    // child; along, it needs the sum.
    bool across = isVertical() == h;  // this axis runs across the row/column
    LayoutSizes total{pad, pad, 0};
    for (RectTransform* c : kids) {
        LayoutSizes s;
        childSizes(*c, axis, control, expand, s);
        if (across) {
            total.min = std::max(s.min + pad, total.min);
            total.preferred = std::max(s.preferred + pad, total.preferred);
            total.flexible = std::max(s.flexible, total.flexible);
        } else {
            total.min += s.min + spacing;
            total.preferred += s.preferred + spacing;
            total.flexible += s.flexible;
        }
    }
    // Each child added one spacing, which is one too many. Padding 10, spacing 5 and three
    // children of 20 give 10 + 75 - 5 = 80.
    if (!across && !kids.empty()) {
        total.min -= spacing;
        total.preferred -= spacing;
    }
    total.preferred = std::max(total.min, total.preferred);
    totals_[static_cast<int>(axis)] = total;
}

void HorizontalOrVerticalLayoutGroup::setLayout(RectAxis axis) {
    const auto& kids = rectChildren();
    bool h = axis == RectAxis::Horizontal;
    float size = ownSize(axis);
    bool control = h ? childControlWidth : childControlHeight;
    bool expand = h ? childForceExpandWidth : childForceExpandHeight;
    float align = h ? anchorFractionX(childAlignment) : anchorFractionFromTop(childAlignment);
    bool across = isVertical() == h;
    float pad = static_cast<float>(h ? padding.horizontal() : padding.vertical());
    const LayoutSizes& total = totals_[static_cast<int>(axis)];

    // Reversal only changes the order in which children are visited; positions still grow from the
    // left or top.
    auto at = [&](std::size_t i) -> RectTransform& {
        return *kids[reverseArrangement ? kids.size() - 1 - i : i];
    };
    if (across) {
        float inner = size - pad;
        for (std::size_t i = 0; i < kids.size(); ++i) {
            RectTransform& c = at(i);
            LayoutSizes s;
            childSizes(c, axis, control, expand, s);
            // Fills the inner space only if the child is flexible. With size 200, padding 20, min
            // 20 and preferred 60, the child gets 60, or 180 when flexible.
            float required = math::clamp(inner, s.min, s.flexible > 0 ? size : s.preferred);
            float start = startOffset(axis, required);
            if (control) {
                setChildAlongAxis(c, axis, start, required);
            } else {
                // An uncontrolled child keeps its size and is aligned inside the cell, which is
                // larger than the child only when expansion is on.
                float inCell = (required - get(c.rect().size(), axis)) * align;
                setChildAlongAxis(c, axis, start + inCell);
            }
        }
        return;
    }
    float pos = static_cast<float>(h ? padding.left : padding.top);
    float flexMultiplier = 0;
    float surplus = size - total.preferred;
    if (surplus > 0) {
        // With nobody to take the spare room, the whole run is shifted by the alignment. The
        // padding is subtracted because startOffset() adds it again.
        if (total.flexible == 0) pos = startOffset(axis, total.preferred - pad);
        else flexMultiplier = surplus / total.flexible;
    }
    float minMaxLerp = 0;
    // Shows how far the group has grown from its minimum to its preferred size: min 100, preferred
    // 200 and size 150 give 0.5, so each child gets half of its own range. The test avoids a
    // division by zero; below the minimum the factor stays 0 and the children overflow.
    if (total.min != total.preferred) minMaxLerp = math::clamp01((size - total.min) / (total.preferred - total.min));
    for (std::size_t i = 0; i < kids.size(); ++i) {
        RectTransform& c = at(i);
        LayoutSizes s;
        childSizes(c, axis, control, expand, s);
        // Spare room is split by weight: a surplus of 60 over weights 1 and 2 gives a multiplier
        // of 20, so the children gain 20 and 40.
        float childSize = s.min + (s.preferred - s.min) * minMaxLerp + s.flexible * flexMultiplier;
        if (control) {
            setChildAlongAxis(c, axis, pos, childSize);
        } else {
            float inCell = (childSize - get(c.rect().size(), axis)) * align;
            setChildAlongAxis(c, axis, pos + inCell);
        }
        pos += childSize + spacing;
    }
}

// ---- Grid ----

void GridLayoutGroup::calculateLayout(RectAxis axis) {
    const auto& kids = rectChildren();
    int n = static_cast<int>(kids.size());
    // Raised to at least 1 because it is used as a divisor below.
    int count = std::max(1, constraintCount);
    LayoutSizes& t = totals_[static_cast<int>(axis)];
    if (axis == RectAxis::Horizontal) {
        int minColumns, prefColumns;
        if (constraint == GridConstraint::FixedColumnCount) {
            minColumns = prefColumns = count;
        } else if (constraint == GridConstraint::FixedRowCount) {
            // Division rounded up: 7 children in 3 rows need 3 columns.
            minColumns = prefColumns = (n + count - 1) / count;
        } else {
            minColumns = 1;
            // Prefers a roughly square grid: 7 children give a root of about 2.65, so 3 columns.
            prefColumns = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(n))));
        }
        float pad = static_cast<float>(padding.horizontal());
        t.min = pad + (cellSize.x + spacing.x) * static_cast<float>(minColumns) - spacing.x;
        t.preferred = pad + (cellSize.x + spacing.x) * static_cast<float>(prefColumns) - spacing.x;
        t.flexible = 0;
        t.min = std::max(t.min, pad);
        t.preferred = std::max(t.preferred, t.min);
    } else {
        int minRows;
        if (constraint == GridConstraint::FixedColumnCount) {
            minRows = (n + count - 1) / count;
        } else if (constraint == GridConstraint::FixedRowCount) {
            minRows = count;
        } else {
            // The width is already final here, because the height is calculated after the whole
            // width pass.
            float width = ownSize(RectAxis::Horizontal);
            float step = cellSize.x + spacing.x;
            // Adding one spacing makes every column take a full step: an inner width of 290 with
            // cells of 90 and spacing 10 gives 300 / 100 = 3. The 0.001 keeps an exact fit from
            // losing a column to rounding.
            int across = step > 0 ? std::max(1, static_cast<int>(std::floor(
                                                    (width - static_cast<float>(padding.horizontal()) + spacing.x + 0.001f) / step)))
                                  : 1;
            minRows = (n + across - 1) / across;
        }
        float pad = static_cast<float>(padding.vertical());
        // Without children the row count can be 0, and the spacing would then pull the sum below
        // the padding.
        t.min = std::max(pad, pad + (cellSize.y + spacing.y) * static_cast<float>(minRows) - spacing.y);
        t.preferred = t.min;
        t.flexible = 0;
    }
}

void GridLayoutGroup::setLayout(RectAxis) {
    // Cells are placed along both axes at once: in the width pass (so the cells' contents are laid
    // out at the cell width) and again in the height pass, once the group's height is final.
    setCells();
}

void GridLayoutGroup::setCells() {
    const auto& kids = rectChildren();
    int n = static_cast<int>(kids.size());
    // The clamps below need an upper bound of at least 1.
    if (n == 0) return;
    float width = ownSize(RectAxis::Horizontal), height = ownSize(RectAxis::Vertical);
    int count = std::max(1, constraintCount);
    int cellsX = 1, cellsY = 1;
    auto fit = [](float space, float cell, float gap) {
        float step = cell + gap;
        if (step <= 0) return INT_MAX;
        return std::max(1, static_cast<int>(std::floor((space + gap + 0.001f) / step)));
    };
    if (constraint == GridConstraint::FixedColumnCount) {
        cellsX = count;
        if (n > cellsX) cellsY = (n + cellsX - 1) / cellsX;
    } else if (constraint == GridConstraint::FixedRowCount) {
        cellsY = count;
        if (n > cellsY) cellsX = (n + cellsY - 1) / cellsY;
    } else {
        cellsX = fit(width - static_cast<float>(padding.horizontal()), cellSize.x, spacing.x);
        cellsY = fit(height - static_cast<float>(padding.vertical()), cellSize.y, spacing.y);
    }
    // The corner's value holds the horizontal side in its lowest bit and the vertical side in the
    // next: 3 gives 1 and 1, which mirrors both axes.
    int cornerX = static_cast<int>(startCorner) % 2;
    int cornerY = static_cast<int>(startCorner) / 2;
    int perMain, actualX, actualY;
    if (startAxis == GridAxis::Horizontal) {
        perMain = cellsX;
        // Counts only the columns in use, so alignment ignores empty ones: 2 children in a
        // 3-column grid are aligned as a block 2 wide.
        actualX = std::clamp(cellsX, 1, n);
        actualY = std::clamp(cellsY, 1, (n + perMain - 1) / perMain);
    } else {
        perMain = cellsY;
        actualY = std::clamp(cellsY, 1, n);
        actualX = std::clamp(cellsX, 1, (n + perMain - 1) / perMain);
    }
    float reqX = static_cast<float>(actualX) * cellSize.x + static_cast<float>(actualX - 1) * spacing.x;
    float reqY = static_cast<float>(actualY) * cellSize.y + static_cast<float>(actualY - 1) * spacing.y;
    float startX = startOffset(RectAxis::Horizontal, reqX);
    float startY = startOffset(RectAxis::Vertical, reqY);
    for (int i = 0; i < n; ++i) {
        int px, py;
        if (startAxis == GridAxis::Horizontal) {
            // With 3 cells per row, child 4 (counting from 0) lands in column 1 of row 1.
            px = i % perMain;
            py = i / perMain;
        } else {
            px = i / perMain;
            py = i % perMain;
        }
        // Mirrors within the used columns: of 3, column 0 becomes column 2.
        if (cornerX == 1) px = actualX - 1 - px;
        if (cornerY == 1) py = actualY - 1 - py;
        RectTransform& c = *kids[static_cast<std::size_t>(i)];
        // Every child is forced to the cell size, whatever sizes it asks for.
        setChildAlongAxis(c, RectAxis::Horizontal, startX + (cellSize.x + spacing.x) * static_cast<float>(px), cellSize.x);
        setChildAlongAxis(c, RectAxis::Vertical, startY + (cellSize.y + spacing.y) * static_cast<float>(py), cellSize.y);
    }
}

}  // namespace eng
