/*
 * Presents dialogue requests as coroutines that run over many frames. A subtitle request starts
 * one routine that shows the line, waits for the voice clip, the typing or a click, and then calls
 * the request's Continue; a choice request builds buttons whose clicks, or a countdown, end in
 * Finalize, which reports the selected value. Clicks reach the routines through anyKeyDown, a flag
 * that lives for one frame. Pausing or finishing the dialogue hides both groups and stops every
 * routine, so an interrupted line never calls Continue.
 */
#include "game/dialogue/UGUIDialogue.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/services/LocalizationService.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Utf8Text.h"
#include "game/shared/TessaryUtils.h"

// Trigger ids are hashed once here; Say1 stands for the trigger named "Say", not "Say1".
const std::int32_t UGUIDialogue::Idle = eng::Animator::stringToHash("Idle");
const std::int32_t UGUIDialogue::Say1 = eng::Animator::stringToHash("Say");

void UGUIDialogue::awake() {
    Subscribe();
    // The line's place as the canvas data gives it, kept for every later line: a line shown above
    // the choices is moved, and the world position is not laid out yet when the display wakes.
    if (subtitlesGroup) originalSubsPosition = subtitlesGroup->anchoredPosition();
    Hide();
}

void UGUIDialogue::onEnable() {
    // Drops the subscription made in awake, or by an earlier enable, before making a new one, so
    // that one event is not asked for twice.
    UnSubscribe();
    Subscribe();
}

void UGUIDialogue::onDisable() { UnSubscribe(); }
void UGUIDialogue::onDestroy() { UnSubscribe(); }

// Clearing here lets every routine that polls in the click's frame see it, and keeps it from
// counting again in the next frame.
void UGUIDialogue::lateUpdate() { anyKeyDown = false; }  // after the frame's routines

void UGUIDialogue::onPointerClick(eng::PointerEventData&) { anyKeyDown = true; }

void UGUIDialogue::Subscribe() { eng::DialogueEvents::subscribe(this); }
void UGUIDialogue::UnSubscribe() { eng::DialogueEvents::unsubscribe(this); }

void UGUIDialogue::Hide() {
    if (subtitlesGroup) subtitlesGroup->gameObject().setActive(false);
    if (optionsGroup) optionsGroup->gameObject().setActive(false);
    if (optionButton) optionButton->gameObject().setActive(false);
    if (waitInputIndicator) waitInputIndicator->gameObject().setActive(false);
}

// Creates the fallback source on first use and keeps it, so voice lines without a source on the
// actor and typing sounds share one component.
eng::AudioSource* UGUIDialogue::localSource() {
    if (!_localSource) _localSource = gameObject().addComponent<eng::AudioSource>();
    return _localSource.get();
}

// Loads the clips on the first sound only, so later changes to typingSounds have no effect. An
// empty name keeps its slot as a null clip: picking it plays nothing and is not counted.
void UGUIDialogue::PlayTypeSound() {
    if (typingSounds.empty()) return;
    if (!clipsLoaded_) {
        clipsLoaded_ = true;
        for (const auto& name : typingSounds) clips_.push_back(name.empty() ? nullptr : eng::AudioClip::load(name));
    }
    int i = eng::Random::Range(0, static_cast<std::int32_t>(clips_.size()));
    const eng::AudioClipPtr& clip = clips_[static_cast<std::size_t>(i)];
    if (!clip) return;
    localSource()->playOneShot(clip, eng::Random::Range(0.6f, 1.0f));
    ++typeSoundsPlayed;
}

// Waits in whole frames, counting the current frame's time first. With frames of 0.02 s, a delay
// of 0.05 takes three frames (0.02, 0.04, 0.06) and 0.001 still takes one; zero or less returns
// without waiting.
eng::Routine UGUIDialogue::DelayPrint(float time) {
    float sum = 0;
    while (sum < time) {
        sum += eng::Time::deltaTime();
        co_await eng::nextFrame();
    }
}

