// Scene and prefab data -> detached objects. Every error names the file and the JSON path, and
// throws away whatever was built.
#include "engine/data/SceneBuilder.h"

#include "engine/base/DebugTools.h"


#include <algorithm>
#include <cmath>
#include <deque>
#include <initializer_list>
#include <limits>
#include <map>
#include <utility>
#include <vector>

#include "engine/base/Paths.h"
#include "engine/core/EngineInternal.h"
#include "engine/data/JsonDocument.h"

namespace eng {

using json = JsonValue;

namespace {

// Turns the JSON text of a scene or prefab into a tree of detached objects, in two passes. The
// first walks the document and creates objects, components and field values, expanding prefab
// placements in place; references met on the way are queued with the address they must fill. The
// second resolves that queue once the tree is complete, so a reference may point to an object that
// comes later. A problem in the data is thrown as a LoadError from any depth and caught in the two
// entry points at the end, which empty the scene and hand the message back.
struct LoadError {
    std::string message;
};

// A JSON document; a syntax error becomes a load error naming `file`.
JsonDocument parseDocument(std::string_view text, const std::string& file) {
    std::string error;
    auto doc = JsonDocument::parse(text, error);
    // The syntax error becomes the same exception as a data error, so callers have one failure
    // path. For a prefab, `file` is the prefab's own path, not the file that places it.
    if (!doc) throw LoadError{file + ": invalid JSON: " + error};
    return std::move(*doc);
}

// JSON Pointer escaping, done in one pass so that a '~' written for a '/' is not escaped a second
// time: the key "a/b~c" gives "a~1b~0c".
std::string escapeKey(std::string_view k) {
    std::string out;
    for (char ch : k) {
        if (ch == '~')
            out += "~0";
        else if (ch == '/')
            out += "~1";
        else
            out += ch;
    }
    return out;
}

// A JSON pointer that is only spelled out when an error names it: each level holds its own key
// (a view into the document, or an array index) and its parent, so building deep data copies no
// paths. A path must not outlive the one it was made from.
class JsonPath {
public:
    JsonPath() = default;  // the document's root
    // Stores the address of `parent` and a view of the key. A temporary parent is fine only within
    // the full expression that creates it, which is why loops here keep a named path and pass
    // children of it as arguments.
    JsonPath(const JsonPath& parent, std::string_view key) : parent_(&parent), key_(key) {}
    JsonPath(const JsonPath& parent, std::size_t index) : parent_(&parent), index_(index), isIndex_(true) {}

    // Walks from this level up to the root, then writes the levels in reverse. The root has no
    // parent and adds nothing, so its text is empty; a child with index 2 under "objects" gives
    // "/objects/2".
    std::string str() const {
        std::vector<const JsonPath*> levels;
        for (const JsonPath* p = this; p && p->parent_; p = p->parent_) levels.push_back(p);
        std::string out;
        for (auto it = levels.rbegin(); it != levels.rend(); ++it)
            out += "/" + ((*it)->isIndex_ ? std::to_string((*it)->index_) : escapeKey((*it)->key_));
        return out;
    }

private:
    const JsonPath* parent_ = nullptr;
    std::string_view key_;
    std::size_t index_ = 0;
    bool isIndex_ = false;
};

JsonPath child(const JsonPath& path, std::string_view key) { return JsonPath(path, key); }
JsonPath child(const JsonPath& path, std::size_t index) { return JsonPath(path, index); }
JsonPath child(const JsonPath& path, const char* key) { return JsonPath(path, std::string_view(key)); }
// Needed for calls such as `child(path, 0)`: a literal 0 converts equally well to an index and to
// a null `const char*`, so without an exact match for int the call would be ambiguous.
JsonPath child(const JsonPath& path, int index) { return JsonPath(path, static_cast<std::size_t>(index)); }
// A path kept as text (a reference resolved after the build).
std::string child(const std::string& path, std::string_view key) { return path + "/" + escapeKey(key); }

// Names the kind of a value for "expected …, found …" messages. The three number types share one
// wording because the user sees no difference between them in the file.
std::string describeJson(const json& v) {
    switch (v.type()) {
        case json::Type::Null: return "null";
        case json::Type::Boolean: return "a boolean";
        case json::Type::Integer:
        case json::Type::Unsigned:
        case json::Type::Float: return "a number";
        case json::Type::String: return "a string";
        case json::Type::Array: return "an array";
        case json::Type::Object: return "an object";
    }
    return "a value";
}

// One use of a file in a load. A prefab placed twice gets two of these, since each instance has
// its own root, while both point to the same cached document.
struct FileCtx {
    std::string file;
    bool prefab = false;
    // Set after the instance has been built, so it is still null while the file's objects are
    // being read. Absolute references need it, which is one reason why they wait for the second
    // pass.
    GameObject* root = nullptr;  // a prefab file's instance root
    // Taken from the file's own "name", because a placement may rename the instance. If a file
    // calls its root "Crate" and the placement names it "Box", "/Crate/Lid" inside the prefab
    // still resolves.
    std::string rootName;        // that root's name in the file
    const json* doc = nullptr;   // the file's document, alive until the references are resolved
};

// The JSON pointer of `target` inside `doc` ("" for the root, "?" when it is not there). Worked
// out only for an error, by a search of the document without recursion (any depth is safe).
std::string pointerOf(const json* doc, const json* target) {
    if (!doc) return "?";
    struct Step {
        const json* value;
        std::size_t parent;
        std::string_view key;
        std::size_t index;
        bool isIndex;
    };
    // The vector is both the queue of a breadth-first search and the record of how each value was
    // reached: `parent` is the index of the step that holds it. Indices stay valid when the vector
    // grows, unlike pointers.
    std::vector<Step> steps{{doc, 0, {}, 0, false}};
    for (std::size_t i = 0; i < steps.size(); ++i) {
        // Copied out before children are appended, because push_back may move the steps and would
        // invalidate a reference to this one.
        const json* v = steps[i].value;
        // Compares addresses, not contents, so two equal values at different places are not
        // confused. `target` must therefore point into this very document.
        if (v == target) {
            std::vector<const Step*> chain;
            // Follows parents back to step 0, the document's root, which gets no text of its own.
            // Pointers into `steps` are fine here because nothing is appended any more.
            for (std::size_t k = i; k != 0; k = steps[k].parent) chain.push_back(&steps[k]);
            std::string out;
            for (auto it = chain.rbegin(); it != chain.rend(); ++it)
                out += "/" + ((*it)->isIndex ? std::to_string((*it)->index) : escapeKey((*it)->key));
            return out;
        }
        if (v->is_object()) {
            for (auto it = v->begin(); it != v->end(); ++it) steps.push_back({&it.value(), i, it.key(), 0, false});
        } else if (v->is_array()) {
            for (std::size_t k = 0; k < v->size(); ++k) steps.push_back({&(*v)[k], i, {}, k, true});
        }
    }
    return "?";
}

// A reference read but not yet resolved. It takes one of two forms: `slot` with `type` for a Ref
// value, or `entry` for a call, where `entryArg` tells the object argument from the target. The
// addresses it holds must stay valid until resolveAll, so the containers they point into are not
// resized in between.
struct PendingRef {
    Component* comp = nullptr;         // the field being written, so an override can drop these
    const FieldInfo* field = nullptr;
    void* slot = nullptr;              // a Ref value ...
    const ValueType* type = nullptr;
    CallEntry* entry = nullptr;        // ... or a call entry's target (or object argument)
    bool entryArg = false;
    // The object whose component holds the reference; a path without a leading '/' is searched
    // from here.
    GameObject* context = nullptr;
    // Decides what a leading '/' means: the instance's root for a prefab file, the scene's roots
    // otherwise. For an override this is the file that writes the override, not the prefab.
    const FileCtx* file = nullptr;
    std::string ref;
    const TypeInfo* componentType = nullptr;
    std::string componentName;
    const json* node = nullptr;  // the reference's value in its file (its path is spelled out on error)
    std::string path() const { return pointerOf(file->doc, node); }
};

// Handed down unchanged while readValue goes into lists, maps and records, so a reference found
// deep inside still carries the component and the top-level field it belongs to. setField relies
// on that to find it again.
struct ValueCtx {
    const FileCtx* file;
    GameObject* context;
    Component* comp;
    const FieldInfo* field;
};

class Builder {
public:
    explicit Builder(SceneData& scene) : scene_(scene) {}

