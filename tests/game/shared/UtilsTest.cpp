// The studio utility class and the extensions: control codes, hashes, texts, colours, pickers,
// child clean-up, input queries, casts that ignore an object, navigation searches, geometry.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>

#include "SharedTestSupport.h"
#include "engine/base/Random.h"
#include "engine/input/Input.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics3d/Collider3D.h"
#include "engine/physics3d/LayerMask.h"
#include "engine/render/Image.h"
#include "engine/render/Screen.h"
#include "engine/render/Sprite.h"
#include "game/shared/DebugDraw.h"
#include "game/shared/EffectLifeTime.h"
#include "game/shared/Extensions.h"
#include "game/shared/RandomAnimationPicker.h"
#include "game/shared/RandomObjectPicker.h"
#include "game/shared/RandomStringPicker.h"
#include "game/shared/TessaryUtils.h"
#include "tests/support/TestSupport.h"

using namespace eng;
using TU = TessaryUtils;

namespace {

// Checks the static helpers for text, hashes, colours, geometry, input, casts and navigation,
// mostly with tables of inputs and expected results run through one loop. Several helpers read or
// fill state shared by the whole process: the input state, the current navigation mesh and the
// recorded debug lines. The fixture's TearDown puts these back before the base class resets the
// engine. Input tests inject events and then call Input::update, since the queries answer from the
// latest update. CastTest extends the fixture with 3D colliders for the ray, sphere and reach
// checks.
class UtilsTest : public sharedtest::SharedTest {
protected:
    // Doing this here and not at the end of a test body matters because a failed ASSERT leaves the
    // body early, yet TearDown still runs.
    void TearDown() override {
        Input::reset();
        NavMesh::setCurrent(nullptr);
        DebugDraw::setRecording(false);
        DebugDraw::clear();
        SharedTest::TearDown();
    }
};

TEST_F(UtilsTest, ControlCodesWorkOnTheLastSlash) {
    // An empty code means the line has no slash. A number of -1 means the code holds no readable
    // number: brackets missing or unclosed, nothing inside, letters, or a comma as decimal sign.
    // Blanks around the number are accepted.
    struct Case {
        const char* line;
        std::optional<std::string> code;
        std::string rest;
        float number;
    } cases[] = {
        {"Xin chào/<2.5>", "/<2.5>", "Xin chào", 2.5f},
        {"and/or more/<1>", "/<1>", "and/or more", 1},
        {"words joined/by a slash", "/by a slash", "words joined", -1},
        {"no code here", std::nullopt, "no code here", -1},
        {"empty/<>", "/<>", "empty", -1},
        {"letters/<abc>", "/<abc>", "letters", -1},
        {"zero/<0>", "/<0>", "zero", 0},
        {"negative/<-2>", "/<-2>", "negative", -2},
        {"blanks/< 1.5 >", "/< 1.5 >", "blanks", 1.5f},
        {"comma/<1,5>", "/<1,5>", "comma", -1},
        {"unclosed/<3", "/<3", "unclosed", -1},
        {"/<", "/<", "", -1},
    };
    for (const Case& c : cases) {
        auto code = TU::ExtractControlCode(c.line);
        EXPECT_EQ(code, c.code) << c.line;
        EXPECT_EQ(TU::RemoveControlCode(c.line), c.rest) << c.line;
        // The number is read only when a code was found, since dereferencing an empty optional is
        // undefined.
        if (code) {
            EXPECT_FLOAT_EQ(TU::GetNumberFromControlCode(*code), c.number) << c.line;
        }
    }
    EXPECT_FLOAT_EQ(TU::GetNumberFromControlCode("<2>"), -1) << "must begin with /<";
}

// The hash starts at 23 and, for each UTF-16 unit, multiplies by 31 and adds the unit. "A" gives
// 23 * 31 + 65 = 778, and "AB" gives 778 * 31 + 66 = 24184. The emoji counts as two units, 55357
// and 56832: (713 + 55357) * 31 + 56832 = 1795002. Longer texts wrap round in 32 bits, hence the
// negative values.
TEST_F(UtilsTest, StableHashAndPbkdf2MatchKnownValues) {
    struct Case {
        const char* text;
        std::int32_t hash;
    } cases[] = {{"", 23}, {"A", 778}, {"AB", 24184}, {"é", 946}, {"😀", 1795002},
                 {"Basekeep", -277954803}, {"new_blademan", -831983720}};
    for (const Case& c : cases) EXPECT_EQ(Extensions::GetStableHashCode(c.text), c.hash) << c.text;
    EXPECT_EQ(Extensions::GetStableHashCode(std::string("AB")), 24184);
    // The cast is needed to pass a null C string; it is rejected with an exception and not hashed
    // as an empty text.
    EXPECT_THROW(Extensions::GetStableHashCode(static_cast<const char*>(nullptr)), std::invalid_argument);

    // Reference values from an independent PBKDF2-HMAC-SHA1 (10000 rounds, 20 bytes).
    EXPECT_EQ(TU::PBKDF2Hash("password", "saltsaltsalt"), "908032C18767D6EC3A6030F1FB4601D509AA15D8");
    EXPECT_EQ(TU::PBKDF2Hash("mật khẩu", "muối biển!"), "CB76CD947EA11210F2140BA07975A67DEBF12075");
    EXPECT_THROW(TU::PBKDF2Hash("password", "salt"), std::invalid_argument) << "a salt under 8 bytes";
}

// The second argument comes back whenever the text is not one whole decimal number. Blanks around
// it and a single sign are fine. 2147483647 is the largest 32-bit value, and one more yields the
// fallback, not a wrapped number.
TEST_F(UtilsTest, ToIntParsesWholeDecimalNumbersOnly) {
    struct Case {
        const char* text;
        std::int32_t value;
    } cases[] = {{"42", 42},   {" 42 ", 42},  {"-7", -7},          {"+5", 5},          {"4a2", -1},
                 {"", -1},     {"1.5", -1},   {"2147483647", 2147483647}, {"2147483648", -1}, {"+-3", -1},
                 {"0x10", -1}, {"٤٢", -1}};
    for (const Case& c : cases) EXPECT_EQ(Extensions::ToInt(c.text, -1), c.value) << c.text;
}

// A length of zero or less gives an empty text.
TEST_F(UtilsTest, RandomStringUsesTheWholeAlphabet) {
    EXPECT_EQ(TU::randomString(0), "");
    EXPECT_EQ(TU::randomString(-3), "");
    EXPECT_EQ(TU::randomString(8).size(), 8u);
    const std::string many = TU::randomString(5000);
    // isalnum is undefined for negative char values, hence the cast to unsigned char.
    EXPECT_TRUE(std::all_of(many.begin(), many.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); }));
    // 62 is 26 + 26 letters and 10 digits. Over 5000 draws each is expected about 80 times, so a
    // missing one points to a wrong alphabet and not to bad luck.
    EXPECT_EQ(std::set<char>(many.begin(), many.end()).size(), 62u);
}

