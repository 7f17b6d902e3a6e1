// Accepts made to fail in the socket layer while an object of FailedAccepts
// lives: the next count accepts (or every one) fail with an error number of
// the test's choice before the system is asked, the connection waiting on.
#pragma once

#include <atomic>

#include "platform/PlatformSockets.h"

namespace accept_faults {

struct Plan {
    std::atomic<int> left{0};  // failures still to come; negative: every accept
    std::atomic<int> err{0};
    std::atomic<int> asked{0};  // accepts tried while the hook was in place
};

inline Plan& ThePlan() {
    static Plan plan;
    return plan;
}

inline int32_t Hook(int32_t) {
    Plan& p = ThePlan();
    ++p.asked;
    int left = p.left.load();
    while (left > 0 && !p.left.compare_exchange_weak(left, left - 1)) {
    }
    return left != 0 ? p.err.load() : 0;
}

class FailedAccepts {
public:
    // count < 0: every accept fails until Stop.
    FailedAccepts(int count, int err) {
        ThePlan().err = err;
        ThePlan().asked = 0;
        ThePlan().left = count;
        PlatformSetAcceptFault(Hook);
    }
    ~FailedAccepts() {
        PlatformSetAcceptFault(nullptr);
        Stop();
    }
    FailedAccepts(FailedAccepts const&) = delete;
    FailedAccepts& operator=(FailedAccepts const&) = delete;

    void Stop() { ThePlan().left = 0; }
    int Asked() const { return ThePlan().asked.load(); }
    int Left() const { return ThePlan().left.load(); }
};

}  // namespace accept_faults
