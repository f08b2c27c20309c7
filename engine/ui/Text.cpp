/*
 * Lays out, measures and draws the text of UI labels. A draw turns the canvas scale into a whole
 * pixel size, has the text split into paragraphs and wrapped lines, then paints a cached picture
 * for each visible line, or for each styled stretch when the text holds markup. Preferred sizes go
 * through the same measuring step but fill a second layout, so asking for a size never disturbs
 * the drawn one. Layouts work in pixels, and results are divided by the scale to get back to
 * canvas units. Cached pictures are dropped when the layout they show is rebuilt or the graphics
 * device changes, except for unchanged plain lines in the same face.
 */
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <unordered_map>

#include "engine/base/Paths.h"
#include "engine/render/Font.h"
#include "engine/render/Graphics.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiInternal.h"
#include "engine/ui/UiPainter.h"
#include "engine/ui/Utf8Text.h"

namespace eng {

namespace {

std::uint64_t g_rasterizations = 0;

// Fonts for measuring when there is no graphics device (layout in tools and tests).
FontCache& measuringFonts() {
    static FontCache* cache = new FontCache();  // lives as long as the process
    return *cache;
}

// Asked for again at each lookup, so a device that appears later takes over from the measuring
// fonts.
FontCache* fontsNow() {
    if (Graphics* g = Graphics::current()) return &g->fonts();
    return &measuringFonts();
}

// Part of the key of a cached layout: when the device changes, widths measured with the earlier
// fonts no longer match and the text is measured again.
std::uint64_t fontCacheId() {
    Graphics* g = Graphics::current();
    return g ? g->generation() : 0;
}

// Both answers are remembered by name, so the resource check runs once per font. A bold file added
// while the program runs is not noticed after the first "no".
bool boldFaceExists(const std::string& name) {
    static std::unordered_map<std::string, bool> known;
    auto it = known.find(name);
    if (it != known.end()) return it->second;
    bool ok = Resources::exists("fonts/" + name + "-Bold.ttf");
    known.emplace(name, ok);
    return ok;
}

int measureWidth(const Font& f, std::string_view s) { return s.empty() ? 0 : f.measure(s).first; }

// Greedy wrapping of one paragraph (no '\n') at `wrap` pixels.
void wrapParagraph(const Font& f, std::string_view para, int wrap, std::vector<std::string>& out) {
    // A negative `wrap` means no wrapping. A paragraph that already fits is kept exactly as
    // written, spaces included, and an empty one still yields one empty line.
    if (wrap < 0 || measureWidth(f, para) <= wrap) {
        out.emplace_back(para);
        return;
    }
    std::string line;
    std::size_t pos = 0;
    // `pos` may equal the size after a trailing space; substr then gives an empty word instead of
    // throwing, and the loop ends at the missing next space.
    while (pos <= para.size()) {
        std::size_t sp = para.find(' ', pos);
        std::string_view word = para.substr(pos, sp == std::string_view::npos ? std::string_view::npos : sp - pos);
        std::string candidate = line.empty() ? std::string(word) : line + " " + std::string(word);
        if (measureWidth(f, candidate) <= wrap) {
            line = std::move(candidate);
        } else {
            if (!line.empty()) {
                out.push_back(std::move(line));
                // A moved-from string has an unspecified value, so it is cleared before being used
                // again.
                line.clear();
            }
            if (measureWidth(f, word) <= wrap) {
                line = std::string(word);
            } else {
                // Break the word between characters (a letter keeps its combining marks).
                std::string chunk;
                std::size_t i = 0;
                while (i < word.size()) {
                    std::size_t next = utf8::nextCluster(word, i);
                    std::string_view piece = word.substr(i, next - i);
                    std::string trial = chunk + std::string(piece);
                    // The first cluster of a chunk is accepted even when it is wider than `wrap`.
                    // This guarantees progress: at a width of 0 every cluster gets its own line
                    // instead of looping or emitting empty lines.
                    if (!chunk.empty() && measureWidth(f, trial) > wrap) {
                        out.push_back(std::move(chunk));
                        chunk = std::string(piece);
                    } else {
                        chunk = std::move(trial);
                    }
                    i = next;
                }
                // The tail of a broken word stays open as the current line, so following words can
                // still join it.
                line = std::move(chunk);
            }
        }
        if (sp == std::string_view::npos) break;
        pos = sp + 1;
    }
    out.push_back(std::move(line));
}

// Names match exactly, in lower case. `out` is written only on success.
bool namedColour(std::string_view v, Color& out) {
    static const std::pair<const char*, Color> names[] = {
        {"black", Color(0, 0, 0, 1)},        {"white", Color(1, 1, 1, 1)},      {"red", Color(1, 0, 0, 1)},
        {"green", Color(0, 0.5f, 0, 1)},     {"blue", Color(0, 0, 1, 1)},       {"yellow", Color(1, 0.92f, 0.016f, 1)},
        {"orange", Color(1, 0.65f, 0, 1)},   {"grey", Color(0.5f, 0.5f, 0.5f, 1)}, {"gray", Color(0.5f, 0.5f, 0.5f, 1)},
        {"cyan", Color(0, 1, 1, 1)},         {"magenta", Color(1, 0, 1, 1)},    {"brown", Color(0.65f, 0.16f, 0.16f, 1)}};
    for (const auto& [n, c] : names)
        if (v == n) {
            out = c;
            return true;
        }
    // Reads two hex digits per channel: in "#FF8000" the middle pair gives 8 * 16 + 0 = 128, so
    // green is 128 / 255, about 0.5. With seven characters the loop stops after blue and alpha
    // keeps its 1.
    if ((v.size() == 7 || v.size() == 9) && v[0] == '#') {
        float c[4] = {1, 1, 1, 1};
        for (std::size_t i = 0; i * 2 + 1 < v.size(); ++i) {
            unsigned x = 0;
            for (std::size_t k = 1 + i * 2; k < 3 + i * 2; ++k) {
                char ch = v[k];
                int d = ch >= '0' && ch <= '9' ? ch - '0' : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10 : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10 : -1;
                if (d < 0) return false;
                x = x * 16 + static_cast<unsigned>(d);
            }
            c[i] = static_cast<float>(x) / 255.0f;
        }
        out = Color(c[0], c[1], c[2], c[3]);
        return true;
    }
    return false;
}

// Splits `<b>`, `<color=…>` and their closings off `text`. Runs are empty when there was no tag.
template <class RunT>
void parseMarkup(std::string_view text, std::string& plain, std::vector<RunT>& runs) {
    plain.clear();
    runs.clear();
    // Open colours form a stack, so closing an inner one brings the outer one back. Bold needs
    // just a depth counter.
    std::vector<Color> colours;
    int bold = 0;
    bool any = false;
    auto append = [&](std::string_view piece) {
        if (piece.empty()) return;
        bool hasColor = !colours.empty();
        Color c = hasColor ? colours.back() : Color();
        bool b = bold > 0;
        // Extends the last run while the style stays the same and starts a new one otherwise, so
        // runs follow each other without gaps. "a<b>b</b>" gives the plain text "ab" with the runs
        // [0,1) normal and [1,2) bold, counted in bytes.
        if (runs.empty() || runs.back().end != plain.size() || runs.back().bold != b || runs.back().hasColor != hasColor ||
            (hasColor && (runs.back().color.r != c.r || runs.back().color.g != c.g || runs.back().color.b != c.b ||
                          runs.back().color.a != c.a))) {
            RunT r;
            r.begin = plain.size();
            r.end = plain.size();
            r.hasColor = hasColor;
            r.color = c;
            r.bold = b;
            runs.push_back(r);
        }
        plain.append(piece);
        runs.back().end = plain.size();
    };
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t lt = text.find('<', i);
        if (lt == std::string_view::npos) {
            append(text.substr(i));
            break;
        }
        append(text.substr(i, lt - i));
        std::size_t gt = text.find('>', lt);
        // A '<' that is never closed makes the rest of the text literal.
        if (gt == std::string_view::npos) {
            append(text.substr(lt));
            break;
        }
        std::string_view tag = text.substr(lt + 1, gt - lt - 1);
        Color c;
        if (tag == "b") {
            ++bold;
            any = true;
        } else if (tag == "/b" && bold > 0) {
            --bold;
            any = true;
        } else if (tag.substr(0, 6) == "color=" && namedColour(tag.substr(6), c)) {
            colours.push_back(c);
            any = true;
        } else if (tag == "/color" && !colours.empty()) {
            colours.pop_back();
            any = true;
        } else {
            append(text.substr(lt, gt - lt + 1));  // not a tag of ours: shown as written
        }
        i = gt + 1;
    }
    // Without a recognised tag the single unstyled run is dropped, which sends the text down the
    // plain path with one picture per line.
    if (!any) runs.clear();
}

}  // namespace

