/*
 * Checks how the localization service reads its language list and term files, chooses the current
 * language and remembers it. The fixture writes a small set of files to temporary directories,
 * points the assets root and the settings store at them, and reloads the service, whose state is
 * shared by the whole process. Tests that change files or stored settings call reload() before
 * looking at the result. The last test runs without the fixture, on the shipped files.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/base/Log.h"
#include "engine/base/Paths.h"
#include "engine/services/LocalizationService.h"
#include "engine/services/SettingsStore.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
using namespace eng;

namespace {

// Creates the parent directories first, because opening an ofstream does not; the stream closes on
// return, so the text can be read at once.
void writeFile(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out << text;
}

class LocalizationTest : public ::testing::Test {
protected:
    // The store and the files must be in place before reload(), which reads them. The log is
    // cleared last, so that messages found by a test come from the test itself.
    void SetUp() override {
        oldRoot = Paths::assetsRoot();
        assets = basekeep_test::makeTempDir("i18n-assets");
        data = basekeep_test::makeTempDir("i18n-data");
        SettingsStore::resetForTests(data);
        // The disabled language stands first, so "first enabled" and "first in the list" give
        // different answers. Vietnamese has no "enabled" key, to test the default.
        writeFile(assets / "i18n/languages.json", R"J([
            {"name": "Klingon", "code": "tlh", "enabled": false},
            {"name": "English", "code": "en", "enabled": true},
            {"name": "Vietnamese", "code": "vi"},
            {"name": "English (UK)", "code": "en-GB", "enabled": true}
        ])J");
        writeFile(assets / "i18n/en.json", R"J({"See": "See", "Empty": "", "Only": "English only"})J");
        writeFile(assets / "i18n/vi.json", R"J({"See": "Xem", "Bad": 3})J");
        Paths::setAssetsRoot(assets);
        LocalizationService::reload();
        Log::clear();
    }
    void TearDown() override {
        Paths::setAssetsRoot(oldRoot);
        SettingsStore::resetForTests({});
        // Reloaded only after the root and the store are reset, or the service would keep the
        // temporary languages for the tests that follow.
        LocalizationService::reload();
    }
    fs::path oldRoot, assets, data;
};

}  // namespace

TEST_F(LocalizationTest, FirstStartTakesTheFirstEnabledLanguageAndListsOnlyEnabledOnes) {
    auto& l = LocalizationService::get();
    EXPECT_EQ(l.currentLanguage(), "English");
    EXPECT_EQ(l.currentLanguageCode(), "en");
    EXPECT_EQ(l.names(), (std::vector<std::string>{"English", "Vietnamese", "English (UK)"}));
    EXPECT_EQ(l.codes(), (std::vector<std::string>{"en", "vi", "en-GB"}));
    ASSERT_EQ(l.languages().size(), 4u);
    EXPECT_FALSE(l.languages()[0].enabled);
    EXPECT_TRUE(l.languages()[2].enabled);  // "enabled" defaults to true
}

TEST_F(LocalizationTest, TranslateGivesNoneForMissingTermsAndTheTermOnlyThroughTranslateOrTerm) {
    auto& l = LocalizationService::get();
    EXPECT_EQ(l.translate("See"), "See");
    EXPECT_EQ(l.translate("Missing"), std::nullopt);
    EXPECT_EQ(l.translate("Empty"), "");
    // An empty text counts as present for translate() but as missing here, where the term itself
    // is returned.
    EXPECT_EQ(l.translateOrTerm("Empty"), "Empty");
    EXPECT_EQ(l.translateOrTerm("Missing"), "Missing");
    EXPECT_EQ(l.translate("See", "vi"), "Xem");
    EXPECT_EQ(l.translate("See", "Vietnamese"), "Xem");
    EXPECT_EQ(l.translate("See", "tlh"), std::nullopt);  // disabled
    // A term that is not a text is skipped with an error naming the file and the term.
    EXPECT_EQ(l.translate("Bad", "vi"), std::nullopt);
    // SetUp cleared the log after its reload, so this message has to come from the lookups above.
    EXPECT_TRUE(Log::containsPart("i18n/vi.json term \"Bad\""));
}

TEST_F(LocalizationTest, SetterTakesNameOrCodeRefusesUnknownOnesAndKeepsTheChoiceAcrossARestart) {
    auto& l = LocalizationService::get();
    int calls = 0;
    int id = l.addListener([&] { ++calls; });

    // The order of the rows matters: each accepted one names a language other than the current
    // one, so the listener runs once for each, 4 times in all. Refused rows leave the previous
    // language in place and call nobody.
    struct Case { const char* given; bool ok; const char* current; };
    const Case cases[] = {
        {"vi", true, "Vietnamese"},      {"English", true, "English"},
        {"Vietnamese", true, "Vietnamese"}, {"fr", false, "Vietnamese"},
        {"tlh", false, "Vietnamese"},    {"Klingon", false, "Vietnamese"},
        {"", false, "Vietnamese"},       {"en-GB", true, "English (UK)"},
    };
    int changes = 0;
    for (const auto& c : cases) {
        EXPECT_EQ(l.setCurrentLanguage(c.given), c.ok) << c.given;
        EXPECT_EQ(l.currentLanguage(), c.current) << c.given;
        if (c.ok) ++changes;
    }
    EXPECT_EQ(calls, changes);
    EXPECT_TRUE(Log::containsPart("unknown language \"fr\""));
    l.removeListener(id);

    l.setCurrentLanguage("vi");
    EXPECT_EQ(l.translate("See"), "Xem");
    // Saved at once: a fresh read of the store (as a new process would do) finds it.
    SettingsStore::reload();
    // The store is reloaded first because the service takes the saved choice from it. `l` was
    // obtained before this call and is used after it, so reload() has to keep the same object.
    LocalizationService::reload();
    EXPECT_EQ(l.currentLanguage(), "Vietnamese");
    // The choice was made with the code "vi" but is stored as the name.
    EXPECT_EQ(SettingsStore::get().getString("language"), "Vietnamese");
    EXPECT_EQ(calls, changes);  // removed listener not called
}

TEST_F(LocalizationTest, StoredValuesThatNameNoEnabledLanguageFallBackToTheFirstEnabled) {
    struct Case { const char* stored; const char* current; };
    // A stored code works as well as a name. The last two rows follow Vietnamese and still expect
    // English, so reload() must not keep the earlier choice when the stored one is disabled or
    // unknown.
    for (const Case& c : {Case{"vi", "Vietnamese"}, Case{"Vietnamese", "Vietnamese"},
                          Case{"Klingon", "English"}, Case{"zz", "English"}}) {
        SettingsStore::get().setString("language", c.stored);
        LocalizationService::reload();
        EXPECT_EQ(LocalizationService::get().currentLanguage(), c.current) << c.stored;
    }
}

TEST_F(LocalizationTest, DamagedFilesAreReportedAndNeverThrow) {
    // Counted from 0, entry 1 has a number for a name, entry 2 repeats the code "en", and entry 3
    // has a text where a boolean belongs. Only entry 0 remains.
    writeFile(assets / "i18n/languages.json", R"J([{"name": "English", "code": "en"},
        {"name": 4, "code": "xx"}, {"name": "Dup", "code": "en"}, {"name": "V", "code": "vi", "enabled": "yes"}])J");
    writeFile(assets / "i18n/en.json", "{not json");
    LocalizationService::reload();
    auto& l = LocalizationService::get();
    EXPECT_EQ(l.codes(), std::vector<std::string>{"en"});
    EXPECT_TRUE(Log::containsPart("i18n/languages.json entry 1"));
    EXPECT_TRUE(Log::containsPart("i18n/languages.json entry 2 repeats"));
    EXPECT_TRUE(Log::containsPart("i18n/languages.json entry 3"));
    EXPECT_EQ(l.translate("See"), std::nullopt);
    EXPECT_TRUE(Log::containsPart("i18n/en.json is not a JSON object"));

    // With no list at all there is no current language, and even "en" is refused.
    fs::remove(assets / "i18n/languages.json");
    LocalizationService::reload();
    EXPECT_TRUE(l.names().empty());
    EXPECT_EQ(l.currentLanguage(), "");
    EXPECT_EQ(l.translate("See"), std::nullopt);
    EXPECT_FALSE(l.setCurrentLanguage("en"));
}

TEST(LocalizationAssets, RealFilesHaveEnglishAndVietnameseWithTheSameTerms) {
    LocalizationService::reload();
    auto& l = LocalizationService::get();
    ASSERT_EQ(l.codes(), (std::vector<std::string>{"en", "vi"}));
    EXPECT_EQ(l.names(), (std::vector<std::string>{"English", "Vietnamese"}));
    // The language is given explicitly, so the result does not depend on which one is current.
    for (const char* term : {"See", "Word_Terms_and_Conditions", "I miss you"}) {
        EXPECT_TRUE(l.translate(term, "en").has_value()) << term;
        EXPECT_TRUE(l.translate(term, "vi").has_value()) << term;
    }
    EXPECT_EQ(l.translate("See", "vi"), "Xem");
}
