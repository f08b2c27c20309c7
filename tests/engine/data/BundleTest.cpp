// Content bundles: the archive and its index, the manifest, the Resources mount, URIs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>

#include "engine/base/Paths.h"
#include "engine/base/Uri.h"
#include "engine/data/AssetBundle.h"
#include "tests/support/ScopedAssetsRoot.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
using namespace eng;

namespace {

// The view's length decides what is copied, so an empty literal gives an empty vector, which the
// bundle tests use as a legal asset body.
std::vector<unsigned char> bytesOf(std::string_view s) { return {s.begin(), s.end()}; }

// Binary mode keeps the bytes as they are on disk, which the byte-for-byte comparisons need. A
// file that cannot be opened reads as an empty string, with no error of its own.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Lower case on purpose: the manifest test feeds the same digits in upper case and expects this
// spelling back.
const std::string kHash = "0123456789abcdef0123456789abcdef";

std::string shaOf(std::string_view s) { return sha256Hex(s.data(), s.size()); }

// A zip whose bundle.json is given as text, with the given other entries.
std::string rawZip(const std::string& index, std::vector<BundleSourceFile> more) {
    // Counts across calls, giving z0.zip, z1.zip and so on, so archives built in one run have
    // different file names whatever directory they land in.
    static int n = 0;
    fs::path f = basekeep_test::makeTempDir("bundle_raw") / ("z" + std::to_string(n++) + ".zip");
    std::vector<BundleSourceFile> entries;
    // An empty index text means no bundle.json entry at all, which is how the "no index" case is
    // made. Otherwise the index is written as the first entry.
    if (!index.empty()) entries.push_back({"bundle.json", bytesOf(index)});
    for (auto& m : more) entries.push_back(std::move(m));
    std::string error;
    // EXPECT rather than ASSERT because a fatal assertion returns void and this function returns a
    // string. After a failed write the failure is recorded and the function carries on.
    EXPECT_TRUE(writeRawZip(f, entries, error)) << error;
    return readFile(f);
}

// Size and digest are computed from the bodies passed here, not from what the archive holds, so a
// caller can make the two disagree. Listing "hell" for an entry that holds "hello" records size 4
// against 5 real bytes. Names are pasted into the JSON unescaped.
std::string indexFor(const std::vector<std::pair<std::string, std::string>>& assets, const std::string& extra = "") {
    std::string list;
    for (auto& [name, body] : assets) {
        if (!list.empty()) list += ",";
        list += R"({"name":")" + name + R"(","size":)" + std::to_string(body.size()) + R"(,"sha256":")" + shaOf(body) +
                R"("})";
    }
    return R"({"formatVersion":1,"dependencies":[],"assets":[)" + list + "]" + extra + "}";
}

}  // namespace

TEST(Bundle, WritesAndReadsBackFromFileAndMemory) {
    fs::path dir = basekeep_test::makeTempDir("bundle_rw");
    std::string error;
    // The sources go in with b.svg before a.svg and are expected back in name order. The empty
    // text checks that a zero-length asset can be stored and told apart from a missing one.
    ASSERT_TRUE(writeBundle(dir / "portraits", {"common"},
                            {{"sprites/b.svg", bytesOf("<svg>b</svg>")}, {"sprites/a.svg", bytesOf("<svg>a</svg>")},
                             {"texts/empty.txt", {}}},
                            error))
        << error;
    auto fromFile = AssetBundle::openFile(dir / "portraits", error);
    ASSERT_TRUE(fromFile) << error;
    auto fromMemory = AssetBundle::openMemory(readFile(dir / "portraits"), error);
    ASSERT_TRUE(fromMemory) << error;
    // One set of expectations runs over both ways of opening, so a file and its bytes in memory
    // must behave alike.
    for (auto& b : {fromFile, fromMemory}) {
        EXPECT_EQ(b->assetNames(), (std::vector<std::string>{"sprites/a.svg", "sprites/b.svg", "texts/empty.txt"}));
        EXPECT_EQ(b->index().dependencies, std::vector<std::string>{"common"});
        EXPECT_EQ(b->loadText("sprites/b.svg"), "<svg>b</svg>");
        EXPECT_EQ(b->loadText("texts/empty.txt"), "");
        // The index is an entry of the archive but not an asset: asking for it fails just as an
        // unlisted name does.
        EXPECT_FALSE(b->loadAsset("bundle.json", &error));
        EXPECT_FALSE(b->loadAsset("sprites/c.svg", &error));
    }
    // Standard tools read it.
    std::string cmd = "unzip -tq '" + (dir / "portraits").string() + "' >/dev/null 2>&1";
    // An exit status of 0 means unzip tested the entries and found no error. The single quotes
    // around the path keep the shell from splitting it at spaces.
    EXPECT_EQ(std::system(cmd.c_str()), 0);
}