TextBase::~TextBase() = default;

std::uint64_t TextBase::rasterizations() { return g_rasterizations; }

// Pixels per canvas unit. An object without a rectangle or canvas counts as 1.
float TextBase::canvasScale() const {
    RectTransform* rt = detail::rectOf(gameObject());
    Canvas* c = rt ? rt->rootCanvas() : nullptr;
    return c ? c->scaleFactor() : 1.0f;
}

// Rounds to whole pixels: size 14 at scale 1.5 gives 21. The result 0 means nothing can be drawn;
// it also covers a scale of 0, so callers that stop there never divide by it.
int TextBase::pixelSizeFor(float scale) const {
    float size = fontSizeValue() * scale;
    if (!std::isfinite(size) || size < 0.5f) return 0;
    return std::clamp(static_cast<int>(std::lround(size)), 1, 512);
}

// `name` receives the face actually chosen. If that face cannot be had, the default font's regular
// face is tried, and the result may still be null. The font stays owned by the cache.
Font* TextBase::resolveFont(int pixelSize, std::string& name) const {
    name = font.empty() ? std::string(FontCache::defaultFont) : font;
    bool bold = fontStyle == FontStyle::Bold || fontStyle == FontStyle::BoldAndItalic;
    if (bold && boldFaceExists(name)) name += "-Bold";
    FontCache* cache = fontsNow();
    Font* f = cache->get(name, pixelSize);
    if (!f && name != FontCache::defaultFont) {
        name = std::string(FontCache::defaultFont);
        f = cache->get(name, pixelSize);
    }
    return f;
}

