/*
 * Keeps a process-wide table from type name to factory, created on first use; registering a name
 * again replaces its factory, and the transparent comparator lets lookups by string_view work
 * without building a string.
 */
#include "engine/graph/ActionTask.h"

#include <map>
#include <mutex>

namespace eng {

namespace {
std::map<std::string, ActionTaskFactory, std::less<>>& registry() {
    static std::map<std::string, ActionTaskFactory, std::less<>> r;
    return r;
}
}  // namespace

void registerActionTask(std::string type, ActionTaskFactory factory) { registry()[std::move(type)] = std::move(factory); }

bool actionTaskRegistered(std::string_view type) { return registry().find(type) != registry().end(); }

std::unique_ptr<ActionTask> makeActionTask(std::string_view type, const ActionTaskArgs& args) {
    auto it = registry().find(type);
    return it == registry().end() ? nullptr : it->second(args);
}

}  // namespace eng
