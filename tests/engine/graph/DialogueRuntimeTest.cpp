// The dialogue-tree runtime: loading (errors name the file and the node, warnings about control
// codes), playing through lines, choices, flags, events and action tasks, and the once-only
// callbacks of each request.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/core/Core.h"
#include "engine/graph/ActionTask.h"
#include "engine/graph/DialogueTreeController.h"
#include "engine/services/LocalizationService.h"
#include "engine/services/SaveFile.h"
#include "engine/services/SettingsStore.h"
#include "tests/support/TestSupport.h"

using namespace eng;

namespace {

// Records every event; keeps the last request so a test can answer it.
struct Recorder : DialogueListener {
    // Notifications in arrival order as short strings, so a test can compare a whole sequence at
    // once.
    std::vector<std::string> seen;
    // The last request is kept by copy, callbacks included, so a test can answer it after the
    // handler has returned, even once it has gone stale.
    SubtitlesRequestInfo line;
    MultipleChoiceRequestInfo choice;
    void OnDialogueStarted(DialogueTreeController&) override { seen.push_back("started"); }
    void OnDialoguePaused(DialogueTreeController&) override { seen.push_back("paused"); }
    void OnDialogueFinished(DialogueTreeController&) override { seen.push_back("finished"); }
    void OnSubtitlesRequest(const SubtitlesRequestInfo& i) override {
        seen.push_back("say " + i.statement.text);
        line = i;
    }
    void OnMultipleChoiceRequest(const MultipleChoiceRequestInfo& i) override {
        std::string s = "choice";
        // Options are written as text=value in list order, for example "choice See=7 No=9".
        for (const auto& [st, v] : i.options) s += " " + st.text + "=" + std::to_string(v);
        seen.push_back(s);
        choice = i;
    }
};

// Ends an action node with a fixed result, which lets a tree choose between its success and
// failure branches without real game work.
struct Outcome : ActionTask {
    bool result;
    explicit Outcome(bool r) : result(r) {}
    bool execute(DialogueTreeController&) override { return result; }
};

class DialogueRuntimeTest : public testing::Test {
protected:
    void SetUp() override {
        // The static initialiser runs once per process, so the types and the task are registered
        // by the first test of this fixture and reused by the others.
        static bool once = [] {
            registerDialogueTypes();
            registerActionTask("Outcome", [](const ActionTaskArgs& a) {
                // Checking count first keeps at from being called on a missing key; a task without
                // "result", or with any text other than "success", fails.
                return std::make_unique<Outcome>(a.count("result") && a.at("result") == "success");
            });
            return true;
        }();
        (void)once;
        Engine::reset();
        Log::clear();
        // Save data and settings are redirected to a temporary folder because a setFlag node
        // writes to the save file while a tree plays.
        dir_ = basekeep_test::makeTempDir("dialogue-runtime");
        SaveFile::resetForTests(dir_);
        SettingsStore::resetForTests(dir_);
        LocalizationService::reload();
        DialogueEvents::subscribe(&rec);
    }
    void TearDown() override {
        // Listeners are registered by address and rec dies with the fixture, so it has to be
        // unsubscribed here. Doing it first also keeps anything sent during the reset out of it.
        DialogueEvents::unsubscribe(&rec);
        Engine::reset();
        SaveFile::resetForTests({});
        SettingsStore::resetForTests({});
    }
    // Builds a controller around a parsed tree. A parse failure is recorded with EXPECT because
    // ASSERT cannot be used in a function that returns a value; the caller then gets a controller
    // without a tree.
    DialogueTreeController& controller(const std::string& json) {
        std::string error;
        auto tree = DialogueTree::parse(json, "dialogue/T.json", &error);
        EXPECT_TRUE(tree) << error;
        auto& g = GameObject::create("Tutorial");
        auto* c = g.addComponent<DialogueTreeController>();
        if (tree) c->setTree(std::move(*tree));
        return *c;
    }
    Recorder rec;
    std::filesystem::path dir_;
};

// With "seen" unset, play runs check, hello, ask. Value 7 leads to act, whose task fails on
// purpose, then to mark, which saves the flag, and to tell, which has no next node and so ends the
// dialogue. Value 9 loops back to hello. The restart node is hello, past the flag check.
const char* kTree = R"J({
  "actors": [{"name": "Quillet", "portrait": "dialogue/quillet", "color": "#FF000080", "object": "Guide"}],
  "start": "check", "restart": "hello",
  "nodes": [
    {"id": "check", "type": "checkFlag", "flag": "seen", "true": "end", "false": "hello"},
    {"id": "hello", "type": "say", "actor": "Quillet", "term": "Hi", "voice": "sound/hi", "next": "ask"},
    {"id": "ask", "type": "choice", "actor": "Quillet", "availableTime": 5, "showLastStatement": true,
     "options": [{"term": "See", "value": 7, "next": "act"}, {"term": "No", "value": 9, "next": "hello"}]},
    {"id": "act", "type": "action", "task": "Outcome", "args": {"result": "failure"}, "success": "end", "failure": "mark"},
    {"id": "mark", "type": "setFlag", "flag": "seen", "next": "tell"},
    {"id": "tell", "type": "event", "event": "introDone"},
    {"id": "end", "type": "end"}]})J";

}  // namespace

