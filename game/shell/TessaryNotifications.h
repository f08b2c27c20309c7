#pragma once
// The return reminder: on every focus loss it schedules one local notification 24 hours ahead
// (title: the translation of "I miss you"; text: a line of the language that was current when the
// component started, drawn at random without repetition; small icon "coin", large icon "girl1",
// data "Vostrel"); on every focus gain it cancels all pending notifications, so a reminder shows
// only after a whole day away.
//
// `dialog` maps language names (as the localisation service names them) to their lines; it is
// scene data, filled from assets/Lang/<name>.txt by LoadDialogData (tools/load-dialog-data writes
// it into the app-manager prefab).
//
// Decisions: a start language without lines uses the first language (in the service's order, then
// the map's) that has some; with none at all the reminder schedules nothing and logs that once,
// never failing.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "game/shared/RandomStringPicker.h"

class TessaryNotifications : public eng::Component {
public:
    std::vector<std::string> languages;
    std::vector<std::string> dataLanguages;  // kept for scene data
    std::unique_ptr<RandomStringPicker> stringPicker;
    std::vector<std::string> dialogLanguage;
    std::map<std::string, std::vector<std::string>> dialog;
    bool hasPermission = false;  // kept for scene data

    static void describe(eng::TypeBuilder<TessaryNotifications>& t) {
        t.field("languages", &TessaryNotifications::languages)
            .field("dataLanguages", &TessaryNotifications::dataLanguages)
            .field("dialog", &TessaryNotifications::dialog)
            .field("hasPermission", &TessaryNotifications::hasPermission);
        t.handler("LoadDialogData", &TessaryNotifications::LoadDialogData);
    }

    void start() override;
    void onApplicationFocus(bool hasFocus) override;

    // Reads assets/Lang/<name>.txt for every enabled language name into `dialog` (a tool's step).
    void LoadDialogData();

private:
    bool warned_ = false;
};