    // The returned reference is kept by callers and by pending references while more files are
    // added, so it has to stay valid across later calls.
    FileCtx& addFile(std::string file, bool prefab) {
        files_.push_back(FileCtx{std::move(file), prefab, nullptr, {}});
        return files_.back();
    }

    // Does not return, and functions with a result rely on that by ending in a call to it. An
    // empty path is shown as "/", so an error at the root of a document still names a place.
    [[noreturn]] static void fail(const FileCtx& f, const std::string& path, const std::string& what) {
        throw LoadError{f.file + ": " + (path.empty() ? std::string("/") : path) + ": " + what};
    }
    [[noreturn]] static void fail(const FileCtx& f, const JsonPath& path, const std::string& what) {
        fail(f, path.str(), what);
    }

    // An object of a scene's or a parent's list marked "debugOnly" is left out while debug tools are off.
    bool debugOnlySkipped(const json& node, const JsonPath& path, const FileCtx& file) const {
        // Not an error here: buildNode gets the value next and reports it with its path.
        if (!node.is_object()) return false;
        auto it = node.find("debugOnly");
        if (it == node.end()) return false;
        if (!it->is_boolean()) fail(file, child(path, "debugOnly"), "expected true or false");
        // A skipped object is not read at all, so mistakes inside it go unreported while debug
        // tools are off, and a reference that needs it fails as not found.
        return it->get<bool>() && !DebugTools::enabled();
    }

    // Builds one object and its subtree, under `parent` or as a root of the scene when that is
    // null. A node with "prefab" is built from the prefab's document first and then changed by the
    // node's own keys; other nodes become a new object. The prefab's root node takes the same
    // route, so a prefab may itself start from another prefab.
    GameObject* buildNode(const json& node, const JsonPath& path, FileCtx& file, GameObject* parent) {
        if (!node.is_object()) fail(file, path, "expected an object, found " + describeJson(node));
        auto prefabIt = node.find("prefab");
        if (prefabIt != node.end()) {
            if (!prefabIt->is_string()) fail(file, child(path, "prefab"), "expected a prefab path (a string)");
            // Counts each placement, not each distinct prefab, which bounds growth by
            // multiplication: a prefab that places another ten times, itself placed ten times,
            // costs 110.
            if (++placements_ > SceneLimits::maxPrefabPlacements)
                fail(file, child(path, "prefab"),
                     "more than " + std::to_string(SceneLimits::maxPrefabPlacements) + " prefab placements in one load");
            std::string prefabPath = prefabIt->get<std::string>();
            // The stack holds the prefabs being expanded right now, so A placing B placing A is
            // refused, while two A side by side are fine. Without this the recursion would go on
            // until a limit stops it.
            for (const std::string& open : prefabStack_)
                if (open == prefabPath) fail(file, child(path, "prefab"), "prefab \"" + prefabPath + "\" contains itself");
            const json& doc = loadPrefab(prefabPath, file, child(path, "prefab"));
            FileCtx& pf = addFile(prefabPath, true);
            // Must point to the cached document, because pending references keep addresses inside
            // it and pointerOf searches it to spell out their path.
            pf.doc = &doc;
            if (auto n = doc.find("name"); n != doc.end() && n->is_string()) pf.rootName = n->get<std::string>();
            prefabStack_.push_back(prefabPath);
            // The prefab's nodes are read with an empty path and their own file context, so errors
            // inside it name the prefab file and a path within it.
            GameObject* g = buildNode(doc, JsonPath(), pf, parent);
            // Popped before the placement's own keys are applied. Children added there belong to
            // the placing file, so a placed A may be given another A as a child without counting
            // as containing itself.
            prefabStack_.pop_back();
            pf.root = g;
            // Uses the placing file's context again, so errors and absolute references in the
            // placement's keys refer to that file, not to the prefab.
            applyProps(*g, node, path, file, true);
            return g;
        }
        if (depth_ >= SceneLimits::maxDepth)
            fail(file, path, "objects nested deeper than " + std::to_string(SceneLimits::maxDepth) + " levels");
        if (++objects_ > SceneLimits::maxObjects)
            fail(file, path, "more than " + std::to_string(SceneLimits::maxObjects) + " objects in one load");
        // The scene is passed for a root only; a child is linked to its parent on the next line.
        // Both happen before any property is read, so a failure further down leaves the object
        // within the tree that discardScene starts from.
        GameObject* g = EngineAccess::newObject("GameObject", parent ? nullptr : &scene_);
        if (parent) EngineAccess::setParentRaw(*g, parent, nullptr);
        ++depth_;
        // Children are built inside this call, which is why the depth is raised around it. A throw
        // skips the decrement, but the builder is not used after a failure.
        applyProps(*g, node, path, file, false);
        --depth_;
        return g;
    }

