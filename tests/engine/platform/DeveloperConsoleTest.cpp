// The developer console's view of the log: the newest lines only, new ones appended as they come,
// "clear", and the log's ring running over while the console is open.
#include <gtest/gtest.h>

#include <string>

#include "engine/base/Log.h"
#include "engine/core/Core.h"
#include "engine/platform/DeveloperConsole.h"
#include "engine/ui/Text.h"

using namespace eng;

namespace {

class DeveloperConsoleTest : public testing::Test {
protected:
    void SetUp() override {
        Engine::reset();
        Log::clear();
        GameObject& go = GameObject::create("Console");
        text_ = go.addComponent<Text>();
        console_ = go.addComponent<DeveloperConsole>();
        console_->logText = text_;
        console_->maxLines = 3;
    }
    void TearDown() override {
        Engine::reset();
        Log::clear();
    }
    static void frame() { Engine::runFrames(1, 1.0f / 60.0f); }
    Text* text_ = nullptr;
    DeveloperConsole* console_ = nullptr;
};

TEST_F(DeveloperConsoleTest, ShowsTheNewestLinesAndAppendsNewOnes) {
    for (int i = 1; i <= 5; ++i) Log::info("line " + std::to_string(i));
    console_->setActive(true);
    frame();
    EXPECT_EQ(text_->text, "line 3\nline 4\nline 5");
    Log::warning("line 6");
    frame();
    EXPECT_EQ(text_->text, "line 4\nline 5\nline 6");

    // Hidden, it takes nothing; shown again, it catches up with the newest lines.
    console_->setActive(false);
    Log::info("line 7");
    Log::info("");
    frame();
    EXPECT_EQ(text_->text, "line 4\nline 5\nline 6");
    console_->setActive(true);
    frame();
    EXPECT_EQ(text_->text, "line 6\nline 7\n") << "an empty line keeps its place";

    console_->submit("clear");
    EXPECT_EQ(text_->text, "");
    console_->submit("nope");
    EXPECT_EQ(text_->text, "> nope\nunknown command: nope");
}

TEST_F(DeveloperConsoleTest, KeepsShowingNewLinesOnceTheLogsRingIsFull) {
    console_->setActive(true);
    console_->submit("clear");
    for (std::size_t i = 0; i < Log::capacity() + 10; ++i) Log::info("fill " + std::to_string(i));
    frame();
    std::size_t n = Log::capacity() + 10;
    EXPECT_EQ(text_->text, "fill " + std::to_string(n - 3) + "\nfill " + std::to_string(n - 2) + "\nfill " +
                               std::to_string(n - 1));
    console_->submit("clear");
    Log::info("late");
    frame();
    EXPECT_EQ(text_->text, "late") << "a clear with a full ring must not hide later lines";

    // Lines dropped from the log (tests clear it) are skipped; later ones still come.
    Log::info("dropped");
    Log::clear();
    Log::info("fresh");
    frame();
    EXPECT_EQ(text_->text, "late\nfresh");
}

}  // namespace
