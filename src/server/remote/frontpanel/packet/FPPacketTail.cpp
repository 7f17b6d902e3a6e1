#include "server/remote/frontpanel/packet/FPPacketTail.h"

#include <climits>

#include "server/remote/frontpanel/packet/FPPacket.h"
#include "server/remote/paneldata/RTBlocks.h"

uint8_t* FPGrowTail(UHandle packet, uint64_t tail, MgErr* err) {
    int32_t size = 0;
    uint64_t const total = uint64_t{kFPPacketHeaderSize} + tail;
    if (total > INT32_MAX) {
        *err = mFullErr;
        return nullptr;
    }
    if ((*err = EnsureHandleSize(packet, static_cast<int32_t>(total), &size)) != mgNoErr || size == 0) {
        if (*err == mgNoErr)
            *err = mFullErr;
        return nullptr;
    }
    return *packet + kFPPacketHeaderSize;
}