// A picker draws without putting back and refills once it is empty. Seven draws from three items
// are two full runs plus the first of a third, which leaves two available.
TEST_F(UtilsTest, PickersDrawEveryItemOncePerRun) {
    RandomStringPicker picker({"a", "b", "c"});
    std::vector<std::string> draws;
    // The "?" stands for an empty result, and as it is in neither expected set, it would fail the
    // comparison.
    for (int i = 0; i < 7; ++i) draws.push_back(picker.GetRandomString().value_or("?"));
    const std::set<std::string> all{"a", "b", "c"};
    EXPECT_EQ(std::set<std::string>(draws.begin(), draws.begin() + 3), all);
    EXPECT_EQ(std::set<std::string>(draws.begin() + 3, draws.begin() + 6), all);
    EXPECT_TRUE(all.count(draws[6]));
    EXPECT_EQ(picker.availableStrings.size(), 2u) << "draw 7 began a third run";

    RandomStringPicker none({});
    EXPECT_EQ(none.GetRandomString(), std::nullopt);
    EXPECT_EQ(none.GetRandomString(), std::nullopt);
    // Two draws from the empty picker leave a single log line, so the warning is not repeated per
    // draw.
    EXPECT_EQ(Log::count("RandomStringPicker: no texts to pick from"), 1u);

    RandomAnimationPicker noClips({});
    EXPECT_EQ(noClips.GetRandom(), nullptr);
    auto clip = std::make_shared<AnimationClip>();
    RandomAnimationPicker one({clip});
    EXPECT_EQ(one.GetRandom(), clip);
    EXPECT_EQ(one.GetRandom(), clip);

    GameObject& a = GameObject::create("a");
    GameObject& b = GameObject::create("b");
    RandomObjectPicker objects({&a, &b});
    std::set<GameObject*> seen{objects.GetRandom(), objects.GetRandom()};
    EXPECT_EQ(seen, (std::set<GameObject*>{&a, &b}));
    // Both objects were drawn before, so the next draw refills the run. The refill still holds b's
    // place, which comes out as null.
    destroyImmediate(b);
    // A multiset is used because the order of the two draws is random.
    std::multiset<GameObject*> next{objects.GetRandom(), objects.GetRandom()};
    EXPECT_EQ(next, (std::multiset<GameObject*>{&a, nullptr})) << "a destroyed object comes out as null";
    EXPECT_EQ(RandomObjectPicker({}).GetRandom(), nullptr);
}

