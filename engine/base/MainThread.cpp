/*
 * Collects callables from other threads under a mutex and runs them in posting order on the thread
 * that drains. The same mutex guards the main thread's identity.
 */
#include "engine/base/MainThread.h"

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/base/Log.h"

namespace eng {
namespace {

struct Queue {
    std::mutex mutex;
    std::vector<std::function<void()>> items;
    std::thread::id main{};
    bool bound = false;
};

Queue& queue() {
    static Queue q;
    return q;
}

}  // namespace

void MainThread::post(std::function<void()> work) {
    if (!work) return;
    Queue& q = queue();
    std::lock_guard lock(q.mutex);
    q.items.push_back(std::move(work));
}

std::size_t MainThread::drain() {
    Queue& q = queue();
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard lock(q.mutex);
        if (!q.bound) {
            q.main = std::this_thread::get_id();
            q.bound = true;
        }
        // Takes the whole batch and leaves an empty queue. The tasks then run without the lock, so
        // a task may post more work without deadlock or disturbing this loop.
        batch.swap(q.items);
    }
    for (auto& w : batch) {
        // A standard exception is logged and the rest of the batch still runs; the task that threw
        // is counted in the result.
        try {
            w();
        } catch (const std::exception& e) {
            Log::error(std::string("main-thread task threw: ") + e.what());
        }
    }
    return batch.size();
}

std::size_t MainThread::pending() {
    Queue& q = queue();
    std::lock_guard lock(q.mutex);
    return q.items.size();
}

void MainThread::bindToCurrentThread() {
    Queue& q = queue();
    std::lock_guard lock(q.mutex);
    q.main = std::this_thread::get_id();
    q.bound = true;
}

bool MainThread::isMainThread() {
    Queue& q = queue();
    std::lock_guard lock(q.mutex);
    // Until a thread is bound, every caller is told it is the main thread.
    return !q.bound || q.main == std::this_thread::get_id();
}

}  // namespace eng
