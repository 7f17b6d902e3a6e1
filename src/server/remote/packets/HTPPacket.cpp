/*
 * Compile-time checks that the offsets add up: 36 + 4 * 15 = 96, and 96 + 4 = 100.
 */
#include "server/remote/packets/HTPPacket.h"

static_assert(kHTPParams + 4 * kHTPParamWordCount == kHTPTailSize);
static_assert(kHTPTailSize + 4 == kHTPHeaderSize);
