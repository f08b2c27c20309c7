#pragma once
// Counts allocations made through operator new, to show that a steady pass makes none. Include it
// in one benchmark file only, before any other header: it replaces the global operator new and
// delete of that executable. (GCC warns about the free() inside the replaced operator delete
// wherever it inlines it, judged where the library's allocator is written, so the warning is
// turned off before the library headers come in; the pairing is ours and correct.)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

inline std::atomic<std::uint64_t> g_allocations{0};
void* operator new(std::size_t n) {
    ++g_allocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
__attribute__((noinline)) void operator delete(void* p) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete(void* p, std::size_t) noexcept { std::free(p); }
