// Objects, transforms, references and lookup.
#include "CoreTestSupport.h"
#include "engine/core/EngineInternal.h"

using namespace eng;
using coretest::CoreTest;

namespace {

// Its one field gives the handle tests something to read through a dead reference, and Base serves
// as the parent type in queries that must also match Derived.
class Base : public Component {
public:
    int32_t value = 0;
    static void describe(TypeBuilder<Base>& t) { t.field("value", &Base::value); }
};
// Names Base as its base type in describe and adds nothing of its own, so a query or handle for
// Base can be checked against a Derived instance.
class Derived : public Base {
public:
    static void describe(TypeBuilder<Derived>& t) { t.base<Base>(); }
};
// Unrelated to Base and without a per-frame override, so it serves as the negative case both for
// casts and for the update lists.
class Other : public Component {};
class Ticker : public Component {
public:
    // The empty body is enough: the tests look at whether update is overridden, not at what it
    // does.
    void update() override {}
};
class TickerChild : public Ticker {};  // inherits the override: still ticks

// Compares each axis with an absolute tolerance, because rotated and scaled positions carry
// rounding error. A failure is reported at the lines in here, not at the caller's, so wrap calls
// in SCOPED_TRACE when several could fail alike.
void expectNear(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

}  // namespace

TEST_F(CoreTest, NewObjectDefaults) {
    GameObject& g = GameObject::create("hero");
    EXPECT_EQ(g.name(), "hero");
    EXPECT_EQ(g.tag(), "Untagged");
    EXPECT_EQ(g.layer(), 0);
    EXPECT_TRUE(g.activeSelf());
    EXPECT_TRUE(g.activeInHierarchy());
    EXPECT_EQ(g.transform().localScale(), Vec3(1, 1, 1));
    // Valid layers are 0 to 31. A value outside is logged and ignored, so the layer keeps its
    // earlier 0 instead of being clamped to 31.
    g.setLayer(32);
    EXPECT_EQ(g.layer(), 0);
    EXPECT_TRUE(logged("layer 32 is outside 0..31"));
    EXPECT_EQ(g.getComponent<Transform>(), &g.transform());
}

TEST_F(CoreTest, WorldPlacementFollowsParents) {
    GameObject& p = GameObject::create("p");
    p.transform().setLocalPosition({10, 0, 0});
    p.transform().setLocalRotation(Quat::euler(0, 0, 90));
    p.transform().setLocalScale({2, 2, 2});
    GameObject& c = GameObject::create("c", &p.transform());
    c.transform().setLocalPosition({1, 0, 0});
    // Scale applies first, then rotation, then translation: (1,0,0) doubles to (2,0,0), turns 90
    // degrees about z to (0,2,0), and moves by the parent's (10,0,0) to (10,2,0). Any other order
    // gives a different point.
    expectNear(c.transform().position(), {10, 2, 0});
    expectNear(c.transform().lossyScale(), {2, 2, 2});
    // A round trip must return the starting point whatever the parents hold, so this catches an
    // inverse that undoes the steps in the wrong order.
    expectNear(c.transform().inverseTransformPoint(c.transform().transformPoint({3, 4, 5})), {3, 4, 5});
    expectNear(p.transform().inverseTransformPoint({10, 2, 0}), {1, 0, 0});

    // The setter takes a world position and has to solve for the local one: (0,0,0) less the
    // parent's (10,0,0) is (-10,0,0), turned back 90 degrees it is (0,10,0), and halved it is
    // (0,5,0).
    c.transform().setPosition({0, 0, 0});
    expectNear(c.transform().position(), {0, 0, 0});
    c.transform().setRotation(Quat::identity());
    // The parent is still turned by 90 degrees, so the child's local rotation has to cancel that.
    // The angle is compared, not the components, since q and -q describe the same rotation.
    EXPECT_NEAR(Quat::angle(c.transform().rotation(), Quat::identity()), 0, 1e-2f);
}

TEST_F(CoreTest, SetParentKeepsWorldOrLocalPlacement) {
    GameObject& p = GameObject::create("p");
    p.transform().setPosition({5, 5, 0});
    GameObject& a = GameObject::create("a");
    a.transform().setPosition({1, 2, 0});
    a.transform().setParent(p.transform());  // keeps world placement
    expectNear(a.transform().position(), {1, 2, 0});
    // The local position absorbs the new parent's offset: (1,2,0) less (5,5,0) is (-4,-3,0).
    expectNear(a.transform().localPosition(), {-4, -3, 0});
    GameObject& b = GameObject::create("b");
    b.transform().setPosition({1, 2, 0});
    b.transform().setParent(&p.transform(), false);  // keeps local values
    // Here the local (1,2,0) stays and the world position shifts by the parent's (5,5,0) to
    // (6,7,0).
    expectNear(b.transform().position(), {6, 7, 0});
    // Cycles are refused.
    p.transform().setParent(a.transform());
    // a is already a child of p, so putting p under a would close a loop. The refused call leaves
    // p a root.
    EXPECT_EQ(p.transform().parent(), nullptr);
    EXPECT_TRUE(logged("cannot parent"));
}

TEST_F(CoreTest, ChildrenByIndexNamePathAndSiblingOrder) {
    GameObject& root = GameObject::create("mainbg");
    GameObject& a = GameObject::create("A", &root.transform());
    GameObject& b = GameObject::create("TextCoin", &a.transform());
    GameObject& c = GameObject::create("C", &root.transform());
    a.setActive(false);  // child lookup sees inactive children
    EXPECT_EQ(root.transform().find("A/TextCoin"), &b.transform());
    EXPECT_EQ(root.transform().find("A"), &a.transform());
    // Each ".." climbs one level, from TextCoin to A and then to mainbg, before the path goes down
    // to C.
    EXPECT_EQ(b.transform().find("../../C"), &c.transform());
    EXPECT_EQ(root.transform().find("TextCoin"), nullptr);  // by name: direct children only
    EXPECT_EQ(root.transform().findInDescendants("TextCoin"), &b.transform());
    EXPECT_EQ(root.transform().find("A/missing"), nullptr);
    EXPECT_EQ(root.transform().childCount(), 2);
    EXPECT_EQ(root.transform().getChild(1), &c.transform());
    // With two children the valid indices are 0 and 1. A bad index yields null and a log entry,
    // not an exception.
    EXPECT_EQ(root.transform().getChild(2), nullptr);
    EXPECT_TRUE(logged("out of range"));
    c.transform().setAsFirstSibling();
    EXPECT_EQ(root.transform().getChild(0), &c.transform());
    EXPECT_EQ(a.transform().siblingIndex(), 1);
    EXPECT_TRUE(b.transform().isChildOf(root.transform()));
    EXPECT_EQ(&b.transform().root(), &root.transform());
}

// Moving to the end counts the siblings, whatever the moved transform holds itself: a leaf (no
// children of its own) and a transform with more children than it has siblings, under a parent
// and among the scene's roots.
TEST_F(CoreTest, SetAsLastSiblingMovesToTheEndOfItsSiblings) {
    GameObject& parent = GameObject::create("parent");
    GameObject& leaf = GameObject::create("leaf", &parent.transform());
    GameObject& busy = GameObject::create("busy", &parent.transform());
    GameObject::create("last", &parent.transform());
    // Four children against three siblings: a move that used the transform's own child count would
    // aim at a wrong index for busy, and for the childless leaf as well.
    for (const char* n : {"k1", "k2", "k3", "k4"}) GameObject::create(n, &busy.transform());

    // Starting from leaf, busy, last, the first pass gives busy, last, leaf and the second gives
    // last, leaf, busy, so index 2 is right both times.
    for (GameObject* g : {&leaf, &busy}) {
        g->transform().setAsLastSibling();
        EXPECT_EQ(g->transform().siblingIndex(), 2) << g->name();
        EXPECT_EQ(parent.transform().getChild(2), &g->transform()) << g->name();
    }
    EXPECT_EQ(busy.transform().childCount(), 4);  // its own children stay in place

    GameObject& rootLeaf = GameObject::create("rootLeaf");
    GameObject::create("rootAfter");
    rootLeaf.transform().setAsLastSibling();
    EXPECT_EQ(rootLeaf.transform().siblingIndex(), 2);  // after "parent" and "rootAfter"
    parent.transform().setAsLastSibling();
    EXPECT_EQ(parent.transform().siblingIndex(), 2);
    EXPECT_EQ(rootLeaf.transform().siblingIndex(), 1);
}

// The scene's roots and a parent's children keep their order through many removals from the
// middle and the ends, with new objects, re-parenting and sibling moves in between; global lookup
// walks them in that order and sibling indices count only what is left.
TEST_F(CoreTest, RootsAndChildrenKeepTheirOrderThroughManyRemovals) {
    std::uint32_t seed = 99;
    // The unsigned arithmetic wraps, so the sequence is the same on every run and a failing step
    // can be replayed. The low bits are shifted out because they repeat with short periods. n must
    // not be zero: roots never empties, as holder stays in it, and the branches that draw from
    // kids check for empty first.
    auto rnd = [&seed](std::size_t n) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<std::size_t>((seed >> 8) % n);
    };
    int made = 0;
    auto make = [&](Transform* parent) {
        GameObject& g = GameObject::create("o" + std::to_string(made++), parent);
        // Every object gets the same tag, so one tag lookup returns the whole hierarchy and can be
        // compared with the expected walk in one go.
        g.setTag("enemy");
        return &g;
    };
    GameObject* holder = make(nullptr);
    std::vector<GameObject*> roots{holder};  // the order expected
    std::vector<GameObject*> kids;           // holder's children, in order
    for (int i = 0; i < 300; ++i) roots.push_back(make(nullptr));
    for (int i = 0; i < 20; ++i) kids.push_back(make(&holder->transform()));

