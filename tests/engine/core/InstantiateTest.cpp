// instantiate: deep copy of declared fields, reference remapping, naming, placement and activation.
#include <map>

#include "CoreTestSupport.h"

using namespace eng;
using coretest::CoreTest;
using coretest::take;
using Events = std::vector<std::string>;

namespace {

enum class Mode { Walk, Fly };

// A record nested in a component's map. Its own describe lets the copy reach the reference inside
// a map value and remap it.
struct Slot {
    int32_t count = 0;
    Ref<GameObject> who;
    static void describe(RecordBuilder<Slot>& r) { r.field("count", &Slot::count).field("who", &Slot::who); }
};

// Has fields for the kinds of data the copy must handle: plain values, an enum, references to an
// object, a transform and a component, containers, and a call list. Listing a field in describe is
// what makes it part of the copy.
class Linker : public Component {
public:
    float speed = 1;
    std::string label;
    Mode mode = Mode::Walk;
    std::vector<int32_t> costs;
    Ref<GameObject> target;
    Ref<Transform> anchor;
    Ref<Linker> buddy;
    std::vector<Ref<GameObject>> list;
    std::map<std::string, Slot> slots;
    CallList onHit;
    int32_t notDeclared = 0;  // not in describe: not copied
    static void describe(TypeBuilder<Linker>& t) {
        t.field("speed", &Linker::speed).field("label", &Linker::label).field("costs", &Linker::costs);
        t.enumField("mode", &Linker::mode, {{"Walk", Mode::Walk}, {"Fly", Mode::Fly}});
        t.field("target", &Linker::target).field("anchor", &Linker::anchor).field("buddy", &Linker::buddy);
        t.field("list", &Linker::list).field("slots", &Linker::slots).field("onHit", &Linker::onHit);
    }
};

}  // namespace

