/*
 * Answers with a constant 0, so callers always see the switch off.
 */
#include "platform/PlatformNoApp.h"

extern "C" int32_t NoAppEnabled(void) {
    return 0;
}
