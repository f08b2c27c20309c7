#pragma once
// A generic object pool: idle objects are kept for reuse instead of being destroyed and made again.
//
//   ObjectPool<Effect*> pool(create, onGet, onRelease, onDestroy, /*collectionCheck*/ true,
//                            /*defaultCapacity*/ 10, /*maxSize*/ 3);
//   Effect* e = pool.get();   // the most recently released idle object, or a new one
//   pool.release(e);          // kept idle while fewer than maxSize are idle, destroyed otherwise
//
// - get(): takes the newest idle object, or calls `create`; then calls `onGet` on it.
// - release(obj): calls `onRelease`, then keeps the object idle when fewer than `maxSize` objects are
//   idle; otherwise calls `onDestroy` and forgets it (countAll drops by one).
// - collectionCheck: releasing an object that is already idle is a caller's bug. The pool logs an
//   error and ignores that release (no callback runs, release() returns false), so a game with such a
//   bug keeps running and keeps its pool consistent. The check compares with operator== over the idle
//   objects (weak handles to a live object compare by handle); for handles and pointers it first
//   reads a count of idle objects in the release's bucket, so the usual release (not idle) costs
//   one read.
// - defaultCapacity only reserves room for that many idle objects; nothing is made in advance.
// - maxSize below 1 is refused at construction (std::invalid_argument): such a pool could keep nothing.
// - forget(): an object that get() handed out is gone for good (destroyed behind the pool's back)
//   and will never be released: the pool stops counting it (countAll drops by one, no callback).
// - clear() destroys every idle object through `onDestroy`; objects in use stay counted and can still
//   be released. The destructor calls no callback (the callbacks' targets may already be gone while
//   their owner is being destroyed); call clear() first when idle objects need destroying.
// - Callbacks may be empty, except `create`. Main thread only.
// - A pool on a hot path can take its callbacks as one object instead of four std::functions
//   (`ObjectPool<T, Hooks>(hooks, collectionCheck, defaultCapacity, maxSize)`): a Hooks type has
//   `T create()`, `void onGet(T&)`, `void onRelease(T&)` and `void onDestroy(T&)`, called directly
//   (and inlined where the compiler can) rather than through a type-erased function each.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/base/Log.h"

namespace eng {

// The default callbacks of an ObjectPool: four std::functions, any of them empty but `create`.
template <class T>
struct PoolFunctions {
    using Create = std::function<T()>;
    using Action = std::function<void(T&)>;
    Create create_;
    Action onGet_, onRelease_, onDestroy_;

    T create() { return create_(); }
    void onGet(T& obj) {
        if (onGet_) onGet_(obj);
    }
    void onRelease(T& obj) {
        if (onRelease_) onRelease_(obj);
    }
    void onDestroy(T& obj) {
        if (onDestroy_) onDestroy_(obj);
    }
};

template <class T, class Hooks = PoolFunctions<T>>
class ObjectPool {
public:
    using Create = typename PoolFunctions<T>::Create;
    using Action = typename PoolFunctions<T>::Action;

    explicit ObjectPool(Create create, Action onGet = {}, Action onRelease = {}, Action onDestroy = {},
                        bool collectionCheck = true, int defaultCapacity = 10, int maxSize = 10000)
        requires std::is_same_v<Hooks, PoolFunctions<T>>
        : ObjectPool(checkedCreate(std::move(create), std::move(onGet), std::move(onRelease), std::move(onDestroy)),
                     collectionCheck, defaultCapacity, maxSize) {}

    ObjectPool(Hooks hooks, bool collectionCheck, int defaultCapacity, int maxSize)
        : hooks_(std::move(hooks)),
          collectionCheck_(collectionCheck),
          defaultCapacity_(defaultCapacity),
          maxSize_(maxSize) {
        if (maxSize < 1) throw std::invalid_argument("ObjectPool: maxSize must be at least 1, got " + std::to_string(maxSize));
        if (defaultCapacity < 0) throw std::invalid_argument("ObjectPool: defaultCapacity must not be negative");
        idle_.reserve(static_cast<std::size_t>(std::min(defaultCapacity, maxSize)));
    }

    ObjectPool(const ObjectPool&) = delete;
    ObjectPool& operator=(const ObjectPool&) = delete;

