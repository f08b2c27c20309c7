#pragma once
// Tells the player, once a run, that their progress is not being kept: the first time a save to
// the data folder fails (read-only, full, a file in its place...), the object's box shows the
// language table's "saveFailed" text for `seconds` of real time (it shows during a pause too),
// then hides. The reason goes to the log with the failure itself.
//
// Placed in every screen scene from prefabs/ui/SaveNotice.json.
#include <string>

#include "engine/core/Core.h"
#include "engine/ui/Text.h"

class SaveNotice : public eng::Component {
public:
    eng::Ref<eng::GameObject> box;
    eng::Ref<eng::Text> label;
    float seconds = 5.0f;

    static void describe(eng::TypeBuilder<SaveNotice>& t) {
        t.field("box", &SaveNotice::box).field("label", &SaveNotice::label).field("seconds", &SaveNotice::seconds);
    }

    void update() override;

    // The notice's text from the language table.
    static std::string text();
    static bool shownThisRun();
    static void resetForTests();  // forgets that it was shown (and the run's failed saves)

private:
    float left_ = 0;
};