TEST(Bundle, SameSourcesGiveTheSameBytesInAnyTimeZone) {
    fs::path dir = basekeep_test::makeTempDir("bundle_det");
    std::string error;
    // Zip entries carry a local date and time, so a writer that converted a moment through the
    // process's time zone would give different bytes per zone. The lambda changes TZ and calls
    // tzset before writing so that the C library picks up the new zone.
    auto make = [&](const char* tz, const fs::path& out) {
        ::setenv("TZ", tz, 1);
        ::tzset();
        // ASSERT inside a lambda leaves the lambda, not the test; the comparison below still runs
        // after a failed write.
        ASSERT_TRUE(writeBundle(out, {}, {{"a.txt", bytesOf("a")}, {"b/c.txt", bytesOf("cc")}}, error)) << error;
    };
    make("UTC", dir / "one");
    make("Asia/Ho_Chi_Minh", dir / "two");
    ::unsetenv("TZ");
    ::tzset();
    EXPECT_EQ(readFile(dir / "one"), readFile(dir / "two"));
}

TEST(Bundle, WriterRefusesBadAndDuplicateNames) {
    fs::path dir = basekeep_test::makeTempDir("bundle_wbad");
    std::string error;
    // In turn: a step to the parent, an absolute path, an empty segment, the name reserved for the
    // index, and a backslash (the literal is a, backslash, b).
    for (std::string name : {"../x", "/abs", "a//b", "bundle.json", "a\\b"})
        EXPECT_FALSE(writeBundle(dir / "x", {}, {{name, bytesOf("1")}}, error)) << name;
    EXPECT_FALSE(writeBundle(dir / "x", {}, {{"a", bytesOf("1")}, {"a", bytesOf("2")}}, error));
    // The refused writes above share one target path, so this one check shows that none of them
    // left a file behind.
    EXPECT_FALSE(fs::exists(dir / "x"));
}

TEST(Bundle, ABadFileIsNotABundle) {
    std::string body = "hello";
    struct Case {
        const char* what;
        std::string bytes;
    };
    // Bytes paired with a label for the failure message. Where an archive is built, the rest of it
    // is kept valid, so that the named defect is what makes opening fail.
    std::vector<Case> cases = {
        {"empty", ""},
        {"not a zip", "PK\x03\x04 garbage garbage garbage"},
        {"no index", rawZip("", {{"a.txt", bytesOf(body)}})},
        {"index not JSON", rawZip("{nope", {{"a.txt", bytesOf(body)}})},
        {"wrong version", rawZip(R"({"formatVersion":2,"assets":[]})", {})},
        {"listed asset missing", rawZip(indexFor({{"a.txt", body}, {"b.txt", "x"}}), {{"a.txt", bytesOf(body)}})},
        {"size differs", rawZip(indexFor({{"a.txt", "hell"}}), {{"a.txt", bytesOf(body)}})},
        {"listed twice", rawZip(indexFor({{"a.txt", body}, {"a.txt", body}}), {{"a.txt", bytesOf(body)}})},
        {"entry escapes", rawZip(indexFor({{"a.txt", body}}), {{"a.txt", bytesOf(body)}, {"../evil", bytesOf("x")}})},
        {"entry twice", [&] {
             // libzip will not write two entries of one name: rename the second in the bytes.
             std::string z = rawZip(indexFor({{"a.txt", body}}), {{"a.txt", bytesOf(body)}, {"q.txt", bytesOf(body)}});
             // A zip stores an entry's name twice, in its local header and in the central
             // directory, so the loop goes on until no "q.txt" is left. Changing one letter keeps
             // the length, and with it the offsets in the archive. The search restarts from the
             // beginning but ends, as each pass removes one match.
             for (std::size_t at; (at = z.find("q.txt")) != std::string::npos;) z[at] = 'a';
             return z;
         }()},
        {"index names bad asset", rawZip(indexFor({{"../a.txt", body}}), {{"a.txt", bytesOf(body)}})},
    };
    for (auto& c : cases) {
        std::string error;
        EXPECT_FALSE(AssetBundle::openMemory(c.bytes, error)) << c.what;
        // rfind with position 0 can match only at the start, so this is a prefix test: the common
        // wording must come first, and the detail after it is free.
        EXPECT_EQ(error.rfind("not a bundle", 0), 0u) << c.what << ": " << error;
    }
    // A truncated real bundle.
    std::string good = rawZip(indexFor({{"a.txt", body}}), {{"a.txt", bytesOf(body)}});
    // The whole archive must open first; otherwise the refusals below would prove nothing about
    // the cuts.
    std::string error;
    ASSERT_TRUE(AssetBundle::openMemory(good, error)) << error;
    // A zip is read from its end record, which takes at least 22 bytes at the tail. Dropping the
    // last 10 bytes breaks that record, and halving the file loses it altogether.
    for (std::size_t cut : {good.size() / 2, good.size() - 10})
        EXPECT_FALSE(AssetBundle::openMemory(good.substr(0, cut), error)) << cut;
}

