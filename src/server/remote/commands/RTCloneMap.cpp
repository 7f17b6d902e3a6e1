// kOpUpdateCloneMap (17): the host's clone name map of a VI merged into the
// VI's own.
#include "context/app/ZBContext.h"
#include "context/execbehavior/RTProtocol.h"
#include "data/flatten/ZBDataReader.h"
#include "linker/linkobj/LinkObj.h"
#include "linker/vilife/CloneNameMap.h"
#include "linker/vilife/CloneNameMapFlatten.h"
#include "linker/vilife/CloneNameMapMerge.h"
#include "manager/memory/InputBuf.h"
#include "manager/numeric/ByteOrder.h"
#include "manager/report/DebugStream.h"
#include "server/remote/commands/RTCommandHandlers.h"
#include "server/remote/connections/RTConnection.h"
#include "server/remote/download/RTStateSenders.h"
#include "vi/VirtualInstrument.h"

static const char _rcsid_[] = "";

namespace {

DebugStream Report(int line, _DebugOutputLevel level = kDPrintf) {
    return DebugStream("server/rtprotocolsupp", line, _rcsid_, level);
}

MgErr MergeHostMap(RTEmbConnection* conn, RTCommandArgs const& args) {
    VirtualInstrument* const vi = args.vi;
    MemInputBuf input(args.tail, static_cast<uint32_t>(args.tail ? args.tailSize : 0));
    ZBDataReader reader(&input, kCloneNameMapVersion, conn->context, 0, kBigEndianizer);
    CloneNameMap* map = nullptr;
    if (MgErr const err = UnflattenCloneNameMap(&map, &reader, vi->Identity())) {
        Report(__LINE__) << "Failed to unflatten clone name map for " << vi;
        return err;
    }
    if (MgErr const err = MergeCloneNameMap(map, vi)) {
        Report(__LINE__) << "Failed to merge clone name map for " << vi;
        return err;
    }
    return mgNoErr;
}

}  // namespace

int32_t FinishUpdateCloneMap(RTEmbConnection* conn, RTCommandArgs const& args) {
    if (!ZBContextIsValid(conn->context) || !IsValidRTProtocol(args.protocol)) {
        Report(__LINE__, kDWarnInternal) << "ZBContext or ProtocolObj lost!!";
        return 0;
    }
    MgErr err = mgNoErr;
    auto* const link = static_cast<LinkObj*>(args.linkObj);
    if (!link)
        Report(__LINE__) << "No LinkObj on channel " << args.ChannelID() << " for FinishUpdateCloneMap";
    else if (!args.vi)
        Report(__LINE__) << "LinkObj on channel " << args.ChannelID()
                         << " is not VILinkObj: " << DbgFmtQuadChar(link->GetType()) << " (" << link->Identity()
                         << ")!";
    else
        err = MergeHostMap(conn, args);
    RTQueueAck(conn, args.linkObj, args.HostChannel(), args.replyOpCode, err, args.Seq(), 0);
    return 1;
}
