/*
 * Turns JSON text into animation clips and animator controllers, and keeps the results by name for
 * the life of the process. A lookup by name first asks the cache, then checks that the name stays
 * in its folder, reads the file and parses it. The parsing helpers pass a JSON path along and
 * throw on the first bad value; the two FromJson functions catch that and return null with a
 * message. Controllers refer to states and parameters by index, so names are resolved once, while
 * loading. Failed loads are cached as null too, until the cache is cleared.
 */
#include "engine/anim/AnimationData.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <utility>

#include "engine/base/Log.h"
#include "engine/base/Paths.h"

namespace eng {

using nlohmann::json;

// 32-bit FNV-1a over the bytes of the name. The arithmetic is unsigned so that it wraps by
// definition, and bytes are read as unsigned char so that UTF-8 bytes above 127 are not
// sign-extended. The result can be negative after the final cast, so a negative hash is not an
// error value.
std::int32_t animHash(std::string_view name) {
    std::uint32_t h = 2166136261u;
    for (unsigned char c : name) {
        h ^= c;
        h *= 16777619u;
    }
    return static_cast<std::int32_t>(h);
}

// An event without an argument gives an empty MessageArg. A text is passed as a view of this
// event's own `stringArg`.
MessageArg AnimEvent::arg() const {
    switch (argKind) {
        case ArgKind::Int: return MessageArg(intArg);
        case ArgKind::Float: return MessageArg(floatArg);
        case ArgKind::String: return MessageArg(std::string_view(stringArg));
        default: return {};
    }
}

// Gives the last sprite key at or before `t`, or -1 when `t` is before the first key or there are
// none. With keys at 0, 0.1 and 0.2, t = 0.15 gives 1. The early break relies on keys sorted by
// time, which parseClip ensures; of keys with equal times the later one wins.
int AnimationClip::spriteIndexAt(float t) const {
    int found = -1;
    for (std::size_t i = 0; i < sprites.size(); ++i) {
        if (sprites[i].time <= t) found = static_cast<int>(i);
        else break;
    }
    return found;
}

namespace {

// The index of the first entry whose `field` equals `key`, or -1.
template <class Entry, class Field, class Key>
int indexOf(const std::vector<Entry>& entries, Field Entry::*field, const Key& key) {
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].*field == key) return static_cast<int>(i);
    return -1;
}

}  // namespace

int AnimatorController::findState(std::string_view stateName) const {
    return indexOf(states, &AnimState::name, stateName);
}

// Different names with the same hash cannot be told apart here: the earlier state is returned.
// parseController refuses equal names but does not compare hashes.
int AnimatorController::findState(std::int32_t hash) const { return indexOf(states, &AnimState::hash, hash); }

int AnimatorController::findParameter(std::string_view paramName) const {
    return indexOf(parameters, &AnimParameter::name, paramName);
}

int AnimatorController::findParameter(std::int32_t hash) const {
    return indexOf(parameters, &AnimParameter::hash, hash);
}

