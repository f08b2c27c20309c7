// The language table: the text format, selection, missing keys, the scene singleton.
#include <fstream>

#include "BattleTestSupport.h"
#include "game/battle/Localization.h"

using namespace battletest;

namespace {

// Checks the language table from text format to scene behaviour. The LocalizationFormat tests call
// the static parse and assetName directly, while the fixture writes language files to a temporary
// folder, points the assets root at it and asks a Localization component for keys. Files must be
// written and the root set before the first lookup, because that lookup parses all listed texts
// and later ones reuse the result.
class LocalizationTest : public BattleTest {
protected:
    // Language texts in a temporary assets folder.
    void writeText(const std::string& name, const std::string& body) {
        std::filesystem::create_directories(assets_ / "texts");
        // Binary mode keeps line ends as given, and the temporary stream closes at the end of the
        // statement, so the file is complete before it is read.
        std::ofstream(assets_ / "texts" / name, std::ios::binary) << body;
    }
    Localization& table(std::vector<std::string> languages, const std::string& object = "Localization") {
        auto* l = eng::GameObject::create(object).addComponent<Localization>();
        // Setting the list after addComponent is early enough, because nothing is parsed until the
        // first lookup.
        l->languages = std::move(languages);
        return *l;
    }
    // The test framework builds a new fixture object per test, so this initializer runs again for
    // each one.
    std::filesystem::path assets_ = basekeep_test::makeTempDir("texts");
};

}  // namespace

TEST(LocalizationFormat, LinesParseIntoKeysAndValues) {
    // A line splits at its first '=', so "a=b = c" survives as a value; blanks around key and
    // value and the carriage return are dropped. An empty key is kept like any other.
    Localization::Table t = Localization::parse(
        "  title  =  Basekeep \r\n"
        "two=first\\nsecond\\nthird\n"
        "equation = a=b = c\n"
        "heading without equals\n"
        "\n"
        "   = empty key\n"
        "blank=\n"
        "escaped = back\\\\nslash\n"
        "last=no line feed");
    EXPECT_EQ(t.at("title"), "Basekeep");
    EXPECT_EQ(t.at("two"), "first\nsecond\nthird");
    EXPECT_EQ(t.at("equation"), "a=b = c");
    EXPECT_EQ(t.at(""), "empty key");
    EXPECT_EQ(t.at("blank"), "");
    // The text holds two backslashes and an n. The second backslash and the n become a line feed
    // and the first backslash stays, so a backslash does not escape another one.
    EXPECT_EQ(t.at("escaped"), "back\\\nslash");
    EXPECT_EQ(t.at("last"), "no line feed");
    // Nine lines, of which the heading and the empty line have no '=', leave seven entries.
    EXPECT_EQ(t.size(), 7u) << "lines without '=' add nothing";
}

TEST(LocalizationFormat, ALongLineOfEscapesIsReplacedInOnePass) {
    // 8 MB of pairs on one line: replacing pair by pair in place took minutes (seconds per MB).
    std::string line = "long = ";
    std::string expected;
    for (int i = 0; i < 2000000; ++i) {
        line += "ab\\n";
        expected += "ab\n";
    }
    line += "end\\\\n\\";  // a backslash before a pair, and a lone one at the end
    expected += "end\\\n\\";
    Localization::Table t = Localization::parse(line);
    // A plain truth check, because EXPECT_EQ would print both strings of several megabytes on a
    // failure.
    EXPECT_TRUE(t.at("long") == expected);
}

TEST(LocalizationFormat, RepeatedKeyKeepsTheLaterLineWithAWarning) {
    eng::Log::clear();
    // The second argument is the source name that the warning quotes.
    Localization::Table t = Localization::parse("a = 1\nb = 2\na = 3\n", "texts/X");
    EXPECT_EQ(t.at("a"), "3");
    EXPECT_TRUE(eng::Log::containsPart("\"a\" appears twice in texts/X"));
}

TEST(LocalizationFormat, AssetNames) {
    // Both slash styles end the folder part, and ".txt" is cut off, so a text has the same name
    // with or without its extension.
    EXPECT_EQ(Localization::assetName("texts/English.txt"), "English");
    EXPECT_EQ(Localization::assetName("texts\\Tieng Viet"), "Tieng Viet");
    EXPECT_EQ(Localization::assetName("English"), "English");
}

