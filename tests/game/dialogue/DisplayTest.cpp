// The dialogue display on the real dialogue canvas: lines with and without control codes, typing
// by whole characters, voice clips, skip and wait for input, choices with their countdown, pause.
#include "engine/graph/DialogueTreeController.h"
#include "engine/ui/Utf8Text.h"
#include "game/dialogue/UGUIDialogue.h"
#include "tests/game/shell/ShellTestSupport.h"

using namespace shelltest;

namespace {

// A decoded length of 0 counts as a broken sequence. Returning at once also matters for the loop,
// which could not advance by 0. The empty string is valid.
bool validUtf8(const std::string& s) {
    for (std::size_t i = 0; i < s.size();) {
        std::size_t len = 0;
        eng::utf8::decode(s, i, len);
        if (len == 0) return false;
        i += len;
    }
    return true;
}

// Tests drive the real canvas through DialogueEvents, as a running dialogue would, and read the
// outcome from the callbacks: continues counts finished lines, selected lists picked values, shown
// collects labels. None of the three is reset between lines, so a test that says a second line
// clears what it needs first.
class DisplayTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        ASSERT_TRUE(eng::SceneManager::loadSceneFromJson(R"({"objects": [{"name": "Tutorial"}]})"));
        canvas = eng::SceneManager::instantiatePrefab("prefabs/dialogue/DialogueCanvas.json");
        ASSERT_NE(canvas, nullptr);
        d = canvas->getComponent<UGUIDialogue>();
        owner = find("Tutorial")->addComponent<eng::DialogueTreeController>();
        frames(1);
    }
    void say(const std::string& line, const std::string& voice = "") {
        eng::SubtitlesRequestInfo info;
        info.actor.name = "Quillet";
        info.actor.portrait = "dialogue/quillet";
        info.actor.dialogueColor = eng::Color(1, 0.5f, 0, 1);
        info.statement = {line, voice};
        info.Continue = [this] { ++continues; };
        eng::DialogueEvents::raiseSubtitles(info);
    }
    // Option labels derive from their values, so 10 shows as Option 10. An availableTime of 0 asks
    // for no countdown.
    void choose(std::vector<int> values, float availableTime) {
        eng::MultipleChoiceRequestInfo info;
        for (int v : values) info.options.push_back({{"Option " + std::to_string(v), ""}, v});
        info.availableTime = availableTime;
        info.showLastStatement = true;
        info.SelectOption = [this](int v) { selected.push_back(v); };
        eng::DialogueEvents::raiseMultipleChoice(info);
    }
    // Frames until the line calls its continue; the label after each frame is kept.
    int runLine(int limit = 600) {
        // Returns the frames used, or limit if the line never continued. If continues is already
        // above 0 it returns 0 without running a frame, so reset it before each further line.
        int n = 0;
        while (continues == 0 && n < limit) {
            frames(1);
            ++n;
            shown.push_back(d->actorSpeech->text);
        }
        return n;
    }
    // Calls the handler directly rather than through input; a skip or a continue shows only in the
    // frames that follow.
    void click() {
        eng::PointerEventData e;
        d->onPointerClick(e);
    }
    bool subtitlesShown() const { return d->subtitlesGroup->gameObject().activeSelf(); }
    // Destruction is deferred, so copies already queued for it are skipped along with the hidden
    // template. The order is that of the children, which matches the options.
    std::vector<eng::GameObject*> optionCopies() const {
        std::vector<eng::GameObject*> out;
        for (eng::Transform* t : d->optionsGroup->transform().children())
            if (&t->gameObject() != &d->optionButton->gameObject() && !t->gameObject().destroyQueued()) out.push_back(&t->gameObject());
        return out;
    }

    eng::GameObject* canvas = nullptr;
    UGUIDialogue* d = nullptr;
    eng::DialogueTreeController* owner = nullptr;
    int continues = 0;
    std::vector<int> selected;
    std::vector<std::string> shown;
};

}  // namespace

