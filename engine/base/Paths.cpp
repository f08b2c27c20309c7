#include "engine/base/Paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <system_error>

#include "engine/base/Log.h"

#ifndef BASEKEEP_SOURCE_ASSETS
// Used when the build defines no path. It is relative, so it then depends on the working
// directory.
#define BASEKEEP_SOURCE_ASSETS "assets"
#endif

namespace fs = std::filesystem;

namespace eng {
namespace {

struct PathState {
    std::mutex mutex;
    fs::path assets;
    fs::path canonicalAssetsOf;  // the root whose real path is kept in canonicalAssets
    fs::path canonicalAssets;
    fs::path data;
    fs::path exe;
};

struct MountState {
    std::vector<std::pair<std::string, std::shared_ptr<ResourceMount>>> list;  // searched from the back
};

MountState& mounts() {
    static MountState m;
    return m;
}

PathState& paths() {
    static PathState s;
    return s;
}

fs::path findAssets(const fs::path& exe) {
    if (const char* env = std::getenv("BASEKEEP_ASSETS_DIR"); env && *env) return fs::path(env);
    std::error_code ec;
    if (!exe.empty()) {
        fs::path dir = fs::absolute(exe, ec).parent_path();
        for (int up = 0; up < 3 && !dir.empty(); ++up) {
            if (fs::is_regular_file(dir / "assets" / "build.json", ec)) return dir / "assets";
            dir = dir.parent_path();
        }
    }
    return fs::path(BASEKEEP_SOURCE_ASSETS);
}

}  // namespace

void Paths::setAssetsRoot(fs::path root) {
    std::lock_guard lock(paths().mutex);
    paths().assets = std::move(root);
}

const fs::path& Paths::assetsRoot() {
    PathState& s = paths();
    std::lock_guard lock(s.mutex);
    // An empty path means not decided yet, so setting an empty root makes the next call search
    // again.
    if (s.assets.empty()) s.assets = findAssets(s.exe);
    return s.assets;
}

void Paths::setExecutable(fs::path exe) {
    std::lock_guard lock(paths().mutex);
    paths().exe = std::move(exe);
}

void Paths::setDataDir(fs::path dir) {
    std::lock_guard lock(paths().mutex);
    paths().data = std::move(dir);
}

fs::path Paths::dataDir() {
    PathState& s = paths();
    fs::path dir;
    {
        std::lock_guard lock(s.mutex);
        if (s.data.empty()) {
            // The first variable that is set and not empty wins; an empty one counts as unset.
            if (const char* env = std::getenv("BASEKEEP_DATA_DIR"); env && *env) {
                s.data = env;
            } else if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
                s.data = fs::path(xdg) / "basekeep";
            } else if (const char* home = std::getenv("HOME"); home && *home) {
                s.data = fs::path(home) / ".local" / "share" / "basekeep";
            } else {
                s.data = fs::path("basekeep-data");
            }
        }
        dir = s.data;
    }
    // Done on each call, so a deleted directory comes back. A failure is not reported here; the
    // path is returned all the same and the caller meets the error when using it.
    std::error_code ec;
    fs::create_directories(dir, ec);
    return dir;
}

fs::path Paths::workingDirectory() {
    std::error_code ec;
    fs::path p = fs::current_path(ec);
    return ec ? fs::path() : p;
}

void Resources::mount(const std::string& key, std::shared_ptr<ResourceMount> source) {
    auto& l = mounts().list;
    std::erase_if(l, [&](const auto& e) { return e.first == key; });
    if (source) l.emplace_back(key, std::move(source));
}

void Resources::unmount(const std::string& key) { mount(key, nullptr); }
void Resources::unmountAll() { mounts().list.clear(); }

std::shared_ptr<ResourceMount> Resources::mountFor(std::string_view relative) {
    auto& l = mounts().list;
    if (l.empty()) return nullptr;
    auto norm = normalise(relative);
    if (!norm) return nullptr;
    for (auto it = l.rbegin(); it != l.rend(); ++it)
        if (it->second->contains(*norm)) return it->second;
    return nullptr;
}