    // Applies the keys of one node to an object that already exists. With `placement` set, the
    // object came from a prefab: components may match existing ones, "children" adds to those the
    // prefab made, and "overrides" is accepted. Keys that are absent leave the object as it is.
    void applyProps(GameObject& g, const json& node, const JsonPath& path, FileCtx& file, bool placement) {
        for (auto it = node.begin(); it != node.end(); ++it) {
            const std::string_view key = it.key();
            const json& v = it.value();
            JsonPath p = child(path, key);
            if (key == "prefab" && placement) continue;
            if (key == "debugOnly") {
                // Checked here as well because a prefab's root and an override node do not pass
                // through a list, so the flag is validated there but leaves nothing out.
                if (!v.is_boolean()) fail(file, p, "expected true or false");
                continue;  // decided by the list that holds the object (debugOnlySkipped)
            }
            if (key == "name") {
                if (!v.is_string()) fail(file, p, "expected a string");
                g.setName(v.get<std::string>());
            } else if (key == "tag") {
                if (!v.is_string()) fail(file, p, "expected a string");
                g.setTag(v.get<std::string>());
            } else if (key == "layer") {
                if (!v.is_number_integer() || v.get<std::int64_t>() < 0 || v.get<std::int64_t>() > 31)
                    fail(file, p, "expected a layer number 0..31");
                g.setLayer(v.get<int>());
            } else if (key == "active") {
                if (!v.is_boolean()) fail(file, p, "expected true or false");
                g.setActive(v.get<bool>());  // detached: no callbacks yet
            } else if (key == "transform") {
                readTransform(g.transform(), v, p, file);
            } else if (key == "components") {
                if (!v.is_array()) fail(file, p, "expected an array of components");
                applyComponents(g, v, p, file, placement);
            } else if (key == "children") {
                if (!v.is_array()) fail(file, p, "expected an array of objects");
                for (std::size_t i = 0; i < v.size(); ++i)
                    if (!debugOnlySkipped(v[i], child(p, i), file)) buildNode(v[i], child(p, i), file, &g);
            } else if (key == "overrides" && placement) {
                if (!v.is_object()) fail(file, p, "expected an object of child paths");
                for (auto o = v.begin(); o != v.end(); ++o) {
                    Transform* t = g.transform().find(o.key());
                    // The path must lead to a descendant. One that ends at the object itself is
                    // refused too, since its own keys are written directly in the placement.
                    if (!t || t == &g.transform()) fail(file, child(p, o.key()), "no child \"" + std::string(o.key()) + "\" in the prefab");
                    if (!o.value().is_object()) fail(file, child(p, o.key()), "expected an object");
                    // Recurses as a placement, so an override can match the child's components and
                    // hold further "overrides" of its own. The file stays the one being read,
                    // while relative references start from the overridden child.
                    applyProps(t->gameObject(), o.value(), child(p, o.key()), file, true);
                }
            } else {
                fail(file, p, "unknown key \"" + std::string(key) + "\"");
            }
        }
    }

    // Sets just the parts that are named: a placement with "position" alone keeps the prefab's
    // rotation and scale.
    void readTransform(Transform& t, const json& v, const JsonPath& path, const FileCtx& file) {
        if (!v.is_object()) fail(file, path, "expected an object with position, rotation and scale");
        for (auto it = v.begin(); it != v.end(); ++it) {
            JsonPath p = child(path, it.key());
            if (it.key() == "position") {
                Vec3 x;
                readVec3(x, it.value(), p, file);
                t.setLocalPosition(x);
            } else if (it.key() == "rotation") {
                Quat q;
                readQuat(q, it.value(), p, file);
                t.setLocalRotation(q);
            } else if (it.key() == "scale") {
                Vec3 s{1, 1, 1};
                // A single number scales all axes alike: 2 gives (2, 2, 2).
                if (it.value().is_number()) {
                    float k = it.value().get<float>();
                    s = {k, k, k};
                } else {
                    // The default of 1 for z keeps a flat scale usable: [2, 3] gives (2, 3, 1),
                    // where the usual default of 0 would flatten the object.
                    readVec3(s, it.value(), p, file, 1.0f);
                }
                t.setLocalScale(s);
            } else {
                fail(file, p, "unknown key \"" + std::string(it.key()) + "\"");
            }
        }
    }

    // Pairs each entry with a component. In a placement, the nth entry of a type takes the nth
    // existing component of that type, and surplus entries create new ones. With one component of
    // type T in the prefab and two T entries, the first entry overrides it and the second adds
    // another.
    void applyComponents(GameObject& g, const json& arr, const JsonPath& path, FileCtx& file, bool placement) {
        // Components already used by an entry, newly created ones included, so that a later entry
        // of the same type does not take the same component again.
        std::vector<Component*> matched;
        for (std::size_t i = 0; i < arr.size(); ++i) {
            const json& c = arr[i];
            JsonPath p = child(path, i);
            if (!c.is_object()) fail(file, p, "expected a component object");
            auto typeIt = c.find("type");
            if (typeIt == c.end() || !typeIt->is_string()) fail(file, p, "a component needs \"type\" (its type name)");
            std::string typeName = typeIt->get<std::string>();
            const TypeInfo* type = TypeRegistry::find(typeName);
            if (!type) fail(file, child(p, "type"), "unknown component type \"" + typeName + "\"");
            Component* comp = nullptr;
            if (placement) {
                for (Component* existing : g.components()) {
                    // The type must be exactly the same; a component of a derived type does not
                    // match, since an entry for the base type may not describe it.
                    if (&existing->typeInfo() != type) continue;
                    if (std::find(matched.begin(), matched.end(), existing) != matched.end()) continue;
                    comp = existing;
                    break;
                }
            }
            // Recorded before a component is created, as `comp` is set in both cases afterwards.
            // It tells setField whether earlier references may have to be dropped.
            const bool existed = comp != nullptr;  // an override of the prefab's component
            if (!comp) {
                if (!type->creatable()) fail(file, child(p, "type"), "component type \"" + typeName + "\" cannot be created");
                comp = EngineAccess::newComponent(g, *type);
                if (!comp) fail(file, child(p, "type"), "component type \"" + typeName + "\" cannot be created");
            }
            matched.push_back(comp);
            applyComponentFields(*comp, c, p, file, g, existed);
        }
    }

