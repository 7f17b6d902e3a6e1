// kOpUserUpdateDCODisplay: the host sets one front-panel object of the VI
// of the request's channel (header words 36, 40 and 44, the value in the
// tail). A change that does not fit the tail is answered with its error,
// not with success.
#include "context/execbehavior/RTProtocol.h"
#include "exec/dataspace/DataSpace.h"
#include "manager/report/DebugStream.h"
#include "panel/fpdata/TransferData.h"
#include "server/remote/commands/RTCommandHandlers.h"
#include "server/remote/connections/RTConnection.h"
#include "server/remote/packets/HTPPacket.h"
#include "server/remote/paneldata/RTPanelData.h"

static const char _rcsid_[] = "";

namespace {

constexpr MgErr kNoDataSpaceErr = 1004;

}  // namespace

int32_t UserUpdateDCODisplay(RTEmbConnection* conn, RTCommandArgs const& args) {
    if (!IsValidRTProtocol(args.protocol)) {
        DebugStream("server/rtprotocolsupp", __LINE__, _rcsid_, kDWarnInternal) << "Protocol Object is disposed!!!";
        return 0;
    }
    MgErr err = kNoDataSpaceErr;
    if (args.ds) {
        UserUpdateWords const words{static_cast<int32_t>(args.Word(kHTPParams)),
                                    static_cast<int32_t>(args.Word(kHTPParams + 4)),
                                    static_cast<int32_t>(args.Word(kHTPParams + 8))};
        zb::fpdata::gUserAction.store(1);
        err = FinishUserUpdateDCODisplayCore(args.ds->Header(), words,
                                             args.tail ? reinterpret_cast<UHandle>(conn->receiveBuffer) : nullptr,
                                             args.tailSize, false);
        zb::fpdata::gUserAction.store(0);
    }
    RTAckRequest(args, args.linkObj, args.HostChannel(), err);
    return 1;
}