namespace {

// A load error: the message names the JSON path; the caller adds the file.
struct DataError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// An empty path stands for the document itself, and then the message goes out without a prefix.
// Nothing after a call to this runs, so callers use the checked value straight away.
[[noreturn]] void fail(const std::string& path, const std::string& what) {
    throw DataError(path.empty() ? what : path + ": " + what);
}

// Accepts integers as well as reals. Null is refused, which callers use to report a missing key:
// they pass an empty json in its place.
float number(const json& j, const std::string& path) {
    if (!j.is_number()) fail(path, "expected a number");
    double d = j.get<double>();
    if (!std::isfinite(d)) fail(path, "expected a finite number");
    return static_cast<float>(d);
}

// The fallback applies only when the key is absent. A key that is present with null or another
// wrong type is an error.
float optNumber(const json& obj, const char* key, float fallback, const std::string& path) {
    auto it = obj.find(key);
    return it == obj.end() ? fallback : number(*it, path + "." + key);
}

bool optBool(const json& obj, const char* key, bool fallback, const std::string& path) {
    auto it = obj.find(key);
    if (it == obj.end()) return fallback;
    if (!it->is_boolean()) fail(path + "." + key, "expected true or false");
    return it->get<bool>();
}

std::string text(const json& j, const std::string& path) {
    if (!j.is_string()) fail(path, "expected a text");
    return j.get<std::string>();
}

// A missing z becomes 0, for positions and scales alike: [3, 4] reads as (3, 4, 0).
Vec3 vec3(const json& j, const std::string& path) {
    if (!j.is_array() || j.size() < 2 || j.size() > 3) fail(path, "expected [x, y] or [x, y, z]");
    Vec3 v{number(j[0], path + "[0]"), number(j[1], path + "[1]"), 0};
    if (j.size() == 3) v.z = number(j[2], path + "[2]");
    return v;
}

float keyTime(const json& k, const std::string& path) {
    float t = number(k.contains("time") ? k["time"] : json(), path + ".time");
    if (t < 0) fail(path + ".time", "a key time cannot be negative");
    return t;
}

// Reads one optional track of a clip; an absent key gives an empty track. `read` converts each
// value and receives its path, so an error names the exact entry, such as "position[2].value[0]"
// after the clip's own path.
template <class V, class Read>
std::vector<AnimKey<V>> readKeys(const json& clip, const char* key, const std::string& path, Read read) {
    std::vector<AnimKey<V>> out;
    auto it = clip.find(key);
    if (it == clip.end()) return out;
    std::string p = path + "." + key;
    if (!it->is_array()) fail(p, "expected a list of keys");
    for (std::size_t i = 0; i < it->size(); ++i) {
        const json& k = (*it)[i];
        std::string kp = p + "[" + std::to_string(i) + "]";
        if (!k.is_object()) fail(kp, "expected {\"time\": …, \"value\": …}");
        // Must come before the lookup below: operator[] on a const json requires the key to exist.
        if (!k.contains("value")) fail(kp, "missing \"value\"");
        out.push_back({keyTime(k, kp), read(k["value"], kp + ".value")});
    }
    // Keys may be listed in any order in the file. The stable sort keeps the file's order for
    // equal times, so the result does not depend on the sort's implementation.
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.time < b.time; });
    return out;
}

// Used both for a clip file, with an empty path, and for a clip written inside a controller, with
// "clips.<name>". Every list leaves here sorted by time, and no key lies after the clip's length.
std::shared_ptr<AnimationClip> parseClip(const json& j, std::string name, const std::string& path) {
    if (!j.is_object()) fail(path, "a clip is an object");
    auto clip = std::make_shared<AnimationClip>();
    clip->name = std::move(name);
    clip->loop = optBool(j, "loop", false, path);

    if (auto it = j.find("sprites"); it != j.end()) {
        std::string p = path + ".sprites";
        if (!it->is_array()) fail(p, "expected a list of sprite keys");
        for (std::size_t i = 0; i < it->size(); ++i) {
            const json& k = (*it)[i];
            std::string kp = p + "[" + std::to_string(i) + "]";
            if (!k.is_object()) fail(kp, "expected {\"time\": …, \"sprite\": …}");
            clip->sprites.push_back({keyTime(k, kp), text(k.contains("sprite") ? k["sprite"] : json(), kp + ".sprite")});
        }
        std::stable_sort(clip->sprites.begin(), clip->sprites.end(),
                         [](const auto& a, const auto& b) { return a.time < b.time; });
    }
    clip->positions = readKeys<Vec3>(j, "position", path, vec3);
    // A rotation key holds one number, while position and scale keys hold vectors.
    clip->rotations = readKeys<float>(j, "rotation", path, number);
    clip->scales = readKeys<Vec3>(j, "scale", path, vec3);

    if (auto it = j.find("events"); it != j.end()) {
        std::string p = path + ".events";
        if (!it->is_array()) fail(p, "expected a list of events");
        for (std::size_t i = 0; i < it->size(); ++i) {
            const json& e = (*it)[i];
            std::string ep = p + "[" + std::to_string(i) + "]";
            if (!e.is_object()) fail(ep, "expected {\"time\": …, \"method\": …}");
            AnimEvent ev;
            ev.time = keyTime(e, ep);
            ev.method = text(e.contains("method") ? e["method"] : json(), ep + ".method");
            if (ev.method.empty()) fail(ep + ".method", "the method name is empty");
            ev.required = optBool(e, "required", false, ep);
            if (auto a = e.find("arg"); a != e.end()) {
                // Integers are tested first because is_number() is true for them too. So 5 becomes
                // an Int argument and 5.0 a Float.
                if (a->is_number_integer()) {
                    // Read as 64 bits so that the range can be checked before narrowing:
                    // 3000000000 is reported instead of being cut down to a different number.
                    auto v = a->get<std::int64_t>();
                    if (v < INT32_MIN || v > INT32_MAX) fail(ep + ".arg", "integer out of range");
                    ev.argKind = ArgKind::Int;
                    ev.intArg = static_cast<std::int32_t>(v);
                } else if (a->is_number()) {
                    ev.argKind = ArgKind::Float;
                    ev.floatArg = number(*a, ep + ".arg");
                } else if (a->is_string()) {
                    ev.argKind = ArgKind::String;
                    ev.stringArg = a->get<std::string>();
                } else {
                    fail(ep + ".arg", "an event argument is an integer, a real or a text");
                }
            }
            clip->events.push_back(std::move(ev));
        }
        std::stable_sort(clip->events.begin(), clip->events.end(),
                         [](const auto& a, const auto& b) { return a.time < b.time; });
    }

    // The length: given, or the time of the last key or event.
    float last = 0;
    // With sprites at 0 and 0.2 and an event at 0.5, `last` is 0.5. Without a "length" the clip is
    // 0.5 long; a length of 1 leaves a tail with no keys, and 0.4 is refused because the event
    // would lie beyond the end. A clip with no keys or events gets length 0.
    for (auto& k : clip->sprites) last = std::max(last, k.time);
    for (auto& k : clip->positions) last = std::max(last, k.time);
    for (auto& k : clip->rotations) last = std::max(last, k.time);
    for (auto& k : clip->scales) last = std::max(last, k.time);
    for (auto& e : clip->events) last = std::max(last, e.time);
    if (j.contains("length")) {
        clip->length = number(j["length"], path + ".length");
        if (clip->length < 0) fail(path + ".length", "the length cannot be negative");
        if (last > clip->length) fail(path, "a key or event lies after the clip's length");
    } else {
        clip->length = last;
    }
    return clip;
}

