#include "engine/platform/DeveloperConsole.h"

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
    std::string_view name = l.substr(0, sp);
    std::string_view args = sp == std::string_view::npos ? std::string_view() : l.substr(sp + 1);
    if (name == "help") {
        std::string all = "commands: help, clear";
        for (const auto& [n, c] : commands()) all += ", " + n;
        Log::info(all);
    } else if (name == "clear") {
        shownFrom_ = Log::lines().size();
    } else if (auto it = commands().find(name); it != commands().end()) {
        it->second(args);
    } else {
        Log::info("unknown command: " + std::string(name));
    }
    if (input) {
        input->setTextWithoutNotify("");
        if (active_) input->activateInputField();
    }
    refresh();
}

void DeveloperConsole::update() {
    if (active_) refresh();
}

void DeveloperConsole::refresh() {
    if (!logText) return;
    std::vector<LogLine> lines = Log::lines();
    if (shownFrom_ > lines.size()) shownFrom_ = lines.size();  // the ring moved on
    std::size_t from = lines.size() - std::min<std::size_t>(lines.size() - shownFrom_, static_cast<std::size_t>(std::max(1, maxLines)));
    std::string text;
    for (std::size_t i = from; i < lines.size(); ++i) {
        if (!text.empty()) text += '\n';
        text += lines[i].text;
    }
    if (text != lastShown_) {
        lastShown_ = text;
        logText->text = text;
    }
}

}  // namespace eng
