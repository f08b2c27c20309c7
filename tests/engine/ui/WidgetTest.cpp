// Buttons bound in scene data, toggles, sliders, scroll views, input fields and image fill.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/data/SceneManager.h"
#include "tests/engine/ui/UiTestSupport.h"

using namespace eng;
using uitest::UiTest;

namespace {

// What the game's screens look like: one handler taking the pressed object.
class ClickReceiver : public Component {
public:
    std::vector<std::string> got;
    // A missing argument is recorded as "null", so it shows up as a wrong entry in the comparison
    // instead of a crash.
    void click(GameObject* g) { got.push_back(g ? g->name() : "null"); }
    void ping() { got.push_back("ping"); }
    // The strings are the names that scene data uses under "method"; changing one here breaks the
    // bindings in the JSON below.
    static void describe(TypeBuilder<ClickReceiver>& t) { t.handler("click", &ClickReceiver::click).handler("ping", &ClickReceiver::ping); }
};

class UiWidgetTest : public UiTest {
protected:
    void SetUp() override {
        // The base set-up comes first because it installs the UI types and resets the engine. The
        // receiver must then be registered before a test loads a scene that names it.
        UiTest::SetUp();
        registerComponent<ClickReceiver>("ClickReceiver");
    }
};

}  // namespace

TEST_F(UiWidgetTest, ButtonCallsFromSceneDataPassThePressedObject) {
    // The "." reference resolves to the object holding the button, which is how one handler can
    // tell the buttons apart. The first target names just an object, while the last one also names
    // the component.
    ASSERT_TRUE(SceneManager::loadSceneFromJson(R"({"objects": [
        {"name": "Canvas", "components": [{"type": "RectTransform"}, {"type": "Canvas"}], "children": [
          {"name": "PanelMenu", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1],
              "sizeDelta": [0, 0]}, {"type": "ClickReceiver"}],
           "children": [
            {"name": "btnRetry", "components": [
              {"type": "RectTransform", "sizeDelta": [200, 80], "anchoredPosition": [-200, 0]},
              {"type": "Image", "color": [0.2, 0.6, 0.2, 1]},
              {"type": "Button", "onClick": [{"target": {"ref": "/Canvas/PanelMenu"}, "method": "click", "arg": {"ref": "."}}]}],
             "children": [{"name": "label", "components": [{"type": "RectTransform"}, {"type": "Text", "text": "Chơi lại"}]}]},
            {"name": "btnTitle", "components": [
              {"type": "RectTransform", "sizeDelta": [200, 80], "anchoredPosition": [200, 0]},
              {"type": "Image"},
              {"type": "Button", "onClick": [
                {"target": {"ref": "/Canvas/PanelMenu"}, "method": "click", "arg": {"ref": "."}},
                {"target": {"ref": "/Canvas/PanelMenu", "component": "ClickReceiver"}, "method": "ping"}]}]}
          ]}
        ]}
    ]})"));
    auto* receiver = GameObject::find("PanelMenu")->getComponent<ClickReceiver>();
    // The buttons span x 340 to 540 and 740 to 940. A press on the label, a child of the button,
    // has to reach its parent.
    tap({640 - 200, 360});  // on the label of btnRetry
    tap({640 + 200, 360});
    tap({640, 360});  // between the buttons
    EXPECT_EQ(receiver->got, (std::vector<std::string>{"btnRetry", "btnTitle", "ping"}));

    // Code listeners run after the data entries; a disabled button does nothing.
    auto* retry = GameObject::find("btnRetry")->getComponent<Button>();
    retry->onClick.addListener([&] { receiver->got.push_back("listener"); });
    // Calling press() runs the same list as a tap: the data entry adds "btnRetry", then the
    // listener adds its own. The tap on the disabled button must leave the list at these five
    // entries.
    retry->press();
    retry->setEnabled(false);
    tap({640 - 200, 360});
    EXPECT_EQ(receiver->got, (std::vector<std::string>{"btnRetry", "btnTitle", "ping", "btnRetry", "listener"}));
}

