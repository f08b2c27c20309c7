#pragma once
// Whole-file writes that never leave a torn file behind.
#include <filesystem>
#include <string>
#include <string_view>

namespace eng {

// Writes `bytes` to `path` through a temporary file in the same folder ("<name>.tmp"): the temporary
// file is written in full, flushed to disk (fsync), renamed over `path`, and the folder is synced so
// that the rename itself survives a power cut. A reader therefore sees either the old contents or the
// new ones, never a mix. On failure `path` keeps its old contents, the temporary file is removed,
// the result is false and `error` (when given) says which step failed and why. New files are
// created readable and writable by the owner only. A stale temporary file (or a link in its place)
// is replaced, never written through.
bool writeFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                         std::string* error = nullptr);

// Fault injection for tests: every following write fails at the given step, as a full disk or a
// crash would, until it is set back to None. `PartialWrite` writes half the bytes to the temporary
// file and then fails.
enum class AtomicWriteFault { None, Open, PartialWrite, Sync, Rename };
void setAtomicWriteFaultForTests(AtomicWriteFault fault);

}  // namespace eng