    T get() {
        T obj = [&] {
            if (idle_.empty()) {
                T made = hooks_.create();
                ++countAll_;
                return made;
            }
            return popIdle();
        }();
        hooks_.onGet(obj);
        return obj;
    }

    // False when the release was refused as a double release.
    bool release(T obj) {
        if (collectionCheck_ && isIdle(obj)) {
            Log::error("ObjectPool: releasing an object that is already in the pool; ignored");
            return false;
        }
        // An object this pool never handed out is adopted, so the counts stay consistent.
        if (countActive() <= 0) ++countAll_;
        hooks_.onRelease(obj);
        if (countInactive() < maxSize_) {
            pushIdle(std::move(obj));
        } else {
            hooks_.onDestroy(obj);
            --countAll_;
        }
        return true;
    }

    void forget() {
        if (countActive() > 0) --countAll_;
    }

    void clear() {
        std::vector<T> idle = std::move(idle_);
        idle_.clear();
        std::fill(std::begin(idleBuckets_), std::end(idleBuckets_), 0u);
        countAll_ -= static_cast<int>(idle.size());
        for (auto& obj : idle) hooks_.onDestroy(obj);
    }

    int countAll() const { return countAll_; }
    int countActive() const { return countAll_ - countInactive(); }
    int countInactive() const { return static_cast<int>(idle_.size()); }
    int maxSize() const { return maxSize_; }
    int defaultCapacity() const { return defaultCapacity_; }
    bool collectionCheck() const { return collectionCheck_; }

private:
    static PoolFunctions<T> checkedCreate(Create create, Action onGet, Action onRelease, Action onDestroy) {
        if (!create) throw std::invalid_argument("ObjectPool: a create callback is required");
        return PoolFunctions<T>{std::move(create), std::move(onGet), std::move(onRelease), std::move(onDestroy)};
    }

    // Weak handles (Ref) and pointers are counted by bucket as they go idle and come out, so the
    // double-release check of a release (the usual case: not idle) reads one counter; only when
    // another idle object shares the bucket does it compare with the idle objects.
    static constexpr std::size_t kBuckets = 64;
    static constexpr bool kIsHandle = requires(const T& r) { r.handleIndex(); r.handleGeneration(); r.get(); };
    static constexpr bool kBucketed = kIsHandle || std::is_pointer_v<T>;
    static std::size_t bucketOf(const T& obj) {
        if constexpr (std::is_pointer_v<T>)
            return (reinterpret_cast<std::uintptr_t>(obj) >> 4) % kBuckets;
        else if constexpr (kBucketed)
            return obj.handleIndex() % kBuckets;
        else
            return 0;
    }
    void countIdle(const T& obj, int by) {
        if constexpr (kBucketed) idleBuckets_[bucketOf(obj)] += static_cast<std::uint32_t>(by);
    }
    void pushIdle(T&& obj) {
        countIdle(obj, 1);
        idle_.push_back(std::move(obj));
    }
    T popIdle() {
        T top = std::move(idle_.back());
        idle_.pop_back();
        countIdle(top, -1);
        return top;
    }

    bool isIdle(const T& obj) const {
        // Weak handles (Ref): a live object has exactly one handle, so a live one is idle only
        // under the same handle, which compares without looking either up.
        if constexpr (kIsHandle) {
            if (obj.get()) {
                if (idleBuckets_[bucketOf(obj)] == 0) return false;
                for (const T& i : idle_)
                    if (i.handleIndex() == obj.handleIndex() && i.handleGeneration() == obj.handleGeneration())
                        return true;
                return false;
            }
        } else if constexpr (kBucketed) {
            if (idleBuckets_[bucketOf(obj)] == 0) return false;
        }
        if constexpr (requires(const T& a, const T& b) { bool(a == b); })
            return std::find(idle_.begin(), idle_.end(), obj) != idle_.end();
        return false;
    }

    Hooks hooks_;
    bool collectionCheck_;
    int defaultCapacity_;
    int maxSize_;
    int countAll_ = 0;
    std::vector<T> idle_;
    std::uint32_t idleBuckets_[kBuckets] = {};  // idle objects by bucket (handles and pointers)
};

}  // namespace eng
