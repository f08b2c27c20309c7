#pragma once
// The in-game developer console: the newest lines of the engine log and an input line. It is a
// scene component on the console's panel; `setActive(true)` shows the panel and focuses the input
// line, `setActive(false)` hides it. A submitted line is echoed into the log ("> line") and run as a
// command: "help" lists the commands, "clear" empties the view; code adds its own with addCommand.
// An unknown command is logged as such. Nothing typed here reaches a shell or a file.
// While shown it takes only the log lines written since the last frame (at most `maxLines` of
// them) and keeps the newest `maxLines` in view: its cost per frame does not grow with the log.
//
//   {"type": "DeveloperConsole", "logText": {"ref": "Log", "component": "Text"},
//    "input": {"ref": "Input", "component": "InputField"}, "maxLines": 14}
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "engine/base/Log.h"
#include "engine/core/Core.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"

namespace eng {

class DeveloperConsole : public Component {
public:
    Ref<Text> logText;
    Ref<InputField> input;
    int maxLines = 14;

    static void describe(TypeBuilder<DeveloperConsole>& t) {
        t.field("logText", &DeveloperConsole::logText)
            .field("input", &DeveloperConsole::input)
            .field("maxLines", &DeveloperConsole::maxLines);
        t.handler("hide", &DeveloperConsole::hide);
    }

    void start() override;
    void update() override;

    // Shows the console (and focuses its input line) or hides it.
    void setActive(bool on);
    void hide() { setActive(false); }
    bool isActive() const { return active_; }
    // Runs one input line as a command.
    void submit(const std::string& line);

    using Command = std::function<void(std::string_view args)>;
    static void addCommand(const std::string& name, Command run);

private:
    void refresh();
    std::size_t viewLines() const;
    bool active_ = false;
    bool listening_ = false;
    bool stale_ = true;             // the label does not show `shown_` yet
    std::uint64_t seen_ = 0;        // the number of the newest log line taken into the view
    std::deque<std::string> shown_;  // the lines in view, oldest first
    std::vector<LogLine> fresh_;    // reused by each refresh
};

void registerConsoleTypes();

}  // namespace eng
