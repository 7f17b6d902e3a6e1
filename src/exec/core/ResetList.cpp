#include "exec/core/ResetList.h"

#include <atomic>

namespace {

std::atomic<bool> gResetInProgress{false};

}  // namespace

bool ResetInProgress() {
    return gResetInProgress.load(std::memory_order_relaxed);
}

int32_t ProcessResetList() {
    gResetInProgress.store(false, std::memory_order_relaxed);
    return 1;
}
