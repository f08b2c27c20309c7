/*
 * Schedules a reminder when the app loses focus and cancels it when focus returns.
 * `LoadDialogData` fills `dialog` with lines per language, `start` picks one language's lines from
 * it, and `onApplicationFocus` draws a random line from those.
 */
#include "game/shell/TessaryNotifications.h"

#include <sstream>

#include "engine/base/Log.h"
#include "engine/base/Paths.h"
#include "engine/platform/LocalNotifications.h"
#include "engine/services/LocalizationService.h"

void TessaryNotifications::start() {
    auto& l10n = eng::LocalizationService::get();
    eng::LocalNotifications::initialize();
    std::string current = l10n.currentLanguage();
    auto it = dialog.find(current);
    // A language with an entry but no lines counts as missing. The search then tries the service's
    // languages in their order, and after that any entry of `dialog` that has lines.
    if (it == dialog.end() || it->second.empty()) {
        it = dialog.end();
        for (const std::string& name : l10n.names()) {
            auto f = dialog.find(name);
            if (f != dialog.end() && !f->second.empty()) {
                it = f;
                break;
            }
        }
        if (it == dialog.end())
            for (auto f = dialog.begin(); f != dialog.end(); ++f)
                if (!f->second.empty()) {
                    it = f;
                    break;
                }
        if (it != dialog.end())
            eng::Log::warning("TessaryNotifications: no reminder lines for " + current + "; using " + it->first);
    }
    dialogLanguage = it != dialog.end() ? it->second : std::vector<std::string>{};
    languages = l10n.codes();
    stringPicker = std::make_unique<RandomStringPicker>(dialogLanguage);
    if (dialogLanguage.empty()) {
        eng::Log::warning("TessaryNotifications: no reminder lines in any language; no reminder is scheduled");
        warned_ = true;
    }
}

void TessaryNotifications::onApplicationFocus(bool hasFocus) {
    if (hasFocus) {
        eng::LocalNotifications::cancelAll();
        return;
    }
    // Focus can be lost before `start` has made the picker, hence the null test.
    if (!stringPicker || dialogLanguage.empty()) return;  // logged once at start
    auto text = stringPicker->GetRandomString();
    if (!text) return;
    std::string title = eng::LocalizationService::get().translateOrTerm("I miss you");
    // The delay is 24 x 60 x 60 = 86400 seconds, one day.
    eng::LocalNotifications::send(title, *text, 24.0 * 60 * 60, "coin", "girl1", "Vostrel");
}

void TessaryNotifications::LoadDialogData() {
    languages = eng::LocalizationService::get().names();
    // Cleared first, so a language that is no longer listed keeps no old lines.
    dialog.clear();
    for (const std::string& name : languages) {
        eng::Log::info(name);
        auto text = eng::Resources::readText("Lang/" + name + ".txt");
        // A language without a readable file gets no entry at all, which sends `start` to its
        // fallback.
        if (!text) continue;
        std::vector<std::string> lines;
        std::istringstream in(*text);
        for (std::string line; std::getline(in, line);) {
            // `getline` removes only the line feed, so files with Windows line ends leave a
            // carriage return. "Hi\r\n\r\nBye" gives the two lines "Hi" and "Bye".
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (!line.empty()) lines.push_back(line);  // a blank line would be an empty reminder
        }
        dialog[name] = std::move(lines);
    }
}
