// Cloning: instantiate copies a subtree with its declared field values and remaps references.
#include <functional>

#include "engine/base/Log.h"
#include "engine/core/EngineInternal.h"

namespace eng {

// Applies the same field descriptors to both components, so dst must have the type of src;
// cloneObject ensures this by creating the copy from the source's TypeInfo. References copied here
// still point at the originals until remapRefs runs.
void EngineAccess::copyFields(Component& dst, const Component& src) {
    const TypeInfo& t = src.typeInfo();
    for (const FieldInfo& f : t.fields())
        f.type->copy(f.address(dst), f.address(const_cast<Component&>(src)));
}

// Recurses through lists, maps and records until it reaches references. A target missing from the
// table lies outside the copied subtree and keeps its value.
void EngineAccess::remapValue(const ValueType& t, void* value, const RemapTable& table) {
    switch (t.kind) {
        case ValueKind::ObjectRef:
        case ValueKind::TransformRef:
        case ValueKind::ComponentRef: {
            Object* o = t.refGet(value);
            if (!o) return;
            auto it = table.find(o);
            if (it != table.end()) t.refSet(value, it->second);
            return;
        }
        case ValueKind::List: {
            // hasRefs on the element type lets a list of plain values be skipped without visiting
            // its elements.
            if (!t.element->hasRefs) return;
            std::size_t n = t.listSize(value);
            for (std::size_t i = 0; i < n; ++i) remapValue(*t.element, t.listAt(value, i), table);
            return;
        }
        case ValueKind::Map: {
            if (!t.element->hasRefs) return;
            // The lambda below captures nothing, so the element type and the table reach it
            // through the void pointer.
            struct Ctx {
                const ValueType* elem;
                const RemapTable* table;
            } ctx{t.element, &table};
            t.mapForEach(value, &ctx, [](void* c, const std::string&, void* v) {
                auto* x = static_cast<Ctx*>(c);
                remapValue(*x->elem, v, *x->table);
            });
            return;
        }
        case ValueKind::Record:
            for (const FieldInfo& f : t.record->fields)
                if (f.type->hasRefs) remapValue(*f.type, f.address(value), table);
            return;
        // An entry can refer into the subtree through its target, its object argument or both, so
        // each is looked up separately.
        case ValueKind::CallList: {
            CallList* list = t.asCallList(value);
            for (CallEntry& e : list->entries()) {
                if (Object* o = e.target.get()) {
                    auto it = table.find(o);
                    if (it != table.end()) e.target = it->second;
                }
                if (GameObject* o = e.objectArg.get()) {
                    auto it = table.find(o);
                    // The cast holds because copyTree maps a GameObject key to a GameObject copy.
                    if (it != table.end()) e.objectArg = static_cast<GameObject*>(it->second);
                }
            }
            return;
        }
        default: return;
    }
}

void EngineAccess::remapRefs(Component& c, const RemapTable& table) {
    for (const FieldInfo& f : c.typeInfo().fields())
        if (f.type->hasRefs) remapValue(*f.type, f.address(c), table);
}

namespace detail {

GameObject* cloneObject(GameObject& original, Transform* parent, bool keepWorld, const Vec3* pos, const Quat* rot) {
    if (!original.alive()) {
        Log::error("instantiate: the original has been destroyed");
        return nullptr;
    }
    // A destroyed parent counts as no parent, so the copy becomes a root of the active scene.
    if (parent && !parent->alive()) parent = nullptr;
    // Maps originals to copies: objects, their transforms and their components.
    EngineAccess::RemapTable table;
    std::vector<std::pair<Component*, const Component*>> pairs;

    // A null `into` marks the top of the subtree: only that object gets the "(Clone)" suffix, and
    // it stays detached until placement.
    std::function<GameObject*(GameObject&, GameObject*)> copyTree = [&](GameObject& src, GameObject* into) {
        GameObject* g = EngineAccess::newObject(into ? src.name() : src.name() + "(Clone)", nullptr);
        g->setTag(src.tag());
        g->setLayer(src.layer());
        if (!src.activeSelf()) g->setActive(false);  // detached: no callbacks
        g->transform().setLocalPosition(src.transform().localPosition());
        g->transform().setLocalRotation(src.transform().localRotation());
        g->transform().setLocalScale(src.transform().localScale());
        table[&src] = g;
        table[&src.transform()] = &g->transform();
        if (into) EngineAccess::setParentRaw(*g, into, nullptr);
        for (Component* sc : src.components()) {
            if (!sc->alive()) continue;
            Component* cc = EngineAccess::newComponent(*g, sc->typeInfo());
            if (!cc) continue;
            EngineAccess::copyFields(*cc, *sc);
            if (!sc->enabled()) cc->setEnabled(false);
            table[sc] = cc;
            pairs.emplace_back(cc, sc);
        }
        auto kids = src.transform().children();
        for (Transform* k : kids) copyTree(k->gameObject(), g);
        return g;
    };
    GameObject* copy = copyTree(original, nullptr);
    // Needs the complete table, since a component on the root may refer to a child that was copied
    // after it.
    for (auto& [cc, sc] : pairs) EngineAccess::remapRefs(*cc, table);

    // Placement.
    Transform& t = copy->transform();
    World& w = world();
    Vec3 worldPos = pos ? *pos : original.transform().position();
    Quat worldRot = rot ? *rot : original.transform().rotation();
    if (parent) {
        EngineAccess::setParentRaw(*copy, &parent->gameObject(), nullptr);
        // Otherwise the local placement from copyTree stands: local (1,0,0) under an unrotated,
        // unscaled parent at (10,0,0) ends up at world (11,0,0).
        if (pos || keepWorld) {
            t.setPosition(worldPos);
            t.setRotation(worldRot);
        }
    } else {
        EngineAccess::setParentRaw(*copy, nullptr, w.active);
        // A root has no parent, so its local placement is its world placement. Scale stays local:
        // a child of scale 1 under a parent of scale 2 becomes a root of scale 1.
        t.setLocalPosition(worldPos);
        t.setLocalRotation(worldRot);
    }
    // refreshHierarchy can run awake and onEnable, which may destroy the copy. The Ref then reads
    // empty and the caller gets null instead of a dangling pointer.
    Ref<GameObject> r(copy);
    EngineAccess::refreshHierarchy(*copy);
    return r.get();
}

}  // namespace detail

GameObject* instantiate(GameObject& original) { return detail::cloneObject(original, nullptr, true, nullptr, nullptr); }

GameObject* instantiate(GameObject& original, const Vec3& position, const Quat& rotation) {
    return detail::cloneObject(original, nullptr, true, &position, &rotation);
}

// Position and rotation are world values even when a parent is given.
GameObject* instantiate(GameObject& original, const Vec3& position, const Quat& rotation, Transform* parent) {
    return detail::cloneObject(original, parent, true, &position, &rotation);
}

GameObject* instantiate(GameObject& original, Transform* parent, bool worldPositionStays) {
    return detail::cloneObject(original, parent, worldPositionStays, nullptr, nullptr);
}

}  // namespace eng
