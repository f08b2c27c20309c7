#pragma once
// The bad-word filter: does a text contain a word of the given word lists (sources), or of any
// list when none are given.
//
// - Word lists are `assets/badwords/<source>.txt`: one entry per line, UTF-8; blank lines and
//   lines starting with '#' are skipped. An entry is one word or several words ("vãi lồn"); an
//   entry ending in '*' matches every word that starts with it ("fuck*" matches "fucking").
// - Matching is by whole words, so "class" does not match "ass". A word is a run of letters,
//   marks and digits (Unicode categories L, M, N); everything else separates words. An entry of
//   several words matches those words in a row, whatever separates them.
// - Text and entries are folded the same way before comparing (utf8proc): composed (NFC, so NFD
//   input matches), case-folded, and without default-ignorable characters (zero-width space and
//   joiners, soft hyphen, BOM), which therefore cannot split a word. Invalid UTF-8 bytes become
//   U+FFFD, which separates words.
// - `contains` never throws; an empty text has no bad word. A source name that has no list is
//   skipped with a warning (once per name).
// - `containsBadWord` uses the lists under the current assets root, loaded on first use and again
//   when the root changes. Any thread.
#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace eng {

class BadWordFilter {
public:
    // Adds entries to a source (made when missing). Empty entries are skipped.
    void addWords(const std::string& source, const std::vector<std::string>& words);
    // Loads every "<source>.txt" of a folder; false when the folder cannot be read.
    bool loadFolder(const std::filesystem::path& dir);

    bool contains(std::string_view text, const std::vector<std::string>& sources = {}) const noexcept;

    std::vector<std::string> sources() const;
    std::size_t wordCount() const;

    // The folding described above (NFC, case fold, ignorables dropped, invalid bytes U+FFFD).
    static std::string fold(std::string_view text);
    // The words of a folded text, in order.
    static std::vector<std::string_view> words(std::string_view folded);

    // The lists under assets/badwords of the current assets root.
    static std::shared_ptr<const BadWordFilter> shared();

private:
    struct List {
        std::unordered_set<std::string> entries;   // folded words joined by one blank
        std::unordered_set<std::string> prefixes;  // folded single words of entries ending in '*'
        std::size_t maxWords = 0;
        std::size_t maxPrefixBytes = 0;
        std::size_t maxEntryBytes = 0;
    };
    bool listContains(const List& list, const std::vector<std::string_view>& words) const;

    std::map<std::string, List> lists_;
};

bool containsBadWord(std::string_view text, const std::vector<std::string>& sources = {});

}  // namespace eng
