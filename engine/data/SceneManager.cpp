/*
 * Loads scenes and prefabs by name or from JSON text, deferring ordinary scene changes to a fixed
 * point in the frame. Requests are checked against the build list, then queued in one shared
 * SceneLoading object, whose stage() reads, builds and activates them when the world calls its
 * hook. The immediate paths share the same read and activate steps but run them on the spot. A
 * scene is built completely before the current one is replaced, so a failed build is only
 * reported. Prefabs skip the queue and the build list: they are built detached, then attached to
 * the live world.
 */
#include "engine/data/SceneManager.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <optional>

#include "engine/base/Log.h"
#include "engine/base/Paths.h"
#include "engine/core/EngineInternal.h"
#include "engine/data/SceneBuilder.h"

namespace eng {

using json = nlohmann::json;

// ---------------------------------------------------------------- build settings

namespace {

struct Build {
    bool loaded = false;
    std::vector<std::string> scenes;
    std::string first;
};

// Allocated once and never deleted, so the list stays usable during static destruction at exit.
Build& build() {
    static Build* b = new Build();
    return *b;
}

void ensureBuild() {
    if (!build().loaded) BuildSettings::reload();
}

}  // namespace

bool BuildSettings::reload() {
    Build& b = build();
    // Set before the read, so a missing or malformed file is not read again on each query; the
    // list then stays empty until reload() or set().
    b.loaded = true;
    b.scenes.clear();
    b.first.clear();
    auto text = Resources::readText("build.json");
    if (!text) {
        Log::error("build.json: not found in the assets folder " + Paths::assetsRoot().string() +
                   "; no scene can be loaded by name");
        return false;
    }
    try {
        json doc = json::parse(*text);
        if (!doc.is_object() || !doc.contains("scenes") || !doc["scenes"].is_array())
            throw std::runtime_error("/scenes: expected an array of scene names");
        // Names are gathered in locals and moved into the shared state only after the whole
        // document has passed, so an error halfway leaves no partial list.
        std::vector<std::string> scenes;
        for (std::size_t i = 0; i < doc["scenes"].size(); ++i) {
            const json& s = doc["scenes"][i];
            if (!s.is_string() || s.get<std::string>().empty())
                throw std::runtime_error("/scenes/" + std::to_string(i) + ": expected a scene name");
            scenes.push_back(s.get<std::string>());
        }
        // Without a "first" key the first listed scene is used: ["A", "B"] gives "A", and an empty
        // list gives an empty string. An explicit "first" must be in the list, so "C" would throw
        // here.
        std::string first = scenes.empty() ? std::string() : scenes.front();
        if (doc.contains("first")) {
            if (!doc["first"].is_string()) throw std::runtime_error("/first: expected a scene name");
            first = doc["first"].get<std::string>();
            if (std::find(scenes.begin(), scenes.end(), first) == scenes.end())
                throw std::runtime_error("/first: \"" + first + "\" is not in /scenes");
        }
        b.scenes = std::move(scenes);
        b.first = std::move(first);
        return true;
    } catch (const std::exception& e) {
        Log::error(std::string("build.json: ") + e.what());
        return false;
    }
}

void BuildSettings::set(std::vector<std::string> scenes, std::string first) {
    Build& b = build();
    // Marks the list as loaded so that ensureBuild() does not overwrite it from build.json.
    b.loaded = true;
    b.scenes = std::move(scenes);
    b.first = std::move(first);
}

const std::vector<std::string>& BuildSettings::scenes() {
    ensureBuild();
    return build().scenes;
}

const std::string& BuildSettings::first() {
    ensureBuild();
    return build().first;
}

bool BuildSettings::contains(std::string_view scene) { return indexOf(scene) >= 0; }

// Returns the first match, so a name listed twice reports its lower index.
int BuildSettings::indexOf(std::string_view scene) {
    const auto& s = scenes();
    auto it = std::find(s.begin(), s.end(), scene);
    return it == s.end() ? -1 : static_cast<int>(it - s.begin());
}

// ---------------------------------------------------------------- loading

struct SceneLoading {
    // One queued async load. It is unbuilt while built is empty; afterwards it holds the detached
    // scene, and builtFrame records when that happened.
    struct Async {
        std::shared_ptr<SceneLoadOperation> op;
        std::optional<BuiltScene> built;
        int builtFrame = 0;
    };
    // At most one pending loadScene() request; a newer name overwrites the older one.
    std::optional<std::string> immediate;
    std::vector<Async> async;
    bool installed = false;

