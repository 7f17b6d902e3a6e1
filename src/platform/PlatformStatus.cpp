#include "platform/PlatformStatus.h"

namespace {

thread_local int32_t t_errno = 0;

}  // namespace

extern "C" int32_t errnoGet(void) {
    return t_errno;
}

extern "C" void errnoSet(int32_t error) {
    t_errno = error;
}