TEST_F(UtilsTest, DeleteAllChildDestroysEveryChildAtOnce) {
    GameObject& list = GameObject::create("list");
    for (int i = 0; i < 4; ++i) {
        GameObject& row = GameObject::create("row", &list.transform());
        GameObject::create("label", &row.transform());
        if (i == 2) row.setActive(false);
    }
    std::size_t before = Engine::objectCount();
    TU::DeleteAllChild(list.transform());
    EXPECT_EQ(list.transform().childCount(), 0);
    // Four rows with one label each make 8 objects. The count drops straight after the call, with
    // no frame in between, and the inactive row is included.
    EXPECT_EQ(Engine::objectCount(), before - 8) << "rows and their children, without waiting for the frame";
    TU::DeleteAllChild(list.transform());  // nothing left: a no-op
}

TEST_F(UtilsTest, ListAndCallListExtensions) {
    EXPECT_EQ(Extensions::FindDuplicates(std::vector<int>{1, 2, 1, 3, 2}, [](int x) { return x; }),
              (std::vector<int>{1, 2}));
    // The result lists the repeated keys, once each, not the items. The lengths are 2, 1, 2, 1, 3,
    // so the answer is 2 and 1, which also shows that it is not sorted.
    EXPECT_EQ(Extensions::FindDuplicates(std::vector<std::string>{"bb", "a", "cc", "d", "eee"},
                                         [](const std::string& s) { return s.size(); }),
              (std::vector<std::size_t>{2, 1}));
    EXPECT_TRUE(Extensions::HasDuplicates(std::vector<int>{1, 2, 1, 3, 2}));
    EXPECT_FALSE(Extensions::HasDuplicates(std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(Extensions::HasDuplicates(std::vector<int>{}));

    // The scene's entries stay; code listeners are replaced.
    GameObject& g = GameObject::create("target");
    auto* effect = g.addComponent<EffectLifeTime>();
    effect->typeDestroy = EffectLifeTime::TypeDestroy::Manual;
    int fromData = 0, first = 0, second = 0;
    effect->onReturn.addListener([&] { ++fromData; });
    CallList list;
    CallEntry entry;
    // Invoking this entry calls ReturnPool on the effect, which runs onReturn, so fromData counts
    // whether the entry survived SetListener. The effect has no pool, so nothing else happens to
    // it.
    entry.target = Ref<Object>(effect);
    entry.method = "ReturnPool";
    list.addEntry(entry);
    list.addListener([&] { ++first; });
    Extensions::SetListener(list, [&] { ++second; });
    list.invoke();
    EXPECT_EQ(fromData, 1);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    CallList1<std::int32_t> typed;
    int got = 0;
    typed.addListener([&](std::int32_t v) { got = -v; });
    Extensions::SetListener<std::int32_t>(typed, [&](std::int32_t v) { got = v; });
    typed.invoke(5);
    EXPECT_EQ(got, 5);

    NavMeshAgent agent;
    agent.path = {{1, 0, 1}, {2, 0, 2}};
    agent.velocity = {1, 0, 0};
    // Stopping means both dropping the path and zeroing the velocity.
    Extensions::ResetMovement(agent);
    EXPECT_FALSE(agent.hasPath());
    EXPECT_EQ(agent.velocity, Vec3{});
}

TEST_F(UtilsTest, ColoursValuesAndNames) {
    // Each pair of hex digits is one channel divided by 255; the alpha 80 is 128, about 0.5. Both
    // "#" and "0x" are accepted as prefixes, and without eight digits alpha is 1.
    const Color half = TU::FromHex("#FF000080");
    EXPECT_EQ(half, (Color{1, 0, 0, 128 / 255.0f}));
    EXPECT_EQ(TU::FromHex("0x00FF00"), (Color{0, 1, 0, 1}));
    EXPECT_EQ(TU::FromHex("#0000ff7"), (Color{0, 0, 1, 1})) << "alpha only with exactly eight digits";
    EXPECT_THROW(TU::FromHex("#12345"), std::invalid_argument);
    EXPECT_THROW(TU::FromHex("#GG0000"), std::invalid_argument);
    // A sign is not a hex digit, so this is refused even though a general number parser might
    // accept it.
    EXPECT_THROW(TU::FromHex("#-10000"), std::invalid_argument);

    // The first argument is a percentage, held to 0 to 100 and then spread over the range: 25 on
    // 10 to 20 gives 10 + 0.25 * 10 = 12.5. MapColor uses the same scale, from green at 0 to red
    // at 100.
    EXPECT_FLOAT_EQ(TU::MapValue(150, 0, 10), 10);
    EXPECT_FLOAT_EQ(TU::MapValue(-5, 0, 10), 0);
    EXPECT_FLOAT_EQ(TU::MapValue(25, 10, 20), 12.5f);
    EXPECT_EQ(TU::MapColor(0), (Color{0, 1, 0, 1}));
    EXPECT_EQ(TU::MapColor(100), (Color{1, 0, 0, 1}));
    EXPECT_EQ(TU::MapColor(25), (Color{0.25f, 0.75f, 0, 1}));
    EXPECT_DOUBLE_EQ(TU::Clamp(-1, 0, 1), 0);
    EXPECT_DOUBLE_EQ(TU::Clamp(0.5, 0, 1), 0.5);

    // The result runs from the last capital letter through the small letters after it, so "HP"
    // gives just "P", and a text without capitals gives an empty one.
    EXPECT_EQ(TU::ParseLastNoun("MyHealthPotion"), "Potion");
    EXPECT_EQ(TU::ParseLastNoun("lowercase only"), "");
    EXPECT_EQ(TU::ParseLastNoun("Big red Apple pie"), "Apple");
    EXPECT_EQ(TU::ParseLastNoun("HP"), "P");

    // The tests match the start of the name and respect case: "MyCoats" and "hair_1" fail. Some
    // groups take in further names, such as "Bra" under shirts and "Underwear" under pants, but
    // "Pants" is not underwear.
    struct Name {
        bool (*test)(std::string_view);
        const char* name;
        bool expected;
    } names[] = {{TU::isShirts, "Bra_01", true},        {TU::isShirts, "Shirts2", true},
                 {TU::isPants, "Underwear_3", true},    {TU::isUnderwear, "Pants", false},
                 {TU::isHair, "hair_1", false},         {TU::isgloves, "gloves", true},
                 {TU::isFull_body, "Full_body_x", true}, {TU::isCoats, "MyCoats", false},
                 {TU::isShoes, "Shoes", true},          {TU::isSkirt, "Skirt1", true},
                 {TU::isAccessory, "Accessory_hat", true}};
    for (const Name& n : names) EXPECT_EQ(n.test(n.name), n.expected) << n.name;

    std::set<TU::FloatTextIconType> kinds;
    // With five values, the chance that 200 draws miss one is far below one in a billion, so this
    // does not fail by luck.
    for (int i = 0; i < 200; ++i) kinds.insert(TU::GetRandomEnumValue<TU::FloatTextIconType>());
    EXPECT_EQ(kinds.size(), 5u);
}

TEST_F(UtilsTest, GeometryHelpers) {
    // The result is scaled so that w is 1 and is not a unit quaternion: x holds the tangent of
    // half the angle. 30 degrees gives tan 15, about 0.268, and 120 is held to 90, which gives tan
    // 45 = 1.
    const Quat q30 = Quat::angleAxis(30, {1, 0, 0});
    const Quat kept = TU::ClampRotationAroundXAxis(q30, -90, 90);
    EXPECT_NEAR(kept.x, q30.x / q30.w, 1e-5f);
    EXPECT_FLOAT_EQ(kept.w, 1);
    const Quat clamped = TU::ClampRotationAroundXAxis(Quat::angleAxis(120, {1, 0, 0}), -90, 90);
    EXPECT_NEAR(clamped.x, 1, 1e-5f);
    EXPECT_NEAR(clamped.y, 0, 1e-6f);
    EXPECT_NEAR(clamped.z, 0, 1e-6f);
    EXPECT_FLOAT_EQ(clamped.w, 1);

    GameObject& a = GameObject::create("a");
    GameObject& b = GameObject::create("b");
    b.transform().setPosition({10, 0, 0});
    // The point lies on the line between the two, the given distance short of b: 10 - 2 = 8. When
    // the two nearly coincide there is no usable direction, and b's own position is returned.
    EXPECT_EQ(TU::GetClosestPoint(a.transform(), b.transform(), 2), (Vec3{8, 0, 0}));
    b.transform().setPosition({0, 0, 0.000001f});
    EXPECT_EQ(TU::GetClosestPoint(a.transform(), b.transform(), 2), (Vec3{0, 0, 0.000001f}));

    // Three circles of four points lie one after another, so index 1 within each is a quarter
    // turn. The offsets 4 and 8 select the second and third circle.
    const auto sphere = TU::MakeUnitSphere(4);
    ASSERT_EQ(sphere.size(), 12u);
    auto near4 = [](TU::Vec4 p, TU::Vec4 q) {
        return std::fabs(p.x - q.x) < 1e-6f && std::fabs(p.y - q.y) < 1e-6f && std::fabs(p.z - q.z) < 1e-6f && p.w == q.w;
    };
    EXPECT_TRUE(near4(sphere[1], {0, 1, 0, 1}));
    EXPECT_TRUE(near4(sphere[4 + 1], {0, 0, 1, 1}));
    EXPECT_TRUE(near4(sphere[8 + 1], {1, 0, 0, 1}));
    EXPECT_EQ(TU::s_UnitSphere.size(), 48u);

    // Lines are stored only while recording is on. The shared sphere has 3 * 16 = 48 points and
    // gives one line per point.
    DebugDraw::setRecording(true);
    TU::DrawSphere({1, 2, 3, 1}, 2, Color::red());
    ASSERT_EQ(DebugDraw::recorded().size(), 48u) << "16 segments per circle, the last closing it";
    for (const auto& line : DebugDraw::recorded()) {
        EXPECT_NEAR(Vec3::distance(line.from, {1, 2, 3}), 2, 1e-4f);
        EXPECT_EQ(line.color, Color::red());
    }
    EXPECT_EQ(DebugDraw::recorded()[15].to, DebugDraw::recorded()[0].from);

    Screen::setSize(800, 600);
    // The borders belong to the screen: 800,600 is inside, while half a pixel beyond is not.
    EXPECT_TRUE(TU::IsPointInScreen({0, 0}));
    EXPECT_TRUE(TU::IsPointInScreen({800, 600}));
    EXPECT_FALSE(TU::IsPointInScreen({-1, 0}));
    EXPECT_FALSE(TU::IsPointInScreen({0, 600.5f}));
    // TearDown does not reset the screen. Nothing after setSize can leave the body early, so this
    // line is reached even when a check fails.
    Screen::reset();
}

TEST_F(UtilsTest, FindDeepChildSearchesDepthFirstInactiveIncluded) {
    GameObject& root = GameObject::create("root");
    GameObject& a = GameObject::create("a", &root.transform());
    GameObject& b = GameObject::create("b", &a.transform());
    GameObject& target = GameObject::create("target", &b.transform());
    GameObject& later = GameObject::create("target", &root.transform());
    a.setActive(false);
    // Each level looks at the direct children before going deeper, so the later sibling wins
    // although a comes first and also has a "target" below it.
    EXPECT_EQ(TU::FindDeepChild(root.transform(), "target"), &later.transform()) << "a direct child first";
    EXPECT_EQ(TU::FindDeepChild(a.transform(), "target"), &target.transform());
    EXPECT_EQ(TU::FindDeepChild(root.transform(), "b/target"), &target.transform()) << "a path below a child";
    EXPECT_EQ(TU::FindDeepChild(root.transform(), "missing"), nullptr);
    // Only aParent's descendants are found: a ".." step never climbs to aParent or above it.
    struct Case {
        GameObject* from;
        const char* path;
        Transform* found;
    };
    GameObject& outside = GameObject::create("outside");
    GameObject::create("target", &outside.transform());
    // What counts is where a path ends, not whether it holds "..": stepping back is accepted if
    // the end is a descendant of the starting object, and refused if it is that object or lies
    // outside it.
    const Case cases[] = {
        {&a, "../target", nullptr},        // root's direct child "target" lies outside a
        {&b, "..", nullptr},               // b's parent
        {&b, "../..", nullptr},
        {&a, "../../outside/target", nullptr},
        {&root, ".", nullptr},             // root itself is no descendant
        {&root, "", nullptr},
        {&root, "a/b/../b/target", &target.transform()},  // a step back inside the subtree is fine
        {&root, "a/../target", &later.transform()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from->name() + " / \"" + c.path + "\"");
        EXPECT_EQ(TU::FindDeepChild(c.from->transform(), c.path), c.found);
    }
}

TEST_F(UtilsTest, LoadTextureFromFile) {
    const auto dir = basekeep_test::makeTempDir("load_texture");
    const std::string missing = (dir / "missing.png").string();
    EXPECT_EQ(TU::LoadTextureFromFile(missing), nullptr);
    EXPECT_TRUE(Log::contains("Tệp hình ảnh không tồn tại: " + missing));

    // Width and height differ so that a mix-up would show. The sprite is measured in pixels, and
    // its pivot as a fraction, 0.5 being the centre.
    Image img(6, 4);
    img.set(0, 0, Pixel{255, 0, 0, 255});
    const auto png = dir / "pic.png";
    ASSERT_TRUE(img.savePng(png));
    auto sprite = TU::LoadTextureFromFile(png.string());
    ASSERT_NE(sprite, nullptr);
    EXPECT_FLOAT_EQ(sprite->width, 6);
    EXPECT_FLOAT_EQ(sprite->height, 4);
    EXPECT_FLOAT_EQ(sprite->pivotX, 0.5f);
    EXPECT_FLOAT_EQ(sprite->pivotY, 0.5f);

    const auto junk = dir / "junk.png";
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // load.
    std::ofstream(junk) << "not a picture";
    EXPECT_EQ(TU::LoadTextureFromFile(junk.string()), nullptr);
    EXPECT_TRUE(Log::containsPart("is not a picture that can be decoded"));
}

TEST_F(UtilsTest, KeySetsScrollAndPinch) {
    const std::vector<KeyCode> arrows{KeyCode::A, KeyCode::D};
    // A key goes through three states: down for one update, pressed for as long as it is held, and
    // up for one update. One key of the set is enough for each query.
    Input::injectKeyDown(KeyCode::D);
    Input::update();
    EXPECT_TRUE(TU::AnyKeyDown(arrows));
    EXPECT_TRUE(TU::AnyKeyPressed(arrows));
    EXPECT_FALSE(TU::AnyKeyUp(arrows));
    EXPECT_FALSE(TU::AnyKeyDown({KeyCode::W}));
    // An update without new events ends the down state while the key stays pressed.
    Input::update();
    EXPECT_FALSE(TU::AnyKeyDown(arrows));
    EXPECT_TRUE(TU::AnyKeyPressed(arrows));
    Input::injectKeyUp(KeyCode::D);
    Input::update();
    EXPECT_TRUE(TU::AnyKeyUp(arrows));
    EXPECT_FALSE(TU::AnyKeyPressed(arrows));

    struct Scroll {
        float dy, sign;
    } scrolls[] = {{3, 1}, {-0.5f, -1}, {0, 0}};
    for (const Scroll& s : scrolls) {
        // For 0 nothing is injected, and the update alone must clear the wheel movement of the
        // case before. The sign is returned, not the amount.
        if (s.dy != 0) Input::injectScroll(0, s.dy);
        Input::update();
        EXPECT_EQ(TU::GetAxisRawScrollUniversal(), s.sign) << s.dy;
    }

    // The mouse must not count as a touch here, since the pinch depends on there being exactly
    // two.
    Input::setMouseAsTouch(false);
    Input::injectTouchDown(1, 100, 100);
    Input::update();
    EXPECT_EQ(TU::GetPinch(), 0) << "one touch";
    Input::injectTouchDown(2, 200, 100);
    // This update sets the earlier positions, 100 and 200, that the next one is measured against.
    // The fingers then stand at 90 and 250, so the pinch is 160 - 100 = 60.
    Input::update();
    Input::injectTouchMove(2, 250, 100);
    Input::injectTouchMove(1, 90, 100);
    Input::update();
    EXPECT_FLOAT_EQ(TU::GetPinch(), 60) << "160 apart now, 100 before";
    Input::setMousePresent(false);
    Input::setTouchSupported(true);
    Input::injectTouchMove(2, 240, 100);
    // The fingers are now at 90 and 240, 150 apart after 160, which gives -10.
    Input::update();
    EXPECT_FLOAT_EQ(TU::GetZoomUniversal(), -10) << "no mouse: the pinch";
    Input::setTouchSupported(false);
    EXPECT_EQ(TU::GetZoomUniversal(), 0);
    Input::setMousePresent(true);
    Input::injectScroll(0, -2);
    Input::update();
    EXPECT_EQ(TU::GetZoomUniversal(), -1) << "a mouse: the wheel";
    Input::injectTouchDown(3, 400, 400);
    Input::update();
    EXPECT_EQ(TU::GetPinch(), 0) << "three touches";
}

// Adds the 3D physics components and a builder for box colliders, so that casts have something to
// hit.
class CastTest : public UtilsTest {
protected:
    // The base SetUp comes first because it resets the engine; the physics types are registered on
    // the fresh one.
    void SetUp() override {
        UtilsTest::SetUp();
        registerPhysics3DComponents();
    }
    // The size is set on the collider and the transform keeps its scale, so a box reaches half its
    // size to each side of its position.
    BoxCollider* box(const char* name, Vec3 at, Vec3 size, int layer = 0) {
        GameObject& g = GameObject::create(name);
        g.setLayer(layer);
        g.transform().setPosition(at);
        auto* c = g.addComponent<BoxCollider>();
        c->size = size;
        return c;
    }
};

TEST_F(CastTest, CastsWithoutAnObjectSeeThroughItAndRestoreItsLayers) {
    // A ray from x = -5 would meet this box at -0.5, well before the wall's face at 4.5. Getting
    // the wall therefore proves that the box was left out.
    BoxCollider* near = box("near", {0, 0, 0}, {1, 1, 1}, 8);
    GameObject& child = GameObject::create("child", &near->transform());
    child.setLayer(9);
    child.transform().setLocalPosition({1, 0, 0});
    child.addComponent<BoxCollider>();
    child.setActive(false);
    box("wall", {5, 0, 0}, {1, 4, 4});
    RaycastHit hit;
    EXPECT_TRUE(TU::RaycastWithout({-5, 0, 0}, {1, 0, 0}, hit, 100, near->gameObject(), LayerMask::kDefaultRaycastLayers));
    ASSERT_NE(hit.gameObject(), nullptr);
    EXPECT_EQ(hit.gameObject()->name(), "wall");
    EXPECT_EQ(near->gameObject().layer(), 8);
    EXPECT_EQ(child.layer(), 9) << "inactive descendants are moved and restored too";
    // The backup list holds the box and its inactive child, and it stays filled after the layers
    // are put back.
    EXPECT_EQ(TU::castBackups.size(), 2u);

    // The object is hidden by moving it to the Ignore Raycast layer for the cast. A mask of -1 has
    // all bits set and includes that layer, so the box is hit again.
    EXPECT_TRUE(TU::RaycastWithout({-5, 0, 0}, {1, 0, 0}, hit, 100, near->gameObject(), -1));
    EXPECT_EQ(hit.gameObject()->name(), "near") << "a mask with Ignore Raycast still hits it";
    EXPECT_TRUE(TU::SphereCastWithout({-5, 0, 0}, 0.25f, {1, 0, 0}, hit, 100, near->gameObject(),
                                      LayerMask::kDefaultRaycastLayers));
    EXPECT_EQ(hit.gameObject()->name(), "wall");
    // A range of 3 ends before the wall, so the cast misses; the layer check after it shows that a
    // miss restores the layers too.
    EXPECT_FALSE(TU::SphereCastWithout({-5, 0, 0}, 0.25f, {1, 0, 0}, hit, 3, near->gameObject(),
                                       LayerMask::kDefaultRaycastLayers));
    EXPECT_EQ(near->gameObject().layer(), 8);
}

TEST_F(CastTest, ClosestDistanceAndVerticalReach) {
    BoxCollider* a = box("a", {0, 0, 0}, {1, 2, 1});
    BoxCollider* b = box("b", {4, 0, 0}, {1, 2, 1});
    // The distance runs from surface to surface: the faces are at 0.5 and 3.5, so it is 3 and not
    // the 4 between the centres.
    EXPECT_FLOAT_EQ(TU::ClosestDistance(*a, *b), 3);
    BoxCollider* touching = box("touching", {1, 0, 0}, {1, 1, 1});
    EXPECT_FLOAT_EQ(TU::ClosestDistance(*a, *touching), 0);
    // Removed at once, as it would otherwise stand in the way of the lines tested below.
    destroyImmediate(touching->gameObject());

    DebugDraw::setRecording(true);
    EXPECT_TRUE(TU::IsReachableVertically(*a, *b, 5));
    // Lines are tried in turn and the search stops at the first clear one, drawn in white; failed
    // ones are grey. Here the first succeeds, so one line is recorded.
    ASSERT_EQ(DebugDraw::recorded().size(), 1u);
    EXPECT_EQ(DebugDraw::recorded()[0].color, Color::white());
    EXPECT_EQ(DebugDraw::recorded()[0].from, (Vec3{0.5f, 0, 0}));
    EXPECT_EQ(DebugDraw::recorded()[0].to, (Vec3{3.5f, 0, 0}));

    // A low wall blocks the straight line; a line towards b's top passes over it.
    box("wall", {2, 0, 0}, {0.2f, 0.6f, 1});
    DebugDraw::clear();
    EXPECT_TRUE(TU::IsReachableVertically(*a, *b, 5));
    const auto& lines = DebugDraw::recorded();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines.front().color, (Color{0.5f, 0.5f, 0.5f, 1})) << "the straight line failed";
    EXPECT_EQ(lines.back().color, Color::white());
    // The larger of the two ends is taken, so the check does not depend on which way the line was
    // drawn.
    EXPECT_FLOAT_EQ(std::max(lines.back().from.y, lines.back().to.y), 1) << "over the wall";

    // Too far for every line: six grey lines.
    DebugDraw::clear();
    // The gap is 3, so with a reach of 2.9 even the shortest line fails and all six are tried.
    EXPECT_FALSE(TU::IsReachableVertically(*a, *b, 2.9f));
    EXPECT_EQ(DebugDraw::recorded().size(), 6u);

    // Triggers and the Ignore Raycast layer do not block.
    BoxCollider* tall = box("tallWall", {2.5f, 0, 0}, {0.2f, 10, 1});
    tall->isTrigger = true;
    EXPECT_TRUE(TU::IsReachableVertically(*a, *b, 5));
    tall->isTrigger = false;
    EXPECT_FALSE(TU::IsReachableVertically(*a, *b, 5));
    tall->gameObject().setLayer(LayerMask::kIgnoreRaycastLayer);
    EXPECT_TRUE(TU::IsReachableVertically(*a, *b, 5));
}

TEST_F(UtilsTest, NavigationSearches) {
    const Vec3 centre{5, 0, 5};
    // Without a mesh the two searches fall back differently: this one returns the given position,
    // the other the zero vector with a log line.
    EXPECT_EQ(TU::RandomUnitCircleOnNavMesh(centre, 1), centre) << "no mesh: the position itself";
    EXPECT_EQ(TU::FindRandomNavmeshPosition(centre, 1, 5), Vec3{});
    EXPECT_EQ(Log::count("Không tìm thấy tọa độ NavMesh thỏa mãn điều kiện trong số lần tìm kiếm giới hạn"), 1u);

    std::shared_ptr<NavMesh> mesh = NavMesh::fromJson(
        R"({"settings": {"agentRadius": 0.2}, "floors": [{"min": [0, 0], "max": [10, 10], "y": 0}]})");
    ASSERT_NE(mesh, nullptr);
    NavMesh::setCurrent(mesh);
    // The draws are random, so the bounds are checked twenty times over.
    for (int i = 0; i < 20; ++i) {
        const Vec3 p = TU::RandomUnitCircleOnNavMesh(centre, 2);
        // The height is left out, because the limit applies to the distance on the ground; the
        // extra 0.01 covers rounding.
        EXPECT_LE(Vec3::distance({p.x, 0, p.z}, centre), 2.01f);
        EXPECT_NEAR(p.y, 0, 0.3f);
        const Vec3 reach = TU::ReachableRandomUnitCircleOnNavMesh(centre, 2, 3);
        EXPECT_LE(Vec3::distance({reach.x, 0, reach.z}, centre), 2.01f);
        // Here the second argument is the least distance from the centre, not the greatest, and
        // the third is the number of tries.
        const Vec3 far = TU::FindRandomNavmeshPosition(centre, 2, 30);
        EXPECT_GE(Vec3::distance(far, centre), 2) << i;
        EXPECT_TRUE(far.x >= 0 && far.x <= 10 && far.z >= 0 && far.z <= 10);
    }
    const Vec3 off{50, 0, 50};
    // When no try succeeds, the given position comes back. With zero tries, as in the next check,
    // the same happens even on the mesh.
    EXPECT_EQ(TU::ReachableRandomUnitCircleOnNavMesh(off, 1, 4), off) << "no draw reaches from off the mesh";
    EXPECT_EQ(TU::ReachableRandomUnitCircleOnNavMesh(centre, 1, 0), centre);
    // Earlier searches may have logged, so the log is emptied and the count below covers this one
    // call.
    Log::clear();
    EXPECT_EQ(TU::FindRandomNavmeshPosition(centre, 1, 0), Vec3{});
    EXPECT_EQ(Log::lines().size(), 1u);
}

}  // namespace