TEST_F(DisplayTest, WakingHidesEverythingAndEnablingSubscribesOnce) {
    EXPECT_FALSE(subtitlesShown());
    EXPECT_FALSE(d->optionsGroup->gameObject().activeSelf());
    EXPECT_FALSE(d->optionButton->gameObject().activeSelf());
    EXPECT_FALSE(d->waitInputIndicator->gameObject().activeSelf());
    EXPECT_TRUE(eng::DialogueEvents::subscribed(d));
    // Taken while subscribed once: a double subscription by the enable below or the direct
    // onEnable call would raise the count above it.
    std::size_t before = eng::DialogueEvents::listenerCount();
    d->setEnabled(false);
    EXPECT_FALSE(eng::DialogueEvents::subscribed(d));
    d->setEnabled(true);
    d->onEnable();  // enabling again never subscribes twice
    EXPECT_EQ(eng::DialogueEvents::listenerCount(), before);
}

TEST_F(DisplayTest, LinesShowTheirTextWaitByTheirControlCodeAndHideOnlyWithAPositiveDelay) {
    d->skipOnInput = false;
    // The frame bounds assume 60 frames a second and about one character typed a frame: Hello with
    // the default delay takes 5 + 0.5 * 60 = 35, inside 34 to 42. hidden says whether the group is
    // gone once the line continues.
    struct Case { const char* line; const char* text; int minFrames, maxFrames; bool hidden; };
    const Case cases[] = {
        {"Hello/<2>", "Hello", 120, 132, true},  // 5 characters, 2 s, one frame
        {"Hello/<0>", "Hello", 5, 9, false},
        {"and/or", "and", 3, 7, false},           // not a delay code: -1, no wait, stays shown
        {"Hello", "Hello", 34, 42, true},         // finalDelay 0.5 s
        {"Missing term", "Missing term", 12, 50, true},
    };
    for (const Case& c : cases) {
        continues = 0;
        shown.clear();
        say(c.line);
        EXPECT_TRUE(subtitlesShown()) << c.line;
        EXPECT_EQ(d->actorName->text, "Quillet");
        EXPECT_TRUE(d->actorPortrait->gameObject().activeSelf());
        int n = runLine();
        EXPECT_EQ(continues, 1) << c.line;
        EXPECT_GE(n, c.minFrames) << c.line;
        EXPECT_LE(n, c.maxFrames) << c.line;
        EXPECT_EQ(d->actorSpeech->text, c.text) << c.line;
        EXPECT_EQ(subtitlesShown(), !c.hidden) << c.line;
        frames(3);
        EXPECT_EQ(continues, 1) << c.line << ": continue is called once";
    }
    EXPECT_FLOAT_EQ(d->actorSpeech->color.g, 0.5f);
}

TEST_F(DisplayTest, TypingStepsByWholeCharactersAndPausesAtPunctuationWithASound) {
    d->skipOnInput = false;
    // Decomposed (e + two combining marks) and precomposed Vietnamese letters.
    const std::string line = "Vie\xCC\xA3\xCC\x82t Nam, chào chỉ huy!";
    say(line);
    runLine();
    ASSERT_EQ(d->actorSpeech->text, line);
    std::vector<std::size_t> bounds{0};
    // Collects the byte offsets where a whole letter ends. The decomposed e is 1 byte and its two
    // marks 2 each, so the offsets go from 2 straight to 7, and a label of 3 or 5 bytes would be a
    // cut letter.
    for (std::size_t i = 0; i < line.size();) bounds.push_back(i = eng::utf8::nextCluster(line, i));
    for (const std::string& s : shown) {
        EXPECT_TRUE(validUtf8(s)) << s;
        EXPECT_EQ(line.compare(0, s.size(), s), 0) << s;
        EXPECT_NE(std::find(bounds.begin(), bounds.end(), s.size()), bounds.end()) << "a letter cut from its marks: " << s;
    }
    EXPECT_NE(std::find(shown.begin(), shown.end(), "Vi"), shown.end());
    EXPECT_EQ(std::find(shown.begin(), shown.end(), "Vie"), shown.end());

    // One sound per character, one more after the comma and after the question mark.
    continues = 0;
    // The first line already raised this counter. The next one has 11 characters, the space
    // included, and two pauses, so 13 sounds.
    d->typeSoundsPlayed = 0;
    say("Wait, what?");
    runLine();
    EXPECT_EQ(d->typeSoundsPlayed, 11 + 2);
}