TEST_F(UiWidgetTest, TogglesFlipNotifyAndStayExclusiveInAGroup) {
    GameObject& canvas = makeCanvas();
    GameObject& groupObject = element("group", canvas, {0, 0}, {10, 10});
    auto* group = groupObject.addComponent<ToggleGroup>();
    auto makeToggle = [&](const char* name, Vec2 pos, bool on) {
        UIImage& bg = image(name, canvas, pos, {100, 100});
        auto* t = bg.gameObject().addComponent<Toggle>();
        // The check mark is assigned before the state is set, so the toggle has a graphic to show
        // or hide from the start.
        t->graphic = &image("check", bg.gameObject(), {0, 0}, {50, 50});
        t->setIsOnWithoutNotify(on);
        return t;
    };
    Toggle* music = makeToggle("ToggleMusic", {-300, 0}, true);
    std::vector<bool> seen;
    music->onValueChanged.addListener([&](bool on) { seen.push_back(on); });
    // The toggle's centre is at 640 - 300 = 340. It starts on, so two taps report false and then
    // true.
    tap({340, 360});
    tap({340, 360});
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));
    music->setIsOn(false);
    EXPECT_EQ(seen.back(), false);
    EXPECT_EQ(music->graphic->crossFadeAlpha(), 0.0f);
    music->setIsOnWithoutNotify(true);
    // The third entry came from setIsOn(false). The quiet setter adds none, yet it must still
    // bring the check mark back.
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_EQ(music->graphic->crossFadeAlpha(), 1.0f);

    // Two toggles in one group: turning one on turns the other off; the last one on stays on.
    Toggle* a = makeToggle("a", {0, 0}, true);
    Toggle* b = makeToggle("b", {300, 0}, false);
    a->group = group;
    b->group = group;
    // The group field is written after the toggles were added, so switching each one off and on
    // again runs its enabling step with the group in place.
    a->setEnabled(false);
    a->setEnabled(true);
    b->setEnabled(false);
    b->setEnabled(true);
    tap({940, 360});
    EXPECT_FALSE(a->isOn());
    EXPECT_TRUE(b->isOn());
    // This taps the toggle that is already on. Because the group does not allow switching off, it
    // has to stay on.
    tap({940, 360});
    EXPECT_TRUE(b->isOn());
    b->setIsOn(false);
    EXPECT_TRUE(b->isOn()) << "code cannot empty an exclusive group either";
    group->allowSwitchOff = true;
    tap({940, 360});
    EXPECT_FALSE(b->isOn());
    EXPECT_FALSE(group->anyTogglesOn());
}

TEST_F(UiWidgetTest, SliderKeepsItsValueInRangeAndFollowsThePointer) {
    GameObject& canvas = makeCanvas();
    UIImage& track = image("slider", canvas, {0, 0}, {400, 40});
    auto* s = track.gameObject().addComponent<Slider>();
    // The fill has no size of its own: its width comes from anchors that follow the value, so at
    // 0.5 its right anchor is 0.5.
    GameObject& fill = element("fill", track.gameObject(), {0, 0}, {0, 0});
    fill.addComponent<UIImage>();
    s->fillRect = fill.getComponent<RectTransform>();

    struct Row {
        float min, max;
        bool whole;
        float set, want;
    };
    // The whole-number row rounds 3.6 to 4, and a value of 1 under a minimum of 5 is raised to 5.
    const Row rows[] = {
        {0, 1, false, 0.25f, 0.25f},
        {0, 1, false, 3, 1},
        {0, 1, false, -2, 0},
        {0, 10, true, 3.6f, 4},
        {5, 10, true, 1, 5},
        {0, 10, false, std::numeric_limits<float>::quiet_NaN(), 5},  // refused: stays at 5
    };
    for (const Row& r : rows) {
        s->setMinValue(r.min);
        s->setMaxValue(r.max);
        s->setWholeNumbers(r.whole);
        // Gives every row a known starting value, which the NaN row needs to show that the old
        // value survives. In the rows with a maximum of 1 it is itself clamped to 1.
        s->setValue(5);
        s->setValue(r.set);
        EXPECT_FLOAT_EQ(s->value(), r.want) << r.min << ".." << r.max << " set " << r.set;
    }
    s->setMinValue(0);
    s->setMaxValue(1);
    s->setWholeNumbers(false);
    std::vector<float> changes;
    // Added after the range changes, so it counts just the three values that follow: 0.5, 0.75 and
    // 0.125. The release repeats the last position and must not report again.
    s->onValueChanged.addListener([&](float v) { changes.push_back(v); });
    s->setValue(0.5f);
    EXPECT_EQ(fill.getComponent<RectTransform>()->anchorMax().x, 0.5f);

    // The track spans x 440 to 840, so 740 is 300 of 400 pixels along. The later move to 490 is 50
    // of 400, or 0.125, which also gives the fill its 50-pixel width.
    press({640 + 100, 360});  // three quarters along
    EXPECT_NEAR(s->value(), 0.75f, 1e-4f);
    moveTo({640 - 150, 360});
    EXPECT_NEAR(s->value(), 0.125f, 1e-4f);
    release({640 - 150, 360});
    Canvas::forceUpdateCanvases();
    EXPECT_NEAR(fill.getComponent<RectTransform>()->screenRect().width, 50, 1e-3f);
    EXPECT_EQ(changes.size(), 3u);
}