bool TextBase::measure(float scale, int wrapPixels, Layout& out) {
    int px = pixelSizeFor(scale);
    if (px == 0) {
        out = Layout{};
        return false;
    }
    std::uint64_t cacheId = fontCacheId();
    // The numbers are compared first and the strings last, so most changes are found before the
    // whole text is read. A hit leaves `layoutVersion_` alone, which is how ensureLayout knows its
    // pictures are still good.
    if (out.valid && out.pixelSize == px && out.wrapPixels == wrapPixels && out.bold == isBold() &&
        out.fontCache == cacheId && out.fontRequested == font && out.text == text)
        return true;
    std::string fontName;
    Font* f = resolveFont(px, fontName);
    if (!f) {
        out.valid = false;
        return false;
    }
    out.text = text;
    out.fontRequested = font;
    out.bold = isBold();
    out.fontCache = cacheId;
    ++layoutVersion_;
    out.pixelSize = px;
    out.wrapPixels = wrapPixels;
    out.lineHeight = f->lineHeight();
    out.lines.clear();
    out.maxWidth = 0;
    out.runs.clear();
    std::string plain;
    if (richText && text.find('<') != std::string::npos) parseMarkup(text, plain, out.runs);
    // `shown` is the text the lines are cut from; the byte offsets in runs and lines refer to it,
    // not to the marked-up source.
    const std::string& shown = out.runs.empty() ? text : plain;
    if (!shown.empty()) {
        std::vector<std::string> lines;
        std::string_view all(shown);
        std::size_t start = 0;
        while (true) {
            std::size_t nl = all.find('\n', start);
            std::string_view para = all.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
            // Takes the '\r' off Windows line ends so that it is neither measured nor drawn.
            if (!para.empty() && para.back() == '\r') para.remove_suffix(1);
            wrapParagraph(*f, para, wrapPixels, lines);
            if (nl == std::string_view::npos) break;
            start = nl + 1;
        }
        // Finds where each line begins, which is needed just for matching runs. "ab cd" wrapped
        // into two lines gives 0 and 3: the search for "cd" starts at 2 and skips the dropped
        // space.
        std::size_t cursor = 0;
        for (std::string& l : lines) {
            float w = static_cast<float>(measureWidth(*f, l));
            out.maxWidth = std::max(out.maxWidth, w);
            // Wrapping only drops the spaces and line breaks between lines: each line is found in order.
            std::size_t at = out.runs.empty() ? 0 : all.find(l, cursor);
            if (at == std::string_view::npos) at = cursor;
            if (!out.runs.empty()) cursor = at + l.size();
            out.lines.push_back({std::move(l), w, at});
        }
    }
    out.valid = true;
    return true;
}