eng::Routine UGUIDialogue::CheckInput(std::function<void()> action) {
    while (!anyKeyDown) co_await eng::nextFrame();
    action();
}

// Replaces the alpha and leaves the rest of the colour alone. Inactive objects and disabled
// graphics are skipped, so callers must do this while the group is still shown.
void UGUIDialogue::SetMassAlpha(eng::Transform& root, float alpha) {
    for (eng::Graphic* g : root.gameObject().getComponentsInChildren<eng::Graphic>(false)) {
        if (!g->isActiveAndEnabled()) continue;
        g->color.a = alpha;
    }
}

void UGUIDialogue::setTrigger(std::int32_t id) {
    if (animator) animator->setTrigger(id);
}

void UGUIDialogue::OnSubtitlesRequest(const eng::SubtitlesRequestInfo& info) {
    startRoutine(Internal_OnSubtitlesRequestInfo(info), "Internal_OnSubtitlesRequestInfo");
}

// Takes the request by value: the routine outlives the event call, and `term` and `actor` below
// are references into this copy.
eng::Routine UGUIDialogue::Internal_OnSubtitlesRequestInfo(eng::SubtitlesRequestInfo info) {
    float delay = 0;
    setTrigger(Say1);
    const std::string& term = info.statement.text;
    // Voice clips come with the "voices" content bundle; without it the line is typed, which is
    // no fault (a clip that is there but unreadable still warns).
    eng::AudioClipPtr audio;
    if (!info.statement.audio.empty()) {
        if (eng::AudioClip::resolveName(info.statement.audio))
            audio = eng::AudioClip::load(info.statement.audio);
        else
            eng::Log::info("dialogue: no voice clip \"" + info.statement.audio + "\", the line is typed");
    }
    const eng::DialogueActor& actor = info.actor;

    // A missing or empty translation falls back to the term itself, so the line is still readable.
    std::string text = eng::LocalizationService::get().translate(term).value_or("");
    if (text.empty()) text = term;
    // A line ending in "/<2>" loses that code before it is shown and gets a delay of 2; a line
    // without one gets finalDelay, 0.5 by default.
    if (auto code = TessaryUtils::ExtractControlCode(text)) {
        text = TessaryUtils::RemoveControlCode(text);
        delay = TessaryUtils::GetNumberFromControlCode(*code);
    } else {
        delay = subtitleDelays.finalDelay;
    }

    if (subtitlesGroup) {
        subtitlesGroup->gameObject().setActive(true);
        subtitlesGroup->setAnchoredPosition(originalSubsPosition);
    }
    if (actorSpeech) actorSpeech->text.clear();
    if (actorName) actorName->text = actor.name;
    if (actorSpeech) actorSpeech->color = actor.dialogueColor;
    if (actorPortrait) {
        actorPortrait->gameObject().setActive(!actor.portrait.empty());
        actorPortrait->sprite = actor.portrait;
    }

    if (audio) {
        // A source on the speaker's own object is preferred, so the voice comes from there;
        // playSource remembers the choice so that a skip, a pause or the end can stop it.
        eng::AudioSource* onActor = actor.transform ? actor.transform->gameObject().getComponent<eng::AudioSource>() : nullptr;
        playSource = onActor ? onActor : localSource();
        playSource->setClip(audio);
        playSource->play();
        if (actorSpeech) actorSpeech->text = text;
        float timer = 0;
        while (timer < audio->length()) {
            if (skipOnInput && anyKeyDown) {
                if (playSource) playSource->stop();
                break;
            }
            timer += eng::Time::deltaTime();
            co_await eng::nextFrame();
        }
    }
    setTrigger(Say1);

    if (!audio) {
        std::string tempText;
        // A click is visible for one frame only, and the typing loop may be inside a delay just
        // then, so CheckInput latches it here. The flag is shared because that routine can outlast
        // this line; a late click then sets only this line's old flag.
        auto inputDown = std::make_shared<bool>(false);
        if (skipOnInput) startRoutine(CheckInput([inputDown] { *inputDown = true; }), "CheckInput");
        std::size_t i = 0;
        while (i < text.size()) {
            if (skipOnInput && *inputDown) {
                if (actorSpeech) actorSpeech->text = text;
                // Gives lateUpdate a chance to clear the skipping click, so that it does not also
                // answer the waitForInput loop below.
                co_await eng::nextFrame();
                break;
            }
            // Typing stops without continuing the dialogue once the group is no longer shown.
            if (!subtitlesGroup || !subtitlesGroup->gameObject().activeInHierarchy()) co_return;
            std::size_t next = eng::utf8::nextCluster(text, i);
            // Guarantees progress of at least one byte, so the loop always ends.
            if (next <= i) next = i + 1;
            std::string_view c(text.data() + i, next - i);
            tempText.append(c);
            co_await DelayPrint(subtitleDelays.characterDelay);
            PlayTypeSound();
            // The label is updated only after these pauses, so a mark appears once its own wait is
            // over. With the default delays and frames of 0.02 s, a full stop takes one frame plus
            // three and asks for two typing sounds.
            if (c == "." || c == "!" || c == "?") {
                co_await DelayPrint(subtitleDelays.sentenceDelay);
                PlayTypeSound();
            }
            if (c == ",") {
                co_await DelayPrint(subtitleDelays.commaDelay);
                PlayTypeSound();
            }
            if (actorSpeech) actorSpeech->text = tempText;
            i = next;
        }
        if (!waitForInput) co_await DelayPrint(delay);
    }

    if (waitForInput) {
        if (waitInputIndicator) waitInputIndicator->gameObject().setActive(true);
        while (!anyKeyDown) co_await eng::nextFrame();
        if (waitInputIndicator) waitInputIndicator->gameObject().setActive(false);
    }
    // The click that ended the wait is cleared during this frame; otherwise the next line could
    // take it as its own input.
    co_await eng::nextFrame();
    // A control code of zero leaves the line on screen, for instance under a following choice.
    if (delay > 0 && subtitlesGroup) subtitlesGroup->gameObject().setActive(false);
    setTrigger(Idle);
    // Comes last because it may bring the next request at once; hiding the group after it could
    // hide the new line.
    if (info.Continue) info.Continue();
}

