#pragma once
// A cancellation handle: one flag, raised by Cancel(). The operation it belongs to checks it at
// fixed points; the handle lives as long as that operation or a field refers to it.
#include <memory>

class CancellationTokenSource {
public:
    void Cancel() { cancelled_ = true; }
    bool IsCancellationRequested() const { return cancelled_; }

private:
    bool cancelled_ = false;
};

using CancellationHandle = std::shared_ptr<CancellationTokenSource>;

// The outcome of one request: set once, true on success.
struct RequestCompletionSource {
    bool done = false;
    bool result = false;
    void SetResult(bool ok) {
        if (done) return;
        done = true;
        result = ok;
    }
};