bool TextBase::ensureLayout(float scale, float rectWidth) {
    // The 0.01 absorbs float error, so a product of 114.995 still counts as 115 pixels. The lower
    // bound of 0 matters because a negative value would turn wrapping off.
    int wrap = horizontalOverflow == HorizontalWrapMode::Wrap
                   ? std::max(0, static_cast<int>(std::floor(rectWidth * scale + 0.01f)))
                   : -1;
    // These values must be saved before measure(), which overwrites `layout_`.
    std::uint64_t before = layoutVersion_;
    // The face the line pictures were made in, to keep those of unchanged lines (a label that grows
    // a character at a time rasterises only its last line).
    const bool hadPlain = layout_.valid && layout_.runs.empty() && layout_.fontRequested == font;
    const int pixelsBefore = layout_.pixelSize;
    const bool boldBefore = layout_.bold;
    const std::uint64_t cacheBefore = layout_.fontCache;
    if (!measure(scale, wrap, layout_)) return false;
    if (layoutVersion_ != before) {  // the line pictures are redrawn on demand
        const bool sameFace = hadPlain && layout_.runs.empty() && layout_.pixelSize == pixelsBefore &&
                              layout_.bold == boldBefore && layout_.fontCache == cacheBefore;
        std::vector<std::unique_ptr<Texture>> old;
        std::vector<std::string> oldLines;
        // Swapped out before the clearing below, so the old pictures survive long enough to be
        // matched.
        if (sameFace) {
            old.swap(textures_);
            oldLines.swap(textureLines_);
        }
        textures_.clear();
        textureLines_.clear();
        richTextures_.clear();
        if (sameFace && !old.empty()) {
            // Each line takes over an old picture with the same text. Going from "ab\nc" to
            // "ab\ncd" keeps the first picture and leaves the second null for draw() to make. A
            // moved picture becomes null, so two equal lines cannot claim the same one.
            textures_.resize(layout_.lines.size());
            textureLines_.resize(layout_.lines.size());
            for (std::size_t i = 0; i < layout_.lines.size(); ++i)
                for (std::size_t k = 0; k < old.size() && k < oldLines.size(); ++k)
                    if (old[k] && oldLines[k] == layout_.lines[i].text) {
                        textures_[i] = std::move(old[k]);
                        textureLines_[i] = std::move(oldLines[k]);
                        break;
                    }
        }
    }
    // Stored even when the layout was reused, since two nearby scales can round to the same pixel
    // size.
    layoutScale_ = scale;
    return true;
}

float TextBase::preferredSize(RectAxis axis) {
    float scale = canvasScale();
    if (axis == RectAxis::Horizontal) {
        if (!measure(scale, -1, measured_) || measured_.lines.empty()) return 0;
        return measured_.maxWidth / scale;
    }
    RectTransform* rt = rectTransform();
    int wrap = -1;
    if (horizontalOverflow == HorizontalWrapMode::Wrap && rt)
        wrap = std::max(0, static_cast<int>(std::floor(rt->rect().width * scale + 0.01f)));
    if (!measure(scale, wrap, measured_) || measured_.lines.empty()) return 0;
    float n = static_cast<float>(measured_.lines.size());
    // Spacing applies between lines only: three lines of height 20 at spacing 1.5 need 20 * (1 + 2
    // * 1.5) = 80 pixels, while a single line needs 20.
    return (static_cast<float>(measured_.lineHeight) * (1 + (n - 1) * lineSpacing)) / scale;
}

