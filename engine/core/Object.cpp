/*
 * Maintains the table through which weak handles find live objects. Constructing an object takes a
 * slot, reusing a freed one before growing the table; destroying it clears the slot, advances the
 * generation and puts the index on the free list. A handle copied earlier still carries the old
 * generation, so lookup turns it down even when the slot has a new owner.
 */
#include "engine/core/Object.h"

#include <cxxabi.h>

#include <cstdlib>
#include <string>

namespace eng {
namespace detail {

void Handles::acquire(Object* o, std::uint32_t& index, std::uint32_t& generation) {
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<std::uint32_t>(slots_.size());
        slots_.push_back(HandleSlot{});
    }
    slots_[index].object = o;
    generation = slots_[index].generation;
}

void Handles::release(std::uint32_t index) {
    if (index == 0 || index >= slots_.size()) return;
    HandleSlot& s = slots_[index];
    s.object = nullptr;
    if (++s.generation == 0) s.generation = 1;  // 0 never names a live object
    free_.push_back(index);
}

// Slot 0 is left out: 10 slots with 3 free means 6 live objects.
std::size_t Handles::liveCount() { return slots_.size() - 1 - free_.size(); }

void throwMissingReference(const char* mangled) {
    int status = 0;
    char* name = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string what = (status == 0 && name) ? name : mangled;
    std::free(name);
    throw MissingReferenceError("The object of type " + what +
                                " has been destroyed or was never set, but it is still being accessed.");
}

}  // namespace detail

Object::Object(ObjectKind kind) : kind_(kind) { detail::Handles::acquire(this, handleIndex_, handleGeneration_); }

Object::~Object() { releaseHandle(); }

void Object::releaseHandle() {
    // An object destroyed early comes here again from its destructor; the zero index keeps its
    // slot from being freed twice.
    if (handleIndex_ == 0) return;
    detail::Handles::release(handleIndex_);
    handleIndex_ = 0;
}

}  // namespace eng
