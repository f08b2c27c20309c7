/*
 * Holds one process-wide atomic switch that starts at the compile-time default; flipping it leaves
 * the reported build default unchanged.
 */
#include "engine/base/DebugTools.h"

#include <atomic>

namespace eng {

namespace {
#ifdef BASEKEEP_DEBUG_TOOLS
constexpr bool kBuilt = true;
#else
constexpr bool kBuilt = false;
#endif
std::atomic<bool> g_enabled{kBuilt};
}  // namespace

bool DebugTools::enabled() { return g_enabled.load(); }
void DebugTools::setEnabled(bool on) { g_enabled.store(on); }
bool DebugTools::builtWithDebugTools() { return kBuilt; }

}  // namespace eng