TEST(Bundle, AnAssetIsCheckedWhenFirstReadAndRefusedFromThenOn) {
    // "orig" and "evil" are both four bytes long, so the size check at opening passes and just the
    // digest is wrong. That is why the bundle opens and the fault appears at the first read.
    std::string index = indexFor({{"good.txt", "fine"}, {"bad.txt", "orig"}});
    auto b = [&] {
        std::string error;
        auto r = AssetBundle::openMemory(rawZip(index, {{"good.txt", bytesOf("fine")}, {"bad.txt", bytesOf("evil")}}), error);
        EXPECT_TRUE(r) << error;
        return r;
    }();
    ASSERT_TRUE(b);
    std::string error;
    EXPECT_FALSE(b->loadAsset("bad.txt", &error));
    EXPECT_NE(error.find("damaged"), std::string::npos) << error;
    // The second read must be refused too: a failed check may not leave the bytes behind as if
    // they had passed. The good asset is also read twice, before and after its check has been
    // done.
    EXPECT_FALSE(b->loadAsset("bad.txt", &error));
    EXPECT_EQ(b->loadText("good.txt"), "fine");
    EXPECT_EQ(b->loadText("good.txt"), "fine");
}

TEST(BundleManifest, ParsesAndRefuses) {
    std::string sha = shaOf("x");
    // The name and the dependencies are pasted in as raw JSON, so callers put the quotes around
    // dependency names themselves and double any backslash. An empty hash stands for kHash.
    auto entry = [&](std::string name, std::string deps = "", std::string hash = "") {
        return R"({"name":")" + name + R"(","hash":")" + (hash.empty() ? kHash : hash) + R"(","size":3,"sha256":")" +
               sha + R"(","dependencies":[)" + deps + "]}";
    };
    auto manifest = [](std::vector<std::string> entries) {
        std::string list;
        for (auto& e : entries) list += (list.empty() ? "" : ",") + e;
        return R"({"formatVersion":1,"bundles":[)" + list + "]}";
    };
    std::string error;
    // Here b depends on c and a, and a depends on c again. The expected answer for b is c, then a:
    // the order listed in the manifest, with c given once.
    auto m = AssetBundleManifest::parse(
        manifest({entry("a", R"("c")"), entry("b", R"("c","a")", "0123456789ABCDEF0123456789ABCDEF"), entry("c")}), error);
    ASSERT_TRUE(m) << error;
    EXPECT_EQ(m->getAllAssetBundles(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(m->getAllDependencies("b"), (std::vector<std::string>{"c", "a"}));
    EXPECT_EQ(m->getAssetBundleHash("b"), kHash);  // kept in lower case
    EXPECT_TRUE(m->getAllDependencies("zz").empty());

    struct Bad {
        std::string text;
        std::string mentions;
    };
    // The second string is a fragment the error must contain, mostly the offending name, so a
    // refusal for another reason does not pass. For the backslash case the C++ literal has four
    // backslashes, the JSON text two and the parsed name one.
    std::vector<Bad> bad = {
        {manifest({entry("../x")}), "../x"},
        {manifest({entry("/abs")}), "/abs"},
        {manifest({entry("a\\\\b")}), "not a plain"},
        {manifest({entry("a:b")}), "a:b"},
        {manifest({entry("a%2e")}), "a%2e"},
        {manifest({entry("a?b")}), "a?b"},
        {manifest({entry("a#b")}), "a#b"},
        {manifest({entry("a//b")}), "a//b"},
        {manifest({entry("a/./b")}), "a/./b"},
        {manifest({entry("")}), "name"},
        {manifest({entry("a", R"("../c")")}), "../c"},
        {manifest({entry("a", R"("ghost")")}), "\"a\" depends on \"ghost\""},
        {manifest({entry("a"), entry("a")}), "twice"},
        {manifest({entry("a", "", "abc")}), "hash"},
        {R"({"formatVersion":1,"bundles":[{"name":"a","hash":")" + kHash + R"(","size":-1,"sha256":")" + sha + "\"}]}", "size"},
        {R"({"formatVersion":1})", "bundles"},
        {"[1]", "object"},
        {"", "JSON"},
    };
    for (auto& b : bad) {
        EXPECT_FALSE(AssetBundleManifest::parse(b.text, error)) << b.text;
        EXPECT_NE(error.find(b.mentions), std::string::npos) << b.text << " -> " << error;
    }
    // A cycle is the manager's to list once each; the parser keeps it.
    EXPECT_TRUE(AssetBundleManifest::parse(manifest({entry("a", R"("b")"), entry("b", R"("a")")}), error)) << error;
}

