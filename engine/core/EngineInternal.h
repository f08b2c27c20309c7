#pragma once
// The engine core's private state and the operations its files share (not for game code).
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Core.h"

namespace eng {

// A scene's root objects, in order. Each root knows its slot, so removing one nulls that slot
// instead of shifting the rest; the holes are squeezed out (the order kept) once they are many,
// and before the order is read or changed by index. Iteration skips the holes.
class RootList {
public:
    class iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = GameObject*;
        using difference_type = std::ptrdiff_t;
        using pointer = GameObject* const*;
        using reference = GameObject* const&;
        iterator() = default;
        iterator(GameObject* const* at, GameObject* const* end) : at_(at), end_(end) { skip(); }
        reference operator*() const { return *at_; }
        iterator& operator++() {
            ++at_;
            skip();
            return *this;
        }
        iterator operator++(int) {
            iterator old = *this;
            ++*this;
            return old;
        }
        bool operator==(const iterator& o) const { return at_ == o.at_; }

    private:
        void skip() {
            while (at_ != end_ && !*at_) ++at_;
        }
        GameObject* const* at_ = nullptr;
        GameObject* const* end_ = nullptr;
    };

    iterator begin() const { return {slots_.data(), slots_.data() + slots_.size()}; }
    iterator end() const { return {slots_.data() + slots_.size(), slots_.data() + slots_.size()}; }
    bool empty() const { return live_ == 0; }
    std::size_t size() const { return live_; }
    GameObject* back() const { return slots_.empty() ? nullptr : slots_.back(); }  // no hole is last

    // Slots by index, holes (null) included; for loops that let roots be added as they go.
    std::size_t slotCount() const { return slots_.size(); }
    GameObject* slot(std::size_t i) const { return slots_[i]; }

    void push_back(GameObject* g);
    void remove(GameObject& g);
    void clear();
    std::vector<GameObject*> toVector() const { return {begin(), end()}; }
    // The roots without holes, for moves by index; call reindex() after changing it.
    std::vector<GameObject*>& dense() {
        squeeze();
        return slots_;
    }
    void reindex();

private:
    void squeeze();
    std::vector<GameObject*> slots_;
    std::size_t live_ = 0;
};

struct SceneData {
    std::string name;
    RootList roots;
    bool loaded = false;
    bool persistent = false;
    bool tearingDown = false;  // being destroyed as a whole: roots are not erased one by one
    int buildIndex = -1;
};

namespace detail {
struct RoutineRecord {
    std::uint64_t id = 0;
    Component* owner = nullptr;
    std::string name;
    Routine::Handle root;
    std::coroutine_handle<> leaf;
    WaitRequest wait;
    bool waiting = false;
    bool running = false;
    bool stopRequested = false;
    bool failed = false;
    bool finished = false;
    int issuedFrame = 0;
    std::uint64_t issuedTick = 0;
    double target = 0;
};
}  // namespace detail

enum ListIndex : int { kUpdateList = 0, kFixedList = 1, kLateList = 2 };

struct World {
    World();

    // Scenes: `loaded` in load order; `active` receives new objects.
    std::vector<std::unique_ptr<SceneData>> loaded;
    SceneData persistent;
    SceneData* active = nullptr;

    // Per-frame callback lists (entries are nulled on removal and compacted before each pass).
    std::vector<Component*> lists[3];
    bool listDirty[3] = {false, false, false};
    std::vector<Component*> pendingStart;
    std::vector<Component*> spareStartBatch;  // capacity kept between frames' start passes

    struct DelayedDestroy {
        double due;
        Ref<Object> target;
    };
    std::vector<DelayedDestroy> destroyQueue;
    std::vector<Object*> graveyard;  // destroyed objects whose memory is released at the end of the frame

    // Clocks.
    double time = 0, unscaledTime = 0, realtime = 0, fixedTime = 0;
    float deltaTime = 0, unscaledDeltaTime = 0;
    float timeScale = 1, fixedDeltaTime = 0.02f, maximumDeltaTime = 1.0f / 3.0f;
    int frame = 0;
    int targetFrameRate = -1;
    bool inFixedStep = false;
    bool inFrame = false;
    bool quitRequested = false;
    std::uint64_t tick = 0;  // counts routine phases, to order waits against phases

    struct Hook {
        HookId id;
        // Shared, so a pass can hold on to a hook that removes itself without copying the function.
        std::shared_ptr<const std::function<void()>> fn;
    };
    std::vector<Hook> hooks[5];
    std::vector<HookId> spareHookIds;  // capacity kept between hook passes
    std::vector<Hook> resetHooks;
    HookId nextHook = 1;

