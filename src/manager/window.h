// Windows and the user-interface loop.
#pragma once

#include <cstdint>

extern "C" {

// On the start-up thread, runs one nested pass of the user-interface loop;
// elsewhere it does nothing. There is no loop to run yet.
void ThMsgPump(int32_t arg);

}  // extern "C"