    // Every key besides "type", "enabled" and "fields" is taken as a field name. A component with
    // a field called "enabled" can still be reached by writing {"fields": {"enabled": …}}.
    void applyComponentFields(Component& c, const json& obj, const JsonPath& path, FileCtx& file, GameObject& g,
                              bool overriding) {
        for (auto it = obj.begin(); it != obj.end(); ++it) {
            const std::string_view key = it.key();
            JsonPath p = child(path, key);
            if (key == "type") continue;
            if (key == "enabled") {
                if (!it.value().is_boolean()) fail(file, p, "expected true or false");
                c.setEnabled(it.value().get<bool>());  // detached: no callbacks yet
                continue;
            }
            if (key == "fields") {  // the same, for fields named like the keys above
                if (!it.value().is_object()) fail(file, p, "expected an object of fields");
                for (auto f = it.value().begin(); f != it.value().end(); ++f) setField(c, f.key(), f.value(), child(p, f.key()), file, g, overriding);
                continue;
            }
            setField(c, key, it.value(), p, file, g, overriding);
        }
    }

    // Looks the field up in the component's type and reads the value straight into its storage.
    // When an override touches a field that can hold references, the queued ones must go first:
    // resolved later, they would overwrite the new value, or write to list elements that reading
    // the new value has replaced.
    void setField(Component& c, std::string_view name, const json& v, const JsonPath& path, FileCtx& file,
                  GameObject& g, bool overriding) {
        const FieldInfo* f = c.typeInfo().field(name);
        if (!f) fail(file, path, "unknown field \"" + std::string(name) + "\" of " + c.typeInfo().name());
        // An override replaces the whole field: references read for it before are dropped.
        if (overriding && f->type->hasRefs)
            refs_.erase(std::remove_if(refs_.begin(), refs_.end(),
                                   [&](const PendingRef& r) { return r.comp == &c && r.field == f; }),
                    refs_.end());
        // Built anew for each top-level field; `f` is the identity the dropping of references
        // compares, together with the component.
        ValueCtx ctx{&file, &g, &c, f};
        readValue(*f->type, f->address(c), v, path, ctx);
    }

    // ---- values ----

    static float num(const json& v, const JsonPath& path, const FileCtx& file) {
        if (!v.is_number()) fail(file, path, "expected a number, found " + describeJson(v));
        double d = v.get<double>();
        if (!std::isfinite(d)) fail(file, path, "expected a finite number");
        return static_cast<float>(d);
    }