    // Routines, in start order. Finished records stay listed (and allocated) until the list is
    // compacted: at the end of each routine phase, and between phases once they are many.
    std::vector<std::unique_ptr<detail::RoutineRecord>> routines;
    std::unordered_map<std::uint64_t, detail::RoutineRecord*> routineById;
    std::uint64_t nextRoutine = 1;
    std::size_t finishedRoutines = 0;  // finished records still in `routines`
    int routinePhaseDepth = 0;
    int routineWalkDepth = 0;  // walks over a component's own records in progress (no compaction then)

    std::size_t objectCount = 0;

    // Installed by engine/data's SceneManager: the frame's scene-load stage and its reset.
    std::function<void()> sceneStage;
    std::function<void()> sceneReset;
};

// The process's one world; made on first use and never destroyed, so objects stay valid through
// static teardown. Inline: it is on every activation's path.
inline World& world() {
    static World* const w = new World();
    return *w;
}

// Operations shared by the core's files (and engine/data's loader).
class SpillSpace;      // GameObject.cpp: room for long component lists during an activation change
class ChangedObjects;  // GameObject.cpp: the objects an activation change flipped, parents first

struct EngineAccess {
    // Private state, for the core's own helpers.
    static std::int32_t* listPos(Component& c) { return c.listPos_; }
    static bool& startQueued(Component& c) { return c.startQueued_; }
    static bool& live(Component& c) { return c.live_; }
    static bool& started(Component& c) { return c.started_; }
    static bool& destroyQueued(Component& c) { return c.destroyQueued_; }
    static std::uint32_t& routines(Component& c) { return c.routines_; }
    static std::vector<detail::RoutineRecord*>& routineRecords(Component& c) { return c.routineRecords_; }
    static bool& destroyQueued(GameObject& g) { return g.destroyQueued_; }
    static SceneData*& scene(GameObject& g) { return g.scene_; }
    static std::int32_t& rootSlot(GameObject& g) { return g.rootSlot_; }

    // Creation. A detached object belongs to no scene (or to one that is not loaded): no callbacks
    // run until it is attached to a loaded scene.
    static GameObject* newObject(std::string name, SceneData* scene);
    static Component* newComponent(GameObject& g, const TypeInfo& type);  // no callbacks
    static void setParentRaw(GameObject& child, GameObject* parent, SceneData* sceneIfRoot);
    static void setSceneRecursive(GameObject& g, SceneData* scene);
    static void removeFromParentOrScene(GameObject& g);

    // Activation.
    static void refreshHierarchy(GameObject& g);  // recomputes activeInHierarchy and runs callbacks
    static bool parentActive(const GameObject& g);
    // Flips activeInHierarchy below a changing object, parents first, and lists the flipped objects.
    static void markSubtree(GameObject& o, bool want, ChangedObjects& changed);
    // Runs one object's awake/onEnable (want) or onDisable and routine stops, its flag already set.
    // `spill` holds copies of component lists too long for the stack (leased only when needed).
    static void switchObject(GameObject& o, bool want, SpillSpace& spill);
    static void enableComponent(Component& c);
    static void disableComponent(Component& c);
    static void enableNow(Component& c);   // the same, inlined into GameObject.cpp's activation
    static void disableNow(Component& c);
    static void addToLists(Component& c);
    static void removeFromLists(Component& c);
    static void removePendingStart(Component& c);

    // Destruction.
    static void destroyNow(GameObject& g);
    static void destroyNow(Component& c);
    static void freeDetached(GameObject& g);  // never-activated objects: no callbacks
    static void flushGraveyard();

    // Callbacks, with exceptions caught and logged.
    template <class F>
    static void guarded(Component& c, const char* what, F&& f) {
        try {
            f();
        } catch (...) {
            reportException(c, what);
        }
    }
    static void reportException(const Component& c, const char* what);

    // Cloning.
    using RemapTable = std::unordered_map<const Object*, Object*>;
    static void copyFields(Component& dst, const Component& src);
    static void remapRefs(Component& c, const RemapTable& table);
    static void remapValue(const ValueType& t, void* value, const RemapTable& table);

    // Scenes: `next` becomes the only loaded scene; the old scenes' objects are destroyed (with
    // callbacks), then the new scene's objects are activated.
    static void replaceScenes(std::unique_ptr<SceneData> next);
    // Moves a detached root into the active scene (or under `parent`) and activates it.
    static void attachDetached(GameObject& root, Transform* parent);

    // Routines.
    static void stopRoutinesOf(Component& c);
    static void runRoutinePhase(int phase);  // 0 fixed step, 1 frame, 2 end of frame
    static void clearRoutines();
};

}  // namespace eng
