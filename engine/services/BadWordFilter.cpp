/*
 * Decides whether a text holds an entry of one or more word lists. Entries and texts take the same
 * route: broken bytes are replaced, the text is folded, then it is cut into words, so both sides
 * can be compared byte for byte. Loading fills a set of whole entries and a set of prefixes per
 * source, along with the longest sizes seen, which later bound the search. A process-wide instance
 * is built under a lock and handed out as const, so checks read the lists without locking.
 */
#include "engine/services/BadWordFilter.h"

#include <utf8proc.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>

#include "engine/base/Log.h"
#include "engine/base/Paths.h"

namespace eng {

namespace {

// U+FFFD, for example, takes three of the four bytes and returns n = 3.
void appendUtf8(std::string& out, utf8proc_int32_t cp) {
    utf8proc_uint8_t buf[4];
    auto n = utf8proc_encode_char(cp, buf);
    out.append(reinterpret_cast<const char*>(buf), static_cast<std::size_t>(n));
}

// Valid UTF-8 with every bad byte replaced by U+FFFD.
std::string sanitise(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    auto* p = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
    utf8proc_ssize_t left = static_cast<utf8proc_ssize_t>(text.size());
    while (left > 0) {
        utf8proc_int32_t cp = 0;
        utf8proc_ssize_t n = utf8proc_iterate(p, left, &cp);
        // Stepping a single byte finds the next valid sequence again: a three-byte character cut
        // to two bytes gives two U+FFFD, and the text after it survives.
        if (n <= 0 || cp < 0) {
            appendUtf8(out, 0xFFFD);
            ++p;
            --left;
            continue;
        }
        if (cp == 0) appendUtf8(out, 0xFFFD);  // NUL would end utf8proc's work early
        else out.append(reinterpret_cast<const char*>(p), static_cast<std::size_t>(n));
        p += n;
        left -= n;
    }
    return out;
}

// Relies on utf8proc numbering its categories with letters, marks and numbers side by side, from
// LU to NO. Marks count so that a letter with a combining mark that has no composed form stays in
// one word.
bool isWordChar(utf8proc_int32_t cp) {
    auto cat = utf8proc_category(cp);
    return cat >= UTF8PROC_CATEGORY_LU && cat <= UTF8PROC_CATEGORY_NO;
}

std::string joinWords(const std::vector<std::string_view>& w, std::size_t from, std::size_t count) {
    std::string s;
    for (std::size_t i = 0; i < count; ++i) {
        if (i) s.push_back(' ');
        s.append(w[from + i]);
    }
    return s;
}

}  // namespace

std::string BadWordFilter::fold(std::string_view text) {
    std::string clean = sanitise(text);
    if (clean.empty()) return clean;
    // utf8proc_map allocates the result with malloc, so it is released with free on both paths.
    // When mapping fails, the cleaned but unfolded text is returned.
    utf8proc_uint8_t* out = nullptr;
    auto n = utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(clean.data()), static_cast<utf8proc_ssize_t>(clean.size()),
                          &out, static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE | UTF8PROC_CASEFOLD | UTF8PROC_IGNORE));
    if (n < 0 || !out) {
        std::free(out);
        return clean;
    }
    std::string folded(reinterpret_cast<const char*>(out), static_cast<std::size_t>(n));
    std::free(out);
    return folded;
}

// The views point into the caller's buffer, so the folded string must outlive the result; never
// pass a temporary and keep the views.
std::vector<std::string_view> BadWordFilter::words(std::string_view folded) {
    std::vector<std::string_view> w;
    auto* base = reinterpret_cast<const utf8proc_uint8_t*>(folded.data());
    utf8proc_ssize_t size = static_cast<utf8proc_ssize_t>(folded.size());
    utf8proc_ssize_t pos = 0, start = -1;
    while (pos < size) {
        utf8proc_int32_t cp = 0;
        utf8proc_ssize_t n = utf8proc_iterate(base + pos, size - pos, &cp);
        // Treats an undecodable byte as a separator and still moves on by one, so the loop ends
        // for input that was not folded first.
        if (n <= 0) n = 1, cp = 0xFFFD;
        bool word = isWordChar(cp);
        if (word && start < 0) start = pos;
        if (!word && start >= 0) {
            w.emplace_back(folded.data() + start, static_cast<std::size_t>(pos - start));
            start = -1;
        }
        pos += n;
    }
    if (start >= 0) w.emplace_back(folded.data() + start, static_cast<std::size_t>(size - start));
    return w;
}

void BadWordFilter::addWords(const std::string& source, const std::vector<std::string>& entries) {
    List& list = lists_[source];
    for (const std::string& raw : entries) {
        // Trailing blanks go first so that the star is seen: "abc* \r" becomes "abc*", then the
        // prefix "abc". Leading blanks need no care, since splitting into words drops them.
        std::string_view e = raw;
        bool prefix = false;
        while (!e.empty() && (e.back() == ' ' || e.back() == '\t' || e.back() == '\r')) e.remove_suffix(1);
        if (!e.empty() && e.back() == '*') {
            prefix = true;
            e.remove_suffix(1);
        }
        std::string folded = fold(e);
        auto w = words(folded);
        if (w.empty()) continue;
        if (prefix && w.size() == 1) {
            list.prefixes.insert(std::string(w[0]));
            list.maxPrefixBytes = std::max(list.maxPrefixBytes, w[0].size());
            list.maxWords = std::max<std::size_t>(list.maxWords, 1);
            continue;
        }
        // The star counts only for a single word; an entry of several words is stored whole,
        // without it.
        std::string joined = joinWords(w, 0, w.size());
        list.maxEntryBytes = std::max(list.maxEntryBytes, joined.size());
        list.entries.insert(std::move(joined));
        list.maxWords = std::max(list.maxWords, w.size());
    }
}

