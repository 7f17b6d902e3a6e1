/*
 * Pumping returns at once and ignores its argument.
 */
#include "manager/window.h"

extern "C" void ThMsgPump(int32_t) {}
