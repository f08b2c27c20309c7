#pragma once
// The scene-singleton base: `Singleton<T>::Instance()` finds the scene's T, and a second T that wakes
// while the first still exists destroys its own object.
//
// The registered instance is a weak reference: after a scene load it reads as unset, so `Instance()`
// looks for the new scene's component and the new component's wake registers itself.
#include <string>
#include <typeinfo>

#include "engine/base/Log.h"
#include "engine/core/Core.h"

template <class T>
class Singleton : public eng::Component {
public:
    static inline eng::Ref<T> instance;

    // Whether an instance is registered (and still exists), without searching.
    static bool IsInstance() { return static_cast<bool>(instance); }

    // The registered instance, else the first active T in the loaded scenes; none (after a warning)
    // when the scene has none.
    static T* Instance() {
        if (!instance) instance = eng::findObjectOfType<T>();
        if (!instance)
            eng::Log::warning("An instance of " + eng::detail::demangle(typeid(T).name()) +
                              " is needed in the scene, but there is none.");
        return instance.get();
    }

    void awake() override {
        T* self = static_cast<T*>(this);
        if (instance && instance.get() != self) {
            eng::destroy(gameObject());
            return;
        }
        instance = self;
    }
};
