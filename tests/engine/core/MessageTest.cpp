// Named messages: dispatch by name and argument kind, component order, inactive objects, errors.
#include "CoreTestSupport.h"

using namespace eng;
using coretest::CoreTest;
using coretest::record;
using coretest::take;
using Events = std::vector<std::string>;

namespace {

class Unit : public Component {
public:
    int32_t hp = 100;
    // Virtual, so the pointer registered in describe reaches Boss::hurt when the receiver is a
    // Boss.
    virtual void hurt(int32_t dmg) {
        hp -= dmg;
        record(gameObject().name() + ".hurt(int " + std::to_string(dmg) + ")");
    }
    void hurtBy(const std::string& who) { record(gameObject().name() + ".hurt(text " + who + ")"); }
    void startMove() { record(gameObject().name() + ".startMove"); }
    // Records tenths as a whole number, so 0.5 becomes "5" and the expected text does not depend
    // on float formatting.
    void slow(float f) { record(gameObject().name() + ".slow(" + std::to_string(static_cast<int>(f * 10)) + ")"); }
    void target(GameObject* g) { record(gameObject().name() + ".target(" + (g ? g->name() : "null") + ")"); }
    void start() override { record(gameObject().name() + ".start"); }
    static void describe(TypeBuilder<Unit>& t) {
        t.field("hp", &Unit::hp);
        // Two handlers share the name "hurt"; their parameter types, integer and text, keep them
        // apart at dispatch.
        t.handler("hurt", &Unit::hurt).handler("hurt", &Unit::hurtBy).handler("startMove", &Unit::startMove);
        t.handler("slow", &Unit::slow).handler("target", &Unit::target);
    }
};

class Boss : public Unit {
public:
    // Leaves hp untouched and is not registered again in Boss::describe; it is reached through the
    // entry inherited from Unit.
    void hurt(int32_t dmg) override { record(gameObject().name() + ".bossHurt(" + std::to_string(dmg) + ")"); }
    void rage() { record("rage"); }
    Routine taunt() {
        record("taunt.begin");
        co_await nextFrame();
        record("taunt.end");
    }
    void byRef(Ref<GameObject> g) { record(std::string("byRef(") + (g ? g->name() : "null") + ")"); }
    // Unlike byRef, which gets an empty Ref and records "null", this parameter has no way to
    // express a missing object, so dispatch has to stop before the call.
    void byReference(GameObject& g) { record("byReference(" + g.name() + ")"); }
    static void describe(TypeBuilder<Boss>& t) {
        // Brings in Unit's handlers and fields; without it, "hurt" and "hp" would not be found on
        // a Boss.
        t.base<Unit>();
        t.handler("rage", &Boss::rage).handler("taunt", &Boss::taunt);
        t.handler("ref", &Boss::byRef).handler("reference", &Boss::byReference);
    }
};

class Listener : public Component {
public:
    void startMove() { record(gameObject().name() + ".listener.startMove"); }
    static void describe(TypeBuilder<Listener>& t) { t.handler("startMove", &Listener::startMove); }
};

}  // namespace