    // The first call also installs the world's stage and reset hooks, without which queued
    // requests would never be processed. The loading entry points therefore call this even when
    // they queue nothing.
    static SceneLoading& get() {
        static SceneLoading* s = new SceneLoading();
        if (!s->installed) {
            s->installed = true;
            world().sceneStage = [] { get().stage(); };
            world().sceneReset = [] { get().reset(); };
        }
        return *s;
    }

    static std::shared_ptr<SceneLoadOperation> newOp(std::string name) {
        auto op = std::make_shared<SceneLoadOperation>();
        op->scene_ = std::move(name);
        return op;
    }

    // The error is stored before complete(), so code reacting to completion already sees failed().
    // It must not be empty, because failed() tests just that.
    static void failOp(SceneLoadOperation& op, std::string error) {
        op.error_ = std::move(error);
        op.complete();
    }

    static std::optional<BuiltScene> read(const std::string& name, std::string& error) {
        std::string file = "scenes/" + name + ".json";
        auto text = Resources::readText(file);
        if (!text) {
            error = file + ": not found";
            return std::nullopt;
        }
        return buildScene(*text, name, file, error);
    }

    static void activate(BuiltScene built) {
        // Applied before the scene is swapped in, so the new objects start under their own time
        // step. A scene that gives none leaves the current step unchanged.
        if (built.fixedDeltaTime) Time::setFixedDeltaTime(*built.fixedDeltaTime);
        EngineAccess::replaceScenes(std::move(built.scene));
    }

    // A scene from build.json: one of the few lines a normal run shows.
    static void activateNamed(BuiltScene built, const std::string& name) {
        activate(std::move(built));
        Log::notice("scene " + name + " loaded");
    }

    // Async entries run first, in request order, then the immediate request, so when both are
    // ready in one frame the immediate scene ends up loaded.
    void stage() {
        World& w = world();
        // The index advances only when an entry stays; after an erase the next entry has moved
        // into slot i.
        for (std::size_t i = 0; i < async.size();) {
            Async& a = async[i];
            if (!a.built) {
                std::string error;
                a.built = read(a.op->sceneName(), error);
                if (!a.built) {
                    // Keeps the operation alive past the erase, which destroys the entry that a
                    // refers to.
                    auto op = a.op;
                    async.erase(async.begin() + static_cast<std::ptrdiff_t>(i));
                    Log::error(error);
                    failOp(*op, error);
                    continue;
                }
                a.builtFrame = w.frame;
                a.op->setProgress(0.9f);
                ++i;
                continue;
            }
            // Activation needs a later frame than the build: built in frame 10, it can activate in
            // frame 11 at the earliest. While allowSceneActivation is false the entry waits here,
            // built, and later entries may overtake it.
            if (w.frame > a.builtFrame && a.op->allowSceneActivation) {
                auto op = a.op;
                // The scene is moved out and its entry erased before activation, so the queue is
                // already consistent if activating adds new requests.
                BuiltScene b = std::move(*a.built);
                async.erase(async.begin() + static_cast<std::ptrdiff_t>(i));
                activateNamed(std::move(b), op->sceneName());
                op->complete();
                continue;
            }
            ++i;
        }
        if (immediate) {
            std::string name = std::move(*immediate);
            // Cleared before loading, so a loadScene() call made during activation stays queued
            // for the next stage.
            immediate.reset();
            std::string error;
            auto built = read(name, error);
            if (!built)
                Log::error(error);
            else
                activateNamed(std::move(*built), name);
        }
    }

