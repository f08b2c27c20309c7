/*
 * Checks the key derivation, hashing, hex, GUID and UTF-16 helpers, each on its own with no shared
 * state. Known inputs are compared with fixed outputs, and the random GUIDs are checked for shape
 * and repeats.
 */
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>

#include "engine/services/Crypto.h"

using namespace eng;
using namespace std::string_literals;

TEST(Crypto, Pbkdf2HmacSha1MatchesPublishedVectors) {
    struct Case {
        // These are std::string and not const char* because one case has zero bytes inside: the s
        // suffix keeps all 9 bytes of "pass\0word". Lengths 25 and 16 matter too, since SHA-1
        // yields 20 bytes: one needs a second block, the other cuts the first short.
        std::string password, salt;
        int iterations;
        std::size_t length;
        const char* hex;
    };
    // RFC 6070 (the 16777216-iteration vector is left out for time).
    const Case cases[] = {
        {"password", "salt", 1, 20, "0C8F3569888F28555F1932429C21D7EF468CC74C"},
        {"password", "salt", 2, 20, "EA2AE9D11CA3B1BD03FC1E171440BBAFDAC4A33C"},
        {"password", "salt", 4096, 20, "4B1C0F64B4E1AC208BD70B3CC21A0C3054156920"},
        {"passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096, 25,
         "3D2EEC4FE41C849B80C8D83662C0E44A8B291A964CF2F07038"},
        {"pass\0word"s, "sa\0lt"s, 4096, 16, "56FA6AA75548099DCC37D7F03425E0C3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hex);
        // The final 0 lifts the minimum salt length; with the default, the 4-byte "salt" would
        // throw, as the next test shows.
        EXPECT_EQ(toHexUpper(pbkdf2HmacSha1(c.password, c.salt, c.iterations, c.length, 0)), c.hex);
    }
}

TEST(Crypto, Pbkdf2RefusesShortSaltsAndBadParameters) {
    EXPECT_THROW(pbkdf2HmacSha1("password", "salt", 1, 20), std::invalid_argument);
    // Seven bytes, one below the limit; the 8-byte salt two lines down is accepted.
    EXPECT_THROW(pbkdf2HmacSha1("password", "1234567", 1, 20), std::invalid_argument);
    EXPECT_THROW(pbkdf2HmacSha1("password", "", 1, 20), std::invalid_argument);
    EXPECT_EQ(pbkdf2HmacSha1("password", "12345678", 1, 20).size(), 20u) << "8 bytes is enough";
    // The salt is counted in bytes: four two-byte letters make eight.
    EXPECT_NO_THROW(pbkdf2HmacSha1("", "ữữữữ", 1, 20));
    // The salt is long enough here, so the refusal comes from the zero iteration count, and below
    // from the zero length.
    EXPECT_THROW(pbkdf2HmacSha1("password", "12345678", 0, 20), std::invalid_argument);
    EXPECT_THROW(pbkdf2HmacSha1("password", "12345678", 1, 0), std::invalid_argument);
}

TEST(Crypto, Sha1AndHex) {
    EXPECT_EQ(toHexUpper(sha1("abc")), "A9993E364706816ABA3E25717850C26C9CD0D89D");
    EXPECT_EQ(toHexUpper(sha1("")), "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709");
    // Small values keep their leading zero: 0x0f gives "0F", so there are two digits per byte.
    const std::uint8_t bytes[] = {0x00, 0x0f, 0xa0, 0xff};
    EXPECT_EQ(toHexUpper(bytes), "000FA0FF");
}

TEST(Crypto, GuidsAreVersion4TextAndDistinct) {
    // xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx, lower-case hex, y one of 8 9 a b.
    auto wellFormed = [](const std::string& g) {
        if (g.size() != 36) return false;
        for (std::size_t i = 0; i < g.size(); ++i) {
            bool dash = i == 8 || i == 13 || i == 18 || i == 23;
            // Catches both a missing dash and a dash in the wrong place.
            if (dash != (g[i] == '-')) return false;
            if (!dash && std::string("0123456789abcdef").find(g[i]) == std::string::npos) return false;
        }
        return g[14] == '4' && std::string("89ab").find(g[19]) != std::string::npos;
    };
    std::set<std::string> seen;
    for (int i = 0; i < 100; ++i) {
        std::string g = newGuid();
        ASSERT_TRUE(wellFormed(g)) << g;
        seen.insert(g);
    }
    EXPECT_EQ(seen.size(), 100u);
}

TEST(Crypto, Utf8ToUtf16) {
    struct Case {
        std::string in;
        std::u16string out;
    };
    // In the malformed rows each bad byte yields its own U+FFFD: the three bytes of the encoded
    // surrogate give three. The last literal is split because "\xFFb" would be read as one hex
    // escape.
    const Case cases[] = {
        {"", u""},
        {"A", u"A"},
        {"ữ", u"\u1EEF"},
        {"\xF0\x9F\x98\x80", u"\U0001F600"},      // a surrogate pair
        {"a\xC3", u"a\uFFFD"},                     // cut short
        {"\xC0\xAF", u"\uFFFD\uFFFD"},             // overlong
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},   // an encoded surrogate
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // past U+10FFFF
        {"\xFF" "b", u"\uFFFDb"},
    };
    for (const auto& c : cases) EXPECT_EQ(utf8ToUtf16(c.in), c.out) << c.in;
}
