/*
 * Lays out UTF-8 text in whole pixels at the canvas scale, then draws one cached picture per line
 * in local units. measure() splits the string at newlines, wraps each paragraph and fills a
 * Layout. The drawn layout and the preferred-size one are kept apart, so asking for a size doesn't
 * discard the pictures on screen. draw() has to go through ensureLayout() before it uses
 * textures_, because a rebuilt layout makes the old pictures wrong. Each draw also leaves the
 * caret position behind for textEndLocal().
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

FontCache* fontsNow() {
    if (Graphics* g = Graphics::current()) return &g->fonts();
    return &measuringFonts();
}

// Part of the layout key: when the device generation changes, or a device appears where there was
// none (0), measure() rebuilds with fonts from the current cache.
std::uint64_t fontCacheId() {
    Graphics* g = Graphics::current();
    return g ? g->generation() : 0;
}

// Remembers misses as well as hits, so the file system is asked once per font name. A bold file
// added while the program runs goes unnoticed if its name was already looked up.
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
    // An empty paragraph also leaves here, as one empty line, so blank lines keep their height.
    if (wrap < 0 || measureWidth(f, para) <= wrap) {
        out.emplace_back(para);
        return;
    }
    std::string line;
    std::size_t pos = 0;
    // With letters and spaces 10 px wide and wrap 50, "aa bb cc" grows to "aa bb" (50, fits);
    // adding "cc" makes 80, so "aa bb" is pushed and "cc" starts the next line. The space at the
    // break is dropped. `<=` lets a trailing space yield one last empty word.
    while (pos <= para.size()) {
        std::size_t sp = para.find(' ', pos);
        std::string_view word = para.substr(pos, sp == std::string_view::npos ? std::string_view::npos : sp - pos);
        std::string candidate = line.empty() ? std::string(word) : line + " " + std::string(word);
        if (measureWidth(f, candidate) <= wrap) {
            line = std::move(candidate);
        } else {
            if (!line.empty()) {
                out.push_back(std::move(line));
                // A moved-from string has unspecified content, so it is emptied before reuse.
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
                    // The test for an empty chunk lets one character through even when it is wider
                    // than `wrap`. At wrap 0 this gives one character per line instead of empty
                    // lines.
                    if (!chunk.empty() && measureWidth(f, trial) > wrap) {
                        out.push_back(std::move(chunk));
                        chunk = std::string(piece);
                    } else {
                        chunk = std::move(trial);
                    }
                    i = next;
                }
                // The tail of a broken word stays open, so the next word can still join it on the
                // same line.
                line = std::move(chunk);
            }
        }
        if (sp == std::string_view::npos) break;
        pos = sp + 1;
    }
    out.push_back(std::move(line));
}

}  // namespace

TextBase::~TextBase() = default;

std::uint64_t TextBase::rasterizations() { return g_rasterizations; }

float TextBase::canvasScale() const {
    RectTransform* rt = detail::rectOf(gameObject());
    Canvas* c = rt ? rt->rootCanvas() : nullptr;
    return c ? c->scaleFactor() : 1.0f;
}

// Returns 0 for a size that can't be drawn: not finite, negative or under half a pixel. Otherwise
// it rounds, so 14 units at scale 1.25 are 17.5 and become 18 pixels.
int TextBase::pixelSizeFor(float scale) const {
    float size = fontSizeValue() * scale;
    if (!std::isfinite(size) || size < 0.5f) return 0;
    return std::clamp(static_cast<int>(std::lround(size)), 1, 512);
}

// `name` receives the face actually tried last. If the chosen face can't be loaded, the plain
// default font is tried, even for bold text; null means that failed too.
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
    // These are all the inputs that shape the lines. A new field that affects wrapping or width
    // has to be added here and stored below, or stale lines will be reused. Only boldness is
    // compared, since italic selects no other face.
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
    // ensureLayout() compares this counter before and after its own call to learn whether the
    // lines were rebuilt.
    ++layoutVersion_;
    out.pixelSize = px;
    out.wrapPixels = wrapPixels;
    out.lineHeight = f->lineHeight();
    out.lines.clear();
    out.maxWidth = 0;
    // Empty text gives a valid layout with no lines; lineHeight is still set, so a caret can be
    // sized.
    if (!text.empty()) {
        std::vector<std::string> lines;
        std::string_view all(text);
        std::size_t start = 0;
        // A final newline counts: "a\n" gives the lines "a" and "", which puts the caret on the
        // new line.
        while (true) {
            std::size_t nl = all.find('\n', start);
            std::string_view para = all.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
            if (!para.empty() && para.back() == '\r') para.remove_suffix(1);
            wrapParagraph(*f, para, wrapPixels, lines);
            if (nl == std::string_view::npos) break;
            start = nl + 1;
        }
        for (std::string& l : lines) {
            float w = static_cast<float>(measureWidth(*f, l));
            out.maxWidth = std::max(out.maxWidth, w);
            out.lines.push_back({std::move(l), w});
        }
    }
    out.valid = true;
    return true;
}

bool TextBase::ensureLayout(float scale, float rectWidth) {
    // The 0.01 absorbs float error, so a width computed as 99.995 pixels still counts as 100. The
    // clamp to 0 keeps a negative width from being read as -1, which means no wrapping.
    // preferredSize() uses the same formula so that both wrap alike.
    int wrap = horizontalOverflow == HorizontalWrapMode::Wrap
                   ? std::max(0, static_cast<int>(std::floor(rectWidth * scale + 0.01f)))
                   : -1;
    std::uint64_t before = layoutVersion_;
    if (!measure(scale, wrap, layout_)) return false;
    if (layoutVersion_ != before) textures_.clear();  // the line pictures are redrawn on demand
    // Stored even when the layout was reused, because nearby scales can round to the same pixel
    // size.
    layoutScale_ = scale;
    return true;
}

// Measures in pixels and divides by the scale to return canvas units. A scale of 0 gives pixel
// size 0, so measure() fails and the division is never reached.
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
    // The first line takes its full height and spacing applies only between lines: 3 lines of 20
    // px at spacing 1.5 take 20 * (1 + 2 * 1.5) = 80 px, or 40 units at scale 2.
    return (static_cast<float>(measured_.lineHeight) * (1 + (n - 1) * lineSpacing)) / scale;
}

Vec2 TextBase::textEndLocal() { return endLocal_; }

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
        endLocal_ = {r.x + r.width * fx, r.yMax() - (r.height - lh) * fy - lh};
        return;
    }
    Color c = color * tint;
    Graphics& g = painter.graphics();
    // Pictures belong to the device generation that made them, so a new generation starts with
    // none.
    if (textureGeneration_ != g.generation()) {
        textures_.clear();
        textureGeneration_ = g.generation();
    }
    const int n = static_cast<int>(layout_.lines.size());
    const float lh = static_cast<float>(layout_.lineHeight);
    const float advance = lh * lineSpacing;
    int visible = n;
    if (verticalOverflow == VerticalWrapMode::Truncate) {
        float hpx = r.height * scale + 0.5f;
        // With 20 px lines, 30 px advance and an 85 px rectangle, (85.5 - 20) / 30 floors to 2, so
        // 3 lines fit. The extra half pixel forgives rounding, and the lower bound on the advance
        // prevents division by zero or a negative spacing.
        int fit = hpx >= lh ? 1 + static_cast<int>(std::floor((hpx - lh) / std::max(advance, 1e-3f))) : 1;
        visible = std::clamp(fit, 1, n);
    }
    if (textures_.size() != layout_.lines.size()) textures_.resize(layout_.lines.size());
    Font* f = nullptr;  // looked up only when a line picture has to be made
    std::string fontName;

    // Only the visible lines count, so truncated text is aligned by what is shown.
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
        // Set before empty lines are skipped, so the caret can stand on a blank last line.
        endLocal_ = {x + w, lineTop - lh / scale};
        if (line.text.empty()) continue;
        auto& tex = textures_[static_cast<std::size_t>(i)];
        if (!tex) {
            if (!f) f = resolveFont(layout_.pixelSize, fontName);
            // A line whose font or picture is unavailable keeps a null entry and is tried again at
            // the next draw.
            if (!f) continue;
            tex = g.renderText(*f, line.text);
            ++g_rasterizations;
            if (!tex) continue;
        }
        float tw = static_cast<float>(tex->width()) / scale, th = static_cast<float>(tex->height()) / scale;
        std::array<Vec2, 4> q = {Vec2(t.transformPoint({x, lineTop - th, 0})), Vec2(t.transformPoint({x, lineTop, 0})),
                                 Vec2(t.transformPoint({x + tw, lineTop, 0})),
                                 Vec2(t.transformPoint({x + tw, lineTop - th, 0}))};
        if (upright) {
            // Whole pixels keep glyphs sharp.
            float dx = std::round(q[1].x) - q[1].x, dy = std::round(q[1].y) - q[1].y;
            // All corners move by the top-left corner's offset, so the picture shifts without
            // changing size.
            for (Vec2& p : q) p += Vec2{dx, dy};
        }
        painter.quad(tex.get(), q, 0, 0, 1, 1, c);
    }
}

}  // namespace eng