AnimConditionOp parseOp(const json& j, const std::string& path) {
    static const std::map<std::string, AnimConditionOp> ops = {
        {"if", AnimConditionOp::If},           {"ifNot", AnimConditionOp::IfNot},
        {"greater", AnimConditionOp::Greater}, {"less", AnimConditionOp::Less},
        {"equals", AnimConditionOp::Equals},   {"notEqual", AnimConditionOp::NotEqual}};
    std::string s = text(j, path);
    auto it = ops.find(s);
    if (it == ops.end()) fail(path, "unknown condition \"" + s + "\" (if, ifNot, greater, less, equals, notEqual)");
    return it->second;
}

std::string fileOf(std::string_view name) { return "anim/" + std::string(name) + ".json"; }

// Names stay inside assets/anim ("../scenes/x" is refused).
bool insideAnim(std::string_view name) {
    if (name.empty()) return false;
    // The check is made on the normalised path, since the raw one starts with "anim/" in any case:
    // "../scenes/x" becomes "scenes/x.json", which fails the prefix test. A path that cannot be
    // normalised is refused as well.
    auto norm = Resources::normalise(fileOf(name));
    return norm && norm->rfind("anim/", 0) == 0;
}

// A null pointer stored under a name means that loading it has already failed. std::less<> allows
// a lookup by string_view without building a string.
struct Cache {
    std::map<std::string, std::shared_ptr<const AnimatorController>, std::less<>> controllers;
    std::map<std::string, std::shared_ptr<const AnimationClip>, std::less<>> clips;
};

// Created on first use and shared by all lookups. Nothing here locks it, so calls from several
// threads need their own synchronisation.
Cache& cache() {
    static Cache c;
    return c;
}

// Reads and parses without touching the cache or checking the name; AnimationLibrary::clip does
// both around it.
std::shared_ptr<const AnimationClip> loadClipFile(std::string_view name, std::string& error) {
    std::string file = fileOf(name);
    auto textData = Resources::readText(file);
    if (!textData) {
        error = file + ": missing or unreadable";
        return nullptr;
    }
    return AnimationLibrary::clipFromJson(*textData, std::string(name), &error);
}

