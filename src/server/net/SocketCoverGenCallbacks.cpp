/*
 * Binds fixed slot numbers to the socket cover functions and hands the whole table over in one
 * call.
 */
#include "server/net/SocketCoverGenCallbacks.h"

#include <iterator>

#include "manager/app/GenCallbackSlots.h"
#include "server/net/TCPCovers.h"
#include "server/net/UDPCovers.h"
#include "server/net/WirelessCovers.h"

MgErr InstallSocketCoverGenCallbacks() {
    // Each number is written out beside its function, as the ranges have gaps: 386 is followed by
    // 716, and 718 by 794. The table is static, so its address stays valid after the call returns.
    static const GenCallbackSlot kSlots[] = {
        ZB_GEN_SLOT(376, TCPWaitListenCover), ZB_GEN_SLOT(377, TCPCloseConCover),
        ZB_GEN_SLOT(378, TCPWriteCover),      ZB_GEN_SLOT(379, TCPOpenConCover),
        ZB_GEN_SLOT(380, TCPReadCover),       ZB_GEN_SLOT(381, TCPCreateListenCover),
        ZB_GEN_SLOT(382, TCPFinishWait),      ZB_GEN_SLOT(383, UDPReadCover),
        ZB_GEN_SLOT(384, UDPWriteCover),      ZB_GEN_SLOT(385, UDPOpenCover),
        ZB_GEN_SLOT(386, UDPMOpenCover),      ZB_GEN_SLOT(716, IrdaCreateListener),
        ZB_GEN_SLOT(717, IrdaDiscover),       ZB_GEN_SLOT(718, IrdaOpenConCover),
        ZB_GEN_SLOT(794, BtCreateListener),   ZB_GEN_SLOT(795, BtDiscoverCover),
        ZB_GEN_SLOT(796, BtOpenConCover),
    };
    return InstallGenCallbackSlots(kSlots, std::size(kSlots));
}