bool BadWordFilter::loadFolder(const std::filesystem::path& dir) {
    std::error_code ec;
    std::filesystem::directory_iterator it(dir, ec), end;
    if (ec) return false;
    std::vector<std::filesystem::path> files;
    for (; it != end; it.increment(ec)) {
        if (ec) break;
        if (it->path().extension() == ".txt") files.push_back(it->path());
    }
    // Directory order is unspecified; sorting makes the load order, and that of any warnings,
    // repeatable.
    std::sort(files.begin(), files.end());
    for (const auto& f : files) {
        std::ifstream in(f, std::ios::binary);
        if (!in) {
            Log::warning("BadWordFilter: cannot read " + f.string());
            continue;
        }
        std::vector<std::string> entries;
        std::string line;
        while (std::getline(in, line)) {
            // Only a '#' in the first column skips a line. A line holding just a carriage return
            // passes here and is dropped later, as it has no words.
            if (line.empty() || line[0] == '#') continue;
            entries.push_back(line);
        }
        addWords(f.stem().string(), entries);
    }
    return true;
}

bool BadWordFilter::listContains(const List& list, const std::vector<std::string_view>& w) const {
    if (!list.prefixes.empty()) {
        std::string probe;
        for (std::string_view word : w) {
            // Lengths are bytes and may cut a character in half; such a probe matches nothing,
            // because stored prefixes end on whole characters.
            for (std::size_t len = 1; len <= word.size() && len <= list.maxPrefixBytes; ++len) {
                probe.assign(word.substr(0, len));
                if (list.prefixes.count(probe)) return true;
            }
        }
    }
    if (list.entries.empty()) return false;
    std::string probe;
    // Tries each run of n neighbouring words. With the sole entry "bad word" (maxWords 2,
    // maxEntryBytes 8), "a bad word" fails for n = 1, then "a bad" misses and "bad word" matches.
    for (std::size_t n = 1; n <= list.maxWords && n <= w.size(); ++n) {
        for (std::size_t i = 0; i + n <= w.size(); ++i) {
            probe.clear();
            // Stops joining once the probe is longer than the longest entry; the size test below
            // then rejects it without hashing.
            for (std::size_t k = 0; k < n && probe.size() <= list.maxEntryBytes; ++k) {
                if (k) probe.push_back(' ');
                probe.append(w[i + k]);
            }
            if (probe.size() <= list.maxEntryBytes && list.entries.count(probe)) return true;
        }
    }
    return false;
}

bool BadWordFilter::contains(std::string_view text, const std::vector<std::string>& sources) const noexcept {
    try {
        if (text.empty() || lists_.empty()) return false;
        std::string folded = fold(text);
        auto w = words(folded);
        if (w.empty()) return false;
        if (sources.empty()) {
            for (const auto& [name, list] : lists_)
                if (listContains(list, w)) return true;
            return false;
        }
        for (const std::string& s : sources) {
            auto it = lists_.find(s);
            if (it == lists_.end()) {
                // The set is shared by all filters and threads, hence its own mutex; insert
                // reports true only the first time a name is seen.
                static std::mutex warnedMutex;
                static std::set<std::string> warned;
                std::lock_guard lock(warnedMutex);
                if (warned.insert(s).second) Log::warning("BadWordFilter: no word list named \"" + s + "\"");
                continue;
            }
            if (listContains(it->second, w)) return true;
        }
        return false;
    } catch (...) {
        return false;
    }
}

std::vector<std::string> BadWordFilter::sources() const {
    std::vector<std::string> out;
    for (const auto& [name, list] : lists_) out.push_back(name);
    return out;
}

// Counts after folding, so entries that fold alike count once within a source but again in each
// other source.
std::size_t BadWordFilter::wordCount() const {
    std::size_t n = 0;
    for (const auto& [name, list] : lists_) n += list.entries.size() + list.prefixes.size();
    return n;
}

std::shared_ptr<const BadWordFilter> BadWordFilter::shared() {
    static std::mutex m;
    static std::shared_ptr<const BadWordFilter> current;
    static std::filesystem::path loadedFor;
    // Held through loading, so threads arriving together wait for one load instead of each doing
    // their own.
    std::lock_guard lock(m);
    const std::filesystem::path& root = Paths::assetsRoot();
    if (current && loadedFor == root) return current;
    auto f = std::make_shared<BadWordFilter>();
    if (auto dir = Resources::resolve("badwords"); !dir || !f->loadFolder(*dir))
        Log::warning("BadWordFilter: no word lists under " + (root / "badwords").string());
    // An empty filter is kept too, so a missing folder is not searched again until the root
    // changes. Callers holding the previous pointer keep their lists alive.
    current = std::move(f);
    loadedFor = root;
    return current;
}

// Needs its own try block because building the shared filter can throw before contains is reached.
bool containsBadWord(std::string_view text, const std::vector<std::string>& sources) {
    try {
        return BadWordFilter::shared()->contains(text, sources);
    } catch (...) {
        return false;
    }
}

}  // namespace eng
