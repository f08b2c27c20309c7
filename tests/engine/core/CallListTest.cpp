// Call lists: data entries to objects and components, code listeners, and the one-argument form.
#include "CoreTestSupport.h"

using namespace eng;
using coretest::CoreTest;
using coretest::record;
using coretest::take;
using Events = std::vector<std::string>;

namespace {

// Each handler records its object's name, so a test can tell which target ran. An entry's method
// string is matched against the names given to handler(); a method that is not registered there
// cannot be called from data.
class Screen : public Component {
public:
    void refreshView() { record(gameObject().name() + ".refreshView"); }
    void returnTitle(int32_t code) { record(gameObject().name() + ".returnTitle(" + std::to_string(code) + ")"); }
    void clicked(GameObject* g) { record(gameObject().name() + ".clicked(" + (g ? g->name() : "null") + ")"); }
    static void describe(TypeBuilder<Screen>& t) {
        t.handler("refreshView", &Screen::refreshView).handler("returnTitle", &Screen::returnTitle);
        t.handler("clicked", &Screen::clicked);
    }
};

CallEntry entry(Object* target, std::string method) {
    CallEntry e;
    e.target = target;
    e.method = std::move(method);
    return e;
}

}  // namespace

TEST_F(CoreTest, CallListRunsDataEntriesThenListeners) {
    GameObject& panel = GameObject::create("Panel");
    panel.addComponent<Screen>();
    panel.addComponent<Screen>();
    GameObject& fader = GameObject::create("Fader");
    auto* fade = fader.addComponent<Screen>();
    fade->setEnabled(false);  // a component target is called whatever its enabled state

    CallList list;
    list.addEntry(entry(&panel, "refreshView"));  // an object: every component's handler
    CallEntry rt = entry(fade, "returnTitle");
    rt.argKind = ArgKind::Int;
    rt.intArg = 3;
    list.addEntry(rt);
    auto id = list.addListener([] { record("listener"); });
    list.invoke();
    // Panel has two Screens, so its single entry makes two calls. Fader's entry names one
    // component and passes the stored 3, and the code listener follows the data entries.
    EXPECT_EQ(take(), (Events{"Panel.refreshView", "Panel.refreshView", "Fader.returnTitle(3)", "listener"}));

    list.removeAllListeners();  // code listeners only
    // The id went away with the listeners, so removing it again returns false.
    EXPECT_FALSE(list.removeListener(id));
    list.invoke();
    EXPECT_EQ(take().size(), 3u);

    panel.setActive(false);  // an inactive object target: like a message, nothing
    destroyImmediate(fader);  // a destroyed target: skipped
    list.invoke();
    EXPECT_TRUE(take().empty());
    // Both skips are silent: an inactive or destroyed target is not reported as a missing handler,
    // unlike a live component that lacks the method.
    EXPECT_FALSE(logged("has no handler"));
}

TEST_F(CoreTest, CallListReportsAComponentWithoutTheHandler) {
    GameObject& g = GameObject::create("G");
    auto* s = g.addComponent<Screen>();
    CallList list;
    list.addEntry(entry(s, "noSuchMethod"));
    // An unknown method name ends up in the log and does not throw out of invoke, which would fail
    // the test here.
    list.invoke();
    EXPECT_TRUE(logged("has no handler \"noSuchMethod\""));
}

TEST_F(CoreTest, CallListListenersMayChangeTheListWhileItRuns) {
    CallList list;
    // Captured by reference and assigned before the first invoke, so the first listener sees the
    // real id although it is created earlier.
    CallList::ListenerId second = 0;
    list.addListener([&] {
        record("first");
        list.removeListener(second);
        list.addListener([] { record("added"); });
    });
    second = list.addListener([] { record("second"); });
    list.invoke();  // runs the listeners as they were when invoke began
    EXPECT_EQ(take(), (Events{"first", "second"}));
    // The changes now show: second is gone and one added listener runs. This run adds another,
    // which has to wait for a third invoke.
    list.invoke();
    EXPECT_EQ(take(), (Events{"first", "added"}));
}

TEST_F(CoreTest, CallList1PassesItsArgument) {
    GameObject& button = GameObject::create("btnStart");
    GameObject& menu = GameObject::create("Menu");
    menu.addComponent<Screen>();
    CallList1<GameObject*> onClick;
    CallEntry dyn = entry(&menu, "clicked");
    // Makes the entry pass on the argument of invoke, so clicked receives the button.
    dyn.dynamicArg = true;
    onClick.addEntry(dyn);
    onClick.addListener([](GameObject* g) { record("typed(" + g->name() + ")"); });
    onClick.addListener([] { record("plain"); });
    onClick.invoke(&button);
    EXPECT_EQ(take(), (Events{"Menu.clicked(btnStart)", "typed(btnStart)", "plain"}));

    CallList1<int32_t> onValue;
    int32_t got = 0;
    onValue.addListener([&](int32_t v) { got = v; });
    onValue.invoke(42);
    EXPECT_EQ(got, 42);

    CallList1<GameObject*> copy = onClick;  // copies the data entries only
    EXPECT_EQ(copy.entries().size(), 1u);
    EXPECT_EQ(copy.listenerCount(), 0u);
}

TEST_F(CoreTest, CallList2PassesBothArgumentsToCodeAndTheFirstToDynamicEntries) {
    GameObject& menu = GameObject::create("Menu");
    menu.addComponent<Screen>();
    CallList2<std::int32_t, std::string> onSave;
    CallEntry dyn = entry(&menu, "returnTitle");
    // returnTitle takes one integer, so the entry forwards 3 and the string reaches only the code
    // listeners.
    dyn.dynamicArg = true;
    onSave.addEntry(dyn);
    CallList2<std::int32_t, std::string> inner;
    inner.addListener([](std::int32_t i, std::string s) { record("inner(" + std::to_string(i) + "," + s + ")"); });
    onSave.addListener([&](std::int32_t i, std::string s) {
        record("outer(" + std::to_string(i) + "," + s + ")");
        // The inner list runs to its end before the outer one continues, with 3 and Mai turned
        // into 4 and Mai!. The listener after it must still receive plain Mai, so a nested invoke
        // may not disturb the outer call's arguments or its place in the list.
        inner.invoke(i + 1, s + "!");
    });
    onSave.addListener([](std::int32_t, std::string s) { record("second(" + s + ")"); });  // after a nested invoke
    onSave.invoke(3, "Mai");
    EXPECT_EQ(take(), (Events{"Menu.returnTitle(3)", "outer(3,Mai)", "inner(4,Mai!)", "second(Mai)"}));
}