TEST_F(CoreTest, InstantiateCopiesDeclaredFieldsAndRemapsInsideReferences) {
    GameObject& outside = GameObject::create("outside");
    GameObject& root = GameObject::create("unit");
    // arm belongs to the copied subtree and outside does not. That decides whether a reference
    // moves to the copy or keeps pointing at the original target.
    GameObject& arm = GameObject::create("arm", &root.transform());
    auto* a = root.addComponent<Linker>();
    auto* b = arm.addComponent<Linker>();
    a->speed = 2.5f;
    a->label = "hero";
    a->mode = Mode::Fly;
    a->costs = {1, 2};
    // Set away from its default, so the 0 found in the copy shows that the value came from
    // construction and not from the original.
    a->notDeclared = 9;
    a->target = arm;               // inside: remapped
    a->anchor = &arm.transform();  // inside: remapped
    a->buddy = b;                  // inside component: remapped
    // One reference of each sort shows that remapping is decided per element, not for the whole
    // list.
    a->list = {Ref<GameObject>(outside), Ref<GameObject>(root)};
    a->slots["x"] = Slot{3, Ref<GameObject>(arm)};
    // The entry holds two references, the target arm and the object argument root, and both must
    // move to the copy.
    a->onHit.addEntry(CallEntry{Ref<Object>(&arm), "ping", ArgKind::Object, 0, 0, {}, Ref<GameObject>(root), false});
    a->onHit.addListener([] {});  // code listeners are not copied
    b->target = outside;           // outside: kept
    b->setEnabled(false);

    GameObject* copy = instantiate(root);
    ASSERT_NE(copy, nullptr);
    // The suffix goes on the copied root; the child keeps its plain name.
    EXPECT_EQ(copy->name(), "unit(Clone)");
    GameObject* carm = &copy->transform().getChild(0)->gameObject();
    EXPECT_EQ(carm->name(), "arm");
    auto* ca = copy->getComponent<Linker>();
    auto* cb = carm->getComponent<Linker>();
    EXPECT_EQ(ca->speed, 2.5f);
    EXPECT_EQ(ca->label, "hero");
    EXPECT_EQ(ca->mode, Mode::Fly);
    EXPECT_EQ(ca->costs, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(ca->notDeclared, 0);
    EXPECT_EQ(ca->target.get(), carm);
    EXPECT_EQ(ca->anchor.get(), &carm->transform());
    EXPECT_EQ(ca->buddy.get(), cb);
    EXPECT_EQ(ca->list[0].get(), &outside);
    EXPECT_EQ(ca->list[1].get(), copy);
    EXPECT_EQ(ca->slots["x"].who.get(), carm);
    EXPECT_EQ(ca->slots["x"].count, 3);
    ASSERT_EQ(ca->onHit.entries().size(), 1u);
    EXPECT_EQ(ca->onHit.entries()[0].target.get(), carm);
    EXPECT_EQ(ca->onHit.entries()[0].objectArg.get(), copy);
    EXPECT_EQ(ca->onHit.listenerCount(), 0u);
    EXPECT_EQ(cb->target.get(), &outside);
    EXPECT_FALSE(cb->enabled());
    // The original is untouched.
    EXPECT_EQ(a->target.get(), &arm);
}

TEST_F(CoreTest, CopyActivationFollowsTheOriginalsOwnFlag) {
    struct Case {
        const char* name;
        bool originalActive;
        bool parentActive;
        bool copyActive;
        Events events;
    };
    // The copy is made as a root, so the parent's state has no effect on it. In the last case the
    // original has not woken, yet the copy wakes during the call.
    const Case cases[] = {
        {"active original", true, true, true, {"t(Clone).awake", "t(Clone).onEnable"}},
        {"inactive original", false, true, false, {}},
        {"original under an inactive parent", true, false, true, {"t(Clone).awake", "t(Clone).onEnable"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::reset();
        take();
        GameObject& parent = GameObject::create("parent");
        GameObject& t = GameObject::create("t", &parent.transform());
        t.setActive(c.originalActive);
        parent.setActive(c.parentActive);
        t.addComponent<coretest::Probe>();
        // Drops the awake and onEnable that the original records in the active case, so what the
        // next take returns comes from the copy.
        take();
        GameObject* copy = instantiate(t);  // a root: its own flag decides
        EXPECT_EQ(copy->activeSelf(), c.copyActive);
        EXPECT_EQ(copy->activeInHierarchy(), c.copyActive);
        EXPECT_EQ(take(), c.events);  // inside the call
    }
}

TEST_F(CoreTest, InstantiatePlacement) {
    GameObject& parent = GameObject::create("parent");
    parent.transform().setPosition({100, 0, 0});
    GameObject& t = GameObject::create("t", &parent.transform());
    t.transform().setLocalPosition({1, 2, 0});

    GameObject* a = instantiate(t);  // a root at the original's world placement
    EXPECT_EQ(a->transform().parent(), nullptr);
    EXPECT_EQ(a->transform().position(), Vec3(101, 2, 0));

    GameObject* b = instantiate(t, Vec3{5, 6, 0}, Quat::euler(0, 0, 90));
    EXPECT_EQ(b->transform().position(), Vec3(5, 6, 0));
    EXPECT_NEAR(b->transform().eulerAngles().z, 90, 1e-3f);

    GameObject& other = GameObject::create("other");
    other.transform().setPosition({-10, 0, 0});
    // Local (1, 2, 0) under a parent at x = -10 gives world x = -9.
    GameObject* c = instantiate(t, &other.transform());  // keeps local placement under the parent
    EXPECT_EQ(c->transform().parent(), &other.transform());
    EXPECT_EQ(c->transform().position(), Vec3(-9, 2, 0));
    // The true argument keeps the world placement instead, so the copy stays at x = 101 although
    // its parent is at -10.
    GameObject* d = instantiate(t, &other.transform(), true);
    EXPECT_EQ(d->transform().position(), Vec3(101, 2, 0));
}

TEST_F(CoreTest, InstantiatingAComponentReturnsTheCopysComponent) {
    GameObject& g = GameObject::create("g");
    g.addComponent<coretest::Probe>();
    auto* l = g.addComponent<Linker>();
    l->speed = 4;
    // The whole object is copied, as its new name shows, and the result is the Linker on the copy.
    Linker* copy = instantiate(*l);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, l);
    EXPECT_EQ(copy->speed, 4);
    EXPECT_EQ(copy->gameObject().name(), "g(Clone)");
    EXPECT_EQ(instantiate(Ref<GameObject>()), nullptr);
}
