/*
 * Atomically stores the first asking task's id in place of 0 and compares later callers with it.
 */
#include "manager/thread.h"

#include <atomic>
#include <cstdint>

#include "platform/PlatformTasks.h"

namespace {

std::atomic<int32_t> s_startUpTask{0};

}  // namespace

extern "C" bool ThIsStartUpThread(void) {
    int32_t self = taskIdSelf();
    int32_t startUp = 0;
    return s_startUpTask.compare_exchange_strong(startUp, self) || startUp == self;
}