TEST_F(UiWidgetTest, ScrollViewNormalisedPositions) {
    GameObject& canvas = makeCanvas();
    UIImage& view = image("view", canvas, {0, 0}, {200, 100});
    auto* scroll = view.gameObject().addComponent<ScrollRect>();
    GameObject& content = element("content", view.gameObject(), {0, 0}, {200, 400});
    auto* crt = content.getComponent<RectTransform>();
    // With anchor and pivot both on the top edge, the content's y is the distance scrolled down.
    // It runs from 0 to 400 - 100 = 300, while the normalised position runs the other way: 0.25
    // gives 300 × 0.75 = 225.
    crt->setAnchors({0.5f, 1}, {0.5f, 1});
    crt->setPivot({0.5f, 1});
    crt->setAnchoredPosition({0, 0});
    scroll->content = crt;
    // Keeps leftover speed out of the positions checked below, so after the drag just the spring
    // can move the content.
    scroll->inertia = false;

    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1);  // the top shows
    scroll->setNormalizedPosition({0, 0});                     // what SetScrollToFirst does
    EXPECT_FLOAT_EQ(crt->anchoredPosition().y, 300);
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 0);
    Canvas::forceUpdateCanvases();
    EXPECT_FLOAT_EQ(crt->screenRect().yMin(), view.getComponent<RectTransform>()->screenRect().yMin());
    scroll->setVerticalNormalizedPosition(0.25f);
    EXPECT_FLOAT_EQ(crt->anchoredPosition().y, 225);
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 0.25f);
    EXPECT_FLOAT_EQ(scroll->horizontalNormalizedPosition(), 0);  // as wide as the view: nothing to scroll
    EXPECT_FLOAT_EQ(crt->anchoredPosition().x, 0);

    // The wheel scrolls; an elastic drag past the end springs back after the release.
    scroll->setVerticalNormalizedPosition(1);
    // The pointer is put over the view first, so that the wheel step has this view as its target.
    Input::injectMouseMove(640, 360);
    Input::injectScroll(0, -2);  // towards the user: further down
    frame();
    EXPECT_FLOAT_EQ(crt->anchoredPosition().y, 2 * scroll->scrollSensitivity);
    scroll->setVerticalNormalizedPosition(1);
    press({640, 360});
    // Six moves take the pointer from 360 down to 250, 110 pixels in all. The content is already
    // at its top, so the whole drag is past the end and its y turns negative.
    for (int y = 350; y >= 250; y -= 20) moveTo({640, static_cast<float>(y)});
    float pulled = crt->anchoredPosition().y;
    EXPECT_LT(pulled, 0);
    EXPECT_GT(pulled, -100) << "pulled past the end less than the finger moved";
    release({640, 250});
    Engine::runSeconds(1);
    EXPECT_NEAR(crt->anchoredPosition().y, 0, 0.5f);
}

