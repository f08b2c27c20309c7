/*
 * Registers the dialogue display together with the engine's UI, effect and dialogue types it is
 * built on; a static flag turns repeat calls into no-ops.
 */
#include "game/dialogue/DialogueRegistry.h"

#include "engine/core/Reflection.h"
#include "engine/fx/FxTypes.h"
#include "engine/graph/DialogueTreeController.h"
#include "engine/ui/UiSystem.h"
#include "game/dialogue/UGUIDialogue.h"

void registerDialogueDisplayTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    eng::registerUiTypes();
    eng::registerFxTypes();
    eng::registerDialogueTypes();
    eng::registerComponent<UGUIDialogue>("UGUIDialogue");
}
