/*
 * Collects debug lines in one shared list while recording is on, and drops them otherwise.
 */
#include "game/shared/DebugDraw.h"

namespace {
bool g_recording = false;
std::vector<DebugDraw::Line>& lines() {
    static std::vector<DebugDraw::Line> l;
    return l;
}
}  // namespace

void DebugDraw::DrawLine(const eng::Vec3& from, const eng::Vec3& to, const eng::Color& color) {
    if (g_recording) lines().push_back({from, to, color});
}

void DebugDraw::setRecording(bool on) { g_recording = on; }
bool DebugDraw::recording() { return g_recording; }
// This is the live list, not a copy: later lines and clear change what the caller sees.
const std::vector<DebugDraw::Line>& DebugDraw::recorded() { return lines(); }
void DebugDraw::clear() { lines().clear(); }