TEST_F(UiWidgetTest, InputFieldTypingLimitsAndFocus) {
    GameObject& canvas = makeCanvas();
    UIImage& box = image("nameInput", canvas, {0, 100}, {400, 60});
    auto* field = box.gameObject().addComponent<InputField>();
    auto* label = element("Text", box.gameObject(), {0, 0}, {380, 50}).addComponent<Text>();
    auto* hint = element("Placeholder", box.gameObject(), {0, 0}, {380, 50}).addComponent<Text>();
    hint->text = "Nhập tên…";
    field->textComponent = label;
    field->placeholder = hint;
    std::vector<std::string> changed, ended, submitted;
    field->onValueChanged.addListener([&](std::string s) { changed.push_back(s); });
    field->onEndEdit.addListener([&](std::string s) { ended.push_back(s); });
    field->onSubmit.addListener([&](std::string s) { submitted.push_back(s); });

    // Text sent without a focused field is lost, not saved up: after the tap the field holds just
    // what is typed next.
    TextInput::injectText("typed before focus");
    frame();
    EXPECT_EQ(field->text(), "");
    // The box is centred at y 360 + 100 = 460.
    tap({640, 460});
    ASSERT_TRUE(field->isFocused());
    EXPECT_EQ(EventSystem::currentSelected(), &box.gameObject());
    EXPECT_TRUE(TextInput::active());

    TextInput::injectText("Xin chào");
    frame();
    EXPECT_EQ(field->text(), "Xin chào");
    EXPECT_EQ(label->text, "Xin chào");
    EXPECT_FALSE(hint->enabled());
    // Both keys arrive in one frame but are handled one by one, so the change list below also
    // holds the state between them, "Xin chà".
    TextInput::injectKey(TextKey::Backspace);
    TextInput::injectKey(TextKey::Backspace);  // 'à' is two bytes, one character
    frame();
    EXPECT_EQ(field->text(), "Xin ch");
    // The last two bytes begin a three-byte character that never ends, so they go too, while the
    // space and the letter are kept.
    TextInput::injectText("\xff\xfe\x01 b\xe1\xbb");  // invalid bytes and a control character dropped
    frame();
    EXPECT_EQ(field->text(), "Xin ch b");

    TextInput::injectKey(TextKey::Return);
    // Queued in the same frame as Return but after it, so the edit is already over and this text
    // must not reach the field.
    TextInput::injectText("after submit");
    frame();
    EXPECT_FALSE(field->isFocused());
    EXPECT_FALSE(TextInput::active());
    EXPECT_EQ(submitted, std::vector<std::string>{"Xin ch b"});
    EXPECT_EQ(ended, std::vector<std::string>{"Xin ch b"});
    EXPECT_EQ(field->text(), "Xin ch b");
    // Submitting adds no entry here, because ending the edit does not change the text.
    EXPECT_EQ(changed, (std::vector<std::string>{"Xin chào", "Xin chà", "Xin ch", "Xin ch b"}));

    // Selecting it in code focuses it again; a press elsewhere ends the edit.
    EventSystem::setSelected(nullptr);
    field->activateInputField();
    EXPECT_TRUE(field->isFocused());
    // The field is still focused at this point, so it is the empty text and not the loss of focus
    // that brings the placeholder back.
    field->setText("");
    EXPECT_TRUE(hint->enabled());
    // This point is outside the box, which covers x 440 to 840 and y 430 to 490. The press clears
    // the selection and adds the second end-of-edit report.
    tap({100, 100});
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(EventSystem::currentSelected(), nullptr);
    EXPECT_EQ(ended.size(), 2u);

    // Character limits count characters; number fields filter what is typed.
    struct Row {
        ContentType type;
        std::int32_t limit;
        const char* typed;
        const char* want;
    };
    // A limit of 0 means no limit. In the second row each letter takes several bytes, so counting
    // bytes would cut the text too early. Number fields accept a minus sign just at the front, and
    // the decimal field keeps the first point and drops the second.
    const Row rows[] = {
        {ContentType::Standard, 5, "abcdefgh", "abcde"},
        {ContentType::Standard, 3, "ệệệệ", "ệệệ"},
        {ContentType::IntegerNumber, 0, "-1a2-3.5", "-1235"},
        {ContentType::DecimalNumber, 0, "1.2.3-", "1.23"},
        {ContentType::Alphanumeric, 0, "a-b c9!", "abc9"},
    };
    for (const Row& r : rows) {
        // Empties the field before the type and limit change, so the old text neither uses up the
        // limit nor mixes with the new input.
        field->setText("");
        field->contentType = r.type;
        field->characterLimit = r.limit;
        field->activateInputField();
        TextInput::injectText(r.typed);
        frame();
        EXPECT_EQ(field->text(), r.want) << r.typed;
        // Ends the edit so that the next row starts a fresh one under its own type and limit.
        field->deactivateInputField();
    }
    field->characterLimit = 4;
    // Text set by code is cut to the limit as well. The type left over from the last row is
    // Alphanumeric, but the first four characters are letters, so it does not affect the result.
    field->setText("longer than four");
    EXPECT_EQ(field->text(), "long");
    field->contentType = ContentType::Password;
    field->setText("abc");
    // The label shows one star for each character.
    EXPECT_EQ(label->text, "***");
}

TEST_F(UiWidgetTest, FillAmountStaysWithinZeroAndOne) {
    UIImage img;
    const float in[] = {-0.5f, 0, 0.3f, 1, 1.7f, std::numeric_limits<float>::quiet_NaN(),
                        std::numeric_limits<float>::infinity()};
    // Matched to the inputs by index. NaN has no place in the range and becomes 0, while infinity
    // is clamped to 1; 0.3 must come back exactly as it was given.
    const float want[] = {0, 0, 0.3f, 1, 1, 0, 1};
    for (std::size_t i = 0; i < std::size(in); ++i) {
        img.setFillAmount(in[i]);
        EXPECT_EQ(img.fillAmount(), want[i]) << in[i];
    }
    // A cool-down cover shrinking by a step per tick stops at exactly 0.
    img.setFillAmount(1);
    // Sixty steps of 0.02 add up to 1.2, more than the full range. The later steps press against
    // the lower bound, so rounding errors cannot leave a small remainder.
    for (int i = 0; i < 60; ++i) img.setFillAmount(img.fillAmount() - 0.02f);
    EXPECT_EQ(img.fillAmount(), 0.0f);
}
