#pragma once
// The base of every behaviour attached to a GameObject.
//
// Callbacks (override what you need; the rest cost nothing):
//   awake()        once, when the object first becomes active in hierarchy (even if disabled)
//   onEnable()     each time the component becomes enabled on an active object (right after awake)
//   start()        once, just before the component's first fixedUpdate/update, only when enabled
//   fixedUpdate()  every fixed step;  update() every frame;  lateUpdate() every frame after update
//   onDisable()    when disabled, deactivated or destroyed (paired with onEnable)
//   onDestroy()    once, when destroyed (only if awake ran)
//   onApplicationFocus(bool), onApplicationQuit()
//   2D contacts and triggers (called by the physics step):
//   onCollisionEnter2D/Stay2D/Exit2D(const Collision2D&), onTriggerEnter2D/Stay2D/Exit2D(Collider2D&)
// Only types that override update, fixedUpdate or lateUpdate join that callback's list; this is
// detected from the type when the component is added, so a thousand idle components cost nothing
// per frame.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Message.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace eng {

class GameObject;
class Transform;
class TypeInfo;
class Collision2D;  // defined by the 2D physics area
class Collider2D;   // defined by the 2D physics area

class Component : public Object {
public:
    Component();
    ~Component() override;

    GameObject& gameObject() const { return *owner_; }
    Transform& transform() const;
    const std::string& name() const;  // the object's name
    const std::string& tag() const;
    bool compareTag(std::string_view tag) const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    bool isActiveAndEnabled() const;

    const TypeInfo& typeInfo() const { return *type_; }
    const std::string& typeName() const;

    template <class T> T* getComponent() const;
    template <class T> std::vector<T*> getComponents() const;
    template <class T> T* getComponentInChildren(bool includeInactive = false) const;
    template <class T> std::vector<T*> getComponentsInChildren(bool includeInactive = false) const;
    template <class T> T* getComponentInParent() const;

    // Messages to this component's object (see Message.h).
    bool sendMessage(std::string_view name, const MessageArg& arg = {},
                     SendMessageOptions options = SendMessageOptions::RequireReceiver) const;

    // Routines (see Routine.h). Starting on an inactive object is refused with an error and the
    // routine never runs. `name` lets `stopRoutine(name)` stop every routine started under it.
    RoutineHandle startRoutine(Routine routine, std::string name = {});
    void stopRoutine(RoutineHandle handle);
    void stopRoutine(std::string_view name);
    void stopAllRoutines();
    bool isRoutineRunning(RoutineHandle handle) const;

    // --- callbacks ---
    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    virtual void update() {}
    virtual void fixedUpdate() {}
    virtual void lateUpdate() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}
    virtual void onApplicationFocus(bool /*hasFocus*/) {}
    virtual void onApplicationQuit() {}
    virtual void onCollisionEnter2D(const Collision2D& /*collision*/) {}
    virtual void onCollisionStay2D(const Collision2D& /*collision*/) {}
    virtual void onCollisionExit2D(const Collision2D& /*collision*/) {}
    virtual void onTriggerEnter2D(Collider2D& /*other*/) {}
    virtual void onTriggerStay2D(Collider2D& /*other*/) {}
    virtual void onTriggerExit2D(Collider2D& /*other*/) {}

    // Engine state, readable for tests and tools.
    bool awoken() const { return awoken_; }
    bool started() const { return started_; }
    bool destroyQueued() const { return destroyQueued_; }

private:
    friend class GameObject;
    friend class Engine;
    friend struct EngineAccess;

    GameObject* owner_ = nullptr;
    const TypeInfo* type_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool live_ = false;          // onEnable ran and onDisable has not
    bool started_ = false;
    bool startQueued_ = false;
    bool destroyQueued_ = false;
    bool destroying_ = false;
    std::int32_t listPos_[3] = {-1, -1, -1};  // index in the update / fixedUpdate / lateUpdate lists
    std::int32_t startPos_ = -1;              // index in the engine's queue of pending starts, when queued
    std::uint32_t routines_ = 0;              // routines running for this component
    // This component's routine records in start order; finished ones are dropped lazily.
    std::vector<detail::RoutineRecord*> routineRecords_;
};

}  // namespace eng

#include "engine/core/GameObject.h"