TEST_F(DialogueRuntimeTest, PlaysLinesChoicesFlagsEventsAndTasksInOrder) {
    // The actor Quillet names this object, and the request must carry its transform, so it is
    // created before the graph starts.
    auto& guide = GameObject::create("Guide");
    auto& c = controller(kTree);
    int introDone = 0;
    c.on("introDone").addListener([&] { ++introDone; });

    // The graph advances inside the call: no frame is ticked before the events are compared. The
    // flag check leaves no event of its own, so the first line follows "started" directly.
    sendMessage(c.gameObject(), "StartGraph");
    ASSERT_EQ(rec.seen, (std::vector<std::string>{"started", "say Hi"}));
    EXPECT_EQ(rec.line.actor.name, "Quillet");
    EXPECT_EQ(rec.line.actor.portrait, "dialogue/quillet");
    // The last pair of hex digits in #FF000080 is alpha: 0x80 is 128 out of 255.
    EXPECT_FLOAT_EQ(rec.line.actor.dialogueColor.a, 128 / 255.0f);
    EXPECT_EQ(rec.line.actor.transform.get(), &guide.transform());
    EXPECT_EQ(rec.line.statement.audio, "sound/hi");

    // One continue per request: the second call (another display, another finger) does nothing.
    auto cont = rec.line.Continue;
    cont();
    cont();
    ASSERT_EQ(rec.seen.size(), 3u);
    EXPECT_EQ(rec.seen[2], "choice See=7 No=9") << "options in order, terms in the current language";
    EXPECT_EQ(rec.choice.availableTime, 5);
    EXPECT_TRUE(rec.choice.showLastStatement);

    auto select = rec.choice.SelectOption;
    select(3);  // no option has it: ignored, the choice still stands
    select(7);
    // The choice was already answered with 7. If 9 still counted, it would lead back to hello, and
    // the count of "say Hi" below would be 2.
    select(9);
    EXPECT_EQ(rec.seen.back(), "finished");
    EXPECT_EQ(std::count(rec.seen.begin(), rec.seen.end(), "say Hi"), 1);
    // Reaching the event node proves that the failure branch was taken, since success goes
    // straight to end.
    EXPECT_EQ(introDone, 1);
    EXPECT_FALSE(c.isRunning());

    // The flag was saved at once: a fresh read of the save file has it, and the start skips to the end.
    SaveFile::reload();
    EXPECT_TRUE(SaveFile::get().getBool("seen"));
    rec.seen.clear();
    sendMessage(c.gameObject(), "StartGraph");
    EXPECT_EQ(rec.seen, (std::vector<std::string>{"started", "finished"}));
    // RestartGraph begins at the tree's restart node and replays.
    rec.seen.clear();
    sendMessage(c.gameObject(), "RestartGraph");
    // The saved flag is still true, so "say Hi" can only appear because the check node was
    // bypassed.
    EXPECT_EQ(rec.seen, (std::vector<std::string>{"started", "say Hi"}));
    sendMessage(c.gameObject(), "StopGraph");
    EXPECT_EQ(rec.seen.back(), "finished");
    rec.line.Continue();  // a stale request after a stop
    EXPECT_EQ(rec.seen.back(), "finished");
}