    // Rebuilds the expected depth-first walk, in which holder's children come directly after
    // holder and before the next root. A failed ASSERT leaves only this lambda, so the step loop
    // has to test for fatal failures itself.
    auto check = [&](int step, bool indices) {
        std::vector<GameObject*> walk;
        for (GameObject* r : roots) {
            walk.push_back(r);
            if (r == holder) walk.insert(walk.end(), kids.begin(), kids.end());
        }
        ASSERT_EQ(GameObject::findGameObjectsWithTag("enemy"), walk) << "step " << step;
        ASSERT_EQ(holder->transform().children().size(), kids.size());
        if (!indices) return;  // reading indices squeezes the holes out: only now and then
        for (std::size_t i = 0; i < roots.size(); ++i)
            ASSERT_EQ(roots[i]->transform().siblingIndex(), static_cast<int>(i)) << "step " << step;
        for (std::size_t i = 0; i < kids.size(); ++i)
            ASSERT_EQ(holder->transform().getChild(static_cast<int>(i)), &kids[i]->transform()) << "step " << step;
    };

    for (int step = 0; step < 900; ++step) {
        const std::size_t roll = rnd(100);
        const std::size_t at = rnd(roots.size());
        // A roll whose extra condition fails falls through to the next branch that accepts it. A
        // roll of 30 that picks holder, for example, creates a new root instead, so holder is
        // never destroyed.
        if (roll < 55 && roots[at] != holder) {  // the most common: a unit destroyed
            if (rnd(2) == 0) {
                destroyImmediate(roots[at]);
            } else {
                // destroy takes effect at the end of the frame, so a frame must run before the
                // object may be dropped from the expected order.
                destroy(roots[at]);
                Engine::runFrame(0.01f);
            }
            roots.erase(roots.begin() + static_cast<std::ptrdiff_t>(at));
        } else if (roll < 75) {
            roots.push_back(make(nullptr));
        } else if (roll < 82 && roots[at] != holder) {  // a root moves under the holder
            roots[at]->transform().setParent(&holder->transform());
            // A re-parented object joins the end of its new siblings. It must be copied before the
            // erase, after which roots[at] is a different object or past the end.
            kids.push_back(roots[at]);
            roots.erase(roots.begin() + static_cast<std::ptrdiff_t>(at));
        } else if (roll < 88 && !kids.empty()) {  // a child becomes a root again, the last one
            const std::size_t k = rnd(kids.size());
            kids[k]->transform().setParent(nullptr);
            roots.push_back(kids[k]);
            kids.erase(kids.begin() + static_cast<std::ptrdiff_t>(k));
        } else if (roll < 92 && !kids.empty()) {
            const std::size_t k = rnd(kids.size());
            destroyImmediate(kids[k]);
            kids.erase(kids.begin() + static_cast<std::ptrdiff_t>(k));
        } else if (roll < 96 && step >= 600) {  // moves read the order by index: late, so holes pile up first
            GameObject* g = roots[at];
            // The target is the index after the move. With A, B, C, D, moving A to 2 erases it and
            // inserts it at 2, giving B, C, A, D. The largest target, size minus one, is still a
            // valid insert position once the erase has shortened the list.
            const std::size_t to = rnd(roots.size());
            g->transform().setSiblingIndex(static_cast<int>(to));
            roots.erase(roots.begin() + static_cast<std::ptrdiff_t>(at));
            roots.insert(roots.begin() + static_cast<std::ptrdiff_t>(to), g);
        }
        // Step 599 is the first check that reads indices, just before sibling moves are allowed.
        if (step % 50 == 0 || step == 599) check(step, step == 599);
        if (::testing::Test::HasFatalFailure()) return;
    }
    check(-1, true);
}

