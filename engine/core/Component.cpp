#include "engine/core/Component.h"

#include "engine/base/Log.h"
#include "engine/core/EngineInternal.h"

namespace eng {

Component::Component() : Object(ObjectKind::Component) {}
Component::~Component() {
    // Records still listed outside (finished ones waiting to be freed) must not reach back here.
    for (detail::RoutineRecord* r : routineRecords_) r->owner = nullptr;
}

Transform& Component::transform() const { return owner_->transform(); }
const std::string& Component::name() const { return owner_->name(); }
const std::string& Component::tag() const { return owner_->tag(); }
bool Component::compareTag(std::string_view tag) const { return owner_->compareTag(tag); }
const std::string& Component::typeName() const { return type_->name(); }

bool Component::isActiveAndEnabled() const { return alive() && enabled_ && owner_ && owner_->activeInHierarchy(); }

void Component::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    // The flag is kept even when this returns early; only the enable or disable step is skipped.
    if (!alive() || destroying_ || !owner_ || !owner_->activeInHierarchy() || !awoken_) return;
    if (on && !live_)
        EngineAccess::enableComponent(*this);
    else if (!on && live_)
        EngineAccess::disableComponent(*this);
}

bool Component::sendMessage(std::string_view name, const MessageArg& arg, SendMessageOptions options) const {
    return eng::sendMessage(*owner_, name, arg, options);
}

}  // namespace eng
