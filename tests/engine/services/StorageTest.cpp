/*
 * Exercises the key/value stores and the atomic writer against real temporary directories, from
 * plain round trips to failed writes, torn files and exhausted file handles. Tests set values or
 * plant a file, save or reload, then judge the outcome by what a later read returns, what lies in
 * the directory and what was logged. Loading happens at the first read after a reset or reload, so
 * a test can clear the log in between and still see the warnings of that load. The stores, the log
 * and the write fault are shared by the whole process, so the fixture resets them around its
 * tests.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fcntl.h>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "engine/base/Log.h"
#include "engine/services/AtomicFile.h"
#include "engine/services/KeyValueFile.h"
#include "engine/services/SaveFile.h"
#include "engine/services/SettingsStore.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
using namespace eng;

namespace {

// A missing file gives the same empty string as an empty one, since nothing can be read from an
// unopened stream. A match with non-empty text therefore also proves that the file exists; a match
// with empty text does not.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Replaces what the file held and writes by the string's length, so NUL bytes are kept. The stream
// closes on return, so the text is complete before the caller reloads a store.
void writeFile(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary);
    out << text;
}

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test gets its own folder, so numbered damaged copies start again at 1, and an empty
        // log, so a message found later comes from this test.
        dir = basekeep_test::makeTempDir("settings");
        SettingsStore::resetForTests(dir);
        Log::clear();
    }
    void TearDown() override {
        // The fault stays set until it is changed. Left on after a failed assertion, it would make
        // the saves of later tests fail too.
        setAtomicWriteFaultForTests(AtomicWriteFault::None);
        SettingsStore::resetForTests({});
    }
    fs::path dir;
};

}  // namespace

TEST_F(SettingsTest, KindsAreKeptPerKeyAndMismatchesGiveTheDefault) {
    auto& s = SettingsStore::get();
    EXPECT_FALSE(s.hasKey("cystalnum"));
    EXPECT_EQ(s.getInt("cystalnum"), 0);
    EXPECT_EQ(s.getInt("nSuperBox", 2), 2);
    EXPECT_EQ(s.getString("hero0state", "0_0_0"), "0_0_0");
    EXPECT_EQ(s.getFloat("volume", 0.5f), 0.5f);

    s.setInt("cystalnum", 40);
    s.setFloat("volume", 0.25f);
    s.setString("playerName", "Nguyễn");
    EXPECT_TRUE(s.hasKey("cystalnum"));
    EXPECT_EQ(s.getInt("cystalnum"), 40);
    EXPECT_EQ(s.getFloat("volume"), 0.25f);
    EXPECT_EQ(s.getString("playerName"), "Nguyễn");

    // Reading with another kind gives the caller's default.
    EXPECT_EQ(s.getInt("playerName", -1), -1);
    EXPECT_EQ(s.getString("cystalnum", "x"), "x");
    // An integer is not converted to a float either: the stored 40 gives the default 9, not 40.
    EXPECT_EQ(s.getFloat("cystalnum", 9.0f), 9.0f);
    EXPECT_EQ(s.getInt("volume", 7), 7);

    // Writing with another kind replaces the value and its kind.
    s.setString("cystalnum", "many");
    EXPECT_EQ(s.getInt("cystalnum", -1), -1);
    EXPECT_EQ(s.getString("cystalnum"), "many");

    s.deleteKey("cystalnum");
    // Deleting a key that was never set must be harmless.
    s.deleteKey("never-there");
    EXPECT_FALSE(s.hasKey("cystalnum"));
    s.deleteAll();
    EXPECT_FALSE(s.hasKey("volume"));
    EXPECT_FALSE(s.hasKey("playerName"));
}

TEST_F(SettingsTest, SaveAndReloadRoundTripsEveryKindExactly) {
    auto& s = SettingsStore::get();
    s.setInt("min", INT32_MIN);
    s.setInt("max", INT32_MAX);
    s.setFloat("third", 1.0f / 3.0f);
    s.setFloat("whole", 2.0f);
    // The smallest float above zero survives only if enough digits are written and the reader does
    // not round it to zero.
    s.setFloat("tiny", std::numeric_limits<float>::denorm_min());
    // JSON has no number for infinity or NaN, so these two need another written form;
    // AHandWrittenFileIsRead shows infinity as the text "Infinity" among the reals.
    s.setFloat("inf", -std::numeric_limits<float>::infinity());
    s.setFloat("nan", std::numeric_limits<float>::quiet_NaN());
    s.setString("text", "line\nwith \"quotes\" and ữ");
    s.setString("empty", "");
    s.setString("", "empty key");
    EXPECT_TRUE(s.dirty());
    ASSERT_TRUE(s.save());
    EXPECT_FALSE(s.dirty());
    EXPECT_TRUE(fs::exists(dir / "settings.json"));
    EXPECT_FALSE(fs::exists(dir / "settings.json.tmp"));

    // Unsaved changes are dropped by a reload.
    s.setInt("unsaved", 1);
    // The reference `s` is used on both sides of this call, so a reload has to refresh the same
    // object rather than make a new one.
    SettingsStore::reload();
    EXPECT_FALSE(s.hasKey("unsaved"));
    EXPECT_EQ(s.getInt("min"), INT32_MIN);
    EXPECT_EQ(s.getInt("max"), INT32_MAX);
    EXPECT_EQ(s.getFloat("third"), 1.0f / 3.0f);
    EXPECT_EQ(s.getFloat("whole"), 2.0f);
    EXPECT_EQ(s.getInt("whole", -1), -1) << "a real stays a real after a round trip";
    EXPECT_EQ(s.getFloat("tiny"), std::numeric_limits<float>::denorm_min());
    EXPECT_EQ(s.getFloat("inf"), -std::numeric_limits<float>::infinity());
    // NaN is unequal to itself, so EXPECT_EQ could not pass here.
    EXPECT_TRUE(std::isnan(s.getFloat("nan")));
    EXPECT_EQ(s.getString("text"), "line\nwith \"quotes\" and ữ");
    EXPECT_TRUE(s.hasKey("empty"));
    EXPECT_EQ(s.getString("", "?"), "empty key");
    EXPECT_TRUE(Log::linesAtLeast(LogLevel::Warning).empty());
}

TEST_F(SettingsTest, SaveIfDirtyWritesOnlyAfterAChange) {
    auto& s = SettingsStore::get();
    // True means that nothing is left unsaved, not that a file was written.
    EXPECT_TRUE(s.saveIfDirty());
    EXPECT_FALSE(fs::exists(dir / "settings.json")) << "nothing changed, nothing written";
    s.setInt("sound", 1);
    EXPECT_TRUE(s.saveIfDirty());
    ASSERT_TRUE(fs::exists(dir / "settings.json"));
    // Setting the same value again is not a change.
    s.setInt("sound", 1);
    EXPECT_FALSE(s.dirty());
    // With the file removed, a needless write would show, because it would bring the file back.
    fs::remove(dir / "settings.json");
    EXPECT_TRUE(s.saveIfDirty());
    EXPECT_FALSE(fs::exists(dir / "settings.json"));
}

TEST_F(SettingsTest, AFailedSaveLeavesTheOldFileWholeAndKeepsChangesForTheNextSave) {
    auto& s = SettingsStore::get();
    s.setInt("levelPassed", 3);
    ASSERT_TRUE(s.save());
    const std::string before = readFile(dir / "settings.json");

    for (auto fault : {AtomicWriteFault::Open, AtomicWriteFault::PartialWrite, AtomicWriteFault::Sync,
                       AtomicWriteFault::Rename}) {
        SCOPED_TRACE(static_cast<int>(fault));
        setAtomicWriteFaultForTests(fault);
        // Each round stores a value other than the 3 on disk, so there is a change to lose if a
        // failed save dropped it.
        s.setInt("levelPassed", 4 + static_cast<int>(fault));
        // Without this, the message of an earlier round would satisfy the check below.
        Log::clear();
        EXPECT_FALSE(s.save());
        EXPECT_TRUE(Log::containsPart("settings store: save failed"));
        EXPECT_EQ(readFile(dir / "settings.json"), before);
        EXPECT_FALSE(fs::exists(dir / "settings.json.tmp"));
        EXPECT_TRUE(s.dirty());
    }
    setAtomicWriteFaultForTests(AtomicWriteFault::None);
    EXPECT_TRUE(s.saveIfDirty());
    SettingsStore::reload();
    // Rename is the last fault in the list, so its value is the newest one set. Finding it on disk
    // shows that the failed saves kept the values in memory as well as the dirty mark.
    EXPECT_EQ(s.getInt("levelPassed"), 4 + static_cast<int>(AtomicWriteFault::Rename));
}

TEST_F(SettingsTest, ATornTemporaryFileFromACrashIsIgnoredAndReplaced) {
    auto& s = SettingsStore::get();
    s.setString("playerName", "An");
    ASSERT_TRUE(s.save());
    // The text stops in the middle of a value, as if the process had died while writing. The load
    // must take "An" from the finished file, and the next save must not trip over the leftover.
    writeFile(dir / "settings.json.tmp", "{\"format\": 1, \"texts\": {\"playerName\": \"Bi");
    SettingsStore::reload();
    EXPECT_EQ(s.getString("playerName"), "An");
    s.setString("playerName", "Chi");
    ASSERT_TRUE(s.save());
    SettingsStore::reload();
    EXPECT_EQ(s.getString("playerName"), "Chi");
    EXPECT_FALSE(fs::exists(dir / "settings.json.tmp"));
}

TEST_F(SettingsTest, DamagedFilesAreMovedAsideWithAWarningAndDefaultsLoad) {
    struct Case {
        const char* what;
        // A std::string rather than a C string because the last case begins with a NUL byte; its
        // length of 3 is given explicitly, or the content would be empty.
        std::string content;
    };
    const Case cases[] = {
        {"torn JSON", "{\"format\": 1, \"ints\": {\"levelPassed\": 3"},
        {"empty file", ""},
        {"not an object", "[1, 2]"},
        {"no format", "{\"ints\": {\"a\": 1}}"},
        {"newer format", "{\"format\": 2, \"ints\": {\"a\": 1}}"},
        {"section of the wrong kind", "{\"format\": 1, \"ints\": [1]}"},
        {"text in the integer section", "{\"format\": 1, \"ints\": {\"a\": \"1\"}}"},
        {"real in the integer section", "{\"format\": 1, \"ints\": {\"a\": 1.5}}"},
        {"integer out of range", "{\"format\": 1, \"ints\": {\"a\": 2147483648}}"},
        {"real out of range", "{\"format\": 1, \"reals\": {\"a\": 1e300}}"},
        {"key in two sections", "{\"format\": 1, \"ints\": {\"a\": 1}, \"texts\": {\"a\": \"x\"}}"},
        {"binary garbage", std::string("\0\xff\xfe", 3)},
    };
    auto& s = SettingsStore::get();
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Counts from 1 in step with the store's own numbering: the first case ends in
        // settings.json.damaged-1 and the twelfth in settings.json.damaged-12.
        ++n;
        writeFile(dir / "settings.json", c.content);
        SettingsStore::reload();
        // The reload has not read the file yet; the getInt below does. Clearing here leaves
        // exactly the one warning of that load.
        Log::clear();
        // Several cases hold a valid "a": 1, such as the one with format 2, yet 42 must come back.
        // A damaged file is rejected as a whole, never loaded in part.
        EXPECT_EQ(s.getInt("a", 42), 42);
        EXPECT_FALSE(s.hasKey("levelPassed"));
        auto warnings = Log::linesAtLeast(LogLevel::Warning);
        // A fatal check, because the lines below index warnings[0].
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].text.find("settings.json"), std::string::npos) << warnings[0].text;
        EXPECT_NE(warnings[0].text.find("damaged"), std::string::npos) << warnings[0].text;
        const fs::path aside = dir / ("settings.json.damaged-" + std::to_string(n));
        ASSERT_TRUE(fs::exists(aside)) << "earlier copies are kept, each under its own number";
        EXPECT_EQ(readFile(aside), c.content);
        EXPECT_FALSE(fs::exists(dir / "settings.json"));
    }
    // The store works normally afterwards.
    s.setInt("a", 1);
    ASSERT_TRUE(s.save());
    SettingsStore::reload();
    EXPECT_EQ(s.getInt("a"), 1);
}

TEST_F(SettingsTest, AnUnreadableFileIsMovedAsideToo) {
    // A directory stands where the file should be, and its child makes it non-empty. It has to be
    // moved away whole, since the save below cannot rename a file onto a directory.
    fs::create_directories(dir / "settings.json" / "inner");
    Log::clear();
    EXPECT_EQ(SettingsStore::get().getInt("a", 5), 5);
    EXPECT_TRUE(Log::containsPart("unreadable"));
    EXPECT_TRUE(fs::is_directory(dir / "settings.json.damaged-1"));
    SettingsStore::get().setInt("a", 6);
    EXPECT_TRUE(SettingsStore::get().save());
}

// Runs `body` in a child process (so it may exhaust process-wide resources) and returns its
// exit code: 0 when every check inside held, otherwise the number of the first that failed.
static int inChild(const std::function<int()>& body) {
    // The child works on a copy of the process: its lowered limit, its changes to the store and
    // any gtest failure recorded in it never reach the parent. That is why `body` reports by
    // number. _exit ends the child without running the parent's exit handlers a second time.
    pid_t pid = ::fork();
    if (pid == 0) ::_exit(body());
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child killed by a signal gives 100 plus its number, for example 111 for signal 11, which
    // cannot be mistaken for the small codes of the checks.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

TEST_F(SettingsTest, AFileThatCannotBeOpenedStaysAndNoSaveReplacesIt) {
    const std::string progress = "{\"format\": 1, \"ints\": {\"levelPassed\": 7}}";
    writeFile(dir / "settings.json", progress);
    SettingsStore::reload();
    int code = inChild([&] {
        // Out of file handles at the first read.
        rlimit lim{64, 64};
        ::setrlimit(RLIMIT_NOFILE, &lim);
        // Opens until the limit of 64 is reached, so the store's own open fails. The low limit
        // keeps this loop short.
        std::vector<int> held;
        for (int fd; (fd = ::open("/dev/null", O_RDONLY)) >= 0;) held.push_back(fd);
        auto& s = SettingsStore::get();
        if (s.getInt("levelPassed", -1) != -1) return 1;
        // The handles must be free again before the saves. Otherwise a save could fail for want of
        // a handle, which would prove nothing about the refusal, and readFile could not open the
        // file either.
        for (int fd : held) ::close(fd);
        // Running out of handles says nothing about the content, so the file must not be treated
        // as damaged and moved.
        if (!fs::exists(dir / "settings.json") || fs::exists(dir / "settings.json.damaged-1")) return 2;
        if (!Log::containsPart("Too many open files")) return 3;
        s.setInt("levelPassed", 0);
        if (s.save() || s.saveIfDirty()) return 4;  // refused: the defaults would replace the progress
        if (!Log::containsPart("save refused")) return 5;
        if (readFile(dir / "settings.json") != progress) return 6;
        return 0;
    });
    EXPECT_EQ(code, 0);
    // Once it can be read again it loads as it was.
    EXPECT_EQ(SettingsStore::get().getInt("levelPassed"), 7);
}

TEST_F(SettingsTest, AFifoOrAnOversizedFileIsDamagedWithoutBeingRead) {
    auto& s = SettingsStore::get();
    // Opening a FIFO for reading normally blocks until a writer appears, so a store that simply
    // opened the path would hang the test.
    ASSERT_EQ(::mkfifo((dir / "settings.json").c_str(), 0600), 0);
    SettingsStore::reload();
    EXPECT_EQ(s.getInt("a", 5), 5) << "no hang on a FIFO";
    EXPECT_TRUE(Log::containsPart("not a regular file"));
    EXPECT_TRUE(fs::is_fifo(dir / "settings.json.damaged-1"));

    // 3 GB, sparse: reading it would take the memory it names.
    { std::ofstream(dir / "settings.json") << "{"; }
    // The ull suffix matters: 3 << 30 is 3221225472, more than a 32-bit int holds.
    fs::resize_file(dir / "settings.json", 3ull << 30);
    SettingsStore::reload();
    Log::clear();
    EXPECT_EQ(s.getInt("a", 5), 5);
    EXPECT_TRUE(Log::containsPart("larger than 16 MB"));
    EXPECT_EQ(fs::file_size(dir / "settings.json.damaged-2"), 3ull << 30);
    s.setInt("a", 6);
    EXPECT_TRUE(s.save());
    SettingsStore::reload();
    EXPECT_EQ(s.getInt("a"), 6);
}

TEST(KeyValueFileTest, ADamagedFileThatCannotBeMovedAsideIsNeverSavedOver) {
    auto dir = basekeep_test::makeTempDir("kv");
    // "<name>.damaged-1" is longer than a file name may be: the move aside fails.
    const std::string name(250, 'k');
    // With 250 characters, ".damaged-1" makes 260, over the usual limit of 255, while a ".tmp"
    // suffix makes 254 and still fits. So the move aside fails, but the save at the end can work.
    writeFile(dir / name, "{torn");
    KeyValueFile file(name, "test store");
    file.setFolder(dir);
    Log::clear();
    EXPECT_FALSE(file.has("a"));
    EXPECT_TRUE(Log::containsPart("could not be moved aside"));
    // The value is accepted in memory; it is the save that is refused, because it would destroy
    // the only copy of the damaged text.
    file.set("a", 1);
    EXPECT_FALSE(file.save());
    EXPECT_EQ(readFile(dir / name), "{torn");
    // Mended by hand: the next load reads it and saves work again.
    writeFile(dir / name, "{\"format\": 1, \"ints\": {\"a\": 2}}");
    file.reload();
    // Gives the 2 from the file, not the 1 set before: the reload drops the unsaved value along
    // with the refusal to save.
    EXPECT_EQ(file.find("a"), std::optional<KeyValueFile::Value>(2));
    file.set("a", 3);
    EXPECT_TRUE(file.save());
}

TEST_F(SettingsTest, AHandWrittenFileIsRead) {
    writeFile(dir / "settings.json",
              R"({"format": 1, "ints": {"sound": 1}, "reals": {"v": 3, "w": "Infinity"}, "texts": {"hero0state": "1_2_0"},
                  "comment": "unknown members are ignored"})");
    auto& s = SettingsStore::get();
    SettingsStore::reload();
    EXPECT_EQ(s.getInt("sound"), 1);
    // The section decides the kind, not the spelling: 3 without a decimal point is a real here,
    // while 1.5 among the integers counts as damage.
    EXPECT_EQ(s.getFloat("v"), 3.0f);
    EXPECT_TRUE(std::isinf(s.getFloat("w")));
    EXPECT_EQ(s.getString("hero0state"), "1_2_0");
}

TEST(SaveFileTest, KeysRoundTripAndDeleteKeyRemovesThemFromDisk) {
    auto dir = basekeep_test::makeTempDir("savefile");
    // No fixture here, so the test points the store at its own folder and detaches it again at the
    // end.
    SaveFile::resetForTests(dir);
    auto& f = SaveFile::get();
    f.setBool("TUTQuillet", true);
    f.setBool("TUTNhanThuong", false);
    f.setInt("count", -3);
    f.setString("name", "x");
    EXPECT_EQ(f.getInt("TUTQuillet", 9), 9) << "kinds are kept per key";
    ASSERT_TRUE(f.save());
    SaveFile::reload();
    EXPECT_TRUE(f.getBool("TUTQuillet"));
    EXPECT_TRUE(f.has("TUTNhanThuong"));
    // The default is the opposite of the stored value, so a lost key could not pass as a stored
    // false.
    EXPECT_FALSE(f.getBool("TUTNhanThuong", true));
    EXPECT_EQ(f.getInt("count"), -3);
    EXPECT_EQ(f.getString("name"), "x");

    EXPECT_TRUE(f.deleteKey("TUTQuillet"));
    EXPECT_TRUE(f.deleteKey("TUTNhanThuong"));
    // The result tells whether there was a key to remove, so a second delete gives false.
    EXPECT_FALSE(f.deleteKey("TUTNhanThuong"));
    // deleteKey changes memory only; the key leaves the disk with this save.
    ASSERT_TRUE(f.save());
    SaveFile::reload();
    EXPECT_FALSE(f.has("TUTQuillet"));
    EXPECT_FALSE(f.has("TUTNhanThuong"));
    EXPECT_TRUE(f.has("count"));

    // Same damaged-file handling as the settings store, in its own file.
    writeFile(dir / "save.json", "{oops");
    SaveFile::reload();
    Log::clear();
    EXPECT_FALSE(f.has("count"));
    EXPECT_TRUE(Log::containsPart("save.json is damaged"));
    EXPECT_TRUE(fs::exists(dir / "save.json.damaged-1"));
    SaveFile::resetForTests({});
}

TEST(AtomicFileTest, ReplacesContentAndReportsWhatFailed) {
    auto dir = basekeep_test::makeTempDir("atomic");
    const fs::path p = dir / "f.bin";
    // The explicit length keeps the NUL and the "b"; without it the string would end after "a".
    const std::string bytes("a\0b", 3);
    ASSERT_TRUE(writeFileAtomically(p, bytes));
    EXPECT_EQ(readFile(p), bytes);
    ASSERT_TRUE(writeFileAtomically(p, ""));
    EXPECT_EQ(readFile(p), "");
    EXPECT_EQ(fs::status(p).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

    // A link where the temporary file goes is replaced, not followed.
    const fs::path victim = dir / "victim";
    writeFile(victim, "keep");
    fs::create_symlink(victim, dir / "f.bin.tmp");
    ASSERT_TRUE(writeFileAtomically(p, "new"));
    // This is the check that tells the two behaviours apart. Had the link been followed, "new"
    // would be in the victim, and reading `p` could still give "new" through the link.
    EXPECT_EQ(readFile(victim), "keep");
    EXPECT_EQ(readFile(p), "new");

    std::string error;
    // The parent folder does not exist and is not created; the call fails and explains why in
    // `error`, which the calls above leave out.
    EXPECT_FALSE(writeFileAtomically(dir / "missing" / "f.bin", "x", &error));
    EXPECT_NE(error.find("cannot create"), std::string::npos) << error;
}
