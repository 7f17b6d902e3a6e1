// The host's requests on a VI's queue elements: its node flags (26), an
// element parked by a panel notice released (31), and the single-stepping
// queue: its head taken (39) or an element put back (44).
#include "exec/dataspace/DCOAccess.h"
#include "exec/dataspace/DataSpace.h"
#include "exec/dataspace/SingleStepQueue.h"
#include "exec/sched/RunQueue.h"
#include "exec/sched/VIEntryRecord.h"
#include "manager/report/DebugStream.h"
#include "server/remote/commands/RTCommandHandlers.h"
#include "server/remote/commands/RTCommandRequests.h"
#include "server/remote/connections/RTConnection.h"
#include "server/remote/download/RTChannelBind.h"
#include "vi/VirtualInstrument.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kSource[] = "server/rtprotocolsupp";
constexpr MgErr kMissingErr = 16;
constexpr MgErr kNotQueuedErr = 74;
constexpr size_t kQIndexWord = 56;
constexpr size_t kNodeWord = 68;
constexpr size_t kNodeFlagByte0 = 72;
constexpr size_t kNodeFlagByte1 = 73;

void Report(char const* text) {
    DebugStream(kSource, __LINE__, _rcsid_, kDWarn) << text;
}

int32_t Ack(RTCommandArgs const& args, void* linkObj, MgErr error) {
    RTAckRequest(args, linkObj, args.HostChannel(), error);
    return 1;
}

int32_t QIndex(RTCommandArgs const& args) {
    return static_cast<int32_t>(args.Word(kQIndexWord));
}

DSHeader* HeaderOf(RTCommandArgs const& args) {
    return args.ds ? args.ds->Header() : nullptr;
}

// The element of the request's index in the channel's data space.
QElement* ElementOf(RTCommandArgs const& args) {
    DSHeader* const ds = HeaderOf(args);
    return ds ? QEFromIdx(ds, QIndex(args)) : nullptr;
}

}  // namespace

// The flag entry's first two bytes, as the target counts them: its high
// half.
int32_t DoNodeFlag(RTEmbConnection* conn, RTCommandArgs const& args) {
    VirtualInstrument* const vi = args.vi ? args.vi : FindVIByChannel(conn, args.HostChannel());
    DataSpace* const block = vi ? vi->GetDataBlock() : nullptr;
    DSHeader* const ds = block ? block->Header() : nullptr;
    auto const node = static_cast<int32_t>(args.Word(kNodeWord));
    uint32_t* const entry = ds && node != 0 && node < ds->tableACount ? TableAEntry(ds, node) : nullptr;
    if (!entry)
        return Ack(args, args.linkObj, kMissingErr);
    uint32_t const high = uint32_t{args.Byte(kNodeFlagByte0)} << 24 | uint32_t{args.Byte(kNodeFlagByte1)} << 16;
    *entry = (*entry & 0xFFFFu) | high;
    return Ack(args, args.linkObj, mgNoErr);
}

int32_t DoEnQRunQ(RTEmbConnection* conn, RTCommandArgs const& args) {
    int32_t const qIndex = QIndex(args);
    if (!args.ds || qIndex <= 0)
        return Ack(args, args.linkObj, kMissingErr);
    if (!RTUnparkElement(conn, args.ds, qIndex)) {
        Report("DoEnQRunQ: element not found");
        return Ack(args, args.linkObj, kNotQueuedErr);
    }
    RTResumeSyncEntry(args.ds, qIndex);
    return Ack(args, args.linkObj, mgNoErr);
}

// The head of the single-stepping queue goes to its run queue only when it
// is the element asked for; any other stays queued, so that no element is
// lost and its VI goes on when its own turn comes.
int32_t DoDeQSSQ(RTEmbConnection*, RTCommandArgs const& args) {
    if (!args.vi)
        return Ack(args, args.linkObj, kNotQueuedErr);
    QElement* const element = ElementOf(args);
    if (!element)
        return Ack(args, args.linkObj, kMissingErr);
    int32_t const taken = DSSingleStepTakeFirst(HeaderOf(args), element);
    if (taken < 0) {
        Report("DoDeQSSQ: (*dsH)->ssQ == NULL");
        return Ack(args, args.linkObj, kMissingErr);
    }
    if (taken == 0)
        Report("DoDeQSSQ: deqe->qeIndex != qeIndex");
    else
        EnQRunQ(element);
    return Ack(args, args.linkObj, mgNoErr);
}

int32_t DoEnqPrEQ(RTEmbConnection*, RTCommandArgs const& args) {
    QElement* const element = args.vi ? ElementOf(args) : nullptr;
    if (!element)
        return Ack(args, args.linkObj, kMissingErr);
    if (DSSingleStepPutBack(HeaderOf(args), element) < 0) {
        Report("DoEnqPrEQ: (*dsH)->ssQ == NULL");
        return Ack(args, args.linkObj, kNotQueuedErr);
    }
    return Ack(args, args.linkObj, mgNoErr);
}
