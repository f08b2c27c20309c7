/*
 * Keeps the ordered table of layer names and finds a name's place by linear search. Each
 * replacement of the table raises the revision, which tells callers that a place they cached is
 * out of date.
 */
#include "engine/render/SortingLayers.h"

#include <algorithm>
#include <set>

#include "engine/base/Log.h"

namespace eng {
namespace {

struct Table {
    std::vector<std::string> layers{"Default"};
    std::set<std::string, std::less<>> warned;
    std::uint32_t revision = 1;
};

Table& table() {
    static Table t;
    return t;
}

}  // namespace

void SortingLayers::setLayers(std::vector<std::string> backToFront) {
    Table& t = table();
    // indexOf falls back on "Default", so it must be present. A list of Back, Front becomes
    // Default, Back, Front, with places 0, 1 and 2.
    if (std::find(backToFront.begin(), backToFront.end(), "Default") == backToFront.end())
        backToFront.insert(backToFront.begin(), "Default");
    t.layers = std::move(backToFront);
    // A name still missing from the new table is reported once more.
    t.warned.clear();
    ++t.revision;
}

const std::vector<std::string>& SortingLayers::layers() { return table().layers; }

int SortingLayers::indexOf(std::string_view name) {
    Table& t = table();
    for (std::size_t i = 0; i < t.layers.size(); ++i)
        if (t.layers[i] == name) return static_cast<int>(i);
    // An empty name falls back without a warning.
    if (!name.empty() && t.warned.find(name) == t.warned.end()) {
        t.warned.emplace(name);
        Log::warning("sorting layer \"" + std::string(name) + "\" is not in the table; drawing it as Default");
    }
    // Searched for, because the given list may hold "Default" at a place other than 0.
    auto it = std::find(t.layers.begin(), t.layers.end(), "Default");
    return static_cast<int>(it - t.layers.begin());
}

std::uint32_t SortingLayers::revision() { return table().revision; }

}  // namespace eng