TEST_F(DialogueRuntimeTest, PauseInvalidatesTheOpenRequestAndStartResumesTheSameLine) {
    auto& c = controller(kTree);
    c.StartGraph();
    auto stale = rec.line.Continue;
    sendMessage(c.gameObject(), "PauseGraph");
    EXPECT_EQ(rec.seen.back(), "paused");
    stale();
    EXPECT_EQ(rec.seen.back(), "paused") << "a continue from before the pause does nothing";
    c.StartGraph();
    // Resuming sends the current line again as a new request, which the displays need because the
    // pause has voided the earlier Continue.
    EXPECT_EQ(rec.seen.back(), "say Hi");
    EXPECT_TRUE(c.isRunning());
    // Disabling the owner ends the dialogue: the displays hear finished.
    c.gameObject().setActive(false);
    EXPECT_EQ(rec.seen.back(), "finished");
}

TEST_F(DialogueRuntimeTest, LoadErrorsNameTheFileAndTheNode) {
    // The expected text is matched as a part of the message, so some cases leave out the file
    // name.
    struct Case { const char* json; const char* says; };
    const Case cases[] = {
        {R"J({"nodes": [{"id": "a", "type": "choice", "actor": "Q", "options": []}], "actors": [{"name": "Q"}]})J",
         "dialogue/T.json: node \"a\": a choice needs a non-empty \"options\" list"},
        {R"J({"nodes": [{"id": "a", "type": "say", "actor": "Nobody", "term": "x"}]})J",
         "dialogue/T.json: node \"a\": unknown actor \"Nobody\""},
        {R"J({"nodes": [{"id": "a", "type": "say", "actor": "Q", "term": "x", "next": "b"}], "actors": [{"name": "Q"}]})J",
         "dialogue/T.json: node \"a\": no node \"b\""},
        {R"J({"nodes": [{"id": "a", "type": "action", "task": "Nope"}]})J", "node \"a\": unknown action task \"Nope\""},
        {R"J({"nodes": [{"id": "a", "type": "end"}, {"id": "a", "type": "end"}]})J", "node \"a\": the id is used twice"},
        {R"J({"nodes": [{"id": "a", "type": "jump"}]})J", "node \"a\": unknown type \"jump\""},
        {R"J({"nodes": [{"id": "a", "type": "end", "nxt": "b"}]})J", "node \"a\": unknown key \"nxt\""},
        {R"J({"nodes": [{"id": "a", "type": "setFlag", "flag": 3}]})J", "node \"a\": \"flag\" must be a text"},
        {R"J({"actors": [{"name": "Q", "color": "red"}], "nodes": [{"id": "a", "type": "end"}]})J", "actor 0: \"color\""},
        {R"J({"nodes": []})J", "\"nodes\" must be a non-empty list"},
        {"not json", "dialogue/T.json: not a JSON object"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(DialogueTree::parse(c.json, "dialogue/T.json", &error)) << c.json;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
    std::string error;
    EXPECT_FALSE(DialogueTree::load("NoSuchTree", &error));
    EXPECT_NE(error.find("dialogue/NoSuchTree.json"), std::string::npos);
    // A controller whose tree does not load logs the error once and plays nothing.
    auto& g = GameObject::create("Broken");
    auto* c = g.addComponent<DialogueTreeController>();
    c->tree = "NoSuchTree";
    // Started twice on purpose: the second attempt must neither log again nor announce a dialogue.
    c->StartGraph();
    c->StartGraph();
    // The log was last cleared in SetUp, so this count covers the whole test: the failures above,
    // which were given an error string, must not have been logged as errors as well.
    EXPECT_EQ(Log::linesAtLeast(LogLevel::Error).size(), 1u);
    EXPECT_TRUE(rec.seen.empty());
}

TEST_F(DialogueRuntimeTest, LoadingWarnsAboutControlCodesThatCutTextAndAboutLongDelays) {
    // A slash is expected to open a delay of the form /<seconds>; other uses draw a warning. The
    // limit for long delays includes 60, so /<60> passes and /<61> warns.
    const struct { const char* term; bool warns; const char* says; } cases[] = {
        {"Hello/<2>", false, ""},        {"Hello", false, ""},
        {"and/or", true, "other than /<seconds>"}, {"Wait/<abc>", true, "other than /<seconds>"},
        {"Long/<61>", true, "nothing can cut short"}, {"Edge/<60>", false, ""},
    };
    for (const auto& c : cases) {
        Log::clear();
        std::string json = std::string(R"J({"actors": [{"name": "Q"}], "nodes": [{"id": "n1", "type": "say", "actor": "Q", "term": ")J") +
                           c.term + R"J("}]})J";
        // A doubtful control code is only a warning, so the tree must still load.
        ASSERT_TRUE(DialogueTree::parse(json, "dialogue/W.json")) << c.term;
        auto warnings = Log::linesAtLeast(LogLevel::Warning);
        EXPECT_EQ(!warnings.empty(), c.warns) << c.term;
        if (c.warns) {
            EXPECT_NE(warnings[0].text.find("dialogue/W.json: node \"n1\""), std::string::npos) << warnings[0].text;
            EXPECT_NE(warnings[0].text.find(c.says), std::string::npos) << warnings[0].text;
        }
    }
    // There are three outcomes: no value when the text has no control code, the seconds when it is
    // well formed, and -1 when a slash is followed by something else.
    EXPECT_EQ(dialogueControlDelay("Hello"), std::nullopt);
    EXPECT_EQ(dialogueControlDelay("a/<1.5>"), 1.5f);
    EXPECT_EQ(dialogueControlDelay("and/or"), -1.0f);
}