    void reset() {
        immediate.reset();
        // Scenes built but not yet activated hold detached objects, which are freed here without
        // callbacks.
        for (auto& a : async)
            if (a.built) discardScene(*a.built->scene);
        async.clear();
    }
};

namespace {
bool checkListed(std::string_view name) {
    if (BuildSettings::contains(name)) return true;
    Log::error("Scene '" + std::string(name) +
               "' couldn't be loaded because it has not been added to the build settings (build.json)");
    return false;
}
}  // namespace

bool SceneManager::loadScene(std::string_view name) {
    SceneLoading& s = SceneLoading::get();
    if (!checkListed(name)) return false;
    // Only the name is stored. True means the request was accepted; a missing or invalid scene
    // file shows up later, in stage(), as a logged error.
    s.immediate = std::string(name);
    return true;
}

bool SceneManager::loadScene(int buildIndex) {
    const auto& scenes = BuildSettings::scenes();
    if (buildIndex < 0 || static_cast<std::size_t>(buildIndex) >= scenes.size()) {
        Log::error("Scene with build index " + std::to_string(buildIndex) + " couldn't be loaded: not in build.json");
        return false;
    }
    return loadScene(scenes[static_cast<std::size_t>(buildIndex)]);
}

std::shared_ptr<SceneLoadOperation> SceneManager::loadSceneAsync(std::string_view name) {
    SceneLoading& s = SceneLoading::get();
    auto op = SceneLoading::newOp(std::string(name));
    if (!checkListed(name)) {
        // An unlisted name yields an operation that has already completed as failed and never
        // enters the queue, so callers need no null check.
        SceneLoading::failOp(*op, "scene \"" + std::string(name) + "\" is not in build.json");
        return op;
    }
    s.async.push_back({op, std::nullopt, 0});
    return op;
}

LoadResult SceneManager::loadSceneNow(std::string_view name) {
    // Called only to install the world hooks; the load itself bypasses the queue and leaves
    // pending requests in place.
    SceneLoading::get();
    if (!checkListed(name)) return {false, "scene \"" + std::string(name) + "\" is not in build.json"};
    std::string error;
    auto built = SceneLoading::read(std::string(name), error);
    if (!built) {
        Log::error(error);
        return {false, error};
    }
    SceneLoading::activateNamed(std::move(*built), std::string(name));
    return {true, {}};
}

LoadResult SceneManager::loadSceneFromJson(std::string_view text, std::string sceneName, std::string file) {
    SceneLoading::get();
    std::string error;
    auto built = buildScene(text, sceneName, file, error);
    if (!built) {
        Log::error(error);
        return {false, error};
    }
    // Uses activate() rather than activateNamed(), so no "loaded" notice is logged, and the name
    // is not checked against the build list.
    SceneLoading::activate(std::move(*built));
    return {true, {}};
}

GameObject* SceneManager::instantiatePrefab(std::string_view path, Transform* parent) {
    auto text = Resources::readText(path);
    if (!text) {
        Log::error(std::string(path) + ": prefab not found");
        return nullptr;
    }
    return instantiatePrefabFromJson(*text, parent, std::string(path));
}

GameObject* SceneManager::instantiatePrefabFromJson(std::string_view text, Transform* parent, std::string file,
                                                    LoadResult* result) {
    // Owns the detached scene that root is built in, so it must outlive the attachDetached() call
    // below.
    std::unique_ptr<SceneData> holder;
    std::string error;
    GameObject* root = buildPrefab(text, file, holder, error);
    if (!root) {
        Log::error(error);
        if (result) *result = {false, error};
        return nullptr;
    }
    // Attaching activates the object, so the root is tracked through a Ref and the return value is
    // read from it afterwards instead of from the raw pointer.
    Ref<GameObject> r(root);
    EngineAccess::attachDetached(*root, parent);
    if (result) *result = {true, {}};
    return r.get();
}

std::vector<GameObject*> SceneManager::rootObjects() { return world().active->roots.toVector(); }

const std::string& SceneManager::activeSceneName() { return world().active->name; }
int SceneManager::activeSceneBuildIndex() { return world().active->buildIndex; }
std::size_t SceneManager::sceneCount() { return world().loaded.size(); }

bool SceneManager::loadPending() {
    SceneLoading& s = SceneLoading::get();
    // An async load held back by allowSceneActivation also counts as pending.
    return s.immediate.has_value() || !s.async.empty();
}

}  // namespace eng
