// The socket covers as the real start-up leaves them: every TCP, UDP, IrDA
// and Bluetooth slot serves its cover.
#include <gtest/gtest.h>

#include "app/SandboxedEngine.h"
#include "manager/net/TCPConnections.h"
#include "server/net/TCPCovers.h"
#include "server/net/UDPCovers.h"
#include "server/net/WirelessCovers.h"
#include "support/SlotExpectations.h"

namespace ZB_FILE_LOCAL {

class SocketCoverWiringTest : public SandboxedEngineTest {};

TEST_F(SocketCoverWiringTest, TheStartUpInstallsEveryCoverInItsSlot) {
    ASSERT_EQ(s_started, mgNoErr);
    ExpectInstalledSlotRows({
        ZB_EXPECTED_SLOT(376, TCPWaitListenCover), ZB_EXPECTED_SLOT(377, TCPCloseConCover),
        ZB_EXPECTED_SLOT(378, TCPWriteCover),      ZB_EXPECTED_SLOT(379, TCPOpenConCover),
        ZB_EXPECTED_SLOT(380, TCPReadCover),       ZB_EXPECTED_SLOT(381, TCPCreateListenCover),
        ZB_EXPECTED_SLOT(382, TCPFinishWait),      ZB_EXPECTED_SLOT(383, UDPReadCover),
        ZB_EXPECTED_SLOT(384, UDPWriteCover),      ZB_EXPECTED_SLOT(385, UDPOpenCover),
        ZB_EXPECTED_SLOT(386, UDPMOpenCover),      ZB_EXPECTED_SLOT(716, IrdaCreateListener),
        ZB_EXPECTED_SLOT(717, IrdaDiscover),       ZB_EXPECTED_SLOT(718, IrdaOpenConCover),
        ZB_EXPECTED_SLOT(794, BtCreateListener),   ZB_EXPECTED_SLOT(795, BtDiscoverCover),
        ZB_EXPECTED_SLOT(796, BtOpenConCover),
    });
    EXPECT_EQ(reinterpret_cast<MgErr (*)()>(GenCallbackSlotRoutine(796))(), ncNotSupportedErr);
}

}  // namespace ZB_FILE_LOCAL