    // Accepts whole numbers however they are written: 1e3 and 1000.0 both give 1000, while 2.5 is
    // refused. `lo` and `hi` are inclusive, and callers that narrow the result afterwards depend
    // on them: with the 32-bit limits, 3000000000 fails here and does not wrap.
    static std::int64_t integer(const json& v, const JsonPath& path, const FileCtx& file, std::int64_t lo, std::int64_t hi) {
        std::int64_t x = 0;
        if (v.is_number_integer()) {
            x = v.get<std::int64_t>();
        } else if (v.is_number_unsigned()) {
            // Compared while still unsigned; after conversion to a signed integer a value this
            // large could have turned negative and slipped past the range test.
            if (v.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
                fail(file, path, "integer out of range");
            x = v.get<std::int64_t>();
        } else if (v.is_number_float()) {
            double d = v.get<double>();
            // The limit of 9.2e18 lies a little inside the 64-bit range (about 9.223e18), so the
            // cast below cannot overflow, which would be undefined behaviour.
            if (!std::isfinite(d) || std::floor(d) != d || d < -9.2e18 || d > 9.2e18)
                fail(file, path, "expected an integer, found " + v.dump());
            x = static_cast<std::int64_t>(d);
        } else {
            fail(file, path, "expected an integer, found " + describeJson(v));
        }
        if (x < lo || x > hi) fail(file, path, "integer " + std::to_string(x) + " out of range");
        return x;
    }

    // Replaces the whole vector instead of merging: what is not written counts as 0, or as
    // `defaultZ` for z. {"x": 5} gives (5, 0, defaultZ), whatever `out` held before.
    static void readVec3(Vec3& out, const json& v, const JsonPath& path, const FileCtx& file, float defaultZ = 0) {
        if (v.is_array()) {
            if (v.size() != 2 && v.size() != 3) fail(file, path, "expected [x, y] or [x, y, z]");
            out = {num(v[0], child(path, 0), file), num(v[1], child(path, 1), file),
                   v.size() == 3 ? num(v[2], child(path, 2), file) : defaultZ};
            return;
        }
        if (v.is_object()) {
            // Collected in a local so that `out` is changed only when all keys have been read
            // without an error.
            Vec3 r{0, 0, defaultZ};
            for (auto it = v.begin(); it != v.end(); ++it) {
                if (it.key() == "x") r.x = num(it.value(), child(path, "x"), file);
                else if (it.key() == "y") r.y = num(it.value(), child(path, "y"), file);
                else if (it.key() == "z") r.z = num(it.value(), child(path, "z"), file);
                else fail(file, child(path, it.key()), "unknown key \"" + std::string(it.key()) + "\" (x, y, z)");
            }
            out = r;
            return;
        }
        fail(file, path, "expected [x, y, z] or {\"x\": …}, found " + describeJson(v));
    }

    // Reads an object of numbers into the named slots; a key not among them fails, listing `keys`.
    static void readNamedFloats(const json& v, const JsonPath& path, const FileCtx& file,
                                std::initializer_list<std::pair<std::string_view, float*>> slots, const char* keys) {
        // Slots whose key is absent keep what the caller put there, so the caller chooses the
        // defaults. The value must be known to be an object before the call.
        for (auto it = v.begin(); it != v.end(); ++it) {
            const std::string_view k = it.key();
            // The value is read before the key is looked up, so an unknown key with a text value
            // is reported as a wrong kind of value, not as an unknown key.
            float x = num(it.value(), child(path, k), file);
            auto slot = std::find_if(slots.begin(), slots.end(), [&](const auto& e) { return e.first == k; });
            if (slot == slots.end()) fail(file, child(path, k), "unknown key \"" + std::string(k) + "\" (" + keys + ")");
            *slot->second = x;
        }
    }

    static Quat nonZeroRotation(const Quat& q, const JsonPath& path, const FileCtx& file) {
        // The dot product is the squared length, so the limit stands for a length of about 1e-6.
        // Below it, normalising would divide by almost nothing. Other lengths are accepted: (0, 0,
        // 0, 2) becomes (0, 0, 0, 1).
        if (Quat::dot(q, q) < 1e-12f) fail(file, path, "a rotation quaternion cannot be zero");
        return q.normalized();
    }

    // The shape of the value picks the meaning: a number is an angle about z, three numbers are
    // Euler degrees, four are a quaternion, and an object holds either "euler" or named quaternion
    // parts. Quaternions are normalised, so they need not have unit length in the file.
    static void readQuat(Quat& out, const json& v, const JsonPath& path, const FileCtx& file) {
        if (v.is_number()) {  // a 2D rotation: degrees about z
            out = Quat::euler(0, 0, num(v, path, file));
            return;
        }
        if (v.is_array() && v.size() == 3) {
            out = Quat::euler(num(v[0], child(path, 0), file), num(v[1], child(path, 1), file), num(v[2], child(path, 2), file));
            return;
        }
        if (v.is_array() && v.size() == 4) {
            Quat q{num(v[0], child(path, 0), file), num(v[1], child(path, 1), file), num(v[2], child(path, 2), file),
                   num(v[3], child(path, 3), file)};
            out = nonZeroRotation(q, path, file);
            return;
        }
        if (v.is_object()) {
            // Taken only when "euler" is the sole key. Mixed with x or w the object goes on to the
            // named parts, where "euler" is reported as an unknown key.
            if (auto e = v.find("euler"); e != v.end() && v.size() == 1) {
                Vec3 d;
                readVec3(d, *e, child(path, "euler"), file);
                out = Quat::euler(d);
                return;
            }
            // Starts from no rotation, so an empty object means identity. With {"z": 1}, w stays 1
            // and normalising (0, 0, 1, 1) gives a quarter turn about z.
            Quat q{0, 0, 0, 1};
            readNamedFloats(v, path, file, {{"x", &q.x}, {"y", &q.y}, {"z", &q.z}, {"w", &q.w}}, "x, y, z, w or euler");
            out = nonZeroRotation(q, path, file);
            return;
        }
        fail(file, path, "expected Euler degrees [x, y, z], a quaternion [x, y, z, w] or a z angle");
    }

    static void readColor(Color& out, const json& v, const JsonPath& path, const FileCtx& file) {
        if (v.is_string()) {
            std::string s = v.get<std::string>();
            // Reads the two digits at `i` and `i + 1` as one byte, in either letter case: "80" is
            // 8 * 16 + 0 = 128. The length must have been checked before it is called.
            auto hex = [&](std::size_t i) -> int {
                char a = s[i], b = s[i + 1];
                auto d = [&](char ch) -> int {
                    if (ch >= '0' && ch <= '9') return ch - '0';
                    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
                    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
                    fail(file, path, "bad colour \"" + s + "\" (#RRGGBB or #RRGGBBAA)");
                };
                return d(a) * 16 + d(b);
            };
            if (s.size() != 7 && s.size() != 9) fail(file, path, "bad colour \"" + s + "\" (#RRGGBB or #RRGGBBAA)");
            if (s[0] != '#') fail(file, path, "bad colour \"" + s + "\" (#RRGGBB or #RRGGBBAA)");
            // "#FF8000" gives the bytes 255, 128, 0 and, with no fourth pair, an alpha of 255,
            // which is opaque.
            out = Color::bytes(static_cast<std::uint8_t>(hex(1)), static_cast<std::uint8_t>(hex(3)),
                               static_cast<std::uint8_t>(hex(5)), s.size() == 9 ? static_cast<std::uint8_t>(hex(7)) : 255);
            return;
        }
        if (v.is_array() && (v.size() == 3 || v.size() == 4)) {
            // Unlike the hex form, these are colour components as floats, not bytes; nothing here
            // limits them to 0..1. Alpha defaults to 1.
            out = {num(v[0], child(path, 0), file), num(v[1], child(path, 1), file), num(v[2], child(path, 2), file),
                   v.size() == 4 ? num(v[3], child(path, 3), file) : 1.0f};
            return;
        }
        if (v.is_object()) {
            Color c{0, 0, 0, 1};
            readNamedFloats(v, path, file, {{"r", &c.r}, {"g", &c.g}, {"b", &c.b}, {"a", &c.a}}, "r, g, b, a");
            out = c;
            return;
        }
        fail(file, path, "expected a colour: [r, g, b, a], {\"r\": …} or \"#RRGGBB\"");
    }

    // Null is written at once. Anything else is checked for form now but resolved after the build,
    // because the object it names may not exist yet.
    void readRef(const ValueType& t, void* p, const json& v, const JsonPath& path, const ValueCtx& ctx) {
        if (v.is_null()) {
            t.refSet(p, nullptr);
            return;
        }
        PendingRef r = refFromJson(v, path, ctx);
        if (t.kind != ValueKind::ComponentRef && r.componentType)
            fail(*ctx.file, child(path, "component"), "a " + t.name + " field takes no \"component\"");
        r.slot = p;
        r.type = &t;
        // Leaves the slot null until resolveAll fills it, so an overridden reference does not keep
        // its former target in the meantime.
        t.refSet(p, nullptr);
        refs_.push_back(std::move(r));
    }

    // Checks the form of a reference and copies its parts, without adding it to the queue. The
    // caller first says where the result goes, then queues it. An unknown component type is
    // reported here, before any object is searched.
    PendingRef refFromJson(const json& v, const JsonPath& path, const ValueCtx& ctx) {
        if (!v.is_object()) fail(*ctx.file, path, "expected a reference {\"ref\": \"path\"} or null, found " + describeJson(v));
        PendingRef r;
        r.comp = ctx.comp;
        r.field = ctx.field;
        r.context = ctx.context;
        r.file = ctx.file;
        r.node = &v;  // its path is spelled out only for an error (spelling it for every reference cost)
        // Kept apart from the text itself, so that a missing "ref" can be told from one that is
        // present but empty.
        bool hasRef = false;
        for (auto it = v.begin(); it != v.end(); ++it) {
            if (it.key() == "ref") {
                if (!it.value().is_string()) fail(*ctx.file, child(path, "ref"), "expected an object path (a string)");
                r.ref = it.value().get<std::string>();
                hasRef = true;
            } else if (it.key() == "component") {
                if (!it.value().is_string()) fail(*ctx.file, child(path, "component"), "expected a component type name");
                r.componentName = it.value().get<std::string>();
                r.componentType = TypeRegistry::find(r.componentName);
                if (!r.componentType)
                    fail(*ctx.file, child(path, "component"), "unknown component type \"" + r.componentName + "\"");
            } else {
                fail(*ctx.file, child(path, it.key()), "unknown key \"" + std::string(it.key()) + "\" in a reference (ref, component)");
            }
        }
        if (!hasRef) fail(*ctx.file, path, "a reference needs \"ref\"");
        return r;
    }

    // Replaces the whole list with the calls in the array. Whether a target really has the named
    // handler is not known here; resolveCall checks that at the end.
    void readCallList(CallList& list, const json& v, const JsonPath& path, const ValueCtx& ctx) {
        if (!v.is_array()) fail(*ctx.file, path, "expected an array of calls");
        list.clearEntries();
        list.entries().resize(v.size());  // sized once: pending references point into it
        for (std::size_t i = 0; i < v.size(); ++i) {
            const json& e = v[i];
            JsonPath p = child(path, i);
            CallEntry& entry = list.entries()[i];
            if (!e.is_object()) fail(*ctx.file, p, "expected a call {\"target\": …, \"method\": …}");
            // Stays null only if the key is absent. A target written as null is found, and then
            // refused by refFromJson, so a call must name an object.
            const json* target = nullptr;
            bool hasMethod = false;
            for (auto it = e.begin(); it != e.end(); ++it) {
                const std::string_view k = it.key();
                const json& x = it.value();
                JsonPath kp = child(p, k);
                if (k == "target") {
                    target = &x;
                } else if (k == "method") {
                    if (!x.is_string() || x.get<std::string>().empty()) fail(*ctx.file, kp, "expected a handler name");
                    entry.method = x.get<std::string>();
                    hasMethod = true;
                } else if (k == "dynamic") {
                    if (!x.is_boolean()) fail(*ctx.file, kp, "expected true or false");
                    entry.dynamicArg = x.get<bool>();
                } else if (k == "arg") {
                    readCallArg(entry, x, kp, ctx);
                } else {
                    fail(*ctx.file, kp, "unknown key \"" + std::string(k) + "\" in a call (target, method, arg, dynamic)");
                }
            }
            if (!target) fail(*ctx.file, p, "a call needs \"target\"");
            if (!hasMethod) fail(*ctx.file, p, "a call needs \"method\"");
            // Read after the loop, so the keys of a call may come in any order. By the time the
            // reference is resolved, the method and the argument kind are in the entry, as the
            // handler check needs.
            PendingRef r = refFromJson(*target, child(p, "target"), ctx);
            r.entry = &entry;
            refs_.push_back(std::move(r));
        }
    }

    // The kind of argument follows from how the value is written, and it later selects the
    // handler: 3 is an Int, 3.5 a Float. To pass a whole number to a handler that takes a float,
    // write {"float": 3}.
    void readCallArg(CallEntry& entry, const json& x, const JsonPath& path, const ValueCtx& ctx) {
        auto asInt = [&](const json& j, const JsonPath& p) {
            entry.argKind = ArgKind::Int;
            entry.intArg = static_cast<std::int32_t>(integer(j, p, *ctx.file, INT32_MIN, INT32_MAX));
        };
        if (x.is_null()) {
            entry.argKind = ArgKind::None;
        } else if (x.is_number_integer() || x.is_number_unsigned()) {
            asInt(x, path);
        } else if (x.is_number_float()) {
            entry.argKind = ArgKind::Float;
            entry.floatArg = num(x, path, *ctx.file);
        } else if (x.is_string()) {
            entry.argKind = ArgKind::String;
            entry.stringArg = x.get<std::string>();
        } else if (x.is_object() && x.size() == 1 && x.contains("int")) {
            asInt(x.at("int"), child(path, "int"));
        } else if (x.is_object() && x.size() == 1 && x.contains("float")) {
            entry.argKind = ArgKind::Float;
            entry.floatArg = num(x.at("float"), child(path, "float"), *ctx.file);
        } else if (x.is_object() && x.size() == 1 && x.contains("string")) {
            if (!x.at("string").is_string()) fail(*ctx.file, child(path, "string"), "expected a string");
            entry.argKind = ArgKind::String;
            entry.stringArg = x.at("string").get<std::string>();
        } else if (x.is_object() && x.contains("ref")) {
            entry.argKind = ArgKind::Object;
            PendingRef r = refFromJson(x, path, ctx);
            if (r.componentType) fail(*ctx.file, child(path, "component"), "an object argument takes no \"component\"");
            r.entry = &entry;
            r.entryArg = true;
            refs_.push_back(std::move(r));
        } else {
            fail(*ctx.file, path, "expected an argument: a number, a string, {\"ref\": …}, {\"int\"|\"float\"|\"string\": …} or null");
        }
    }

    // Writes `v` into the storage at `p`, which must hold a value of exactly the type `t`
    // describes, since the casts below are unchecked. Lists, maps and records recurse with the
    // matching part of the type, the storage and the path.
    void readValue(const ValueType& t, void* p, const json& v, const JsonPath& path, const ValueCtx& ctx) {
        const FileCtx& file = *ctx.file;
        switch (t.kind) {
            case ValueKind::Bool:
                if (!v.is_boolean()) fail(file, path, "expected true or false, found " + describeJson(v));
                *static_cast<bool*>(p) = v.get<bool>();
                return;
            case ValueKind::Int32:
                *static_cast<std::int32_t*>(p) = static_cast<std::int32_t>(integer(v, path, file, INT32_MIN, INT32_MAX));
                return;
            case ValueKind::Int64:
                *static_cast<std::int64_t*>(p) = integer(v, path, file, INT64_MIN, INT64_MAX);
                return;
            case ValueKind::Float: *static_cast<float*>(p) = num(v, path, file); return;
            case ValueKind::Double:
                if (!v.is_number()) fail(file, path, "expected a number, found " + describeJson(v));
                *static_cast<double*>(p) = v.get<double>();
                return;
            case ValueKind::String:
                if (!v.is_string()) fail(file, path, "expected a string, found " + describeJson(v));
                *static_cast<std::string*>(p) = v.get<std::string>();
                return;
            case ValueKind::Vec2: {
                Vec3 x;
                // Tested before readVec3, which would also accept three numbers.
                if (v.is_array() && v.size() != 2) fail(file, path, "expected [x, y]");
                readVec3(x, v, path, file);
                *static_cast<Vec2*>(p) = Vec2(x);
                return;
            }
            case ValueKind::Vec3: readVec3(*static_cast<Vec3*>(p), v, path, file); return;
            case ValueKind::Quat: readQuat(*static_cast<Quat*>(p), v, path, file); return;
            case ValueKind::Color: readColor(*static_cast<Color*>(p), v, path, file); return;
            case ValueKind::Enum: {
                if (v.is_string()) {
                    std::string s = v.get<std::string>();
                    // An enum is given by name or by number, and either must be in the type's
                    // table, so a number without a name is refused.
                    for (auto& [n, x] : t.enumValues)
                        if (n == s) {
                            t.enumSet(p, x);
                            return;
                        }
                } else if (v.is_number_integer()) {
                    std::int64_t x = v.get<std::int64_t>();
                    for (auto& e : t.enumValues)
                        if (e.second == x) {
                            t.enumSet(p, x);
                            return;
                        }
                }
                // Reached when nothing matched. The message lists the allowed names and shows a
                // simple value as written, but only the kind of an array or object, which could be
                // long.
                std::string names;
                for (auto& e : t.enumValues) names += (names.empty() ? "" : ", ") + e.first;
                fail(file, path, "expected one of " + names + " (" + t.name + "), found " +
                                     (v.is_structured() ? describeJson(v) : v.dump()));
            }
            case ValueKind::List: {
                if (!v.is_array()) fail(file, path, "expected an array, found " + describeJson(v));
                // Emptied first so that elements start fresh. Otherwise a record element that
                // names just some of its fields would keep the rest from the element that stood
                // there before.
                t.listResize(p, 0);
                // Grown to its final size before any element is read, because references inside
                // the elements are queued with their addresses; growing step by step could move
                // them.
                t.listResize(p, v.size());
                for (std::size_t i = 0; i < v.size(); ++i) readValue(*t.element, t.listAt(p, i), v[i], child(path, i), ctx);
                return;
            }
            case ValueKind::Map: {
                if (!v.is_object()) fail(file, path, "expected an object, found " + describeJson(v));
                t.mapClear(p);
                for (auto it = v.begin(); it != v.end(); ++it)
                    readValue(*t.element, t.mapInsert(p, std::string(it.key())), it.value(), child(path, it.key()), ctx);
                return;
            }
            case ValueKind::Record: {
                if (!v.is_object()) fail(file, path, "expected an object (" + t.name + "), found " + describeJson(v));
                // Goes by the keys present, so fields that are not named keep their current value.
                // This is what lets list elements and partly written records rely on defaults.
                for (auto it = v.begin(); it != v.end(); ++it) {
                    const FieldInfo* f = t.record->field(it.key());
                    if (!f) fail(file, child(path, it.key()), "unknown field \"" + std::string(it.key()) + "\" of " + t.name);
                    readValue(*f->type, f->address(p), it.value(), child(path, it.key()), ctx);
                }
                return;
            }
            case ValueKind::ObjectRef:
            case ValueKind::TransformRef:
            case ValueKind::ComponentRef: readRef(t, p, v, path, ctx); return;
            case ValueKind::CallList: readCallList(*t.asCallList(p), v, path, ctx); return;
            case ValueKind::Asset: {
                std::string error;
                if (v.is_null()) {
                    t.assetAssign(p, "", error);
                    return;
                }
                if (!v.is_string()) fail(file, path, "expected the path of a settings asset (a string) or null, found " + describeJson(v));
                // The message comes from the asset side; fail adds which file and which value
                // asked for it.
                if (!t.assetAssign(p, v.get<std::string>(), error)) fail(file, path, error);
                return;
            }
        }
    }

    // ---- prefabs and references ----

    const json& loadPrefab(const std::string& prefabPath, const FileCtx& file, const JsonPath& path) {
        auto it = prefabCache_.find(prefabPath);
        if (it != prefabCache_.end()) return it->second.root();
        auto text = Resources::readText(prefabPath);
        if (!text) fail(file, path, "prefab \"" + prefabPath + "\" not found");
        // If parsing throws, nothing is stored. The returned reference stays valid when more
        // prefabs are added, since inserting into a std::map does not move its elements.
        return prefabCache_.emplace(prefabPath, parseDocument(*text, prefabPath)).first->second.root();
    }

    // Finds the object a path names, or null. Without a leading '/' the search starts at the
    // object that owns the component; with one, the first part names a root and the rest is
    // searched below it.
    GameObject* resolvePath(const PendingRef& r) {
        std::string_view p = r.ref;
        if (!p.empty() && p.front() == '/') {
            std::string_view rest = p.substr(1);
            // For "/Crate/Lid/Hinge", `first` is "Crate" and `tail` is "Lid/Hinge". With "/Crate"
            // there is no second slash: substr with npos takes the whole text, and the tail is
            // empty.
            std::size_t slash = rest.find('/');
            std::string_view first = rest.substr(0, slash);
            std::string_view tail = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
            GameObject* start = nullptr;
            if (r.file->prefab) {
                // Compared with the name in the file, not the object's current one. A prefab sees
                // no other root, so its absolute paths cannot reach into the scene that places it.
                if (r.file->root && first == r.file->rootName) start = r.file->root;
            } else {
                // Scene roots are compared by their current name, and the first of several with
                // the same name wins.
                for (GameObject* g : scene_.roots)
                    if (g->name() == first) {
                        start = g;
                        break;
                    }
            }
            if (!start) return nullptr;
            Transform* t = start->transform().find(tail);
            return t ? &t->gameObject() : nullptr;
        }
        Transform* t = r.context->transform().find(p);
        return t ? &t->gameObject() : nullptr;
    }

    // Runs after the whole document has been built, so that the order of objects does not matter.
    // The first reference that cannot be resolved ends the load.
    void resolveAll() {
        for (PendingRef& r : refs_) {
            GameObject* target = resolvePath(r);
            const FileCtx& file = *r.file;
            if (!target) fail(file, r.path(), "reference \"" + r.ref + "\" not found");
            // Must come before the switch: a reference from a call has no `type`, as its result
            // goes into the entry and not into a slot.
            if (r.entry) {
                resolveCall(r, *target);
                continue;
            }
            switch (r.type->kind) {
                case ValueKind::ObjectRef: r.type->refSet(r.slot, target); break;
                case ValueKind::TransformRef: r.type->refSet(r.slot, &target->transform()); break;
                case ValueKind::ComponentRef: {
                    Component* found = nullptr;
                    // Takes the first component that passes both tests: the type asked for in the
                    // file, if one is given, and the type the field accepts. The file's type can
                    // narrow the choice among several fitting components, but not widen what the
                    // field takes.
                    for (Component* c : target->components()) {
                        if (r.componentType && !r.componentType->isInstance(*c)) continue;
                        if (!r.type->acceptsComponent(c)) continue;
                        found = c;
                        break;
                    }
                    if (!found)
                        fail(file, r.path(),
                             "no component " + (r.componentType ? "\"" + r.componentName + "\" " : std::string()) +
                                 "fitting " + r.type->name + " on \"" + r.ref + "\"");
                    r.type->refSet(r.slot, found);
                    break;
                }
                default: break;
            }
        }
    }

    // Completes one call: fills in the object argument, or checks the target and stores it. A
    // missing handler is thus an error at load time and not a call that finds nothing later.
    void resolveCall(const PendingRef& r, GameObject& target) {
        CallEntry& e = *r.entry;
        if (r.entryArg) {
            e.objectArg = &target;
            return;
        }
        // A dynamic call is matched by handler name alone; otherwise the handler must also take
        // the kind of argument stored in the entry.
        auto handles = [&](const Component& c) {
            return e.dynamicArg ? c.typeInfo().hasHandlerNamed(e.method) : c.typeInfo().findHandler(e.method, e.argKind) != nullptr;
        };
        auto what = [&] {  // for an error only
            return "a handler \"" + e.method + "\"" + (e.dynamicArg ? std::string() : std::string(" taking ") + argKindName(e.argKind));
        };
        if (r.componentType) {
            Component* found = nullptr;
            // The first instance of the type is taken, and it alone is tested for the handler
            // below; a second one on the same object is not tried.
            for (Component* c : target.components())
                if (r.componentType->isInstance(*c)) {
                    found = c;
                    break;
                }
            if (!found) fail(*r.file, child(r.path(), "component"), "no component \"" + r.componentName + "\" on \"" + r.ref + "\"");
            if (!handles(*found)) fail(*r.file, r.path(), r.componentName + " has no " + what());
            e.target = found;
            return;
        }
        bool any = false;
        for (Component* c : target.components()) any = any || handles(*c);
        if (!any) fail(*r.file, r.path(), "no component of \"" + r.ref + "\" has " + what());
        // Without a component type the object itself becomes the target, provided at least one of
        // its components has the handler.
        e.target = &target;
    }

    SceneData& scene_;
    int depth_ = 0;               // objects being built around the current one
    std::size_t objects_ = 0;     // made by this load, prefab contents included
    std::size_t placements_ = 0;  // prefab placements expanded by this load
    // A deque because adding to its end does not move the elements: addFile hands out references,
    // and pending references keep pointers to them.
    std::deque<FileCtx> files_;
    // Holds references from all files of the load. setField may remove some of them; the rest wait
    // for resolveAll.
    std::vector<PendingRef> refs_;
    std::vector<std::string> prefabStack_;
    std::map<std::string, JsonDocument> prefabCache_;
};

}  // namespace

// Frees the roots from the back until none are left. The loop ends only because freeing a root
// also takes it off the list.
void discardScene(SceneData& scene) {
    while (!scene.roots.empty()) EngineAccess::freeDetached(*scene.roots.back());
}

std::optional<BuiltScene> buildScene(std::string_view text, const std::string& sceneName, const std::string& file,
                                     std::string& error) {
    BuiltScene out;
    out.scene = std::make_unique<SceneData>();
    out.scene->name = sceneName;
    out.scene->buildIndex = BuildSettings::indexOf(sceneName);
    try {
        // Declared before the builder, so it is destroyed after it. The builder's file contexts
        // and pending references point into this document.
        const JsonDocument document = parseDocument(text, file);
        const json& doc = document.root();
        Builder b(*out.scene);
        FileCtx& f = b.addFile(file, false);
        f.doc = &doc;
        const JsonPath root;
        if (!doc.is_object()) Builder::fail(f, root, "expected an object with \"objects\"");
        // No key is required: an empty object gives a scene without objects, and the fixed time
        // step in the result is then left untouched.
        for (auto it = doc.begin(); it != doc.end(); ++it) {
            JsonPath p = child(root, it.key());
            if (it.key() == "objects") {
                if (!it.value().is_array()) Builder::fail(f, p, "expected an array of objects");
                for (std::size_t i = 0; i < it.value().size(); ++i)
                    if (!b.debugOnlySkipped(it.value()[i], child(p, i), f)) b.buildNode(it.value()[i], child(p, i), f, nullptr);
            } else if (it.key() == "fixedDeltaTime") {
                float x = Builder::num(it.value(), p, f);
                // Written as a negation so that NaN would fail too. The test is made on the float,
                // so a positive value too small for one, such as 1e-60, has become 0 and is
                // refused.
                if (!(x > 0)) Builder::fail(f, p, "expected a positive number of seconds");
                out.fixedDeltaTime = x;
            } else if (it.key() == "name") {
                // Checked but not used: the scene's name is the one given by the caller.
                if (!it.value().is_string()) Builder::fail(f, p, "expected a string");
            } else {
                Builder::fail(f, p, "unknown key \"" + std::string(it.key()) + "\" (objects, fixedDeltaTime, name)");
            }
        }
        b.resolveAll();
    } catch (const LoadError& e) {
        discardScene(*out.scene);
        error = e.message;
        return std::nullopt;
    } catch (const std::exception& e) {  // a component's constructor, an allocation
        discardScene(*out.scene);
        error = file + ": " + e.what();
        return std::nullopt;
    }
    return out;
}

// Builds a prefab on its own, into a fresh scene that `holder` owns, and returns the root. On
// failure the result is null and `error` is set, while `holder` still points to a scene, now
// without objects.
GameObject* buildPrefab(std::string_view text, const std::string& file, std::unique_ptr<SceneData>& holder,
                        std::string& error) {
    holder = std::make_unique<SceneData>();
    holder->name = file;
    try {
        const JsonDocument document = parseDocument(text, file);
        const json& doc = document.root();
        Builder b(*holder);
        FileCtx& f = b.addFile(file, true);
        f.doc = &doc;
        // The name is looked up only in an object; for any other document, buildNode reports the
        // wrong kind.
        if (auto n = doc.is_object() ? doc.find("name") : doc.end(); doc.is_object() && n != doc.end() && n->is_string())
            f.rootName = n->get<std::string>();
        // The file is not on the prefab stack here, so a prefab that contains itself is noticed
        // one level further in, when its first nested copy places it again.
        GameObject* root = b.buildNode(doc, JsonPath(), f, nullptr);
        // Has to be set before resolveAll, or absolute references within the prefab would find no
        // root to start from.
        f.root = root;
        b.resolveAll();
        return root;
    } catch (const LoadError& e) {
        discardScene(*holder);
        error = e.message;
    } catch (const std::exception& e) {
        discardScene(*holder);
        error = file + ": " + e.what();
    }
    return nullptr;
}

}  // namespace eng