// The order of the steps matters: parameters and inline clips first, then all state names, then
// each state's details, then the any-state transitions. Transitions look up parameters and states
// by name, so those must be in place. Any fault throws, and the half-built controller is dropped.
std::shared_ptr<AnimatorController> parseController(const json& j, std::string name) {
    if (!j.is_object()) fail("", "a controller is an object");
    auto c = std::make_shared<AnimatorController>();
    c->name = std::move(name);

    // Returns the new parameter's index, which conditions store. Defaults of all types are held as
    // float, with a bool as 0 or 1.
    auto addParam = [&](const std::string& pname, AnimParamType type, float def) {
        c->parameters.push_back({pname, animHash(pname), type, def});
        return static_cast<int>(c->parameters.size() - 1);
    };
    if (auto it = j.find("parameters"); it != j.end()) {
        if (!it->is_object()) fail("parameters", "expected {\"name\": \"trigger\" | {\"type\": …, \"default\": …}}");
        static const std::map<std::string, AnimParamType> types = {{"trigger", AnimParamType::Trigger},
                                                                   {"bool", AnimParamType::Bool},
                                                                   {"int", AnimParamType::Int},
                                                                   {"float", AnimParamType::Float}};
        // nlohmann's json keeps object keys sorted, so parameter indexes follow the names and not
        // the file's order: "b" written before "a" still gets index 1.
        for (auto& [pname, spec] : it->items()) {
            std::string p = "parameters." + pname;
            // The type may be the value itself, as in "hit": "trigger", or sit in an object beside
            // a default. An object without a type yields null here, which text() refuses.
            const json& typeJson = spec.is_object() ? (spec.contains("type") ? spec["type"] : json()) : spec;
            std::string ts = text(typeJson, spec.is_object() ? p + ".type" : p);
            auto tt = types.find(ts);
            if (tt == types.end()) fail(p, "unknown parameter type \"" + ts + "\" (trigger, bool, int, float)");
            float def = 0;
            if (spec.is_object() && spec.contains("default")) {
                const json& d = spec["default"];
                if (tt->second == AnimParamType::Bool) {
                    if (!d.is_boolean()) fail(p + ".default", "expected true or false");
                    def = d.get<bool>() ? 1.0f : 0.0f;
                } else {
                    def = number(d, p + ".default");
                    // Truncates towards zero: 2.7 becomes 2 and -2.7 becomes -2.
                    if (tt->second == AnimParamType::Int) def = std::trunc(def);
                }
            }
            addParam(pname, tt->second, def);
        }
    }

    // Inline clips, then the states (their names first, so transitions can point forward).
    std::map<std::string, std::shared_ptr<const AnimationClip>> inlineClips;
    if (auto it = j.find("clips"); it != j.end()) {
        if (!it->is_object()) fail("clips", "expected {\"clipName\": {…}}");
        // Every inline clip is parsed, even one that no state uses, so a fault in any of them
        // fails the controller.
        for (auto& [cname, cj] : it->items()) inlineClips[cname] = parseClip(cj, cname, "clips." + cname);
    }
    auto statesIt = j.find("states");
    if (statesIt == j.end() || !statesIt->is_array() || statesIt->empty())
        fail("states", "a controller needs a list of at least one state");
    for (std::size_t i = 0; i < statesIt->size(); ++i) {
        const json& s = (*statesIt)[i];
        std::string p = "states[" + std::to_string(i) + "]";
        if (!s.is_object()) fail(p, "a state is an object");
        AnimState st;
        st.name = text(s.contains("name") ? s["name"] : json(), p + ".name");
        // Transitions and "default" find a state by name and get the first match, so a second
        // state with the same name could not be reached that way.
        if (c->findState(st.name) >= 0) fail(p + ".name", "a second state named \"" + st.name + "\"");
        st.hash = animHash(st.name);
        c->states.push_back(std::move(st));
    }

    // Shared by the states' lists and "anyState". It may add parameters but never states, so the
    // state indexes and references in use stay valid.
    auto readTransition = [&](const json& t, const std::string& p, bool anyState) {
        if (!t.is_object()) fail(p, "a transition is an object");
        AnimTransition tr;
        std::string to = text(t.contains("to") ? t["to"] : json(), p + ".to");
        tr.to = c->findState(to);
        if (tr.to < 0) fail(p + ".to", "unknown state \"" + to + "\"");
        if (auto trig = t.find("trigger"); trig != t.end()) {
            std::string tn = text(*trig, p + ".trigger");
            int idx = c->findParameter(tn);
            // A trigger named here need not be declared: the first use adds it after the existing
            // parameters, and later transitions find the same one. A name already declared with
            // another type is an error, not a second parameter.
            if (idx < 0) idx = addParam(tn, AnimParamType::Trigger, 0);
            else if (c->parameters[idx].type != AnimParamType::Trigger)
                fail(p + ".trigger", "\"" + tn + "\" is not a trigger");
            tr.conditions.push_back({idx, AnimConditionOp::If, 0});
        }
        if (auto conds = t.find("conditions"); conds != t.end()) {
            if (!conds->is_array()) fail(p + ".conditions", "expected a list of conditions");
            for (std::size_t k = 0; k < conds->size(); ++k) {
                const json& cj = (*conds)[k];
                std::string cp = p + ".conditions[" + std::to_string(k) + "]";
                if (!cj.is_object()) fail(cp, "a condition is {\"param\": …, \"op\": …, \"value\": …}");
                std::string pn = text(cj.contains("param") ? cj["param"] : json(), cp + ".param");
                int idx = c->findParameter(pn);
                // Unlike the "trigger" shorthand, a condition never creates its parameter, because
                // its type would be unknown.
                if (idx < 0) fail(cp + ".param", "unknown parameter \"" + pn + "\"");
                AnimCondition cond;
                cond.parameter = idx;
                AnimParamType type = c->parameters[idx].type;
                // "op" may be left out for a bool or trigger, where it means if. For a number
                // parameter the same default is refused just below.
                cond.op = cj.contains("op") ? parseOp(cj["op"], cp + ".op") : AnimConditionOp::If;
                bool numeric = type == AnimParamType::Int || type == AnimParamType::Float;
                bool truth = cond.op == AnimConditionOp::If || cond.op == AnimConditionOp::IfNot;
                // The two flags must differ. An int with "greater" gives true and false and
                // passes; an int without "op" gives true and true, and a bool with "less" gives
                // false and false, so both fail.
                if (numeric == truth) fail(cp + ".op", numeric ? "a number parameter needs greater, less, equals or notEqual"
                                                               : "a trigger or bool parameter needs if or ifNot");
                if (type == AnimParamType::Trigger && cond.op == AnimConditionOp::IfNot)
                    fail(cp + ".op", "a trigger can only be tested with if");
                if (type == AnimParamType::Float &&
                    (cond.op == AnimConditionOp::Equals || cond.op == AnimConditionOp::NotEqual))
                    fail(cp + ".op", "a float parameter is tested with greater or less");
                // "value" is required for numbers and ignored for triggers and bools.
                if (numeric) cond.threshold = number(cj.contains("value") ? cj["value"] : json(), cp + ".value");
                tr.conditions.push_back(cond);
            }
        }
        if (auto et = t.find("exitTime"); et != t.end()) {
            // A separate flag is needed because 0 is a valid exit time and cannot stand for
            // "none".
            tr.hasExitTime = true;
            tr.exitTime = number(*et, p + ".exitTime");
            if (tr.exitTime < 0) fail(p + ".exitTime", "cannot be negative");
        }
        // Without this check a transition with neither would have nothing to say when it may be
        // taken.
        if (tr.conditions.empty() && !tr.hasExitTime)
            fail(p, "a transition needs a trigger, conditions or an exit time");
        // Read only for any-state transitions; in a state's own list the key is ignored.
        if (anyState) tr.canTransitionToSelf = optBool(t, "canTransitionToSelf", false, p);
        return tr;
    };

    for (std::size_t i = 0; i < statesIt->size(); ++i) {
        const json& s = (*statesIt)[i];
        std::string p = "states[" + std::to_string(i) + "]";
        // The reference stays valid through the loop, since all states were added in the first
        // pass and the vector no longer grows.
        AnimState& st = c->states[i];
        if (auto cl = s.find("clip"); cl != s.end()) {
            std::string cname = text(*cl, p + ".clip");
            // An inline clip hides a clip file with the same name. Only names not found here go to
            // the library and its cache.
            auto found = inlineClips.find(cname);
            if (found != inlineClips.end()) {
                st.clip = found->second;
            } else {
                st.clip = AnimationLibrary::clip(cname);  // logs why it could not
                if (!st.clip) fail(p + ".clip", "clip \"" + cname + "\" could not be loaded");
            }
        } else {
            // A state without a clip gets an empty one of its own, named after the state. So
            // `clip` is non-null in every state of a finished controller, and the loop default
            // below can read it unchecked.
            auto empty = std::make_shared<AnimationClip>();
            empty->name = st.name;
            st.clip = empty;
        }
        st.speed = optNumber(s, "speed", 1.0f, p);
        if (st.speed < 0) fail(p + ".speed", "a state's speed cannot be negative");
        // The state's own "loop" overrides the clip's without changing the clip, which other
        // states may share.
        st.loop = optBool(s, "loop", st.clip->loop, p);
        if (auto ts = s.find("transitions"); ts != s.end()) {
            if (!ts->is_array()) fail(p + ".transitions", "expected a list of transitions");
            for (std::size_t k = 0; k < ts->size(); ++k)
                st.transitions.push_back(readTransition((*ts)[k], p + ".transitions[" + std::to_string(k) + "]", false));
        }
    }
    if (auto any = j.find("anyState"); any != j.end()) {
        if (!any->is_array()) fail("anyState", "expected a list of transitions");
        for (std::size_t k = 0; k < any->size(); ++k)
            c->anyState.push_back(readTransition((*any)[k], "anyState[" + std::to_string(k) + "]", true));
    }
    // Without "default", `defaultState` keeps the value it was constructed with.
    if (auto d = j.find("default"); d != j.end()) {
        std::string dn = text(*d, "default");
        c->defaultState = c->findState(dn);
        if (c->defaultState < 0) fail("default", "unknown state \"" + dn + "\"");
    }
    return c;
}

}  // namespace

