// Settings assets named by scene fields, and described records to and from outside JSON.
#include <gtest/gtest.h>

#include "engine/base/Log.h"
#include "engine/base/Paths.h"
#include "engine/core/Core.h"
#include "engine/data/JsonRecords.h"
#include "engine/data/SceneManager.h"
#include "engine/data/SettingsAsset.h"

using namespace eng;

namespace {

// The names given to field are the keys the JSON may use, which is why the misspelt "limt" in
// Broken.json is reported as an unknown field.
struct Tiers {
    std::vector<std::string> names;
    std::int32_t limit = 0;
    static void describe(RecordBuilder<Tiers>& r) { r.field("names", &Tiers::names).field("limit", &Tiers::limit); }
};

class TierUser : public Component {
public:
    SettingsAsset<Tiers> tiers;
    static void describe(TypeBuilder<TierUser>& t) { t.field("tiers", &TierUser::tiers); }
};

class SettingsAssetTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerComponent<TierUser>("TierUser");
        Paths::setAssetsRoot(DATA_TEST_ASSETS);
        BuildSettings::reload();
        settings_assets::clearCache();
        Engine::reset();
        Log::clear();
    }
    // Engine objects go first, then the cached records, and last the assets root returns to the
    // source assets, so later tests in the same process do not read this test data.
    void TearDown() override {
        Engine::reset();
        settings_assets::clearCache();
        Paths::setAssetsRoot(BASEKEEP_SOURCE_ASSETS);
        BuildSettings::reload();
    }
};

TEST_F(SettingsAssetTest, ScenesNameOneSharedRecordByPath) {
    // A and B name the same asset, while C gives null, which must load as an empty reference and
    // not as an error.
    auto r = SceneManager::loadSceneFromJson(R"({"objects": [
        {"name": "A", "components": [{"type": "TierUser", "tiers": "Tiers"}]},
        {"name": "B", "components": [{"type": "TierUser", "tiers": "Tiers"}]},
        {"name": "C", "components": [{"type": "TierUser", "tiers": null}]}]})",
                                             "T", "scenes/T.json");
    ASSERT_TRUE(r.ok) << r.error;
    auto* a = GameObject::find("A")->getComponent<TierUser>();
    auto* b = GameObject::find("B")->getComponent<TierUser>();
    ASSERT_TRUE(a->tiers);
    EXPECT_EQ(a->tiers->names, (std::vector<std::string>{"bronze", "silver"}));
    EXPECT_EQ(a->tiers->limit, 3);
    // Pointers are compared, not contents: two separate reads of the same file would give equal
    // fields and still fail here.
    EXPECT_EQ(a->tiers.get(), b->tiers.get()) << "read once, shared";
    EXPECT_EQ(SettingsAsset<Tiers>::load("Tiers").get(), a->tiers.get());
    EXPECT_FALSE(GameObject::find("C")->getComponent<TierUser>()->tiers);
    // A copy shares it too.
    GameObject* copy = instantiate(*GameObject::find("A"));
    EXPECT_EQ(copy->getComponent<TierUser>()->tiers.get(), a->tiers.get());
}

TEST_F(SettingsAssetTest, BadAssetsAreLoadErrorsOrLoggedOnce) {
    // Each value is raw JSON pasted into the scene text, so the strings bring their own quotes and
    // 3 arrives as a number.
    struct Case {
        const char* value;
        const char* error;
    } cases[] = {{R"("Missing")", "settings asset \"Missing\" not found (settings/Missing.json)"},
                 {R"("Broken")", "settings/Broken.json: /limt: unknown field \"limt\""},
                 {R"("../build")", "is outside assets/settings"},
                 {"3", "expected the path of a settings asset"}};
    for (const Case& c : cases) {
        auto r = SceneManager::loadSceneFromJson(std::string(R"({"objects": [{"name": "A", "components": [{"type": "TierUser", "tiers": )") +
                                                     c.value + "}]}]}",
                                                 "T", "scenes/T.json");
        EXPECT_FALSE(r.ok) << c.value;
        EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
        // The asset's own error must be prefixed with the scene file and the JSON path of the
        // field that named it.
        EXPECT_NE(r.error.find("scenes/T.json: /objects/0/components/0/tiers"), std::string::npos) << r.error;
    }
    // The scene loads above already asked for Missing, so the log is emptied first: the single
    // expected error has to come from the two direct loads below.
    Log::clear();
    EXPECT_FALSE(SettingsAsset<Tiers>::load("Missing"));
    EXPECT_FALSE(SettingsAsset<Tiers>::load("Missing"));
    EXPECT_EQ(Log::linesAtLeast(LogLevel::Error).size(), 1u) << "logged once per path";
}

struct Rec {
    std::string name;
    std::int32_t score = 0;
    bool flag = false;
    static void describe(RecordBuilder<Rec>& r) {
        r.field("name", &Rec::name).field("score", &Rec::score).field("flag", &Rec::flag);
    }
};

TEST(JsonRecordsTest, CompactOrderedOutputAndItemByItemInput) {
    // The quote and the newline must be escaped, and the lone 0xFF byte, which is not UTF-8, must
    // come out as the replacement character EF BF BD.
    Rec r{"a\"\n\xFF", -5, true};
    EXPECT_EQ(toCompactJson(r), "{\"name\":\"a\\\"\\n\xEF\xBF\xBD\",\"score\":-5,\"flag\":true}");
    std::string error;
    std::vector<std::string> skipped;
    // Item 0 holds 2^32, too big for 32 bits, and item 2 gives a number for a bool, so both are
    // skipped with a reason. Item 1 stays: null leaves name empty, the lowest 32-bit value is
    // accepted, and the undescribed key "x" is ignored.
    auto list = readRecordList<Rec>(R"([{"score":4294967296},{"name":null,"score":-2147483648,"x":[1]},{"flag":1}])", 100,
                                    error, &skipped);
    ASSERT_TRUE(list) << error;
    ASSERT_EQ(list->size(), 1u);
    EXPECT_EQ((*list)[0].score, INT32_MIN);
    EXPECT_EQ((*list)[0].name, "");
    EXPECT_EQ(skipped, (std::vector<std::string>{"item 0: score is not an integer in 32 bits",
                                                 "item 2: flag is not true or false"}));
    // One byte over the limit refuses the whole list, and the message must give the size as the
    // reason, not the blank text.
    EXPECT_FALSE(readRecordList<Rec>(std::string(101, ' '), 100, error));
    EXPECT_NE(error.find("larger than 100 bytes"), std::string::npos);
}

}  // namespace
