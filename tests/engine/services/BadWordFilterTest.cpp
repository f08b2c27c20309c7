// The bad-word filter: whole-word matching after folding (case, NFC/NFD, zero-width marks),
// prefixes and several-word entries, source selection, hostile input, and the shipped lists.
#include <gtest/gtest.h>

#include <string>

#include "engine/base/Log.h"
#include "engine/services/BadWordFilter.h"

using eng::BadWordFilter;

namespace {

BadWordFilter sample() {
    BadWordFilter f;
    f.addWords("en", {"ass", "fuck*", "son of a bitch", "  ", "#not-a-comment-here"});
    f.addWords("vi", {"lồn", "vãi cặc"});
    return f;
}

}  // namespace

TEST(BadWordFilterTest, MatchesWholeWordsAfterFolding) {
    BadWordFilter f = sample();
    struct Case {
        const char* text;
        bool bad;
    } cases[] = {
        {"", false},
        {"hello there", false},
        {"you ass", true},
        {"ASS!", true},
        {"a class act", false},             // inside a word: no match
        {"assassin", false},
        {"fucking hell", true},             // prefix entry
        {"unfuck", false},                  // prefixes anchor at the word's start
        {"son   of a--bitch", true},        // several words, any separators
        {"son of a", false},
        {"đồ l\xe1\xbb\x93n", true},        // NFC
        {"đồ lo\xcc\x82\xcc\x80n", true},   // the same in NFD
        {"L\xe1\xbb\x92N", true},           // upper case
        {"a\xe2\x80\x8bss", true},          // zero-width space inside the word
        {"a\xc2\xadss", true},              // soft hyphen
        {"va\xcc\x83i c\xe1\xba\xb7" "c", true},  // NFD first word of a two-word entry
        {"lon", false},                     // diacritics matter in Vietnamese
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(f.contains(c.text), c.bad);
    }
}

TEST(BadWordFilterTest, SourcesRestrictTheSearch) {
    BadWordFilter f = sample();
    EXPECT_TRUE(f.contains("ass", {"en"}));
    EXPECT_FALSE(f.contains("ass", {"vi"}));
    EXPECT_TRUE(f.contains("lồn", {"vi", "en"}));
    eng::Log::clear();
    EXPECT_FALSE(f.contains("ass", {"xx"}));
    EXPECT_TRUE(eng::Log::containsPart("no word list named \"xx\""));
    EXPECT_EQ(f.sources(), (std::vector<std::string>{"en", "vi"}));
}

TEST(BadWordFilterTest, HostileInputNeverThrows) {
    BadWordFilter f = sample();
    std::string invalid = "\xff\xfe" "ass\xc3";  // stray bytes separate words, the word still found
    EXPECT_TRUE(f.contains(invalid));
    EXPECT_FALSE(f.contains(std::string("\0\0\0", 3)));
    EXPECT_TRUE(f.contains(std::string("x\0ass", 5)));
    std::string big(100 * 1024, 'a');
    EXPECT_FALSE(f.contains(big));
    big += " ass";
    EXPECT_TRUE(f.contains(big));
    std::string marks = "a";
    for (int i = 0; i < 5000; ++i) marks += "\xcc\x81";  // one letter with thousands of marks
    EXPECT_FALSE(f.contains(marks));
}

TEST(BadWordFilterTest, ShippedListsCoverBothLanguages) {
    EXPECT_TRUE(eng::containsBadWord("what the FUCK"));
    EXPECT_TRUE(eng::containsBadWord("đồ óc chó"));
    EXPECT_TRUE(eng::containsBadWord("vãi lồn", {"vi"}));
    EXPECT_FALSE(eng::containsBadWord("Xin chào các bạn, chơi vui nhé!"));
    EXPECT_FALSE(eng::containsBadWord("Good game, well played. Classic assassin move"));
    EXPECT_GE(BadWordFilter::shared()->sources().size(), 2u);
}