TEST_F(LocalizationTest, FirstLookupParsesEveryTextAndAnswersFromLanguageZero) {
    writeText("English.txt", "Base = Base\nenemy = Enemy\n");
    writeText("Vietnamese.txt", "Base = Căn cứ\n");
    ScopedAssetsRoot root(assets_);
    // Entries work with and without ".txt"; list order gives the language number.
    Localization& l = table({"texts/English", "texts/Vietnamese.txt"});
    int raised = 0;
    l.onLocalize.addListener([&] { ++raised; });

    EXPECT_FALSE(l.data.has_value());
    EXPECT_EQ(l.GetString("enemy"), "Enemy");
    ASSERT_TRUE(l.data.has_value());
    EXPECT_EQ(l.data->size(), 2u);
    // The first lookup selects language 0 by itself, and that selection raises the event like an
    // explicit one.
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(l.GetString("missing key"), "missing key") << "a missing key answers itself";

    l.SetLanguage(1);
    EXPECT_EQ(l.GetString("Base"), "Căn cứ");
    // "enemy" exists in language 0 but not in this one: the key comes back, with no fall back to
    // the first language.
    EXPECT_EQ(l.GetString("enemy"), "enemy");
    EXPECT_EQ(raised, 2);

    // Out of range: ignored, no event, the table stays.
    l.SetLanguage(5);
    l.SetLanguage(-1);
    EXPECT_EQ(raised, 2);
    EXPECT_EQ(l.GetString("Base"), "Căn cứ");

    // Later selections parse nothing again: a changed file is not seen.
    writeText("English.txt", "Base = Changed\n");
    l.SetLanguage(0);
    EXPECT_EQ(l.GetString("Base"), "Base");
}

TEST_F(LocalizationTest, MissingTextsAreLoggedAndAnswerTheKey) {
    writeText("English.txt", "Base = Base\n");
    ScopedAssetsRoot root(assets_);
    Localization& broken = table({"texts/Nope"}, "broken");
    // An unreadable text still lets the lookup finish, with the key as the answer.
    EXPECT_EQ(broken.GetString("Base"), "Base");
    EXPECT_TRUE(eng::Log::containsPart("\"texts/Nope\" could not be read"));

    eng::Log::clear();
    Localization& empty = table({}, "empty");
    EXPECT_EQ(empty.GetString("Base"), "Base");
    EXPECT_EQ(empty.GetString("enemy"), "enemy");
    EXPECT_EQ(eng::Log::linesAtLeast(eng::LogLevel::Warning).size(), 1u) << "one warning, not one per lookup";
    EXPECT_EQ(empty.CurrentData(), nullptr);
}

TEST_F(LocalizationTest, TwoTextsWithOneNameKeepTheLater) {
    std::filesystem::create_directories(assets_ / "texts" / "old");
    std::ofstream(assets_ / "texts" / "old" / "English.txt") << "Base = Old\n";
    writeText("English.txt", "Base = New\n");
    ScopedAssetsRoot root(assets_);
    // Both entries reduce to the name "English", and the later one in the list replaces the
    // earlier.
    Localization& l = table({"texts/old/English", "texts/English"});
    EXPECT_EQ(l.GetString("Base"), "New");
    EXPECT_TRUE(eng::Log::containsPart("two language texts are named \"English\""));
}

TEST_F(LocalizationTest, OneTablePerSceneAndInstanceFollowsSceneLoads) {
    EXPECT_EQ(Localization::Instance(), nullptr);
    EXPECT_TRUE(eng::Log::contains("An instance of Localization is needed in the scene, but there is none."));

    Localization& first = table({"texts/English"}, "first");
    // Adding the component is enough to register it as the instance; no frame has run yet.
    EXPECT_EQ(Localization::instance.get(), &first);
    // Held through a Ref, which turns false when the object is destroyed, where a plain reference
    // would dangle.
    eng::Ref<eng::GameObject> second = &eng::GameObject::create("second");
    second->addComponent<Localization>();
    // The surplus object is gone once this frame has run.
    frames(1);
    EXPECT_FALSE(second) << "a second table removes its own object";
    EXPECT_EQ(Localization::Instance(), &first);

    // The language list comes from the scene data this time, and loading the scene replaces the
    // objects of the old one, "first" included.
    ASSERT_TRUE(eng::SceneManager::loadSceneFromJson(
        R"({"objects": [{"name": "texts", "components": [{"type": "Localization", "languages": ["texts/English"]}]}]})",
        "Next"));
    frames(1);
    Localization* next = Localization::Instance();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->gameObject().name(), "texts");
    EXPECT_EQ(Localization::Get("Base"), "Base") << "the shipped language text has the key";
}