// Rebuilds the path from its parts using text alone: "a\\b/../c.png" becomes "a/c.png". Names that
// are absolute, climb above the start or come out empty, such as "." or "a/..", give nullopt.
std::optional<std::string> Resources::normalise(std::string_view relative) {
    std::string p(relative);
    for (char& c : p)
        if (c == '\\') c = '/';
    // System calls end a path at a zero byte, so a name containing one would open something other
    // than what was checked.
    if (p.empty() || p.front() == '/' || p.find('\0') != std::string::npos) return std::nullopt;
    if (p.size() >= 2 && p[1] == ':') return std::nullopt;  // "C:..."
    std::vector<std::string> parts;
    std::size_t start = 0;
    // For "a/b" `start` goes 0, 2, 4 and stops past the size of 3. A trailing slash gives one
    // more, empty part, which is dropped.
    while (start <= p.size()) {
        std::size_t end = p.find('/', start);
        if (end == std::string::npos) end = p.size();
        std::string part = p.substr(start, end - start);
        if (part == "..") {
            // Nothing is left to step back from, so this ".." would leave the root.
            if (parts.empty()) return std::nullopt;
            parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(std::move(part));
        }
        start = end + 1;
    }
    if (parts.empty()) return std::nullopt;
    std::string out;
    for (const auto& part : parts) {
        if (!out.empty()) out += '/';
        out += part;
    }
    return out;
}

namespace {

// Whether `path` is `root` or lies under it (both real paths).
bool under(const std::string& path, const std::string& root) {
    return path.compare(0, root.size(), root) == 0 && (path.size() == root.size() || path[root.size()] == '/');
}

// The assets root's real path, worked out once per root rather than on every lookup (a scene
// load reads dozens of files). Only a success is kept, so a root that cannot be resolved is
// tried again next time; a root re-pointed elsewhere under the same name fails closed (its files
// no longer lie under the kept real path).
fs::path canonicalAssetsRoot(const fs::path& root, std::error_code& ec) {
    PathState& s = paths();
    {
        std::lock_guard lock(s.mutex);
        if (!s.canonicalAssets.empty() && s.canonicalAssetsOf == root) return s.canonicalAssets;
    }
    fs::path canon = fs::weakly_canonical(root, ec);
    if (ec) return {};
    std::lock_guard lock(s.mutex);
    s.canonicalAssetsOf = root;
    s.canonicalAssets = canon;
    return canon;
}

}  // namespace

std::optional<fs::path> Resources::resolve(std::string_view relative) {
    auto norm = normalise(relative);
    if (!norm) {
        Log::warning("resource path refused: \"" + std::string(relative) + "\"");
        return std::nullopt;
    }
    const fs::path& root = Paths::assetsRoot();
    fs::path full = root / *norm;
    std::error_code rootEc, fullEc;
    // A link inside assets/ must not lead out of it. When the real path cannot be worked out (a
    // link loop, a folder that cannot be searched) the check fails closed: the path is refused.
    fs::path canonRoot = canonicalAssetsRoot(root, rootEc);
    fs::path canonFull = fs::weakly_canonical(full, fullEc);
    if (rootEc || fullEc) {
        Log::warning("resource path refused: \"" + std::string(relative) + "\": its real path cannot be resolved (" +
                     (rootEc ? rootEc : fullEc).message() + ")");
        return std::nullopt;
    }
    if (!under(canonFull.native(), canonRoot.native())) {
        Log::warning("resource path refused: \"" + std::string(relative) + "\"");
        return std::nullopt;
    }
    return full;
}

bool Resources::exists(std::string_view relative) {
    auto p = normalise(relative);
    if (!p) return false;
    if (mountFor(*p)) return true;
    std::error_code ec;
    auto full = resolve(relative);
    return full && fs::is_regular_file(*full, ec);
}

