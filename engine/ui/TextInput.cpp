/*
 * Turns platform events into one process-wide queue of text pieces and editing keys, which take()
 * hands over whole. Injected and SDL input share the same path, so both meet the same cleaning and
 * queue limit. The state has no locking, so callers must stay on one thread.
 */
#include "engine/ui/TextInput.h"

#include <SDL.h>

#include <utility>

#include "engine/ui/Utf8Text.h"

namespace eng {

namespace {
struct State {
    std::vector<TextEvent> queue;
    bool active = false;
};
State& st() {
    static State s;
    return s;
}
// Typed text arrives a few characters at a time; a flood (a stuck key, a paste bomb) is capped.
constexpr std::size_t kMaxQueued = 1024;
}  // namespace

std::string TextInput::sanitize(std::string_view in) {
    std::string out;
    out.reserve(in.size());
    std::size_t i = 0;
    while (i < in.size()) {
        std::size_t len;
        std::uint32_t cp = utf8::decode(in, i, len);
        // A length of 0 marks an invalid sequence. Skipping a single byte lets decoding resume at
        // the next valid character: "A", 0xFF, "B" becomes "AB".
        if (!len) {
            ++i;  // an invalid byte
            continue;
        }
        i += len;
        // Tabs and newlines are dropped too, so Enter reaches the field only as a key event.
        if (cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp < 0xA0)) continue;  // control characters
        out.append(in.substr(i - len, len));
    }
    return out;
}

void TextInput::injectText(std::string_view utf8) {
    State& s = st();
    // The limit counts events, not bytes; once it is reached, new input is dropped and the older
    // events stay.
    if (s.queue.size() >= kMaxQueued) return;
    std::string clean = sanitize(utf8);
    if (clean.empty()) return;
    TextEvent e;
    e.text = std::move(clean);
    s.queue.push_back(std::move(e));
}

void TextInput::injectKey(TextKey key) {
    State& s = st();
    if (s.queue.size() >= kMaxQueued) return;
    TextEvent e;
    e.isKey = true;
    e.key = key;
    s.queue.push_back(std::move(e));
}

bool TextInput::feedSdlEvent(const void* event) {
    if (!event) return false;
    const SDL_Event& e = *static_cast<const SDL_Event*>(event);
    if (e.type == SDL_TEXTINPUT) {
        // SDL's buffer is NUL-terminated within its fixed size.
        std::size_t n = SDL_strlen(e.text.text);
        if (n > sizeof(e.text.text)) n = sizeof(e.text.text);
        injectText(std::string_view(e.text.text, n));
        // True means the event type was recognised, even if cleaning left nothing to queue.
        return true;
    }
    if (e.type == SDL_KEYDOWN) {
        switch (e.key.keysym.sym) {
            case SDLK_BACKSPACE: injectKey(TextKey::Backspace); return true;
            case SDLK_DELETE: injectKey(TextKey::Delete); return true;
            case SDLK_RETURN:
            case SDLK_RETURN2:
            case SDLK_KP_ENTER: injectKey(TextKey::Return); return true;
            case SDLK_LEFT: injectKey(TextKey::Left); return true;
            case SDLK_RIGHT: injectKey(TextKey::Right); return true;
            case SDLK_HOME: injectKey(TextKey::Home); return true;
            case SDLK_END: injectKey(TextKey::End); return true;
            default: return false;
        }
    }
    return false;
}

void TextInput::take(std::vector<TextEvent>& out) {
    out.clear();
    // The caller's emptied vector becomes the new queue, so its capacity is reused. Without the
    // clear() its old events would be queued again.
    std::swap(out, st().queue);
}

void TextInput::clear() { st().queue.clear(); }
std::size_t TextInput::pending() { return st().queue.size(); }

void TextInput::start() {
    State& s = st();
    if (s.active) return;
    // Recorded even when SDL video isn't running, so active() also works without a window.
    s.active = true;
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_StartTextInput();
}

void TextInput::stop() {
    State& s = st();
    if (!s.active) return;
    s.active = false;
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_StopTextInput();
}

bool TextInput::active() { return st().active; }

}  // namespace eng
