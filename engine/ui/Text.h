#pragma once
// UI text: a UTF-8 string (Vietnamese included: the fonts are shaped with HarfBuzz) drawn in its
// rectangle.
//
// - `Text` has the legacy whole-number `fontSize`; `RichText` the same label with a real
//   `fontSize`. Both draw the same way; the size is in canvas units, so text scales with the
//   canvas (it is rasterised at the canvas's pixel size, and the object's own scale stretches the
//   cached picture without drawing it again).
// - `font`: a font under assets/fonts ("DejaVuSans"); `fontStyle` Bold uses "<font>-Bold" when
//   that file exists (Italic draws upright: there is no italic face).
// - `alignment`: nine-way in the rectangle, each line aligned on its own.
// - `horizontalOverflow` Wrap breaks lines at spaces to fit the width (a word longer than the
//   width breaks between letters, never inside a letter and its marks); Overflow never wraps.
//   '\n' always breaks.
// - `verticalOverflow` Truncate drops the lines that do not fit the height (the first line always
//   shows); Overflow draws them all.
// - `lineSpacing` multiplies the distance between lines.
// - With `richText` (the default), the tags <b>…</b> and <color=name or #RRGGBB[AA]>…</color> set the
//   weight and colour of what they enclose; other tags and unmatched closings show as written.
// Pictures are cached: a text is laid out and rasterised again only when its text, font, style,
// pixel size or wrapping width changes, never per frame.
//
// preferredSize: Horizontal = the widest line without wrapping; Vertical = the height of the
// lines as wrapped at the current width.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Texture.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiTypes.h"

namespace eng {

class Font;

enum class FontStyle : std::uint8_t { Normal, Bold, Italic, BoldAndItalic };
enum class HorizontalWrapMode : std::uint8_t { Wrap, Overflow };
enum class VerticalWrapMode : std::uint8_t { Truncate, Overflow };

class TextBase : public Graphic {
public:
    std::string text;
    std::string font = "DejaVuSans";
    FontStyle fontStyle = FontStyle::Normal;
    TextAnchor alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
    float lineSpacing = 1;
    bool richText = true;

    TextBase() { color = Color(50.0f / 255, 50.0f / 255, 50.0f / 255, 1); }
    ~TextBase() override;

    static void describe(TypeBuilder<TextBase>& t) {
        t.base<Graphic>();
        t.field("text", &TextBase::text)
            .field("font", &TextBase::font)
            .enumField("fontStyle", &TextBase::fontStyle,
                       {{"Normal", FontStyle::Normal},
                        {"Bold", FontStyle::Bold},
                        {"Italic", FontStyle::Italic},
                        {"BoldAndItalic", FontStyle::BoldAndItalic}})
            .enumField("alignment", &TextBase::alignment, ENG_TEXT_ANCHOR_NAMES)
            .enumField("horizontalOverflow", &TextBase::horizontalOverflow,
                       {{"Wrap", HorizontalWrapMode::Wrap}, {"Overflow", HorizontalWrapMode::Overflow}})
            .enumField("verticalOverflow", &TextBase::verticalOverflow,
                       {{"Truncate", VerticalWrapMode::Truncate}, {"Overflow", VerticalWrapMode::Overflow}})
            .field("lineSpacing", &TextBase::lineSpacing)
            .field("richText", &TextBase::richText);
    }

    // The font size in canvas units.
    virtual float fontSizeValue() const = 0;

    float preferredWidth() { return preferredSize(RectAxis::Horizontal); }
    float preferredHeight() { return preferredSize(RectAxis::Vertical); }
    float preferredSize(RectAxis axis) override;

    void draw(UiPainter& painter, const RectTransform& rt, const Color& tint) override;

    // The end of the last drawn line (where a caret goes), in the element's local space, and the
    // line height there; from the latest layout.
    Vec2 textEndLocal();
    float lineHeightLocal();

    // How many line pictures have been rasterised by all texts (tests and tools).
    static std::uint64_t rasterizations();

private:
    struct Line {
        std::string text;
        float width = 0;     // pixels
        std::size_t begin = 0;  // where the line starts in the text without markup (rich texts)
    };
    // A stretch of the text without markup with one colour and weight (rich texts).
    struct Run {
        std::size_t begin = 0, end = 0;
        bool hasColor = false;
        Color color;
        bool bold = false;
    };
    struct Layout {
        std::string text;
        std::string fontRequested;  // `font` as it was laid out
        bool bold = false;
        std::uint64_t fontCache = 0;  // which cache it came from (device generation, 0 = measuring)
        int pixelSize = 0;
        int wrapPixels = -1;  // -1: no wrapping
        std::vector<Line> lines;
        std::vector<Run> runs;  // empty: no markup
        int lineHeight = 0;
        float maxWidth = 0;
        bool valid = false;
    };
    Font* resolveFont(int pixelSize, std::string& name) const;
    float canvasScale() const;
    int pixelSizeFor(float scale) const;
    // Lays out `layout_` for the current state; false without a usable font. Cheap when nothing
    // changed: compares, no lookups or allocation.
    bool ensureLayout(float scale, float rectWidth);
    bool isBold() const { return fontStyle == FontStyle::Bold || fontStyle == FontStyle::BoldAndItalic; }
    // Only measures (for preferred sizes); does not touch the drawn layout.
    bool measure(float scale, int wrapPixels, Layout& out);
    void drawRichLine(UiPainter& painter, std::size_t index, float x, float lineTop, float scale, const Color& c,
                      bool upright);

    Layout layout_;
    Layout measured_;  // preferred-size cache
    std::vector<std::unique_ptr<Texture>> textures_;
    std::vector<std::string> textureLines_;  // the line each of textures_ shows
    std::vector<std::vector<std::unique_ptr<Texture>>> richTextures_;  // per line, per segment
    std::uint64_t textureGeneration_ = 0;
    float layoutScale_ = 1;
    std::uint64_t layoutVersion_ = 0;  // counts rebuilds of either layout
    Vec2 endLocal_{};
};

class Text : public TextBase {
public:
    std::int32_t fontSize = 14;

    static void describe(TypeBuilder<Text>& t) {
        t.base<TextBase>();
        t.field("fontSize", &Text::fontSize);
    }
    float fontSizeValue() const override { return static_cast<float>(fontSize); }
};

class RichText : public TextBase {
public:
    float fontSize = 36;

    static void describe(TypeBuilder<RichText>& t) {
        t.base<TextBase>();
        t.field("fontSize", &RichText::fontSize);
    }
    float fontSizeValue() const override { return fontSize; }
};

}  // namespace eng
