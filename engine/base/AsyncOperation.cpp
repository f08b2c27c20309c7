/*
 * Runs each handler once: `complete` sets the done state and empties the list before calling any,
 * so a handler that registers another has it run at once and does not change the list being
 * walked.
 */
#include "engine/base/AsyncOperation.h"

namespace eng {

void AsyncOperation::complete() {
    if (done_) return;
    done_ = true;
    progress_ = 1;
    auto handlers = std::move(completed_);
    completed_.clear();
    for (auto& h : handlers) h(*this);
}

void AsyncOperation::onCompleted(std::function<void(AsyncOperation&)> fn) {
    if (!fn) return;
    if (done_) {
        fn(*this);
        return;
    }
    completed_.push_back(std::move(fn));
}

}  // namespace eng