TEST_F(CoreTest, RefsReadEmptyOnceDestroyed) {
    GameObject& g = GameObject::create("g");
    auto* d = g.addComponent<Derived>();
    Ref<GameObject> rg = g;
    Ref<Derived> rd = d;
    Ref<Base> rb = rd;  // derived to base
    Ref<Component> rc = rd;
    EXPECT_TRUE(rg);
    EXPECT_EQ(rb.get(), d);
    EXPECT_EQ(refCast<Derived>(rc).get(), d);
    // A cast to a type the object does not have gives an empty handle, not an error.
    EXPECT_FALSE(refCast<Other>(rc));
    EXPECT_TRUE(rb == rd.get());
    EXPECT_FALSE(Ref<GameObject>() == rg);

    destroy(g);
    EXPECT_TRUE(rg);  // usable until the end of the frame
    Engine::runFrame(0.016f);
    EXPECT_FALSE(rg);
    EXPECT_FALSE(rd);
    EXPECT_TRUE(rd == nullptr);
    EXPECT_TRUE(rg == Ref<GameObject>());  // destroyed and empty compare equal
    // Only access through the arrow throws; testing, comparing and get() on a dead handle do not.
    EXPECT_THROW((void)rd->value, MissingReferenceError);

    // A new object in the same memory slot does not revive old handles.
    GameObject& h = GameObject::create("h");
    EXPECT_FALSE(rg);
    EXPECT_NE(rg.get(), &h);
}

