// GameObjects: creation, activation, components, lookup and destruction.
#include "engine/core/GameObject.h"

#include <algorithm>
#include <optional>

#include "engine/base/Log.h"
#include "engine/core/EngineInternal.h"

namespace eng {

namespace {

// Appends `g` before its descendants, depth first, so a parent always precedes its children: A
// with children B (child C) and D gives A, B, C, D. `destroyNow` depends on this for its
// parents-first callbacks.
void collectSubtree(GameObject& g, std::vector<GameObject*>& out) {
    out.push_back(&g);
    for (Transform* t : g.transform().children()) collectSubtree(t->gameObject(), out);
}

// `sceneName` returns a reference, so the name given for an object without a scene needs storage
// that outlives the call.
const std::string kNoScene;

}  // namespace

// ---------------------------------------------------------------- creation

GameObject::GameObject(std::string name)
    : Object(ObjectKind::GameObject), name_(std::move(name)), transform_(this) {
    // Counted up here but down in `freeDetached`, not in the destructor: an object waiting in the
    // graveyard still holds memory but is no longer counted.
    world().objectCount++;
}

// The object owns the components still in its list. One destroyed on its own was erased from the
// list by `destroyNow(Component&)` and is deleted through the graveyard, so nothing is deleted
// twice.
GameObject::~GameObject() {
    for (Component* c : components_) delete c;
    components_.clear();
}

// ---------------------------------------------------------------- scene roots

void RootList::push_back(GameObject* g) {
    EngineAccess::rootSlot(*g) = static_cast<std::int32_t>(slots_.size());
    slots_.push_back(g);
    ++live_;
}

void RootList::remove(GameObject& g) {
    std::int32_t& at = EngineAccess::rootSlot(g);
    if (at < 0) return;  // not listed (already removed)
    if (static_cast<std::size_t>(at) < slots_.size() && slots_[static_cast<std::size_t>(at)] == &g) {
        slots_[static_cast<std::size_t>(at)] = nullptr;
        --live_;
    } else {
        // Not in the slot it knows (it was listed again while a scene went down): look for it.
        for (GameObject*& s : slots_)
            if (s == &g) {
                s = nullptr;
                --live_;
            }
    }
    at = -1;
    while (!slots_.empty() && !slots_.back()) slots_.pop_back();  // so back() is a root
    const std::size_t holes = slots_.size() - live_;
    if (holes > std::max<std::size_t>(64, slots_.size() / 2)) squeeze();
}

void RootList::clear() {
    slots_.clear();
    live_ = 0;
}

void RootList::squeeze() {
    if (slots_.size() == live_) return;
    std::erase(slots_, nullptr);
    reindex();
}

void RootList::reindex() {
    for (std::size_t i = 0; i < slots_.size(); ++i) EngineAccess::rootSlot(*slots_[i]) = static_cast<std::int32_t>(i);
    live_ = slots_.size();
}

// Runs no callbacks. With a null `scene` the object is in no root list, and the caller must link
// it before it can become active.
GameObject* EngineAccess::newObject(std::string name, SceneData* scene) {
    auto* g = new GameObject(std::move(name));
    g->scene_ = scene;
    if (scene) scene->roots.push_back(g);
    return g;
}

Component* EngineAccess::newComponent(GameObject& g, const TypeInfo& type) {
    Component* c = type.create();
    if (!c) {
        Log::error("Cannot create a component of type " + type.name() + " (abstract or not default-constructible)");
        return nullptr;
    }
    c->owner_ = &g;
    c->type_ = &type;
    g.components_.push_back(c);
    g.contactCallbacks_ |= type.contacts_;
    return c;
}

GameObject& GameObject::create(std::string name) { return create(std::move(name), nullptr); }

// The object is first made without a scene, so a child never enters the active scene's root list
// only to be taken out again. A null or dead parent makes it a root of the active scene.
GameObject& GameObject::create(std::string name, Transform* parent) {
    World& w = world();
    GameObject* g = EngineAccess::newObject(std::move(name), nullptr);
    if (parent && parent->alive()) {
        EngineAccess::setParentRaw(*g, &parent->gameObject(), nullptr);
    } else {
        g->scene_ = w.active;
        w.active->roots.push_back(g);
    }
    // Comes after linking, because the activation state is worked out from the parent or the
    // scene.
    EngineAccess::refreshHierarchy(*g);
    return *g;
}

// Every object keeps its own scene pointer, so moving a tree has to rewrite the pointer in all its
// descendants too.
void EngineAccess::setSceneRecursive(GameObject& g, SceneData* scene) {
    g.scene_ = scene;
    for (Transform* t : g.transform_.children_) setSceneRecursive(t->gameObject(), scene);
}

void EngineAccess::removeFromParentOrScene(GameObject& g) {
    Transform& t = g.transform_;
    ++Transform::changes_;
    if (t.parent_) {
        // From the back: the child removed is most often one of the last added.
        auto& sib = t.parent_->children_;
        auto it = std::find(sib.rbegin(), sib.rend(), &t);
        if (it != sib.rend()) sib.erase(std::next(it).base());
        t.parent_ = nullptr;
    } else if (g.scene_ && !g.scene_->tearingDown) {
        g.scene_->roots.remove(g);
    }
}

// Changes links and scene pointers only; a caller that needs the activation state updated calls
// `refreshHierarchy` afterwards. `sceneIfRoot` counts only when `parent` is null, since a child
// takes its parent's scene. `parent` must not lie inside `child`'s own subtree, or the recursive
// scene update would not end.
void EngineAccess::setParentRaw(GameObject& child, GameObject* parent, SceneData* sceneIfRoot) {
    removeFromParentOrScene(child);
    if (parent) {
        child.transform_.parent_ = &parent->transform_;
        parent->transform_.children_.push_back(&child.transform_);
        setSceneRecursive(child, parent->scene_);
    } else {
        setSceneRecursive(child, sceneIfRoot);
        if (sceneIfRoot) sceneIfRoot->roots.push_back(&child);
    }
}

// ---------------------------------------------------------------- activation

bool EngineAccess::parentActive(const GameObject& g) {
    // A child needs to look only one level up, because the parent's flag already sums up its
    // ancestors. A root depends on its scene being loaded, which keeps the objects of a scene
    // under construction inactive.
    if (const Transform* p = g.transform_.parent_) return p->gameObject().activeInHierarchy_;
    return g.scene_ && g.scene_->loaded;
}

namespace {

// The per-frame lists, spelled out for each of the three (the loop over them cost more than the
// work): a component enters the lists of the steps its type overrides, at the end, and leaves
// them by nulling its slot (the lists are compacted before their next pass). Forced inline: every
// enable and disable runs them, and as calls their entry and exit cost more than their work.
#if defined(__GNUC__)
#define ENG_HOT_INLINE inline __attribute__((always_inline))
#else
#define ENG_HOT_INLINE inline
#endif

ENG_HOT_INLINE void enterList(World& w, Component& c, std::int32_t* pos, int k) {
    if (pos[k] >= 0) return;
    auto& list = w.lists[k];
    pos[k] = static_cast<std::int32_t>(list.size());
    list.push_back(&c);
}

ENG_HOT_INLINE void enterLists(Component& c, const TypeInfo& type, std::int32_t* pos) {
    const bool* updates = type.updates_;
    if (!(updates[0] | updates[1] | updates[2])) return;  // most components have no per-frame step
    World& w = world();
    if (updates[0]) enterList(w, c, pos, 0);
    if (updates[1]) enterList(w, c, pos, 1);
    if (updates[2]) enterList(w, c, pos, 2);
}

ENG_HOT_INLINE void leaveList(World& w, const Component& c, std::int32_t* pos, int k) {
    const std::int32_t at = pos[k];
    if (at < 0) return;
    auto& list = w.lists[k];
    if (static_cast<std::size_t>(at) < list.size() && list[static_cast<std::size_t>(at)] == &c)
        list[static_cast<std::size_t>(at)] = nullptr;
    pos[k] = -1;
    w.listDirty[k] = true;
}

ENG_HOT_INLINE void leaveLists(const Component& c, std::int32_t* pos) {
    // The AND of the three positions is negative only when all three are: in no list.
    if ((pos[0] & pos[1] & pos[2]) < 0) return;
    World& w = world();
    leaveList(w, c, pos, 0);
    leaveList(w, c, pos, 1);
    leaveList(w, c, pos, 2);
}

}  // namespace

void EngineAccess::addToLists(Component& c) { enterLists(c, *c.type_, c.listPos_); }

void EngineAccess::removeFromLists(Component& c) { leaveLists(c, c.listPos_); }

void EngineAccess::removePendingStart(Component& c) {
    if (!c.startQueued_) return;
    // Queued at most once; once the queue has been handed to a start pass the slot holds another
    // component (or none), and the pass skips this one as it is no longer alive.
    auto& queue = world().pendingStart;
    const std::int32_t at = c.startPos_;
    if (at >= 0 && static_cast<std::size_t>(at) < queue.size() && queue[static_cast<std::size_t>(at)] == &c)
        queue[static_cast<std::size_t>(at)] = nullptr;
    c.startPos_ = -1;
    c.startQueued_ = false;
}

// Inline into the activation switch (every pooled spawn and return runs them per component);
// enableComponent and disableComponent are the same for the engine's other callers.
ENG_HOT_INLINE void EngineAccess::enableNow(Component& c) {
    c.live_ = true;
    enterLists(c, *c.type_, c.listPos_);
    if (!c.started_ && !c.startQueued_) {
        c.startQueued_ = true;
        auto& queue = world().pendingStart;
        c.startPos_ = static_cast<std::int32_t>(queue.size());
        queue.push_back(&c);
    }
    guarded(c, "onEnable", [&] { c.onEnable(); });
}

ENG_HOT_INLINE void EngineAccess::disableNow(Component& c) {
    c.live_ = false;
    leaveLists(c, c.listPos_);
    guarded(c, "onDisable", [&] { c.onDisable(); });
}

void EngineAccess::enableComponent(Component& c) { enableNow(c); }

void EngineAccess::disableComponent(Component& c) { disableNow(c); }

namespace {

// Working lists of one activation change. Callbacks may change activation again while a change
// runs, so each nesting level gets its own set; the sets keep their capacity, and a change in the
// steady state allocates nothing.
struct ActivationScratch {
    std::vector<Ref<GameObject>> changed;  // the subtree's objects whose activeInHierarchy flipped
    std::vector<Component*> components;    // a long component list, copied (see ComponentSnapshot)
};

// Hands out the scratch set of the current nesting level for the lifetime of the lease. The outer
// change uses set 0; a `setActive` called from one of its callbacks uses set 1 and returns it
// before the outer change goes on. Leases must therefore end in reverse order, which scope gives.
class ScratchLease {
public:
    ScratchLease() {
        // The pool grows only when nesting goes deeper than it ever has before.
        if (depth_ == pool_.size()) pool_.push_back(std::make_unique<ActivationScratch>());
        scratch_ = pool_[depth_++].get();
    }
    ~ScratchLease() {
        // `clear` drops the entries but keeps the capacity for the next lease.
        scratch_->changed.clear();
        scratch_->components.clear();
        --depth_;
    }
    ScratchLease(const ScratchLease&) = delete;
    ScratchLease& operator=(const ScratchLease&) = delete;
    ActivationScratch& operator*() const { return *scratch_; }

private:
    ActivationScratch* scratch_;
    static inline std::vector<std::unique_ptr<ActivationScratch>> pool_;  // addresses stay put as it grows
    static inline std::size_t depth_ = 0;
};

}  // namespace

// A component list too long for the stack is copied into a leased scratch set; most objects have
// a few components, so most activation changes lease nothing.
class SpillSpace {
public:
    SpillSpace() = default;
    explicit SpillSpace(ActivationScratch& scratch) : scratch_(&scratch) {}
    SpillSpace(const SpillSpace&) = delete;
    SpillSpace& operator=(const SpillSpace&) = delete;
    std::vector<Component*>& get() {
        if (!scratch_) {
            lease_.emplace();
            scratch_ = &**lease_;
        }
        return scratch_->components;
    }

private:
    ActivationScratch* scratch_ = nullptr;
    std::optional<ScratchLease> lease_;
};

// The objects of a changing subtree whose activeInHierarchy flipped, parents first, each by a
// weak handle (a callback may destroy one before its turn). Small subtrees (a pooled effect and
// its few children) are kept on the stack; a larger one continues in a leased working set.
class ChangedObjects {
public:
    ChangedObjects() = default;
    ChangedObjects(const ChangedObjects&) = delete;
    ChangedObjects& operator=(const ChangedObjects&) = delete;
    void add(GameObject& o) {
        if (size_ < kInline) {
            inline_[size_++] = {o.handleIndex(), o.handleGeneration()};
            return;
        }
        if (!lease_) lease_.emplace();
        (**lease_).changed.emplace_back(&o);
        ++size_;
    }
    std::size_t size() const { return size_; }
    GameObject* get(std::size_t i) const {
        if (i >= kInline) return (**lease_).changed[i - kInline].get();
        return static_cast<GameObject*>(detail::Handles::lookup(inline_[i].index, inline_[i].generation));
    }

private:
    static constexpr std::size_t kInline = 8;
    struct Handle {  // a Ref's handle, left uninitialised until added (no zeroing per change)
        std::uint32_t index, generation;
    };
    Handle inline_[kInline];
    std::size_t size_ = 0;
    std::optional<ScratchLease> lease_;
};

namespace {

// An object's components as they were before its callbacks ran (the callbacks may add or remove
// components). Short lists, the usual case, are copied onto the stack; longer ones into `spill`.
class ComponentSnapshot {
public:
    ComponentSnapshot(const std::vector<Component*>& from, SpillSpace& spill) : size_(from.size()) {
        if (size_ <= kInline) {
            for (std::size_t i = 0; i < size_; ++i) inline_[i] = from[i];
            data_ = inline_;
        } else {
            std::vector<Component*>& room = spill.get();
            room.assign(from.begin(), from.end());
            data_ = room.data();
        }
    }
    ComponentSnapshot(const ComponentSnapshot&) = delete;
    ComponentSnapshot& operator=(const ComponentSnapshot&) = delete;
    Component* const* begin() const { return data_; }
    Component* const* end() const { return data_ + size_; }

private:
    static constexpr std::size_t kInline = 8;
    std::size_t size_;
    Component* inline_[kInline];
    Component* const* data_;
};

}  // namespace

void EngineAccess::markSubtree(GameObject& o, bool want, ChangedObjects& changed) {
    if (want ? !o.activeSelf_ : !o.activeInHierarchy_) return;
    o.activeInHierarchy_ = want;
    changed.add(o);
    for (Transform* t : o.transform_.children_) markSubtree(t->gameObject(), want, changed);
}

ENG_HOT_INLINE void EngineAccess::switchObject(GameObject& o, bool want, SpillSpace& spill) {
    if (want) {
        for (Component* c : ComponentSnapshot(o.components_, spill)) {
            if (!o.activeInHierarchy_) break;
            if (!c->alive() || c->destroying_) continue;
            if (!c->awoken_) {
                c->awoken_ = true;
                guarded(*c, "awake", [c] { c->awake(); });
                // The awake may have destroyed the component or switched the object off.
                if (!c->alive() || c->destroying_ || !o.activeInHierarchy_) continue;
            }
            if (c->enabled_ && !c->live_) enableNow(*c);
        }
        return;
    }
    for (Component* c : ComponentSnapshot(o.components_, spill))
        if (c->alive() && c->live_) disableNow(*c);
    // Routines stop after every onDisable of the object has run; most objects have none.
    bool anyRoutines = false;
    for (Component* c : o.components_) anyRoutines |= c->routines_ != 0;
    if (!anyRoutines) return;
    for (Component* c : ComponentSnapshot(o.components_, spill))
        if (c->alive()) stopRoutinesOf(*c);
}

void EngineAccess::refreshHierarchy(GameObject& g) {
    bool want = g.activeSelf_ && parentActive(g);
    if (want == g.activeInHierarchy_) return;
    g.activeInHierarchy_ = want;
    if (g.transform_.children_.empty()) {  // a single object (a pooled effect, usually): no list to keep
        SpillSpace spill;
        if (!g.destroying_) switchObject(g, want, spill);
        return;
    }
    // Mark the whole changed subtree first, so callbacks see a consistent hierarchy.
    ChangedObjects changed;
    changed.add(g);
    for (Transform* t : g.transform_.children_) markSubtree(t->gameObject(), want, changed);
    SpillSpace spill;
    for (std::size_t i = 0; i < changed.size(); ++i) {
        GameObject* o = changed.get(i);
        if (o && !o->destroying_) switchObject(*o, want, spill);
    }
}

// The object's own setting is stored even under an inactive parent; `refreshHierarchy` then finds
// no change and runs no callbacks, and the setting takes effect once the parent becomes active.
// For an object being destroyed only the setting is recorded.
void GameObject::setActive(bool active) {
    if (!alive() || activeSelf_ == active) return;
    activeSelf_ = active;
    if (destroying_) return;
    EngineAccess::refreshHierarchy(*this);
}

void GameObject::setLayer(int layer) {
    if (layer < 0 || layer > 31) {
        Log::error("GameObject " + name_ + ": layer " + std::to_string(layer) + " is outside 0..31; refused");
        return;
    }
    layer_ = layer;
}

const std::string& GameObject::sceneName() const { return scene_ ? scene_->name : kNoScene; }
bool GameObject::isPersistent() const { return scene_ && scene_->persistent; }

// ---------------------------------------------------------------- components

Component* GameObject::addComponent(std::string_view typeName) {
    const TypeInfo* t = TypeRegistry::find(typeName);
    if (!t) {
        Log::error("addComponent: unknown component type \"" + std::string(typeName) + "\"");
        return nullptr;
    }
    return addComponent(*t);
}

// On an inactive object the component is only attached: `awoken_` stays false, and `switchObject`
// runs `awake` at the first activation. On an active one `awake` and, if enabled, `onEnable` run
// before this returns.
Component* GameObject::addComponent(const TypeInfo& type) {
    if (!alive() || destroying_) {
        Log::error("addComponent(" + type.name() + ") on a destroyed object");
        return nullptr;
    }
    Component* c = EngineAccess::newComponent(*this, type);
    if (!c) return nullptr;
    if (activeInHierarchy_) {
        // `awake` or `onEnable` may destroy the new component, so the result is read back through
        // the `Ref` and can be null even though creation succeeded.
        Ref<Component> r(c);
        c->awoken_ = true;
        EngineAccess::guarded(*c, "awake", [c] { c->awake(); });
        if (r && !c->destroying_ && c->enabled_ && !c->live_ && activeInHierarchy_) EngineAccess::enableComponent(*c);
        return r.get();
    }
    return c;
}

// Visits parents before children. Without `includeInactive`, an inactive object hides its whole
// subtree.
void GameObject::forEachInSubtree(const std::function<void(GameObject&)>& fn, bool includeInactive) {
    if (!includeInactive && !activeInHierarchy_) return;
    fn(*this);
    // Copied, because `fn` may add, remove or reparent children while the loop runs.
    auto kids = transform_.children_;
    for (Transform* t : kids) t->gameObject().forEachInSubtree(fn, includeInactive);
}

// ---------------------------------------------------------------- lookup

namespace {

template <class F>
bool walkActive(GameObject& g, F& fn) {  // false stops
    // Returning true skips this inactive subtree but lets the walk go on with its siblings.
    if (!g.activeInHierarchy()) return true;
    if (!fn(g)) return false;
    for (Transform* t : g.transform().children())
        if (!walkActive(t->gameObject(), fn)) return false;
    return true;
}

// Visits loaded scenes in load order, then persistent objects, so a first-match search prefers the
// loaded scenes. The root lists are walked in place: `fn` must not add or remove roots.
template <class F>
void walkAllActive(F fn) {
    World& w = world();
    for (auto& s : w.loaded)
        for (GameObject* r : s->roots)
            if (!walkActive(*r, fn)) return;
    for (GameObject* r : w.persistent.roots)
        if (!walkActive(*r, fn)) return;
}

// Empty pieces are dropped: "/a//b/" gives "a" and "b", and "/" gives nothing. The pieces are
// views into `p`, whose text must outlive them.
std::vector<std::string_view> splitPath(std::string_view p) {
    std::vector<std::string_view> parts;
    std::size_t i = 0;
    while (i <= p.size()) {
        std::size_t j = p.find('/', i);
        if (j == std::string_view::npos) j = p.size();
        if (j > i) parts.push_back(p.substr(i, j - i));
        i = j + 1;
    }
    return parts;
}

// Follows `parts` from index `from`, taking the first active child with the right name at each
// level, without going back to try a later sibling of the same name. When no parts are left it
// returns `g` itself.
GameObject* descendActive(GameObject* g, const std::vector<std::string_view>& parts, std::size_t from) {
    for (std::size_t k = from; g && k < parts.size(); ++k) {
        GameObject* next = nullptr;
        for (Transform* t : g->transform().children())
            if (t->gameObject().activeInHierarchy() && t->gameObject().name() == parts[k]) {
                next = &t->gameObject();
                break;
            }
        g = next;
    }
    return g;
}

}  // namespace

GameObject* GameObject::find(std::string_view name) {
    GameObject* found = nullptr;
    if (name.find('/') == std::string_view::npos) {
        walkAllActive([&](GameObject& g) {
            if (g.name_ == name) {
                found = &g;
                return false;
            }
            return true;
        });
        return found;
    }
    bool absolute = name.front() == '/';
    auto parts = splitPath(name);
    if (parts.empty()) return nullptr;
    if (absolute) {
        World& w = world();
        auto tryRoots = [&](const RootList& roots) {
            for (GameObject* r : roots)
                if (r->activeInHierarchy_ && r->name_ == parts[0])
                    if (GameObject* g = descendActive(r, parts, 1)) return g;
            return static_cast<GameObject*>(nullptr);
        };
        for (auto& s : w.loaded)
            if (GameObject* g = tryRoots(s->roots)) return g;
        return tryRoots(w.persistent.roots);
    }
    walkAllActive([&](GameObject& g) {
        if (g.name_ == parts[0])
            if (GameObject* hit = descendActive(&g, parts, 1)) {
                found = hit;
                return false;
            }
        return true;
    });
    return found;
}

// Only objects active in the hierarchy are found, listed in walk order; no match gives an empty
// vector.
std::vector<GameObject*> GameObject::findGameObjectsWithTag(std::string_view tag) {
    std::vector<GameObject*> out;
    walkAllActive([&](GameObject& g) {
        if (g.tag_ == tag) out.push_back(&g);
        return true;
    });
    return out;
}

GameObject* GameObject::findWithTag(std::string_view tag) {
    GameObject* found = nullptr;
    walkAllActive([&](GameObject& g) {
        if (g.tag_ == tag) {
            found = &g;
            return false;
        }
        return true;
    });
    return found;
}

namespace detail {
// When `fn` returns false, the whole walk ends, not just the current object. Disabled components
// on active objects are visited too, since only `alive` is tested.
void forEachActiveComponent(const std::function<bool(Component&)>& fn) {
    walkAllActive([&](GameObject& g) {
        for (Component* c : g.components())
            if (c->alive() && !fn(*c)) return false;
        return true;
    });
}
}  // namespace detail

// ---------------------------------------------------------------- destruction

void EngineAccess::reportException(const Component& c, const char* what) {
    // Must be called from inside a catch handler, as `guarded` does: the bare `throw` below
    // rethrows the exception being handled to learn its type, and with none in flight it would
    // terminate the program. Exceptions not derived from `std::exception` are logged without a
    // detail text.
    std::string msg = "Exception in " + (c.type_ ? c.type_->name() : std::string("component")) + "." + what;
    try {
        throw;
    } catch (const std::exception& e) {
        msg += ": ";
        msg += e.what();
    } catch (...) {
    }
    if (c.owner_) msg += " (object \"" + c.owner_->name() + "\")";
    Log::error(msg);
}

void EngineAccess::destroyNow(GameObject& g) {
    if (!g.alive() || g.destroying_) return;
    std::vector<GameObject*> subtree;
    collectSubtree(g, subtree);
    for (GameObject* o : subtree) o->destroying_ = true;
    SpillSpace spill;

    // onDisable for every component still enabled, parents first; routines stop. (Normally that is
    // the part that was active; an object destroyed from an onDisable while its subtree is being
    // switched off already reads inactive, but its children's components are still enabled.)
    for (GameObject* o : subtree) o->activeInHierarchy_ = false;
    for (GameObject* o : subtree)
        for (Component* c : ComponentSnapshot(o->components_, spill))
            if (c->alive() && c->live_) disableComponent(*c);
    for (GameObject* o : subtree)
        for (Component* c : ComponentSnapshot(o->components_, spill))
            if (c->alive()) stopRoutinesOf(*c);

    // onDestroy, parents first, for components whose awake ran.
    for (GameObject* o : subtree)
        for (Component* c : ComponentSnapshot(o->components_, spill))
            if (c->alive() && c->awoken_ && !c->destroying_) {
                c->destroying_ = true;
                guarded(*c, "onDestroy", [c] { c->onDestroy(); });
            }

    removeFromParentOrScene(g);
    freeDetached(g);
}

void EngineAccess::freeDetached(GameObject& g) {
    std::vector<GameObject*> subtree;
    collectSubtree(g, subtree);
    removeFromParentOrScene(g);
    World& w = world();
    for (GameObject* o : subtree) {
        for (Component* c : o->components_) {
            removeFromLists(*c);
            removePendingStart(*c);
            stopRoutinesOf(*c);
            c->live_ = false;
            c->destroying_ = true;
            c->releaseHandle();
        }
        o->destroying_ = true;
        o->activeInHierarchy_ = false;
        o->transform_.releaseHandle();
        o->releaseHandle();
        w.objectCount--;
    }
    // The subtree stays linked (parents to children) until freed, so graveyard entries are the objects.
    ++Transform::changes_;
    for (GameObject* o : subtree) {
        o->transform_.children_.clear();
        o->transform_.parent_ = nullptr;
        o->scene_ = nullptr;
        w.graveyard.push_back(o);
    }
}

void EngineAccess::destroyNow(Component& c) {
    if (!c.alive() || c.destroying_) return;
    c.destroying_ = true;
    if (c.live_) disableComponent(c);
    stopRoutinesOf(c);
    if (c.awoken_) guarded(c, "onDestroy", [&] { c.onDestroy(); });
    removeFromLists(c);
    removePendingStart(c);
    stopRoutinesOf(c);
    // Found, then erased (the rest moved down in one block): most lists are short, but the music
    // object holds a sound source per clip played, thousands in a crowded battle, and drops the
    // oldest first.
    auto& comps = c.owner_->components_;
    if (auto it = std::find(comps.begin(), comps.end(), &c); it != comps.end()) comps.erase(it);
    if (c.type_->contacts_) {  // the object's callbacks again, without this one
        c.owner_->contactCallbacks_ = 0;
        for (Component* o : comps) c.owner_->contactCallbacks_ |= o->type_->contacts_;
    }
    c.releaseHandle();
    world().graveyard.push_back(&c);
}

// The list is swapped out before deleting, so an entry added meanwhile cannot disturb the loop
// over `batch`; the outer loop then picks it up.
void EngineAccess::flushGraveyard() {
    World& w = world();
    while (!w.graveyard.empty()) {
        std::vector<Object*> batch;
        batch.swap(w.graveyard);
        for (Object* o : batch) delete o;  // destructors run no engine callbacks
    }
}

void EngineAccess::replaceScenes(std::unique_ptr<SceneData> next) {
    World& w = world();
    SceneData* n = next.get();
    n->loaded = false;
    n->persistent = false;
    auto old = std::move(w.loaded);
    w.loaded.clear();
    w.loaded.push_back(std::move(next));
    w.active = n;  // objects made while the old scene goes down join the new one
    for (auto& s : old) {
        // Roots made while the scene goes down are appended and go too.
        s->tearingDown = true;
        for (std::size_t i = 0; i < s->roots.slotCount(); ++i) {
            GameObject* g = s->roots.slot(i);  // memory stays valid until the end of the frame
            if (g && g->alive() && g->scene_ == s.get() && !g->transform_.parent_) destroyNow(*g);
        }
        s->tearingDown = false;
        s->roots.clear();
    }
    n->loaded = true;
    std::vector<Ref<GameObject>> roots(n->roots.begin(), n->roots.end());
    for (auto& r : roots)
        if (GameObject* g = r.get())
            if (g->scene_ == n && !g->transform_.parent_) refreshHierarchy(*g);
}

void EngineAccess::attachDetached(GameObject& root, Transform* parent) {
    World& w = world();
    if (parent && parent->alive())
        setParentRaw(root, &parent->gameObject(), nullptr);
    else
        setParentRaw(root, nullptr, w.active);
    // The first point at which the detached tree's `awake` and `onEnable` can run, now that it has
    // its final parent or scene.
    refreshHierarchy(root);
}

// Only queues the object; a null or already destroyed one is ignored. The queue holds a `Ref`,
// since the object may be destroyed by other means before its turn.
void destroy(GameObject* object, float delaySeconds) {
    if (!object || !object->alive()) return;
    World& w = world();
    // At time 10 a delay of 2.5 gives a due time of 12.5. Without a delay the due time lies before
    // any clock value, so the entry is due at once.
    double due = delaySeconds > 0 ? w.time + delaySeconds : -1e300;
    if (delaySeconds <= 0) EngineAccess::destroyQueued(*object) = true;
    w.destroyQueue.push_back({due, Ref<Object>(object)});
}

void destroy(Component* component, float delaySeconds) {
    if (!component || !component->alive()) return;
    World& w = world();
    double due = delaySeconds > 0 ? w.time + delaySeconds : -1e300;
    // Set only for destroys without a delay; a component with a delay still pending is not marked.
    if (delaySeconds <= 0) EngineAccess::destroyQueued(*component) = true;
    w.destroyQueue.push_back({due, Ref<Object>(component)});
}

// Callbacks have run and handles are released when this returns, but the memory remains until
// `flushGraveyard`, so loops holding raw pointers to the object can still test `alive`.
void destroyImmediate(GameObject* object) {
    if (object && object->alive()) EngineAccess::destroyNow(*object);
}

void destroyImmediate(Component* component) {
    if (component && component->alive()) EngineAccess::destroyNow(*component);
}

void dontDestroyOnLoad(GameObject* object) {
    if (!object || !object->alive()) return;
    // A tree belongs to one scene as a whole, so passing a child keeps its root and all the root's
    // descendants.
    GameObject& root = object->transform().root().gameObject();
    World& w = world();
    SceneData* scene = EngineAccess::scene(root);
    // A repeated call changes nothing, and a tree that belongs to no scene is left detached.
    if (scene == &w.persistent || !scene) return;
    // `replaceScenes` destroys only roots of the loaded scenes, so moving the root to the
    // persistent scene is what preserves it. No activation callbacks run for the move.
    EngineAccess::setParentRaw(root, nullptr, &w.persistent);
}

}  // namespace eng