void UGUIDialogue::OnMultipleChoiceRequest(const eng::MultipleChoiceRequestInfo& request) {
    if (request.options.empty() || !optionsGroup || !optionButton) return;
    // The button listeners and the countdown run after this call has returned, so they share a
    // copy of the request.
    auto info = std::make_shared<eng::MultipleChoiceRequestInfo>(request);
    optionsGroup->gameObject().setActive(true);
    auto* templateRect = optionButton->gameObject().getComponent<eng::RectTransform>();
    float h = templateRect ? templateRect->rect().height : 0;
    // For a template 40 high and three options the group becomes 3 * 40 + 20 = 140 high, and the
    // copies sit 0, 40 and 80 below the template's place.
    optionsGroup->setSizeWithCurrentAnchors(eng::RectAxis::Vertical, h * static_cast<float>(info->options.size()) + 20);
    // Children anchored to the group follow its new size now, so the template's place is current.
    eng::Canvas::forceUpdateCanvases();
    cachedButtons.clear();
    hasCachedButtons = true;
    // Placed by their anchored positions: the template stays hidden, so its Transform may never
    // have been laid out.
    eng::Vec2 base = templateRect ? templateRect->anchoredPosition() : eng::Vec2{};
    int b = 0;
    for (const auto& [statement, value] : info->options) {
        eng::GameObject* copy = eng::instantiate(optionButton->gameObject(), &optionsGroup->transform(), false);
        copy->setActive(true);
        if (auto* rect = copy->getComponent<eng::RectTransform>())
            rect->setAnchoredPosition({base.x, base.y - h * static_cast<float>(b)});
        if (auto* label = copy->getComponentInChildren<eng::Text>(true)) label->text = statement.text;
        auto* button = copy->getComponent<eng::Button>();
        cachedButtons.emplace_back(button, value);
        int v = value;
        // The listener reports the option's own value, not its row, and the checked Ref makes a
        // click do nothing once the display is gone.
        eng::Ref<UGUIDialogue> self(this);
        button->onClick.addListener([self, info, v] {
            if (self) self->Finalize(info, v);
        });
        ++b;
    }
    if (info->showLastStatement && subtitlesGroup) {
        subtitlesGroup->gameObject().setActive(true);
        // With the group at y 100, a height of 140 and a scale of 0.5, the line goes to 100 + 70 +
        // 1 = 171.
        eng::Vec3 p = subtitlesGroup->transform().position();
        float groupTop = optionsGroup->transform().position().y +
                         optionsGroup->rect().height * optionsGroup->transform().lossyScale().y + 1;
        subtitlesGroup->transform().setPosition({p.x, groupTop, p.z});
    }
    if (info->availableTime > 0) startRoutine(CountDown(info), "CountDown");
}