TEST_F(CoreTest, ComponentQueries) {
    GameObject& g = GameObject::create("g");
    GameObject& kid = GameObject::create("kid", &g.transform());
    GameObject& hidden = GameObject::create("hidden", &kid.transform());
    auto* o = g.addComponent<Other>();
    auto* d1 = kid.addComponent<Derived>();
    auto* b = kid.addComponent<Base>();
    auto* d2 = hidden.addComponent<Derived>();
    hidden.setActive(false);

    EXPECT_EQ(g.getComponent<Other>(), o);
    EXPECT_EQ(g.getComponent<Base>(), nullptr);
    // d1 was added before b, so it comes first although its type is Derived.
    EXPECT_EQ(kid.getComponent<Base>(), d1);  // first match, derived types count
    EXPECT_EQ(kid.getComponents<Base>(), (std::vector<Base*>{d1, b}));
    EXPECT_EQ(g.getComponentInChildren<Base>(), d1);
    // Inactive objects are skipped unless asked for, which leaves out d2 on hidden here and
    // includes it in the next query.
    EXPECT_EQ(g.getComponentsInChildren<Derived>(), (std::vector<Derived*>{d1}));
    EXPECT_EQ(g.getComponentsInChildren<Derived>(true), (std::vector<Derived*>{d1, d2}));
    // The search starts on an inactive object and climbs two levels, past kid, to g.
    EXPECT_EQ(hidden.getComponentInParent<Other>(), o);
    EXPECT_EQ(d1->getComponent<Base>(), d1);

    EXPECT_EQ(g.addComponent("NoSuchType"), nullptr);
    EXPECT_TRUE(logged("unknown component type \"NoSuchType\""));
    registerComponent<Base>("Base");
    // The same kind of call by name works only once the name is registered. The cast checks that
    // the object created really is a Base.
    EXPECT_NE(dynamic_cast<Base*>(g.addComponent("Base")), nullptr);
}