// Returns null on failure and writes `error` only then, if the caller passed one. The result is
// not cached.
std::shared_ptr<const AnimationClip> AnimationLibrary::clipFromJson(std::string_view textData, std::string name,
                                                                    std::string* error) {
    // Built before the name is moved into the parser, because the error messages still need it
    // afterwards.
    std::string file = fileOf(name);
    // The false argument makes the parser return a discarded value on bad syntax instead of
    // throwing, so syntax errors are handled apart from errors in the content.
    json j = json::parse(textData, nullptr, false);
    if (j.is_discarded()) {
        if (error) *error = file + ": not valid JSON";
        return nullptr;
    }
    try {
        return parseClip(j, std::move(name), "");
    } catch (const DataError& e) {
        if (error) *error = file + ": " + e.what();
    } catch (const std::exception& e) {
        if (error) *error = file + ": " + e.what();
    }
    return nullptr;
}

std::shared_ptr<const AnimatorController> AnimationLibrary::controllerFromJson(std::string_view textData,
                                                                               std::string name, std::string* error) {
    std::string file = fileOf(name);
    json j = json::parse(textData, nullptr, false);
    if (j.is_discarded()) {
        if (error) *error = file + ": not valid JSON";
        return nullptr;
    }
    try {
        // Loading a controller can also load clip files, through states that name a clip not
        // defined inline. Those clips enter the cache even if the controller then fails.
        return parseController(j, std::move(name));
    } catch (const DataError& e) {
        if (error) *error = file + ": " + e.what();
    } catch (const std::exception& e) {
        if (error) *error = file + ": " + e.what();
    }
    return nullptr;
}