// Fades the group linearly: with 10 seconds available, alpha is 0.75 after 2.5. Finalize clears
// isWaitingChoice, which ends this loop at its next step after a click. Taking the last option on
// timeout relies on the check for empty options in OnMultipleChoiceRequest.
eng::Routine UGUIDialogue::CountDown(std::shared_ptr<eng::MultipleChoiceRequestInfo> info) {
    isWaitingChoice = true;
    float timer = 0;
    while (timer < info->availableTime) {
        if (!isWaitingChoice) co_return;
        timer += eng::Time::deltaTime();
        if (optionsGroup)
            SetMassAlpha(optionsGroup->transform(), 1 - std::clamp(timer / info->availableTime, 0.0f, 1.0f));
        co_await eng::nextFrame();
    }
    if (isWaitingChoice) Finalize(info, info->options.back().second);
}

// Alpha is restored before the group is hidden, since SetMassAlpha skips inactive graphics and the
// next choice would start faded. SelectOption comes last because it may bring a new request, which
// refills cachedButtons.
void UGUIDialogue::Finalize(const std::shared_ptr<eng::MultipleChoiceRequestInfo>& info, int index) {
    isWaitingChoice = false;
    if (optionsGroup) {
        SetMassAlpha(optionsGroup->transform(), 1);
        optionsGroup->gameObject().setActive(false);
    }
    for (auto& [button, value] : cachedButtons)
        if (button) eng::destroy(&button->gameObject());
    if (info->SelectOption) info->SelectOption(index);
}

void UGUIDialogue::destroyCachedButtons() {
    for (auto& [button, value] : cachedButtons)
        if (button) eng::destroy(&button->gameObject());
    cachedButtons.clear();
    hasCachedButtons = false;
}

void UGUIDialogue::OnDialoguePaused(eng::DialogueTreeController&) {
    if (subtitlesGroup) subtitlesGroup->gameObject().setActive(false);
    if (optionsGroup) optionsGroup->gameObject().setActive(false);
    stopAllRoutines();
    if (playSource) playSource->stop();
}

void UGUIDialogue::OnDialogueFinished(eng::DialogueTreeController&) {
    if (subtitlesGroup) subtitlesGroup->gameObject().setActive(false);
    if (optionsGroup) optionsGroup->gameObject().setActive(false);
    // Removes the copies of a choice that was never answered; after Finalize the entries remain,
    // and the check on each Ref passes over destroyed buttons.
    if (hasCachedButtons) destroyCachedButtons();
    stopAllRoutines();
    if (playSource) playSource->stop();
}