std::optional<fs::path> Resources::find(std::string_view relative, const std::vector<std::string>& extensions) {
    // The order of the extensions is the order of preference: "hit" with ".ogg" and ".wav" gives
    // hit.ogg when both exist. A refused candidate ends the search instead of moving on to the
    // next extension.
    for (const auto& ext : extensions) {
        std::string candidate = std::string(relative) + ext;
        if (!normalise(candidate)) return std::nullopt;
        std::error_code ec;
        auto full = resolve(candidate);
        if (!full) return std::nullopt;
        if (fs::is_regular_file(*full, ec)) return full;
    }
    return std::nullopt;
}

namespace {

// The rest of an open regular file, read in one go at its size (it may still grow or shrink
// while read) into a string or a byte vector; closes the descriptor.
template <class Buffer>
std::optional<Buffer> readOpenFile(int fd, std::size_t size) {
    Buffer text;
    text.resize(size);
    std::size_t got = 0;
    for (;;) {
        if (got == text.size()) text.resize(text.size() + 4096);  // grown since the fstat, or at the end
        const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    text.resize(got);
    return text;
}

// A regular file opened for reading without blocking (a FIFO or a folder is never read): the
// descriptor and its size, or -1.
int openRegular(const fs::path& full, std::size_t& size) {
    const int fd = ::open(full.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    size = static_cast<std::size_t>(st.st_size);
    return fd;
}

// The real path of an open file, from the kernel (one call, and it is the file being read, not
// one swapped in between a check and the open); nothing without /proc.
std::optional<std::string> realPathOf(int fd) {
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char buf[4096];
    const ssize_t n = ::readlink(link, buf, sizeof buf);
    if (n <= 0 || static_cast<std::size_t>(n) >= sizeof buf || buf[0] != '/') return std::nullopt;
    return std::string(buf, static_cast<std::size_t>(n));
}

}  // namespace

// A loose file of assets/, texts and bytes alike: opened first, then checked where the open file
// really lies: the same rule as resolve (only a regular file; a link inside assets/ must not lead
// out of it) for one system call instead of a walk of the path, which a scene load paid for each
// of its files.
namespace {
template <class Buffer>
std::optional<Buffer> readLoose(std::string_view relative) {
    auto norm = Resources::normalise(relative);
    if (!norm) {
        Log::warning("resource path refused: \"" + std::string(relative) + "\"");
        return std::nullopt;
    }
    const fs::path root = Paths::assetsRoot();
    std::size_t size = 0;
    const int fd = openRegular(root / *norm, size);
    if (fd < 0) return std::nullopt;
    std::error_code ec;
    const fs::path canonRoot = canonicalAssetsRoot(root, ec);
    const auto real = realPathOf(fd);
    if (ec || !real) {  // no /proc, or the root's real path unknown: the walk of the path decides
        ::close(fd);
        auto full = Resources::resolve(relative);
        if (!full) return std::nullopt;
        const int again = openRegular(*full, size);
        if (again < 0) return std::nullopt;
        return readOpenFile<Buffer>(again, size);
    }
    if (!under(*real, canonRoot.native())) {
        ::close(fd);
        Log::warning("resource path refused: \"" + std::string(relative) + "\"");
        return std::nullopt;
    }
    return readOpenFile<Buffer>(fd, size);
}
}  // namespace

std::optional<std::string> Resources::readText(std::string_view relative) {
    if (auto m = mountFor(relative)) {
        auto bytes = m->read(*normalise(relative));
        if (!bytes) return std::nullopt;
        return std::string(bytes->begin(), bytes->end());
    }
    return readLoose<std::string>(relative);
}

std::optional<std::vector<unsigned char>> Resources::readBytes(std::string_view relative) {
    if (auto m = mountFor(relative)) return m->read(*normalise(relative));
    return readLoose<std::vector<unsigned char>>(relative);
}

std::optional<std::string> Resources::readFile(const fs::path& full) {
    std::size_t size = 0;
    const int fd = openRegular(full, size);
    if (fd < 0) return std::nullopt;
    return readOpenFile<std::string>(fd, size);
}

}  // namespace eng