TEST(DialogueAssets, TheGameTreesLoadWithoutWarningsInEveryLanguage) {
    LocalizationService::reload();
    registerDialogueTypes();
    if (!actionTaskRegistered("Say"))
        registerActionTask("Say", [](const ActionTaskArgs&) { return std::make_unique<Outcome>(true); });
    for (const char* name : {"TUTQuillet", "TUTNhanThuong"}) {
        // Cleared for each tree, so a warning below belongs to the tree named in this pass.
        Log::clear();
        std::string error;
        auto t = DialogueTree::load(name, &error);
        ASSERT_TRUE(t) << error;
        // The message after << is evaluated only when the check fails, so element 0 is read only
        // when there is a warning.
        EXPECT_TRUE(Log::linesAtLeast(LogLevel::Warning).empty()) << Log::linesAtLeast(LogLevel::Warning)[0].text;
        for (const auto& n : t->nodes) {
            for (const std::string* term : {&n.term}) {
                // Nodes without a text of their own have an empty term and need no translation.
                if (term->empty()) continue;
                // Both languages are asked for explicitly, so the result does not depend on the
                // language currently set.
                EXPECT_TRUE(LocalizationService::get().translate(*term, "en")) << name << " " << *term;
                EXPECT_TRUE(LocalizationService::get().translate(*term, "vi")) << name << " " << *term;
            }
            for (const auto& o : n.options) {
                EXPECT_TRUE(LocalizationService::get().translate(o.term, "en")) << name << " " << o.term;
                EXPECT_TRUE(LocalizationService::get().translate(o.term, "vi")) << name << " " << o.term;
            }
        }
    }
}
