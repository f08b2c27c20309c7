#pragma once
// The on-screen presenter of dialogue trees, on the dialogue canvas. It hears every dialogue event
// of the runtime (engine/graph/DialogueEvents.h) while enabled and shows one subtitle line at a
// time: the speaker's name, colour and portrait, the line's text in the current language typed out
// (with typing sounds) or, for a line with a voice clip, shown whole while the clip plays. A line
// may end in a control code "/<" seconds ">" that sets its end-of-line wait. Choices are a column
// of copies of `optionButton`, optionally with a countdown that fades them and picks the last
// option when time runs out. A click on the display's own UI element counts as input for the
// frame it happens in.
//
// Decisions:
// - Typing steps by whole characters (a code point and its combining marks), so no Vietnamese
//   letter is cut, the label never holds broken UTF-8, and the punctuation checks see the whole
//   character.
// - An empty multiple-choice request is ignored (nothing shown, nothing selected).
// - The line shown above the choices is placed by the options group's height in world units
//   (its canvas scale applied), so it stands above them at any screen size. Every later line goes
//   back to the anchored position of the canvas data (kept when the display wakes), not to a world
//   position taken before the canvas was laid out or after a choice had moved the line.
// - Choice copies are placed by their anchored positions (the template's, one height lower each):
//   the template stays hidden, so its Transform may never have been laid out.
// - The runtime takes one continue and one select per request, so two displays, two fingers or a
//   click in the timeout's frame advance the dialogue once.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Core.h"
#include "engine/graph/DialogueEvents.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIImage.h"
#include "game/dialogue/SubtitleDelays.h"

class UGUIDialogue : public eng::Component, public eng::DialogueListener, public eng::PointerClickHandler {
public:
    bool skipOnInput = false;
    bool waitForInput = false;
    eng::Ref<eng::RectTransform> subtitlesGroup;
    eng::Ref<eng::Text> actorSpeech;
    eng::Ref<eng::Text> actorName;
    eng::Ref<eng::UIImage> actorPortrait;
    eng::Ref<eng::RectTransform> waitInputIndicator;
    SubtitleDelays subtitleDelays;
    std::vector<std::string> typingSounds;  // clip names
    eng::Ref<eng::AudioSource> playSource;  // run-time
    eng::Ref<eng::RectTransform> optionsGroup;
    eng::Ref<eng::Button> optionButton;
    std::vector<std::pair<eng::Ref<eng::Button>, int>> cachedButtons;  // run-time, in option order
    bool hasCachedButtons = false;                                    // run-time: the map exists
    eng::Vec2 originalSubsPosition;  // run-time: the line's anchored position from the canvas data
    bool isWaitingChoice = false;                                     // run-time
    eng::Ref<eng::AudioSource> _localSource;                          // run-time
    eng::Ref<eng::Animator> animator;
    bool anyKeyDown = false;  // run-time

    static const std::int32_t Idle;
    static const std::int32_t Say1;

    static void describe(eng::TypeBuilder<UGUIDialogue>& t) {
        t.field("skipOnInput", &UGUIDialogue::skipOnInput)
            .field("waitForInput", &UGUIDialogue::waitForInput)
            .field("subtitlesGroup", &UGUIDialogue::subtitlesGroup)
            .field("actorSpeech", &UGUIDialogue::actorSpeech)
            .field("actorName", &UGUIDialogue::actorName)
            .field("actorPortrait", &UGUIDialogue::actorPortrait)
            .field("waitInputIndicator", &UGUIDialogue::waitInputIndicator)
            .field("subtitleDelays", &UGUIDialogue::subtitleDelays)
            .field("typingSounds", &UGUIDialogue::typingSounds)
            .field("optionsGroup", &UGUIDialogue::optionsGroup)
            .field("optionButton", &UGUIDialogue::optionButton)
            .field("animator", &UGUIDialogue::animator);
    }

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
    void lateUpdate() override;
    void onPointerClick(eng::PointerEventData& e) override;

    void Subscribe();
    void UnSubscribe();
    void Hide();
    eng::AudioSource* localSource();
    void PlayTypeSound();
    eng::Routine DelayPrint(float time);
    eng::Routine CheckInput(std::function<void()> action);
    static void SetMassAlpha(eng::Transform& root, float alpha);

    void OnDialogueStarted(eng::DialogueTreeController&) override {}
    void OnDialoguePaused(eng::DialogueTreeController&) override;
    void OnDialogueFinished(eng::DialogueTreeController&) override;
    void OnSubtitlesRequest(const eng::SubtitlesRequestInfo& info) override;
    void OnMultipleChoiceRequest(const eng::MultipleChoiceRequestInfo& info) override;

    // Typing sounds played so far (tests and benchmarks).
    int typeSoundsPlayed = 0;

private:
    eng::Routine Internal_OnSubtitlesRequestInfo(eng::SubtitlesRequestInfo info);
    eng::Routine CountDown(std::shared_ptr<eng::MultipleChoiceRequestInfo> info);
    void Finalize(const std::shared_ptr<eng::MultipleChoiceRequestInfo>& info, int index);
    void setTrigger(std::int32_t id);
    void destroyCachedButtons();
    std::vector<eng::AudioClipPtr> clips_;
    bool clipsLoaded_ = false;
};
