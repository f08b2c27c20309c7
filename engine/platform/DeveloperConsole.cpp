/*
 * Runs typed lines as commands and mirrors the tail of the engine log into a text label. A
 * submitted line reaches submit, which writes its answers to the log; refresh then moves new log
 * lines into shown_ and rebuilds the label when stale_ is set. The command table is shared by
 * every console in the process.
 */
#include "engine/platform/DeveloperConsole.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/core/Reflection.h"

namespace eng {

namespace {
std::map<std::string, DeveloperConsole::Command, std::less<>>& commands() {
    static std::map<std::string, DeveloperConsole::Command, std::less<>> c;
    return c;
}
}  // namespace

void registerConsoleTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    registerComponent<DeveloperConsole>("DeveloperConsole");
}

void DeveloperConsole::addCommand(const std::string& name, Command run) { commands()[name] = std::move(run); }

void DeveloperConsole::start() {
    // setActive also calls this, so listening_ keeps a second listener from running each line
    // twice; the Ref lets the listener notice that the component is gone.
    if (input && !listening_) {
        listening_ = true;
        Ref<DeveloperConsole> self(this);
        input->onSubmit.addListener([self](const std::string& line) {
            if (DeveloperConsole* c = self.get()) c->submit(line);
        });
    }
}

void DeveloperConsole::setActive(bool on) {
    active_ = on;
    gameObject().setActive(on);
    if (!input) return;
    if (on) {
        start();  // listens even when shown before its first frame
        input->activateInputField();
        refresh();
    } else {
        input->deactivateInputField();
    }
}

void DeveloperConsole::submit(const std::string& line) {
    if (line.empty()) return;
    Log::info("> " + line);
    std::string_view l(line);
    std::size_t sp = l.find(' ');
    // Without a space sp is npos and the whole line is the name; "give 5 gold" gives name "give"
    // and args "5 gold".
    std::string_view name = l.substr(0, sp);
    std::string_view args = sp == std::string_view::npos ? std::string_view() : l.substr(sp + 1);
    if (name == "help") {
        std::string all = "commands: help, clear";
        for (const auto& [n, c] : commands()) all += ", " + n;
        Log::info(all);
    } else if (name == "clear") {
        shown_.clear();
        // Skips every line logged so far, this command's echo included; stale_ then makes refresh
        // blank the label though no fresh line arrived.
        seen_ = Log::written();
        stale_ = true;
    } else if (auto it = commands().find(name); it != commands().end()) {
        it->second(args);
    } else {
        Log::info("unknown command: " + std::string(name));
    }
    if (input) {
        input->setTextWithoutNotify("");
        // The command may have hidden the console, so focus returns only while it is active.
        if (active_) input->activateInputField();
    }
    refresh();
}

void DeveloperConsole::update() {
    if (active_) refresh();
}

// A negative maxLines cast to size_t would become a huge cap, hence the floor of 1.
std::size_t DeveloperConsole::viewLines() const { return static_cast<std::size_t>(std::max(1, maxLines)); }

void DeveloperConsole::refresh() {
    if (!logText) return;
    if (Log::written() != seen_) {
        std::size_t cap = viewLines();
        fresh_.clear();
        seen_ = Log::linesSince(seen_, cap, fresh_);
        for (LogLine& l : fresh_) shown_.push_back(std::move(l.text));
        while (shown_.size() > cap) shown_.pop_front();
        stale_ = stale_ || !fresh_.empty();
    }
    if (!stale_) return;
    stale_ = false;
    std::string& text = logText->text;
    text.clear();
    for (std::size_t i = 0; i < shown_.size(); ++i) {
        if (i > 0) text += '\n';
        text += shown_[i];
    }
}

}  // namespace eng
