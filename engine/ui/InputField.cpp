/*
 * Edits text at its end and tracks the one field that owns the keyboard. Selection drives focus:
 * onSelect() activates the field and onDeselect() ends the edit, while a submit ends the edit and
 * leaves the selection alone. Typed events enter through processEvent() and reach set(), which
 * cuts the text to the limit, stores it, refreshes the label and then notifies. The `focused_`
 * flag and the shared Ref are changed together, and focusedField() requires both to agree.
 */
#include "engine/ui/InputField.h"

#include <cmath>

#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiPainter.h"
#include "engine/ui/Utf8Text.h"

namespace eng {

namespace {
Ref<InputField>& focused() {
    static Ref<InputField> f;
    return f;
}
bool isAsciiDigit(std::uint32_t c) { return c >= '0' && c <= '9'; }
bool isAsciiLetter(std::uint32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
}  // namespace

InputField* InputField::focusedField() {
    InputField* f = focused().get();
    return f && f->focused_ && f->isActiveAndEnabled() ? f : nullptr;
}

void InputField::awake() {
    Selectable::awake();
    // Data may hold more than the limit allows.
    if (characterLimit > 0 && utf8::codePointCount(text_) > static_cast<std::size_t>(characterLimit))
        text_ = std::string(utf8::prefixCodePoints(text_, static_cast<std::size_t>(characterLimit)));
}

void InputField::onEnable() {
    Selectable::onEnable();
    updateLabel();
}

void InputField::onDisable() {
    if (focused_) endEdit(false);
    Selectable::onDisable();
}

void InputField::setText(std::string_view t) { set(t, true); }
void InputField::setTextWithoutNotify(std::string_view t) { set(t, false); }

void InputField::set(std::string_view t, bool notify) {
    // Copied first because `t` may be a view into `text_` itself, as it is for Backspace.
    std::string next(t);
    if (characterLimit > 0 && utf8::codePointCount(next) > static_cast<std::size_t>(characterLimit))
        next = std::string(utf8::prefixCodePoints(next, static_cast<std::size_t>(characterLimit)));
    // Compared after the cut: with a limit of 3 and "abc" stored, setting "abcd" changes nothing
    // and notifies nobody.
    if (next == text_) return;
    text_ = std::move(next);
    updateLabel();
    if (notify) onValueChanged.invoke(text_);
}

void InputField::updateLabel() {
    if (TextBase* label = textComponent.get()) {
        // One star per code point, not per byte: "é" takes two bytes in UTF-8 and shows one star.
        if (contentType == ContentType::Password) label->text.assign(utf8::codePointCount(text_), '*');
        else if (label->text != text_) label->text = text_;
    }
    if (Graphic* p = placeholder.get()) {
        bool show = text_.empty();
        if (p->enabled() != show) p->setEnabled(show);
    }
}

bool InputField::accepts(std::uint32_t c, const std::string& current) const {
    switch (contentType) {
        case ContentType::Standard:
        case ContentType::Password: return true;
        case ContentType::IntegerNumber: return isAsciiDigit(c) || (c == '-' && current.empty());
        case ContentType::DecimalNumber:
            if (isAsciiDigit(c)) return true;
            if (c == '-') return current.empty();
            return c == '.' && current.find('.') == std::string::npos;
        case ContentType::Alphanumeric: return isAsciiDigit(c) || isAsciiLetter(c);
    }
    return false;
}

// Gathers all accepted characters and calls set() once, so one text event gives at most one
// onValueChanged. With IntegerNumber, a limit of 5 and "12" stored, typing "3a45-6" skips the
// letter, reaches "12345" and stops at the limit.
void InputField::appendTyped(std::string_view typed) {
    std::string next = text_;
    std::size_t count = utf8::codePointCount(next);
    std::size_t i = 0;
    while (i < typed.size()) {
        std::size_t len;
        std::uint32_t c = utf8::decode(typed, i, len);
        // A zero length marks a byte that does not decode; stepping over it keeps the loop moving.
        if (!len) {
            ++i;
            continue;
        }
        std::string_view one = typed.substr(i, len);
        i += len;
        if (characterLimit > 0 && count >= static_cast<std::size_t>(characterLimit)) break;
        // Checked against the text as it grows ('-' only first, one '.').
        if (!accepts(c, next)) continue;
        next.append(one);
        ++count;
    }
    set(next, true);
}

void InputField::processEvent(const TextEvent& e) {
    if (!focused_ || readOnly) {
        // A read-only field still submits on Return when it is single-line.
        if (focused_ && e.isKey && e.key == TextKey::Return && lineType == LineType::SingleLine) endEdit(true);
        return;
    }
    if (!e.isKey) {
        appendTyped(TextInput::sanitize(e.text));
        return;
    }
    switch (e.key) {
        case TextKey::Backspace:
            // Cuts at the start of the last code point, so a multi-byte character is removed
            // whole.
            if (!text_.empty()) set(std::string_view(text_).substr(0, utf8::lastCodePointStart(text_)), true);
            break;
        case TextKey::Return:
            if (lineType == LineType::MultiLineNewline) {
                if (characterLimit <= 0 || utf8::codePointCount(text_) < static_cast<std::size_t>(characterLimit))
                    set(text_ + "\n", true);
            } else {
                endEdit(true);
            }
            break;
        default: break;  // the caret stays at the end
    }
}

void InputField::activateInputField() {
    if (!isActiveAndEnabled()) return;
    if (EventSystem::currentSelected() != &gameObject()) {
        // This comes back here through onSelect() and focuses in the inner call. If the selection
        // is refused because another change is in progress, the code below focuses the field
        // anyway.
        EventSystem::setSelected(&gameObject());  // onSelect focuses
        if (focused_) return;
    }
    if (focused_) return;
    InputField* other = focused().get();
    // The previous field gets onEndEdit but no onSubmit.
    if (other && other != this && other->focused_) other->endEdit(false);
    focused_ = true;
    focused() = this;
    focusTime_ = Time::realtimeSinceStartup();
    TextInput::clear();  // nothing typed before the focus belongs here
    TextInput::start();
}

void InputField::deactivateInputField() {
    if (focused_) endEdit(false);
}

void InputField::endEdit(bool submit) {
    if (!focused_) return;
    // Lowered before the callbacks, so one that deactivates the field again finds the edit
    // finished and onEndEdit is not repeated.
    focused_ = false;
    if (focused().get() == this) {
        focused() = nullptr;
        TextInput::stop();
    }
    // A copy, so onEndEdit receives the submitted text even if onSubmit clears the field.
    std::string value = text_;
    if (submit) onSubmit.invoke(value);
    onEndEdit.invoke(value);
}

void InputField::onSelect() { activateInputField(); }

void InputField::onDeselect() { deactivateInputField(); }

void InputField::onPointerDown(PointerEventData& e) { Selectable::onPointerDown(e); }

// Selecting the same object again does nothing, so onSelect() cannot restore the focus here.
void InputField::onPointerClick(PointerEventData&) {
    // A press on the selected field after a submit focuses it again.
    if (isUsable() && !focused_ && EventSystem::currentSelected() == &gameObject()) activateInputField();
}

void InputField::drawCaret(UiPainter& painter, const Color& tint) {
    TextBase* label = textComponent.get();
    if (!label || !label->isActiveAndEnabled() || readOnly) return;
    if (caretBlinkRate > 0) {
        float t = Time::realtimeSinceStartup() - focusTime_;
        // Visible in the first half of each blink, counted from the focus: at 0.85 blinks per
        // second, about 0.59 s on and 0.59 s off.
        if (std::fmod(t * caretBlinkRate, 1.0f) >= 0.5f) return;
    }
    RectTransform* rt = label->rectTransform();
    if (!rt) return;
    Vec2 end = label->textEndLocal();
    float h = label->lineHeightLocal();
    const Transform& t = label->transform();
    float w = 1.5f;
    // Corners go through the label's transform, so the caret follows its rotation and scale; the
    // width of 1.5 is in label units.
    std::array<Vec2, 4> q = {Vec2(t.transformPoint({end.x, end.y, 0})), Vec2(t.transformPoint({end.x, end.y + h, 0})),
                             Vec2(t.transformPoint({end.x + w, end.y + h, 0})),
                             Vec2(t.transformPoint({end.x + w, end.y, 0}))};
    painter.quad(nullptr, q, 0, 0, 1, 1, caretColor * tint);
}

}  // namespace eng
