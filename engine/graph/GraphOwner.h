#pragma once
// A behaviour-graph owner: receives named events and runs what scene data bound to each name.
//
//   {"type": "GraphOwner", "fields": {
//       "events": {"onHighScoreDownloaded": [{"target": {"ref": "/Canvas/Scores"}, "method": "refreshView"}]},
//       "bindings": [{"event": "tutorialDone", "calls": [{"target": {"ref": "Door"}, "method": "open"}]}]}}
//
// `sendEvent(name)` (also the message "SendEvent" with a text) runs the call list bound to the
// name in `events`, then every entry of `bindings` with that name in list order, then the
// virtual `onGraphEvent(name)`, where a graph runtime, the tutorial or the dialogue builds on
// this class (subclasses declare their own describe with `t.base<GraphOwner>()`). A name with
// nothing bound does nothing. Events reach the owner only while it is enabled on an active object,
// as a stopped graph hears nothing. Code can bind listeners with `on(name).addListener(…)`.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Core.h"

namespace eng {

struct GraphEventBinding {
    std::string event;
    CallList calls;

    static void describe(RecordBuilder<GraphEventBinding>& r) {
        r.field("event", &GraphEventBinding::event).field("calls", &GraphEventBinding::calls);
    }
};

class GraphOwner : public Component {
public:
    std::map<std::string, CallList> events;
    std::vector<GraphEventBinding> bindings;

    static void describe(TypeBuilder<GraphOwner>& t) {
        t.field("events", &GraphOwner::events).field("bindings", &GraphOwner::bindings);
        t.handler("SendEvent", &GraphOwner::sendEventHandler);
        t.handler("sendEvent", &GraphOwner::sendEventHandler);
    }

    // True when something was bound to the name (in data or by code).
    bool sendEvent(std::string_view name);
    // The call list of `name` in `events` (made when missing), for code listeners.
    CallList& on(const std::string& name) { return events[name]; }
    bool hasEvent(std::string_view name) const;

    // Owners on active objects (enabled or not), in hierarchy order: the loaded scenes, then the
    // persistent set.
    static std::vector<GraphOwner*> findAllActive();

protected:
    // Called after the bound calls of every event the owner receives, bound or not.
    virtual void onGraphEvent(std::string_view /*name*/) {}

private:
    void sendEventHandler(std::string_view name) { sendEvent(name); }
};

}  // namespace eng
