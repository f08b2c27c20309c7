/*
 * Replaces a file's contents in one step: the bytes go to a sibling temporary file, which takes
 * the target's name only after it has been written, flushed and closed. A failure once that file
 * exists removes it, and the target is untouched until the rename. A process-wide fault setting,
 * read once per write, lets tests force a failure at a chosen step.
 */
#include "engine/services/AtomicFile.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace eng {
namespace {

std::atomic<AtomicWriteFault> g_fault{AtomicWriteFault::None};

bool fail(std::string* error, std::string what, int err) {
    if (error) *error = std::move(what) + (err ? ": " + std::string(std::strerror(err)) : std::string());
    return false;
}

bool writeAll(int fd, const char* data, std::size_t size) {
    // write() may take fewer bytes than asked, so the loop moves on by what was accepted; a call
    // interrupted by a signal (EINTR) is repeated.
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

void setAtomicWriteFaultForTests(AtomicWriteFault fault) { g_fault.store(fault); }

bool writeFileAtomically(const std::filesystem::path& path, std::string_view bytes, std::string* error) {
    const AtomicWriteFault fault = g_fault.load();
    std::filesystem::path tmp = path;
    tmp += ".tmp";
    const std::string tmpName = tmp.string();

    // A temporary file left by a crash (or anything else in its place) is replaced, never written through.
    if (fault != AtomicWriteFault::Open) ::unlink(tmpName.c_str());
    int fd = fault == AtomicWriteFault::Open
                 ? -1
                 : ::open(tmpName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return fail(error, "cannot create " + tmpName, fault == AtomicWriteFault::Open ? EIO : errno);

    // Takes the error number by value, so the close and unlink calls here cannot change the reason
    // that is reported.
    auto abandon = [&](std::string what, int err) {
        ::close(fd);
        ::unlink(tmpName.c_str());
        return fail(error, std::move(what), err);
    };

    if (fault == AtomicWriteFault::PartialWrite) {
        writeAll(fd, bytes.data(), bytes.size() / 2);
        return abandon("cannot write " + tmpName, ENOSPC);
    }
    if (!writeAll(fd, bytes.data(), bytes.size())) return abandon("cannot write " + tmpName, errno);
    if (fault == AtomicWriteFault::Sync || ::fsync(fd) != 0)
        return abandon("cannot flush " + tmpName, fault == AtomicWriteFault::Sync ? EIO : errno);
    // `abandon` does not fit here, because the descriptor has already been handed to close() and
    // must not be closed twice. errno is copied before unlink() can overwrite it.
    if (::close(fd) != 0) {
        int err = errno;
        ::unlink(tmpName.c_str());
        return fail(error, "cannot close " + tmpName, err);
    }
    if (fault == AtomicWriteFault::Rename || ::rename(tmpName.c_str(), path.c_str()) != 0) {
        int err = fault == AtomicWriteFault::Rename ? EIO : errno;
        ::unlink(tmpName.c_str());
        return fail(error, "cannot rename " + tmpName + " to " + path.string(), err);
    }
    // Make the rename durable too. A folder that cannot be opened or synced (some file systems refuse)
    // does not undo a write that has already replaced the file.
    std::filesystem::path dir = path.parent_path();
    // A bare file name has an empty parent path, which means the current folder.
    if (dir.empty()) dir = ".";
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

}  // namespace eng
