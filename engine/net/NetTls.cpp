/*
 * Keeps one process-wide CA path and a counter behind one mutex; setting the path bumps the
 * counter, so readers can notice a change.
 */
#include "engine/net/NetTls.h"

#include <mutex>

namespace eng {
namespace {
std::mutex mutex;
std::filesystem::path extraCa;
unsigned gen = 0;
}  // namespace

void NetTls::setExtraCaFile(std::filesystem::path path) {
    std::lock_guard lock(mutex);
    extraCa = std::move(path);
    ++gen;
}

unsigned NetTls::generation() {
    std::lock_guard lock(mutex);
    return gen;
}

std::filesystem::path NetTls::extraCaFile() {
    std::lock_guard lock(mutex);
    return extraCa;
}

}  // namespace eng