TEST_F(CoreTest, HandlerIsChosenByNameAndArgumentKind) {
    GameObject& g = GameObject::create("U");
    g.addComponent<Unit>();
    GameObject& other = GameObject::create("O");
    // Drains whatever the setup recorded. take() returns the events so far and leaves the list
    // empty, so each case below compares just its own event.
    take();
    struct Case {
        const char* name;
        MessageArg arg;
        const char* expected;
    };
    const Case cases[] = {
        {"hurt", MessageArg(int32_t(5)), "U.hurt(int 5)"},
        {"hurt", MessageArg("new_blademan"), "U.hurt(text new_blademan)"},
        {"startMove", MessageArg(), "U.startMove"},
        {"slow", MessageArg(0.5f), "U.slow(5)"},
        {"slow", MessageArg(0.5), "U.slow(5)"},  // a double travels as float
        {"target", MessageArg(other), "U.target(O)"},
        {"target", MessageArg(static_cast<GameObject*>(nullptr)), "U.target(null)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(sendMessage(g, c.name, c.arg));
        EXPECT_EQ(take(), (Events{c.expected}));
    }
    // A name with a different argument kind is a different handler: no receiver.
    Log::clear();
    // startMove is registered without a parameter, so an integer argument does not match it, and
    // the argument is not silently dropped.
    EXPECT_FALSE(sendMessage(g, "startMove", int32_t(1)));
    EXPECT_TRUE(Log::contains("SendMessage startMove has no receiver!"));
    EXPECT_TRUE(take().empty());
}

TEST_F(CoreTest, EveryComponentInOrderEnabledOrNot) {
    GameObject& g = GameObject::create("G");
    g.addComponent<Unit>();
    g.addComponent<Listener>()->setEnabled(false);
    g.addComponent<Unit>();
    take();
    sendMessage(g, "startMove");
    // The order is the order of adding. The disabled Listener in the middle still gets its call,
    // because being disabled does not block messages.
    EXPECT_EQ(take(), (Events{"G.startMove", "G.listener.startMove", "G.startMove"}));
}

TEST_F(CoreTest, InactiveOrMissingObjectsReceiveNothing) {
    GameObject& g = GameObject::create("G");
    g.addComponent<Unit>();
    g.setActive(false);
    take();
    // The option silences the log but does not change the result: with no receiver the call still
    // returns false. The same send without the option, below, logs the error.
    EXPECT_FALSE(sendMessage(g, "startMove", SendMessageOptions::DontRequireReceiver));
    EXPECT_TRUE(take().empty());
    EXPECT_FALSE(Log::containsPart("no receiver"));
    EXPECT_FALSE(sendMessage(g, "startMove"));
    EXPECT_TRUE(Log::contains("SendMessage startMove has no receiver!"));

    Log::clear();
    Ref<GameObject> none;
    // An empty reference counts as having no receiver, so it returns false instead of throwing as
    // a dereference would.
    EXPECT_FALSE(sendMessage(none, "hurt", int32_t(1), SendMessageOptions::DontRequireReceiver));
    EXPECT_FALSE(sendMessage(GameObject::create("plain"), "neverRegistered", SendMessageOptions::DontRequireReceiver));
    EXPECT_TRUE(Log::lines().empty());
}

TEST_F(CoreTest, SubclassesInheritAndOverrideHandlers) {
    GameObject& g = GameObject::create("B");
    auto* b = g.addComponent<Boss>();
    take();
    sendMessage(g, "hurt", int32_t(7));     // the virtual override runs
    sendMessage(g, "hurt", "tank");         // inherited text handler
    sendMessage(g, "rage");
    sendMessage(g, "ref", g);
    sendMessage(g, "reference", g);
    EXPECT_EQ(take(), (Events{"B.bossHurt(7)", "B.hurt(text tank)", "rage", "byRef(B)", "byReference(B)"}));
    EXPECT_NE(typeInfoOf<Boss>().field("hp"), nullptr);

    sendMessage(g, "reference", static_cast<GameObject*>(nullptr));  // a reference parameter cannot take null
    EXPECT_TRUE(logged("sent a missing object"));
    EXPECT_TRUE(take().empty());

    // The routine runs up to its first wait inside sendMessage, so taunt.begin is there before a
    // frame has run.
    sendMessage(g, "taunt");  // a handler returning a routine is started on the receiver
    EXPECT_EQ(take(), (Events{"taunt.begin"}));
    // Two frames are needed: the routine starts before the first one, and nextFrame resumes in the
    // frame after that. Those frames also call start on B, which records its own event, so the
    // check filters for "taunt".
    Engine::runFrames(2);
    EXPECT_EQ(coretest::filtered("taunt"), (Events{"taunt.end"}));
    (void)b;
}

TEST_F(CoreTest, MessagesRightAfterInstantiateArriveBeforeStart) {
    GameObject& tmpl = GameObject::create("tmpl");
    tmpl.addComponent<Unit>();
    // Switched off before the frame runs so that the template's own start is not called and cannot
    // mix with the copy's events.
    tmpl.setActive(false);
    Engine::runFrame(0.01f);
    take();
    // The template is active just while it is copied. The copy has to be active to receive the
    // message, and the template must be inactive again before the next frame or its start would be
    // recorded too.
    tmpl.setActive(true);
    GameObject* copy = instantiate(tmpl);
    tmpl.setActive(false);
    sendMessage(copy, "startMove");
    Engine::runFrame(0.01f);
    auto ev = take();
    // Stops the test here if events are missing, since the indexing below would read past the end.
    ASSERT_GE(ev.size(), 2u);
    EXPECT_EQ(ev[0], "tmpl(Clone).startMove");
    EXPECT_EQ(ev[1], "tmpl(Clone).start");
}

TEST_F(CoreTest, AHandlerMayDestroyTheReceiverMidDispatch) {
    struct Killer : Component {
        // Destroys the object at once instead of at the end of the frame, while sendMessage is
        // still walking its components.
        void die() { destroyImmediate(&gameObject()); }
        static void describe(TypeBuilder<Killer>& t) { t.handler("startMove", &Killer::die); }
    };
    GameObject& g = GameObject::create("G");
    g.addComponent<Killer>();
    g.addComponent<Unit>();
    take();
    // Still true, because one handler ran before the object was gone. From here on g refers to a
    // destroyed object and must not be used.
    EXPECT_TRUE(sendMessage(g, "startMove"));
    EXPECT_TRUE(take().empty());  // the second component went with the object
}

TEST_F(CoreTest, InvokeHandlerCallsOneComponent) {
    GameObject& g = GameObject::create("G");
    auto* u = g.addComponent<Unit>();
    g.addComponent<Unit>();
    take();
    // Matching works as in sendMessage, by name and argument kind, but the second Unit on the same
    // object is not called. The float finds no "hurt" handler and changes nothing, so hp ends at
    // 100 - 3 = 97.
    EXPECT_TRUE(invokeHandler(*u, "hurt", int32_t(3)));
    EXPECT_FALSE(invokeHandler(*u, "hurt", 3.0f));
    EXPECT_EQ(take(), (Events{"G.hurt(int 3)"}));
    EXPECT_EQ(u->hp, 97);
}