TEST_F(DisplayTest, VoiceClipsShowTheWholeLineForTheClipAndSkipOnInputCutsThem) {
    d->skipOnInput = false;
    say("Hi there/<3>", "sound\\bigboss");  // 1.5 s clip; its control code sets no wait
    // Checked before any frame runs: a voiced line is shown whole in the same call, not typed.
    EXPECT_EQ(d->actorSpeech->text, "Hi there");
    ASSERT_TRUE(d->playSource);
    EXPECT_TRUE(d->playSource->isPlaying());
    int n = runLine();
    // 1.5 s are 90 frames. Had the code's 3 s been waited too, the count would be near 270.
    EXPECT_GE(n, 88);
    EXPECT_LE(n, 96);
    EXPECT_FALSE(subtitlesShown()) << "the delay of 3 still hides the line";

    d->skipOnInput = true;
    // Without this reset runLine would return 0 at once and the limit of 4 frames would pass
    // without testing the click.
    continues = 0;
    say("Hi again/<0>", "sound\\bigboss");
    frames(10);
    click();
    n = runLine();
    EXPECT_LE(n, 4);
    EXPECT_FALSE(d->playSource->isPlaying());
    EXPECT_TRUE(subtitlesShown()) << "a delay of 0 leaves the line shown";
}

TEST_F(DisplayTest, AClickSkipsTypingAndWaitForInputHoldsTheLineUntilAClick) {
    const std::string line = "A long line that would take a while to type out in full.";
    // skipOnInput keeps the prefab's value here, and the click below counts as a skip only if that
    // value is true.
    say(line);
    frames(3);
    click();
    frames(2);  // the watcher sees the click in its frame; the typing shows the whole line in the next
    EXPECT_EQ(d->actorSpeech->text, line);
    runLine();
    EXPECT_EQ(continues, 1);

    d->waitForInput = true;
    // With skipping off, the click can only be the input that is waited for. The code's 1 s would
    // be over after about 65 frames, so 200 are enough to show that it starts no timer.
    d->skipOnInput = false;
    continues = 0;
    say("Short/<1>");
    frames(200);
    EXPECT_EQ(continues, 0) << "no timed wait: it waits for a click";
    EXPECT_TRUE(d->waitInputIndicator->gameObject().activeSelf());
    click();
    runLine();
    EXPECT_EQ(continues, 1);
    EXPECT_FALSE(d->waitInputIndicator->gameObject().activeSelf());
    EXPECT_FALSE(subtitlesShown());
}

TEST_F(DisplayTest, ChoicesStackCopiesOfTheTemplateAndOneClickSelectsOnce) {
    // The prefab's template as it is (hidden since the canvas woke, never laid out): 64 high.
    auto* tpl = d->optionButton->gameObject().getComponent<eng::RectTransform>();
    const float h = tpl->rect().height;
    ASSERT_FLOAT_EQ(h, 64);
    choose({10, 20, 30}, 0);
    EXPECT_TRUE(d->optionsGroup->gameObject().activeSelf());
    EXPECT_FLOAT_EQ(d->optionsGroup->rect().height, 3 * h + 20);
    auto copies = optionCopies();
    ASSERT_EQ(copies.size(), 3u);
    eng::Canvas::forceUpdateCanvases();
    eng::Rect group = d->optionsGroup->screenRect();
    // top moves down to the lower edge of each option, so the next one may not overlap it; half a
    // pixel is allowed for rounding.
    float top = group.yMax();
    for (int b = 0; b < 3; ++b) {
        auto* rect = copies[b]->getComponent<eng::RectTransform>();
        EXPECT_FLOAT_EQ(rect->anchoredPosition().y, tpl->anchoredPosition().y - h * static_cast<float>(b));
        // Stacked down from the group's top, inside it.
        eng::Rect r = rect->screenRect();
        EXPECT_GE(r.yMin(), group.yMin() - 0.5f) << "option " << b << " hangs below the group";
        EXPECT_LE(r.yMax(), top + 0.5f) << "option " << b;
        top = r.yMin();
        EXPECT_EQ(copies[b]->getComponentInChildren<eng::Text>(true)->text, "Option " + std::to_string((b + 1) * 10));
    }
    // The last line stands above the choices.
    EXPECT_TRUE(subtitlesShown());
    EXPECT_GT(d->subtitlesGroup->transform().position().y, d->optionsGroup->transform().position().y);

    copies[1]->getComponent<eng::Button>()->press();
    copies[1]->getComponent<eng::Button>()->press();  // the copy is going; the display selects once
    EXPECT_EQ(selected, std::vector<int>{20});
    EXPECT_FALSE(d->optionsGroup->gameObject().activeSelf());
    frames(300);
    EXPECT_EQ(selected, std::vector<int>{20}) << "no countdown without available time";
    EXPECT_TRUE(optionCopies().empty());

    choose({}, 5);  // an empty request is ignored
    EXPECT_FALSE(d->optionsGroup->gameObject().activeSelf());

    // The dialogue ends; on a screen of another size (a resized window) the next line stands where
    // the canvas data puts it (centred, 16 above the bottom), not where the choice had moved it nor
    // where it stood on the old screen.
    d->OnDialogueFinished(*owner);
    eng::Screen::setSize(640, 360);
    frames(1);
    say("After the choice");
    frames(1);
    eng::Canvas::forceUpdateCanvases();
    eng::Rect line = d->subtitlesGroup->screenRect();
    EXPECT_FLOAT_EQ(d->subtitlesGroup->anchoredPosition().y, 16);
    EXPECT_NEAR(line.center().x, 320, 1.0f);
    // The 16 is in canvas units, so it is scaled to pixels before it is compared with the screen
    // rectangle.
    EXPECT_NEAR(line.yMin(), 16 * d->subtitlesGroup->transform().lossyScale().y, 1.0f);
}

