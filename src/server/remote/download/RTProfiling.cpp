#include "server/remote/download/RTProfiling.h"

#include "exec/sched/ElementTracing.h"
#include "exec/sched/ExecAtomics.h"
#include "exec/sched/ExecSystemTables.h"
#include "manager/numeric/ByteOrder.h"
#include "manager/report/DebugStream.h"
#include "server/remote/connections/RTConnection.h"
#include "server/remote/download/RTChannelBind.h"
#include "vi/VirtualInstrument.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kSource[] = "server/rtprofiling";
constexpr int32_t kOptionByte = 7;
enum : int32_t { kRecChannel = 0, kRecFlags = 4, kRecKind = 8 };

void MarkProfiled(RTEmbConnection* conn, uint8_t const* rec) {
    uint32_t const channel = static_cast<uint32_t>(GetALong(rec + kRecChannel));
    VirtualInstrument* const vi = FindVIByChannel(conn, channel);
    if (!vi) {
        DebugStream(kSource, __LINE__, _rcsid_, kDWarn) << "GetVIFlagsAndSetProfOn: VI not found";
        return;
    }
    if (vi->GetVIType() != static_cast<int16_t>(GetAWord(rec + kRecKind))) {
        DebugStream(kSource, __LINE__, _rcsid_, kDWarn)
            << "GetVIFlagsAndSetProfOn: remote and embedded VI types don't match";
        return;
    }
    uint32_t const flags = static_cast<uint32_t>(GetALong(rec + kRecFlags));
    vi->SetVIFlags4(vi->GetVIFlags4() | (flags & kVIProfileFlag));
}

}  // namespace

void SetContextProfiling(bool on) {
    for (int32_t i = 0, n = ExecContextCount(); i < n; ++i)
        if (ExecContext* const context = ExecContextAt(i)) {
            uint32_t const flags = RelaxedLoad(context->traceFlags);
            RelaxedStore(context->traceFlags, on ? flags | kTraceFlagProfiling : flags & ~kTraceFlagProfiling);
        }
}

int32_t GetVIFlagsAndSetProfOn(RTEmbConnection* conn, uint8_t const* tail, int32_t tailSz) {
    int32_t const records = tail && tailSz > 0 ? tailSz / kProfileRecordSize : 0;
    if (records > 0)
        gVIProfile.memory = tail[kOptionByte];
    for (int32_t r = 1; r < records; ++r)
        MarkProfiled(conn, tail + r * kProfileRecordSize);
    SetVIProfileState(1);
    SetContextProfiling(true);
    return 1;
}
