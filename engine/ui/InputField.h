#pragma once
// InputField: an editable line of text.
//
// Selecting it (a press on it, or EventSystem::setSelected) focuses it: it takes the keyboard
// (TextInput: typed text, Backspace) and shows a caret at the end of its text. Text goes in at the
// end; Backspace removes the last character (one code point). Return, in a single-line field,
// submits: `onSubmit` then `onEndEdit` with the text, and the field loses focus but stays
// selected (a press on it focuses it again); in a multi-line field it adds a line break.
// Deselecting a focused field (a press elsewhere) ends the edit with `onEndEdit`. Every change of
// the text calls `onValueChanged`.
//
// `characterLimit` (0 = none) counts characters (code points), not bytes; typed text beyond it is
// cut. `contentType`: Standard takes anything; IntegerNumber digits and a leading '-';
// DecimalNumber also one '.'; Alphanumeric letters and digits (ASCII); Password shows '*' for
// each character. `textComponent` shows the text; `placeholder` (a graphic, often a Text) is
// shown only while the text is empty. `readOnly` refuses typing.
#include <cstdint>
#include <string>

#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextInput.h"

namespace eng {

enum class ContentType : std::uint8_t { Standard, IntegerNumber, DecimalNumber, Alphanumeric, Password };
enum class LineType : std::uint8_t { SingleLine, MultiLineNewline };

class InputField : public Selectable, public PointerClickHandler {
public:
    Ref<TextBase> textComponent;
    Ref<Graphic> placeholder;
    std::int32_t characterLimit = 0;
    ContentType contentType = ContentType::Standard;
    LineType lineType = LineType::SingleLine;
    bool readOnly = false;
    Color caretColor{50.0f / 255, 50.0f / 255, 50.0f / 255, 1};
    float caretBlinkRate = 0.85f;  // blinks per second; 0 = steady
    CallList1<std::string> onValueChanged;
    CallList1<std::string> onEndEdit;
    CallList1<std::string> onSubmit;

    static void describe(TypeBuilder<InputField>& t) {
        t.base<Selectable>();
        t.field("text", &InputField::text_)
            .field("textComponent", &InputField::textComponent)
            .field("placeholder", &InputField::placeholder)
            .field("characterLimit", &InputField::characterLimit)
            .enumField("contentType", &InputField::contentType,
                       {{"Standard", ContentType::Standard},
                        {"IntegerNumber", ContentType::IntegerNumber},
                        {"DecimalNumber", ContentType::DecimalNumber},
                        {"Alphanumeric", ContentType::Alphanumeric},
                        {"Password", ContentType::Password}})
            .enumField("lineType", &InputField::lineType,
                       {{"SingleLine", LineType::SingleLine}, {"MultiLineNewline", LineType::MultiLineNewline}})
            .field("readOnly", &InputField::readOnly)
            .field("caretColor", &InputField::caretColor)
            .field("caretBlinkRate", &InputField::caretBlinkRate)
            .field("onValueChanged", &InputField::onValueChanged)
            .field("onEndEdit", &InputField::onEndEdit)
            .field("onSubmit", &InputField::onSubmit);
    }

    const std::string& text() const { return text_; }
    // Replaces the text (cut to the character limit; content type not applied, as for data) and
    // calls onValueChanged when it changed.
    void setText(std::string_view text);
    void setTextWithoutNotify(std::string_view text);

    bool isFocused() const { return focused_; }
    // Focus without a press (selects the field too); deactivate ends the edit.
    void activateInputField();
    void deactivateInputField();

    // The focused field (null when none).
    static InputField* focusedField();
    // Applies one typed event (the UI hands them over; tests may call it directly).
    void processEvent(const TextEvent& e);

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void onPointerDown(PointerEventData& e) override;
    void onPointerClick(PointerEventData& e) override;
    void onSelect() override;
    void onDeselect() override;

    // Draws the caret (the UI pass calls it after the field's children, its label among them).
    void drawCaret(UiPainter& painter, const Color& tint);

private:
    void set(std::string_view text, bool notify);
    void appendTyped(std::string_view utf8);
    bool accepts(std::uint32_t codePoint, const std::string& current) const;
    void updateLabel();
    void endEdit(bool submit);

    std::string text_;
    bool focused_ = false;
    float focusTime_ = 0;
};

}  // namespace eng