std::shared_ptr<const AnimationClip> AnimationLibrary::clip(std::string_view name) {
    Cache& c = cache();
    if (auto it = c.clips.find(name); it != c.clips.end()) return it->second;
    std::string error;
    std::shared_ptr<const AnimationClip> clip;
    if (!insideAnim(name)) {
        error = "animation clip \"" + std::string(name) + "\": the name leaves assets/anim";
    } else {
        clip = loadClipFile(name, error);
    }
    if (!clip) Log::error(error);
    // A null result is stored too, so a bad name is logged and its file tried once, and later
    // calls return null silently. Callers must check the result.
    c.clips.emplace(std::string(name), clip);
    return clip;
}

std::shared_ptr<const AnimatorController> AnimationLibrary::controller(std::string_view name) {
    Cache& c = cache();
    if (auto it = c.controllers.find(name); it != c.controllers.end()) return it->second;
    std::string error;
    std::shared_ptr<const AnimatorController> ctrl;
    std::string file = fileOf(name);
    if (!insideAnim(name)) {
        error = "animator controller \"" + std::string(name) + "\": the name leaves assets/anim";
    } else if (auto textData = Resources::readText(file)) {
        ctrl = controllerFromJson(*textData, std::string(name), &error);
    } else {
        error = file + ": missing or unreadable";
    }
    if (!ctrl) Log::error(error);
    // Failures are remembered as for clips. Both the cached and the returned pointer share one
    // controller, which is const because all its users see the same object.
    c.controllers.emplace(std::string(name), ctrl);
    return ctrl;
}

// Drops only the cache's own share: clips and controllers still held elsewhere stay alive. The
// next lookup of a name reads its file again, including names that failed before, and may give a
// different object from the one still in use.
void AnimationLibrary::clearCache() {
    cache().controllers.clear();
    cache().clips.clear();
}

}  // namespace eng