TEST_F(CoreTest, RegistryNamesAreUniquePerType) {
    EXPECT_TRUE(registerComponent<Other>("Other"));
    EXPECT_TRUE(registerComponent<Other>("Other"));   // idempotent
    EXPECT_FALSE(registerComponent<Ticker>("Other"));  // the name is taken
    EXPECT_TRUE(logged("already taken"));
    // The refused Ticker registration must leave the first owner of the name in place.
    EXPECT_EQ(TypeRegistry::find("Other"), &typeInfoOf<Other>());
    EXPECT_EQ(typeInfoOf<Other>().name(), "Other");
}

TEST_F(CoreTest, OnlyTypesOverridingPerFrameCallbacksJoinTheirLists) {
    EXPECT_FALSE(typeInfoOf<Other>().overridesUpdate());
    EXPECT_TRUE(typeInfoOf<Ticker>().overridesUpdate());
    EXPECT_TRUE(typeInfoOf<TickerChild>().overridesUpdate());
    EXPECT_FALSE(typeInfoOf<Ticker>().overridesFixedUpdate());
    GameObject& g = GameObject::create("g");
    // Many components without an override make a stray entry obvious: the update list must still
    // hold exactly one, the Ticker.
    for (int i = 0; i < 1000; ++i) g.addComponent<Other>();
    g.addComponent<Ticker>();
    EXPECT_EQ(world().lists[kUpdateList].size(), 1u);
    EXPECT_EQ(world().lists[kFixedList].size(), 0u);
}

TEST_F(CoreTest, GlobalFindSeesActiveObjectsInHierarchyOrder) {
    GameObject& a = GameObject::create("A");
    GameObject& x1 = GameObject::create("X", &a.transform());
    GameObject& b = GameObject::create("B");
    GameObject& x2 = GameObject::create("X", &b.transform());
    GameObject& p = GameObject::create("Persist");
    GameObject& x3 = GameObject::create("X", &p.transform());
    dontDestroyOnLoad(x3);  // moves its root
    EXPECT_TRUE(p.isPersistent());
    for (GameObject* g : {&x1, &x2, &x3}) g->setTag("enemy");

    EXPECT_EQ(GameObject::find("X"), &x1);
    EXPECT_EQ(GameObject::find("B/X"), &x2);
    EXPECT_EQ(GameObject::find("/Persist/X"), &x3);
    // A leading slash anchors the path at the roots, and no root is called X.
    EXPECT_EQ(GameObject::find("/X"), nullptr);
    EXPECT_EQ(GameObject::findGameObjectsWithTag("enemy"), (std::vector<GameObject*>{&x1, &x2, &x3}));

    a.setActive(false);  // its child becomes invisible to global lookup
    // x1's own active flag is still set; it is skipped because its parent A is inactive.
    EXPECT_EQ(GameObject::find("X"), &x2);
    EXPECT_EQ(GameObject::findWithTag("enemy"), &x2);
    auto snapshot = GameObject::findGameObjectsWithTag("enemy");
    x2.setTag("Untagged");
    EXPECT_EQ(snapshot.size(), 2u);  // a snapshot, not a live view

    auto* o = x2.addComponent<Other>();
    o->setEnabled(false);
    EXPECT_EQ(findObjectOfType<Other>(), o);  // disabled components are found
    x1.addComponent<Other>();  // inactive: not found
    EXPECT_EQ(findObjectsOfType<Other>().size(), 1u);
}
