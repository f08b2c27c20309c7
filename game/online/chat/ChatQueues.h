#pragma once
// What the chat client's socket threads hand to the main thread: one queue per received kind,
// all under one lock. The receive handlers hold this object (not the component), so a handler
// that runs while the component goes away still appends to live queues; the component disposes
// its client before it lets go of them.
//
// Each queue keeps at most `maxPerQueue` items (kMaxPerQueue unless a benchmark raises it before
// the client connects); a further one drops the oldest of its queue, and the drops are counted (the
// caller logs them).
#include <atomic>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>

#include "game/online/chat/ChatRecords.h"

struct ChatQueues {
    static constexpr std::size_t kMaxPerQueue = 256;

    std::size_t maxPerQueue = kMaxPerQueue;
    std::mutex queueLock;
    std::deque<ChatData> queueChatData;
    std::deque<helpRequestData> queueHelpRequest;
    std::deque<removeHelpButtonData> queueRemoveHelpButton;
    std::deque<helpReceivedData> queueOnHelpReceived;
    std::size_t dropped = 0;

    std::atomic<bool> everConnected{false};

    // Appends under the lock; returns the number dropped so far when this append dropped one,
    // else 0.
    template <class T>
    std::size_t push(std::deque<T>& queue, T item) {
        std::lock_guard lock(queueLock);
        queue.push_back(std::move(item));
        if (queue.size() <= maxPerQueue) return 0;
        queue.pop_front();
        return ++dropped;
    }
    // Tests for an item and removes it, in one step under the lock.
    template <class T>
    std::optional<T> take(std::deque<T>& queue) {
        std::lock_guard lock(queueLock);
        if (queue.empty()) return std::nullopt;
        T item = std::move(queue.front());
        queue.pop_front();
        return item;
    }
    std::size_t size() {
        std::lock_guard lock(queueLock);
        return queueChatData.size() + queueHelpRequest.size() + queueRemoveHelpButton.size() + queueOnHelpReceived.size();
    }
};