Vec2 TextBase::textEndLocal() { return endLocal_; }

// Before there is a valid layout the font size stands in for the line height, so a caret has a
// height in an empty field.
float TextBase::lineHeightLocal() {
    return layout_.valid && layoutScale_ > 0 ? static_cast<float>(layout_.lineHeight) / layoutScale_
                                             : fontSizeValue();
}

void TextBase::draw(UiPainter& painter, const RectTransform& rt, const Color& tint) {
    Rect r = rt.rect();
    float scale = canvasScale();
    endLocal_ = {r.x, r.yMax()};
    if (!ensureLayout(scale, r.width) || layout_.lines.empty()) {
        // Where a caret would go in an empty text.
        float lh = lineHeightLocal();
        float fx = anchorFractionX(alignment), fy = anchorFractionFromTop(alignment);
        // Places an imaginary single line by the alignment and takes its bottom. With height 100,
        // line height 20 and a fraction of 0.5, that is 40 + 20 = 60 below the top.
        endLocal_ = {r.x + r.width * fx, r.yMax() - (r.height - lh) * fy - lh};
        return;
    }
    Color c = color * tint;
    Graphics& g = painter.graphics();
    // Pictures made under another device generation cannot be drawn with this one. The layout may
    // stay, as only the textures go.
    if (textureGeneration_ != g.generation()) {
        textures_.clear();
        textureLines_.clear();
        richTextures_.clear();
        textureGeneration_ = g.generation();
    }
    const int n = static_cast<int>(layout_.lines.size());
    const float lh = static_cast<float>(layout_.lineHeight);
    const float advance = lh * lineSpacing;
    int visible = n;
    if (verticalOverflow == VerticalWrapMode::Truncate) {
        // Half a pixel of tolerance keeps a line that fits but for rounding. With line height 20,
        // advance 24 and 70 pixels of height, 1 + floor(50.5 / 24) = 3 lines show. The minimum
        // divisor covers a line spacing of 0.
        float hpx = r.height * scale + 0.5f;
        int fit = hpx >= lh ? 1 + static_cast<int>(std::floor((hpx - lh) / std::max(advance, 1e-3f))) : 1;
        visible = std::clamp(fit, 1, n);
    }
    if (textures_.size() != layout_.lines.size()) textures_.resize(layout_.lines.size());
    if (textureLines_.size() != layout_.lines.size()) textureLines_.resize(layout_.lines.size());
    if (richTextures_.size() != layout_.lines.size()) {
        richTextures_.clear();
        richTextures_.resize(layout_.lines.size());
    }
    Font* f = nullptr;  // looked up only when a line picture has to be made
    std::string fontName;

    // Counts the visible lines only, so a truncated text is aligned by what is shown.
    float blockH = (lh + (static_cast<float>(visible) - 1) * advance) / scale;
    float fy = anchorFractionFromTop(alignment), fx = anchorFractionX(alignment);
    float top = r.yMax() - (r.height - blockH) * fy;
    const Transform& t = transform();
    bool upright = std::fabs(t.rotation().z) < 1e-6f && std::fabs(t.rotation().x) < 1e-6f &&
                   std::fabs(t.rotation().y) < 1e-6f;
    for (int i = 0; i < visible; ++i) {
        const Line& line = layout_.lines[static_cast<std::size_t>(i)];
        float w = line.width / scale;
        float x = r.x + (r.width - w) * fx;
        float lineTop = top - static_cast<float>(i) * advance / scale;
        // Updated before the empty-line check, so that after a final '\n' the caret lands on the
        // new empty line.
        endLocal_ = {x + w, lineTop - lh / scale};
        if (line.text.empty()) continue;
        if (!layout_.runs.empty()) {
            drawRichLine(painter, static_cast<std::size_t>(i), x, lineTop, scale, c, upright);
            continue;
        }
        auto& tex = textures_[static_cast<std::size_t>(i)];
        if (!tex) {
            if (!f) f = resolveFont(layout_.pixelSize, fontName);
            // Without a font or a picture the line is skipped and its slot stays null, so the next
            // draw tries again.
            if (!f) continue;
            tex = g.renderText(*f, line.text);
            ++g_rasterizations;
            // Records what the picture shows, for ensureLayout to match after the next change.
            textureLines_[static_cast<std::size_t>(i)] = line.text;
            if (!tex) continue;
        }
        float tw = static_cast<float>(tex->width()) / scale, th = static_cast<float>(tex->height()) / scale;
        // Corners run bottom-left, top-left, top-right, bottom-right, taken through the object's
        // transform, so its scale stretches the picture.
        std::array<Vec2, 4> q = {Vec2(t.transformPoint({x, lineTop - th, 0})), Vec2(t.transformPoint({x, lineTop, 0})),
                                 Vec2(t.transformPoint({x + tw, lineTop, 0})),
                                 Vec2(t.transformPoint({x + tw, lineTop - th, 0}))};
        if (upright) {
            // Whole pixels keep glyphs sharp.
            float dx = std::round(q[1].x) - q[1].x, dy = std::round(q[1].y) - q[1].y;
            // One shift is applied to all four corners, which keeps the size: a top-left at (10.3,
            // 20.6) moves the quad by (-0.3, +0.4). Rotated text is left where it is.
            for (Vec2& p : q) p += Vec2{dx, dy};
        }
        painter.quad(tex.get(), q, 0, 0, 1, 1, c);
    }
}

