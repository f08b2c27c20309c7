/*
 * Keeps the listener lists behind the templates in the header, which reduce each listener to a
 * type-erased call plus the type of its argument tuple. Raising an event copies its list and
 * delivers over that copy, while additions and removals change the stored list at once. Entries
 * are shared between the two, so the `alive` flag cleared by a removal is seen by a delivery
 * already under way. An event name stays in the map only while it has listeners.
 */
#include "engine/services/EventHub.h"

#include <cxxabi.h>
#include <cstdlib>

#include "engine/base/Log.h"

namespace eng {

namespace event_detail {

std::string describeTypes(const std::type_info& tupleType) {
    int status = 0;
    // The demangled name is allocated with malloc, hence the free() below, which also accepts the
    // null returned on failure.
    char* name = abi::__cxa_demangle(tupleType.name(), nullptr, nullptr, &status);
    std::string out = status == 0 && name ? name : tupleType.name();
    std::free(name);
    // "std::tuple<int, std::__cxx11::basic_string<char, ...> >" reads better as "(int, std::string)".
    const std::string longString = "std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> >";
    // Ends because the replacement text does not contain the long name.
    for (std::size_t at; (at = out.find(longString)) != std::string::npos;) out.replace(at, longString.size(), "std::string");
    const std::string prefix = "std::tuple<";
    if (out.rfind(prefix, 0) == 0 && out.size() > prefix.size() && out.back() == '>') {
        // Keeps what lies between the angle brackets; the empty "std::tuple<>" leaves nothing and
        // is shown as "()".
        out = out.substr(prefix.size(), out.size() - prefix.size() - 1);
        while (!out.empty() && out.back() == ' ') out.pop_back();
    }
    return "(" + out + ")";
}

}  // namespace event_detail

EventHub::EventHub() = default;
EventHub::~EventHub() = default;

EventHub& EventHub::get() {
    static EventHub hub;
    return hub;
}

EventHub::Token EventHub::addEntry(std::string_view name, const std::type_info& args, const void* owner,
                                   Identity identity, std::function<void(const void*)> invoke) {
    auto entry = std::make_shared<Entry>();
    entry->token = nextToken_++;
    entry->args = &args;
    entry->owner = owner;
    entry->identity = std::move(identity);
    entry->invoke = std::move(invoke);
    // The map's transparent comparison finds a string_view directly, so a std::string is built
    // only for a new name.
    auto it = events_.find(name);
    if (it == events_.end()) it = events_.emplace(std::string(name), List{}).first;
    it->second.push_back(entry);
    return entry->token;
}

bool EventHub::removeListener(Token token) {
    if (token == 0) return false;
    for (auto it = events_.begin(); it != events_.end(); ++it) {
        auto& list = it->second;
        for (auto e = list.begin(); e != list.end(); ++e) {
            if ((*e)->token != token) continue;
            (*e)->alive = false;
            list.erase(e);
            // Erasing here invalidates both iterators, which is fine only because the function
            // returns at once.
            if (list.empty()) events_.erase(it);
            return true;
        }
    }
    return false;
}

bool EventHub::removeIdentity(std::string_view name, const Identity& identity) {
    auto it = events_.find(name);
    if (it == events_.end()) return false;
    auto& list = it->second;
    // Walks backwards so that the newest of several equal subscriptions goes first.
    for (auto e = list.rbegin(); e != list.rend(); ++e) {
        if (!((*e)->identity == identity)) continue;
        (*e)->alive = false;
        // A reverse iterator's base() points one element past it, so stepping on first yields the
        // forward iterator to this same entry.
        list.erase(std::next(e).base());
        if (list.empty()) events_.erase(it);
        return true;
    }
    return false;
}

std::size_t EventHub::removeAllFor(const void* owner) {
    if (!owner) return 0;
    std::size_t removed = 0;
    for (auto it = events_.begin(); it != events_.end();) {
        auto& list = it->second;
        std::erase_if(list, [&](const std::shared_ptr<Entry>& e) {
            if (e->owner != owner) return false;
            e->alive = false;
            ++removed;
            return true;
        });
        it = list.empty() ? events_.erase(it) : std::next(it);
    }
    return removed;
}

// Copies shared pointers, so an entry and its callable outlive their own removal, even when a
// listener removes itself while running.
EventHub::List EventHub::snapshot(std::string_view name) const {
    auto it = events_.find(name);
    return it == events_.end() ? List{} : it->second;
}

void EventHub::deliver(std::string_view name, const std::type_info& args, const void* values, const List& listeners) {
    for (const auto& e : listeners) {
        // Checked right before each call, since an earlier listener in this same loop may have
        // removed this one.
        if (!e->alive) continue;
        // `invoke` casts the untyped pointer straight to its own tuple type, so a mismatch must be
        // stopped here.
        if (*e->args != args) {
            Log::warning("event \"" + std::string(name) + "\": skipped a listener that takes " +
                         event_detail::describeTypes(*e->args) + " for a raise with " +
                         event_detail::describeTypes(args));
            continue;
        }
        try {
            e->invoke(values);
        } catch (const std::exception& ex) {
            Log::error("event \"" + std::string(name) + "\": a listener threw: " + ex.what());
        } catch (...) {
            Log::error("event \"" + std::string(name) + "\": a listener threw");
        }
    }
}

std::size_t EventHub::listenerCount(std::string_view name) const {
    auto it = events_.find(name);
    return it == events_.end() ? 0 : it->second.size();
}

void EventHub::clear() {
    // Dropping the lists is not enough: a delivery in progress holds its own copy and stops only
    // on this flag.
    for (auto& [name, list] : events_)
        for (auto& e : list) e->alive = false;
    events_.clear();
}

}  // namespace eng
