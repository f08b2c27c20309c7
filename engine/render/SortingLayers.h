#pragma once
// The order of the sorting layers, back to front. Renderers name their layer; drawing sorts by the
// layer's place in this table, then by the renderer's sortingOrder. The table starts as just
// "Default"; the application sets the project's table from assets/build.json ("sortingLayers").
// A name missing from the table counts as "Default" (warned once per name).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class SortingLayers {
public:
    // Replaces the table. "Default" is added at the front when the list does not hold it.
    static void setLayers(std::vector<std::string> backToFront);
    static const std::vector<std::string>& layers();
    // The layer's place (0 = furthest back). Changes with every setLayers; renderers cache it
    // against `revision()`.
    static int indexOf(std::string_view name);
    static std::uint32_t revision();
};

}  // namespace eng
