#include "exec/core/GenCallbacks.h"

uintptr_t gGenCallbacks[kGenCallbackCount] = {};
