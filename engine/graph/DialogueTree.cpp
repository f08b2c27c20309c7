/*
 * Turns the JSON text of a dialogue into a checked DialogueTree, or into one error text. load
 * reads the resource and hands it to parse, which takes the actors, then the nodes, then checks
 * the links between them. Mistakes are thrown as Fail and caught in parse, so the first one ends
 * the reading. Spoken lines are tested last, in the texts of the localisation service, and
 * problems there give warnings without refusing the tree.
 */
#include "engine/graph/DialogueTree.h"

#include <charconv>
#include <nlohmann/json.hpp>
#include <set>

#include "engine/base/Log.h"
#include "engine/base/Paths.h"
#include "engine/graph/ActionTask.h"
#include "engine/services/LocalizationService.h"

namespace eng {

using nlohmann::json;

namespace {

// Carries the finished message up to parse, so a mistake in the data reaches callers as an empty
// optional, not as an exception.
struct Fail {
    std::string what;
};

// Writes out only after the whole value has been read, so a refused colour leaves it as it was.
bool parseColour(const json& v, Color& out) {
    if (v.is_string()) {
        std::string s = v.get<std::string>();
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
        unsigned vals[4] = {0, 0, 0, 255};
        // Each pass takes two characters: a 7-character text gives three passes and keeps the
        // preset alpha of 255, a 9-character one gives four. "#FFE9A8" gives 255, 233, 168 and
        // 255, so about 1.0, 0.91, 0.66 and 1.0.
        for (std::size_t i = 0; i * 2 + 1 < s.size(); ++i) {
            auto r = std::from_chars(s.data() + 1 + i * 2, s.data() + 3 + i * 2, vals[i], 16);
            // from_chars stops at the first character that is not a hex digit, so "1G" parses as
            // 1; the end pointer shows whether both characters were used.
            if (r.ec != std::errc() || r.ptr != s.data() + 3 + i * 2) return false;
        }
        out = Color(vals[0] / 255.0f, vals[1] / 255.0f, vals[2] / 255.0f, vals[3] / 255.0f);
        return true;
    }
    if (v.is_array() && (v.size() == 3 || v.size() == 4)) {
        float c[4] = {1, 1, 1, 1};
        for (std::size_t i = 0; i < v.size(); ++i) {
            if (!v[i].is_number()) return false;
            c[i] = v[i].get<float>();
        }
        out = Color(c[0], c[1], c[2], c[3]);
        return true;
    }
    return false;
}

// Reads typed values from a JSON object and puts the place in front of each error. An absent
// optional key gives the default, but a present key of the wrong type throws even if it is
// optional.
class Reader {
public:
    explicit Reader(std::string where) : where_(std::move(where)) {}
    // Makes a misspelt key an error; without this, "nxet" would read as a missing "next" and end
    // the dialogue there.
    void allow(const json& obj, std::initializer_list<const char*> keys) const {
        for (auto it = obj.begin(); it != obj.end(); ++it) {
            bool ok = false;
            for (const char* k : keys) ok = ok || it.key() == k;
            if (!ok) throw Fail{where_ + ": unknown key \"" + it.key() + "\""};
        }
    }
    std::string text(const json& obj, const char* key, bool required = false) const {
        // The const operator[] of the JSON library must not be used with an absent key, so
        // contains comes first here and in the methods below.
        if (!obj.contains(key)) {
            if (required) throw Fail{where_ + ": \"" + key + "\" is missing"};
            return {};
        }
        if (!obj[key].is_string()) throw Fail{where_ + ": \"" + key + "\" must be a text"};
        return obj[key].get<std::string>();
    }
    float number(const json& obj, const char* key, float dflt) const {
        if (!obj.contains(key)) return dflt;
        if (!obj[key].is_number()) throw Fail{where_ + ": \"" + key + "\" must be a number"};
        return obj[key].get<float>();
    }
    int integer(const json& obj, const char* key, int dflt, bool required = false) const {
        if (!obj.contains(key)) {
            if (required) throw Fail{where_ + ": \"" + key + "\" is missing"};
            return dflt;
        }
        if (!obj[key].is_number_integer()) throw Fail{where_ + ": \"" + key + "\" must be an integer"};
        return obj[key].get<int>();
    }
    bool flag(const json& obj, const char* key, bool dflt) const {
        if (!obj.contains(key)) return dflt;
        if (!obj[key].is_boolean()) throw Fail{where_ + ": \"" + key + "\" must be true or false"};
        return obj[key].get<bool>();
    }
    const std::string& where() const { return where_; }

private:
    std::string where_;
};

// Tests the line in each language, since a translation may carry its own control code. A missing
// or empty translation is tested as the bare term. Delays from 0 to 60 give no warning.
void warnAboutLine(const DialogueTree& t, const DialogueNode& n) {
    auto& l10n = LocalizationService::get();
    std::vector<std::string> codes = l10n.codes();
    std::set<std::string> seen;
    auto check = [&](const std::string& line, const std::string& lang) {
        // Languages that share the same text, such as several falling back to the term, give one
        // warning, which names the first of them.
        if (!seen.insert(line).second) return;
        auto delay = dialogueControlDelay(line);
        if (!delay) return;
        std::string where = t.file + ": node \"" + n.id + "\" (" + lang + ")";
        if (*delay < 0)
            Log::warning(where + ": the line \"" + line +
                         "\" ends in a control code other than /<seconds>: the text after its last '/' "
                         "is not shown and the line waits nothing");
        else if (*delay > 60)
            Log::warning(where + ": the line \"" + line + "\" waits " + std::to_string(*delay) +
                         " s, which nothing can cut short");
    };
    for (const std::string& code : codes) {
        auto text = l10n.translate(n.term, code);
        check(text && !text->empty() ? *text : n.term, code);
    }
    if (codes.empty()) check(n.term, "term");
}

}  // namespace

// For "Wait/<2.5>" the last '/' is at index 4, the code is "/<2.5>" and the result is 2.5. An
// ordinary slash counts too, so "and/or" gives -1.
std::optional<float> dialogueControlDelay(std::string_view line) {
    std::size_t slash = line.rfind('/');
    if (slash == std::string_view::npos) return std::nullopt;
    std::string_view code = line.substr(slash);
    // Four characters are the least that hold "/<", one character of a number and '>', which also
    // keeps the length size() - 3 below at 1 or more.
    if (code.size() < 4 || code.substr(0, 2) != "/<" || code.back() != '>') return -1.0f;
    std::string number(code.substr(2, code.size() - 3));
    try {
        std::size_t used = 0;
        float v = std::stof(number, &used);
        // stof reads a leading number and ignores the rest, so "2s" would pass as 2 without this
        // test; text with no number, or one out of range, throws and ends in the catch.
        if (used != number.size()) return -1.0f;
        return v;
    } catch (...) {
        return -1.0f;
    }
}

// Linear search; the pointer refers into nodes and becomes invalid when that vector grows or the
// tree is replaced.
const DialogueNode* DialogueTree::node(std::string_view id) const {
    for (const auto& n : nodes)
        if (n.id == id) return &n;
    return nullptr;
}

const DialogueActorData* DialogueTree::actor(std::string_view name) const {
    for (const auto& a : actors)
        if (a.name == name) return &a;
    return nullptr;
}

// Builds the resource path, so "TUTQuillet" becomes dialogue/TUTQuillet.json. The name is set
// here, since parse knows just the file; a tree from parse alone has an empty name.
std::optional<DialogueTree> DialogueTree::load(std::string_view name, std::string* error) {
    std::string file = "dialogue/" + std::string(name) + ".json";
    auto text = Resources::readText(file);
    if (!text) {
        if (error) *error = file + ": cannot read the dialogue tree";
        return std::nullopt;
    }
    auto t = parse(*text, file, error);
    if (t) t->name = std::string(name);
    return t;
}

std::optional<DialogueTree> DialogueTree::parse(std::string_view text, std::string file, std::string* error) {
    // With exceptions off, malformed text comes back as a discarded value, which shares its error
    // with a document that is not an object.
    json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        if (error) *error = file + ": not a JSON object";
        return std::nullopt;
    }
    DialogueTree t;
    t.file = file;
    try {
        Reader top(file);
        top.allow(doc, {"actors", "start", "restart", "nodes"});
        if (doc.contains("actors")) {
            if (!doc["actors"].is_array()) throw Fail{file + ": \"actors\" must be a list"};
            for (std::size_t i = 0; i < doc["actors"].size(); ++i) {
                const json& a = doc["actors"][i];
                Reader r(file + ": actor " + std::to_string(i));
                if (!a.is_object()) throw Fail{r.where() + ": must be an object"};
                r.allow(a, {"name", "portrait", "color", "object"});
                DialogueActorData d;
                d.name = r.text(a, "name", true);
                d.portrait = r.text(a, "portrait");
                d.object = r.text(a, "object");
                if (a.contains("color") && !parseColour(a["color"], d.color))
                    throw Fail{r.where() + ": \"color\" must be \"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b(, a)]"};
                if (t.actor(d.name)) throw Fail{r.where() + ": actor \"" + d.name + "\" is given twice"};
                t.actors.push_back(std::move(d));
            }
        }
        if (!doc.contains("nodes") || !doc["nodes"].is_array() || doc["nodes"].empty())
            throw Fail{file + ": \"nodes\" must be a non-empty list"};
        static const std::map<std::string, DialogueNodeKind> kinds = {
            {"say", DialogueNodeKind::Say},           {"choice", DialogueNodeKind::Choice},
            {"checkFlag", DialogueNodeKind::CheckFlag}, {"setFlag", DialogueNodeKind::SetFlag},
            {"checkInt", DialogueNodeKind::CheckInt}, {"event", DialogueNodeKind::Event},
            {"action", DialogueNodeKind::Action},     {"end", DialogueNodeKind::End}};
        for (std::size_t i = 0; i < doc["nodes"].size(); ++i) {
            const json& j = doc["nodes"][i];
            if (!j.is_object()) throw Fail{file + ": node " + std::to_string(i) + ": must be an object"};
            DialogueNode n;
            // The id is not known yet, so errors about it name the node by its index; the Reader
            // made next uses the id.
            n.id = Reader(file + ": node " + std::to_string(i)).text(j, "id", true);
            Reader r(file + ": node \"" + n.id + "\"");
            if (t.node(n.id)) throw Fail{r.where() + ": the id is used twice"};
            std::string type = r.text(j, "type", true);
            auto k = kinds.find(type);
            if (k == kinds.end()) throw Fail{r.where() + ": unknown type \"" + type + "\""};
            n.kind = k->second;
            // Each kind allows just its own keys, so a key that belongs to another kind, such as
            // "next" on a choice, is an error and is not silently ignored.
            switch (n.kind) {
                case DialogueNodeKind::Say:
                    r.allow(j, {"id", "type", "actor", "term", "voice", "next"});
                    n.actor = r.text(j, "actor", true);
                    n.term = r.text(j, "term", true);
                    n.voice = r.text(j, "voice");
                    n.next = r.text(j, "next");
                    break;
                case DialogueNodeKind::Choice: {
                    r.allow(j, {"id", "type", "actor", "options", "availableTime", "showLastStatement"});
                    n.actor = r.text(j, "actor", true);
                    n.availableTime = r.number(j, "availableTime", 0);
                    n.showLastStatement = r.flag(j, "showLastStatement", false);
                    if (!j.contains("options") || !j["options"].is_array() || j["options"].empty())
                        throw Fail{r.where() + ": a choice needs a non-empty \"options\" list"};
                    for (std::size_t o = 0; o < j["options"].size(); ++o) {
                        const json& oj = j["options"][o];
                        Reader orr(r.where() + ": option " + std::to_string(o));
                        if (!oj.is_object()) throw Fail{orr.where() + ": must be an object"};
                        orr.allow(oj, {"term", "value", "next"});
                        // The 0 is never used, because a required value throws when absent. Equal
                        // values are accepted here; the controller then follows the first option
                        // that has the value.
                        n.options.push_back({orr.text(oj, "term", true), orr.integer(oj, "value", 0, true),
                                             orr.text(oj, "next")});
                    }
                    break;
                }
                case DialogueNodeKind::CheckFlag:
                    r.allow(j, {"id", "type", "flag", "true", "false"});
                    n.flag = r.text(j, "flag", true);
                    n.onTrue = r.text(j, "true");
                    n.onFalse = r.text(j, "false");
                    break;
                case DialogueNodeKind::SetFlag:
                    r.allow(j, {"id", "type", "flag", "value", "next"});
                    n.flag = r.text(j, "flag", true);
                    n.value = r.flag(j, "value", true);
                    n.next = r.text(j, "next");
                    break;
                case DialogueNodeKind::CheckInt:
                    r.allow(j, {"id", "type", "key", "atLeast", "true", "false"});
                    n.key = r.text(j, "key", true);
                    n.atLeast = r.integer(j, "atLeast", 0, true);
                    n.onTrue = r.text(j, "true");
                    n.onFalse = r.text(j, "false");
                    break;
                case DialogueNodeKind::Event:
                    r.allow(j, {"id", "type", "event", "next"});
                    n.event = r.text(j, "event", true);
                    n.next = r.text(j, "next");
                    break;
                case DialogueNodeKind::Action:
                    r.allow(j, {"id", "type", "task", "args", "success", "failure"});
                    n.task = r.text(j, "task", true);
                    // Checked while loading, so a type has to be registered before the tree is
                    // read; registering it afterwards does not help a tree already refused.
                    if (!actionTaskRegistered(n.task)) throw Fail{r.where() + ": unknown action task \"" + n.task + "\""};
                    if (j.contains("args")) {
                        if (!j["args"].is_object()) throw Fail{r.where() + ": \"args\" must be an object of texts"};
                        for (auto a = j["args"].begin(); a != j["args"].end(); ++a) {
                            if (!a.value().is_string()) throw Fail{r.where() + ": argument \"" + a.key() + "\" must be a text"};
                            n.args[a.key()] = a.value().get<std::string>();
                        }
                    }
                    n.onTrue = r.text(j, "success");
                    n.onFalse = r.text(j, "failure");
                    break;
                case DialogueNodeKind::End:
                    r.allow(j, {"id", "type"});
                    break;
            }
            t.nodes.push_back(std::move(n));
        }
        t.start = top.text(doc, "start");
        // Falls back to the first node in the file; the list was checked to be non-empty, so
        // front() is valid.
        if (t.start.empty()) t.start = t.nodes.front().id;
        t.restart = top.text(doc, "restart");
        // Links are checked after all nodes are in, so a node may point to one further down. An
        // empty target passes because it means the end of the dialogue.
        auto edge = [&](const std::string& from, const std::string& to) {
            if (!to.empty() && !t.node(to)) throw Fail{file + ": node \"" + from + "\": no node \"" + to + "\""};
        };
        edge("start", t.start);
        edge("restart", t.restart);
        for (const auto& n : t.nodes) {
            for (const std::string* e : {&n.next, &n.onTrue, &n.onFalse}) edge(n.id, *e);
            for (const auto& o : n.options) edge(n.id, o.next);
            if ((n.kind == DialogueNodeKind::Say || n.kind == DialogueNodeKind::Choice) && !t.actor(n.actor))
                throw Fail{file + ": node \"" + n.id + "\": unknown actor \"" + n.actor + "\""};
        }
    } catch (const Fail& f) {
        if (error) *error = f.what;
        return std::nullopt;
    }
    // Runs once the tree is accepted, so a refused tree gives its error without these warnings.
    // Options of a choice are not tested.
    for (const auto& n : t.nodes)
        if (n.kind == DialogueNodeKind::Say) warnAboutLine(t, n);
    return t;
}

}  // namespace eng