TEST(BundleMount, LoadedBundlesAreSearchedBeforeAssets) {
    fs::path assets = basekeep_test::makeTempDir("bundle_mount_assets");
    fs::create_directories(assets / "texts");
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before anything reads it.
    std::ofstream(assets / "texts" / "hello.txt") << "loose";
    std::ofstream(assets / "texts" / "other.txt") << "other";
    basekeep_test::ScopedAssetsRoot root(assets);
    fs::path dir = basekeep_test::makeTempDir("bundle_mount");
    std::string error;
    ASSERT_TRUE(writeBundle(dir / "b1", {}, {{"texts/hello.txt", bytesOf("from b1")}, {"texts/only.txt", bytesOf("only")}},
                            error));
    ASSERT_TRUE(writeBundle(dir / "b2", {}, {{"texts/hello.txt", bytesOf("from b2")}}, error));
    auto b1 = AssetBundle::openFile(dir / "b1", error);
    auto b2 = AssetBundle::openFile(dir / "b2", error);
    ASSERT_TRUE(b1 && b2);
    // The name set here is the one that get and unload are given below. Both bundles take the same
    // hash, so the name alone tells them apart.
    b1->setIdentity("b1", kHash);
    b2->setIdentity("b2", kHash);
    EXPECT_FALSE(Resources::exists("texts/only.txt"));
    AssetBundles::add(b1);
    EXPECT_EQ(Resources::readText("texts/hello.txt"), "from b1");
    // Backslashes and "." segments are normalised before the lookup, so these spellings reach the
    // entry stored as texts/only.txt.
    EXPECT_EQ(Resources::readText("texts\\only.txt"), "only");
    EXPECT_TRUE(Resources::exists("texts/./only.txt"));
    EXPECT_EQ(Resources::readText("texts/other.txt"), "other");
    // Both bundles hold texts/hello.txt, and the one added last wins. Unloading b2 uncovers b1's
    // copy, and unloading the rest uncovers the loose file, so nothing of a lower layer is lost
    // while it is hidden.
    AssetBundles::add(b2);
    EXPECT_EQ(Resources::readText("texts/hello.txt"), "from b2");
    EXPECT_EQ(AssetBundles::get("b1"), b1);
    AssetBundles::unload("b2");
    EXPECT_EQ(Resources::readText("texts/hello.txt"), "from b1");
    AssetBundles::unloadAll();
    EXPECT_EQ(Resources::readText("texts/hello.txt"), "loose");
    EXPECT_FALSE(Resources::exists("texts/only.txt"));
    EXPECT_FALSE(AssetBundles::get("b1"));
}

TEST(Uri, PathsBecomeFileUrisAndBack) {
    // Escaping works on UTF-8 bytes: Đ is two bytes and becomes two escapes, ồ is three and
    // becomes three. Slashes stay, while a percent sign, question mark or hash in a path is
    // escaped so that it cannot be read as URI syntax.
    EXPECT_EQ(Uri::absolute("/home/a b/Đồ/AssetBundles/"), "file:///home/a%20b/%C4%90%E1%BB%93/AssetBundles/");
    EXPECT_EQ(Uri::absolute("/x/100%/a?b#c"), "file:///x/100%25/a%3Fb%23c");
    EXPECT_EQ(Uri::absolute("https://127.0.0.1:8443/AssetBundles"), "https://127.0.0.1:8443/AssetBundles");
    EXPECT_EQ(Uri::absolute("http://h/a b"), "http://h/a%20b");
    // A relative path is resolved against the working directory. The joined path is built without
    // a trailing slash, so the one expected at the end shows that the input's own slash is kept.
    EXPECT_EQ(Uri::absolute("rel/dir/"), "file://" + Uri::escapePath((Paths::workingDirectory() / "rel/dir").generic_string()) + "/");
    EXPECT_EQ(Uri::toFilePath("file:///home/a%20b/%C4%90%E1%BB%93"), fs::path("/home/a b/Đồ"));
    EXPECT_EQ(Uri::toFilePath("file://localhost/x"), fs::path("/x"));
    // In turn: another scheme, another host, an escape cut short, an escape that is not
    // hexadecimal, an encoded zero byte, and a query. Each must give no path rather than a partly
    // decoded one.
    for (const char* bad : {"http://h/x", "file://other/x", "file:///a%2", "file:///a%zz", "file:///a%00b", "file:///a?q"})
        EXPECT_FALSE(Uri::toFilePath(bad)) << bad;
    // A single letter before the colon is a drive, not a scheme.
    EXPECT_FALSE(Uri::hasScheme("C:/x"));
    EXPECT_EQ(Uri::scheme("HTTPS://x"), "https");
}