TEST_F(DisplayTest, TheCountdownFadesTheOptionsAndPicksTheLastOrEndsAtAClick) {
    choose({1, 2, 3}, 5);
    auto copies = optionCopies();
    ASSERT_EQ(copies.size(), 3u);
    // With 5 s available, 150 frames leave 2.5 s, and alpha is the share left: 2.5 / 5 = 0.5. The
    // next 160 frames pass the 300 that 5 s take, and the last value, 3, is picked.
    frames(150);  // 2.5 s
    float alpha = copies[0]->getComponent<eng::UIImage>()->color.a;
    EXPECT_NEAR(alpha, 0.5f, 0.03f);
    EXPECT_TRUE(selected.empty());
    frames(160);
    EXPECT_EQ(selected, std::vector<int>{3});
    EXPECT_FLOAT_EQ(d->optionsGroup->gameObject().getComponent<eng::UIImage>()->color.a, 1.0f);

    selected.clear();
    choose({1, 2, 3}, 5);
    frames(60);
    optionCopies()[0]->getComponent<eng::Button>()->press();
    // 60 + 400 frames run well past the 5 s, so a countdown still alive after the press would add
    // a 3 to selected.
    frames(400);
    EXPECT_EQ(selected, std::vector<int>{1}) << "the countdown ends without selecting";
    EXPECT_FALSE(d->isWaitingChoice);
}

TEST_F(DisplayTest, PauseAndFinishHideBothGroupsStopTheClipAndNeverContinue) {
    say("Paused line", "sound\\bigboss");
    frames(10);
    eng::DialogueEvents::raisePaused(*owner);
    EXPECT_FALSE(subtitlesShown());
    EXPECT_FALSE(d->optionsGroup->gameObject().activeSelf());
    EXPECT_FALSE(d->playSource->isPlaying());
    // Longer than the 90 frames of the clip, so a wait that survived the pause would have
    // continued by now.
    frames(200);
    EXPECT_EQ(continues, 0);

    say("Typing line that is cut by the end of the dialogue");
    // The choice is asked for while the line is still being typed. The 300 frames below outlast
    // both the typing and the 3 s countdown, so anything the finish left running would show as a
    // continue or a picked 2.
    choose({1, 2}, 3);
    frames(5);
    eng::DialogueEvents::raiseFinished(*owner);
    frames(300);
    EXPECT_EQ(continues, 0);
    EXPECT_TRUE(selected.empty());
    EXPECT_TRUE(optionCopies().empty());
    EXPECT_FALSE(subtitlesShown());
}