void TextBase::drawRichLine(UiPainter& painter, std::size_t index, float x, float lineTop, float scale, const Color& c,
                            bool upright) {
    const Line& line = layout_.lines[index];
    Graphics& g = painter.graphics();
    const Transform& t = transform();
    auto& cache = richTextures_[index];
    std::size_t lineEnd = line.begin + line.text.size();
    // Counts the segments that fall on this line. The slots stay matched between draws because the
    // layout is unchanged while these pictures live.
    std::size_t k = 0;
    float pen = x;
    for (const Run& run : layout_.runs) {
        // Clips the run to the line: a line covering [3,8) and a run [6,12) share [6,8), which is
        // two bytes from offset 3 of the line's own text.
        std::size_t from = std::max(run.begin, line.begin), to = std::min(run.end, lineEnd);
        if (from >= to) continue;
        if (cache.size() <= k) cache.resize(k + 1);
        auto& tex = cache[k++];
        if (!tex) {
            std::string fontName;
            // resolveFont reads the `fontStyle` member, so it is swapped for the call and put back
            // before any early exit. A run that is not bold keeps the label's own style.
            FontStyle keep = fontStyle;
            if (run.bold) fontStyle = FontStyle::Bold;
            Font* f = resolveFont(layout_.pixelSize, fontName);
            fontStyle = keep;
            if (!f) continue;
            tex = g.renderText(*f, std::string_view(line.text).substr(from - line.begin, to - from));
            ++g_rasterizations;
            if (!tex) continue;
        }
        float tw = static_cast<float>(tex->width()) / scale, th = static_cast<float>(tex->height()) / scale;
        std::array<Vec2, 4> q = {Vec2(t.transformPoint({pen, lineTop - th, 0})), Vec2(t.transformPoint({pen, lineTop, 0})),
                                 Vec2(t.transformPoint({pen + tw, lineTop, 0})),
                                 Vec2(t.transformPoint({pen + tw, lineTop - th, 0}))};
        if (upright) {
            float dx = std::round(q[1].x) - q[1].x, dy = std::round(q[1].y) - q[1].y;
            for (Vec2& p : q) p += Vec2{dx, dy};
        }
        // A tag's colour replaces the label's tinted red, green and blue, but the alphas multiply,
        // so fading the label fades coloured stretches too.
        Color runColour = run.hasColor ? Color(run.color.r, run.color.g, run.color.b, run.color.a * c.a) : c;
        painter.quad(tex.get(), q, 0, 0, 1, 1, runColour);
        // The next segment starts where this picture ends, so segments lie side by side whatever
        // their weight.
        pen += tw;
    }
}

}  // namespace eng
