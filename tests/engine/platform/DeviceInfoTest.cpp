// The device facts: the identifier is made once and kept in the data folder, the language rule
// over LC_ALL / LC_MESSAGES / LANG, and the processor and memory readings.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/base/Paths.h"
#include "engine/platform/DeviceInfo.h"
#include "tests/support/TestSupport.h"

using eng::DeviceInfo;

namespace {

// Checks the device facts against temporary data folders, a table of locale values and fixed
// overrides. The data folder is process-wide, so the fixture saves it and puts it back around each
// test. It also resets the cached device facts on both sides, so that one test's identifier does
// not leak into the next.
class DeviceInfoTest : public testing::Test {
protected:
    void SetUp() override {
        old_ = eng::Paths::dataDir();
        DeviceInfo::resetForTests();
    }
    void TearDown() override {
        eng::Paths::setDataDir(old_);
        DeviceInfo::resetForTests();
    }
    std::filesystem::path old_;
};

// Returns the first line without its line break, so the comparison holds whether or not the file
// ends with one. A file that cannot be opened gives an empty string.
std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::string s;
    std::getline(in, s);
    return s;
}

}  // namespace

TEST_F(DeviceInfoTest, IdentifierIsMadeOnceAndKeptAcrossRuns) {
    auto dir = basekeep_test::makeTempDir("device-id");
    eng::Paths::setDataDir(dir);
    std::string id = DeviceInfo::deviceUniqueIdentifier();
    ASSERT_EQ(id.size(), 32u);
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(readFile(dir / "device-id"), id);

    DeviceInfo::resetForTests();  // a new run reads the kept one
    EXPECT_EQ(DeviceInfo::deviceUniqueIdentifier(), id);

    // There is no reset before this check, so the identifier has to follow the data folder even
    // within one run.
    auto other = basekeep_test::makeTempDir("device-id-other");  // another device
    eng::Paths::setDataDir(other);
    EXPECT_NE(DeviceInfo::deviceUniqueIdentifier(), id);
}

// The file's text is neither 32 characters long nor hexadecimal. A new identifier must be made and
// also written back, or the next run would find the damaged text again.
TEST_F(DeviceInfoTest, DamagedIdentifierFileIsReplaced) {
    auto dir = basekeep_test::makeTempDir("device-id-bad");
    eng::Paths::setDataDir(dir);
    std::ofstream(dir / "device-id") << "../../etc/passwd\n";
    std::string id = DeviceInfo::deviceUniqueIdentifier();
    EXPECT_EQ(id.size(), 32u);
    EXPECT_EQ(readFile(dir / "device-id"), id);
}

// The first variable that is set decides alone. With "C" in front of "vi_VN" the answer is "en",
// without falling through to the later one.
TEST_F(DeviceInfoTest, LanguageComesFromTheFirstLocaleVariableSet) {
    struct Case {
        const char *all, *messages, *lang;
        const char* want;
    } cases[] = {
        {nullptr, nullptr, nullptr, "en"},
        {nullptr, nullptr, "vi_VN.UTF-8", "vi"},
        {nullptr, "fr_FR", "vi_VN.UTF-8", "fr"},
        {"de_DE@euro", "fr_FR", "vi_VN", "de"},
        {"", "", "VI", "vi"},          // empty counts as not set; case folded
        {"C", nullptr, "vi_VN", "en"},  // C and POSIX are the default language
        {"POSIX", nullptr, nullptr, "en"},
        {"C.UTF-8", nullptr, nullptr, "en"},
        {"fil_PH", nullptr, nullptr, "en"},  // not two letters
        {"e1_XX", nullptr, nullptr, "en"},
    };
    for (const Case& c : cases) {
        // Null entries are shown as "-", because building a std::string from a null pointer is
        // undefined behaviour.
        SCOPED_TRACE(std::string(c.all ? c.all : "-") + "/" + (c.messages ? c.messages : "-") + "/" + (c.lang ? c.lang : "-"));
        EXPECT_EQ(DeviceInfo::languageFrom(c.all, c.messages, c.lang), c.want);
    }
}

TEST_F(DeviceInfoTest, ReadingsAreSaneAndOverridable) {
    EXPECT_GE(DeviceInfo::processorCount(), 1);
    EXPECT_GT(DeviceInfo::systemMemoryMB(), 64);
    EXPECT_EQ(DeviceInfo::uiLanguage().size(), 2u);
    // Plain readings depend on the machine and can only be checked for a sensible range; with the
    // overrides exact values can be compared.
    DeviceInfo::setOverridesForTests({.deviceUniqueIdentifier = "dev1", .processorCount = 8, .systemMemoryMB = 1800,
                                      .uiLanguage = "vi", .platform = "Android"});
    EXPECT_EQ(DeviceInfo::deviceUniqueIdentifier(), "dev1");
    EXPECT_EQ(DeviceInfo::processorCount(), 8);
    EXPECT_EQ(DeviceInfo::systemMemoryMB(), 1800);
    EXPECT_EQ(DeviceInfo::uiLanguage(), "vi");
    EXPECT_EQ(DeviceInfo::platform(), "Android");
}
