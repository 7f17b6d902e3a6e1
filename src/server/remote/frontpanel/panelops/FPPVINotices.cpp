/*
 * Turns a change in a VI, its objects or its charts into one protocol message for each observer
 * that should hear of it. Most notices go through Broadcast, which uses Receives to choose
 * observers by audience; the two object notices pass SendToObservers their own choice of opcode.
 * SendToObservers holds the observer-list lock for both the selection and the sends. The activity
 * signal is the exception: it goes to one given observer, straight through SendTo.
 */
#include "server/remote/frontpanel/panelops/FPPVINotices.h"

#include <initializer_list>
#include <mutex>
#include <vector>

#include "exec/dataspace/DCOAccess.h"
#include "manager/report/DebugStream.h"
#include "server/panel/FPObserver.h"
#include "server/panel/FPObserverList.h"
#include "server/remote/frontpanel/connection/FPConnection.h"
#include "server/remote/frontpanel/panelops/FPPVIQueries.h"
#include "server/remote/frontpanel/panelops/FPPVIRemotePanelByte.h"
#include "server/remote/paneldata/RTPanelTables.h"
#include "vi/VirtualInstrument.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kSource[] = "server/fppsupport";

// Which observers a message goes to.
enum class To {
    kServers,         // every remote observer on a server connection
    kServersGated,    // the same, but to a remote-debug connection only for a
                      // data space with its remote-panel byte set
    kControllers,     // remote observers on a server connection holding control
};

// One message word: its index in the message's params and its value. Signed arguments are widened
// by the casts in the callers, so with a 64-bit uintptr_t an index of -1 travels as all one bits,
// not as 0xFFFFFFFF.
struct Params {
    int32_t word;
    uintptr_t value;
};

// Null when the observer has no connection or has one of another kind; SendToObservers skips such
// observers.
FPConnection* ConnectionOf(FPObserver* o) {
    return dynamic_cast<FPConnection*>(o->GetConnection());
}

// One message of a walk: where it goes and under which references.
struct Target {
    FPConnection* conn;
    uint32_t viRefC;
    uint32_t viRefS;
    uint32_t opCode;
};

// Sets just the words listed, so an empty list sends the message as InitMsgInfo prepared it.
MgErr SendTo(Target const& t, std::initializer_list<Params> params) {
    FPMsgInfo msg;
    t.conn->InitMsgInfo(&msg, t.opCode, t.viRefC, t.viRefS);
    for (Params const& p : params)
        msg.params[p.word] = p.value;
    return t.conn->SendPacket(&msg, 0);
}

// Under the observer-list lock: the targets that opCodeFor (observer,
// connection) gives a message (0: none) are read first and then sent, so
// that a send closing its connection, which removes the connection's
// observers, leaves the walk intact. Stops at the first send error.
template <class OpCodeFor>
MgErr SendToObservers(VirtualInstrument* vi, OpCodeFor opCodeFor, std::initializer_list<Params> params) {
    // A null VI counts as having nobody to tell and succeeds, which lets callers pass on a VI they
    // could not find.
    if (!vi)
        return mgNoErr;
    // Held through the sends as well. The mutex is recursive, so a send that closes its connection
    // can take it again on this thread to remove observers.
    std::lock_guard<std::recursive_mutex> hold(ObserversListRights());
    std::vector<Target> targets;
    for (FPObserver* o = vi->GetLocalObserver(); o; o = o->next)
        if (FPConnection* const conn = ConnectionOf(o))
            if (uint32_t const op = opCodeFor(o, conn))
                targets.push_back(
                    {conn, static_cast<uint32_t>(o->GetVIRefC()), static_cast<uint32_t>(o->GetVIRefS()), op});
    for (Target const& t : targets)
        if (MgErr const err = SendTo(t, params))
            return err;
    return mgNoErr;
}

// Both tests in the first line apply to every audience: a local observer, or a remote one whose
// connection is not a server's, gets nothing from Broadcast.
bool Receives(VirtualInstrument* vi, FPObserver* o, FPConnection* conn, To to) {
    if (!o->IsRemotePanelObserver() || !conn->IsServer())
        return false;
    switch (to) {
    case To::kServers:
        return true;
    case To::kServersGated:
        // Ordinary connections pass without looking at the data space; the byte matters only for a
        // remote-debug connection.
        return !conn->remoteDebug || FPPRemotePanelByteOf(vi->GetDataBlock()) != 0;
    case To::kControllers:
        return o->Answers();
    }
    return false;
}

MgErr Broadcast(VirtualInstrument* vi, To to, uint32_t opCode, std::initializer_list<Params> params = {}) {
    return SendToObservers(
        vi, [&](FPObserver* o, FPConnection* conn) { return Receives(vi, o, conn, to) ? opCode : 0u; }, params);
}

// The remote flag byte of the object's transfer record.
bool ObjectShownRemotely(DSHeader* ds, int32_t index) {
    // An index without an entry, or an entry whose record has no address, counts as not shown
    // remotely.
    DCORecord* const entry = DCOAt(ds, index);
    auto* const record =
        entry ? static_cast<DCOTransferRecord*>(DSAddress(ds, entry->dataOffset, sizeof(DCOTransferRecord))) : nullptr;
    return record && record->neverCompare != 0;
}

// Both ends of the range count: types 10 and 13 show their state, 9 and 14 do not.
bool ShowsState(int16_t type) {
    return type == VirtualInstrument::kStandardVI || (type >= 10 && type <= 13);
}

}  // namespace

// The message carries no state value, only its opcode and references.
MgErr FPPNotifyVIStateChange(VirtualInstrument* vi) {
    if (!vi || !ShowsState(vi->GetVIType()))
        return mgNoErr;
    return Broadcast(vi, To::kServers, kFPServerVIState);
}

MgErr FPPNotifyVIRunning(VirtualInstrument* vi) {
    return Broadcast(vi, To::kServersGated, kFPServerVIRunning);
}

MgErr FPPNotifyVIIdle(VirtualInstrument* vi, intptr_t value) {
    return Broadcast(vi, To::kServersGated, kFPServerVIIdle, {{0, static_cast<uintptr_t>(value)}});
}

MgErr FPPNotifyVIStateReset(VirtualInstrument* vi) {
    return Broadcast(vi, To::kServersGated, kFPServerVIStateReset);
}

// The value goes in P1 here, while the idle notice uses P0; P0 is not set.
MgErr FPPNotifyVIPaused(VirtualInstrument* vi, intptr_t value) {
    return Broadcast(vi, To::kServersGated, kFPServerVIPaused, {{1, static_cast<uintptr_t>(value)}});
}

// Same opcode as FPPNotifyVIStateReset but a different audience: observers that hold control, with
// no check of the remote-panel byte, so a controlling remote-debug client gets it too.
MgErr FPPSendVIStateMessage(VirtualInstrument* vi) {
    return Broadcast(vi, To::kControllers, kFPServerVIStateReset);
}

MgErr FPPNotifyDCOChanged(DSHeader* ds, int32_t index) {
    auto* const vi = ds ? static_cast<VirtualInstrument*>(ds->vi) : nullptr;
    if (!vi)
        return mgNoErr;
    int16_t const type = vi->GetVIType();
    // Depends on the object and the VI, not on the observer, so it is worked out once before the
    // walk. For a type 10 VI whose object is not marked, it is false: ordinary connections still
    // get the update and remote-debug ones are skipped.
    bool const debugged =
        ObjectShownRemotely(ds, index) || type == VirtualInstrument::kProbeVI || type == VirtualInstrument::kStandardVI;
    return SendToObservers(
        vi,
        [vi, debugged](FPObserver* o, FPConnection* conn) -> uint32_t {
            if (!Receives(vi, o, conn, To::kServers) || (conn->remoteDebug && !debugged))
                return 0;
            return kFPServerDCOUpdate;
        },
        {{0, static_cast<uintptr_t>(index)}});
}

// The opcode follows from two questions, whether the observer is served and whether it holds
// control. Served without control gives kFPServerDCOUpdate, and not served but with control gives
// kFPClientDCOUpdate. The other two combinations give 0, so a served client that controls the
// panel is not sent this update.
MgErr FPPNotifyDCOUpdate(DSHeader* ds, int32_t index) {
    auto* const vi = ds ? static_cast<VirtualInstrument*>(ds->vi) : nullptr;
    return SendToObservers(
        vi,
        [](FPObserver* o, FPConnection* conn) -> uint32_t {
            bool const server = o->IsRemotePanelObserver() && conn->IsServer();
            if (server && !o->Answers())
                return kFPServerDCOUpdate;
            return !server && o->Answers() ? kFPClientDCOUpdate : 0u;
        },
        {{0, static_cast<uintptr_t>(index)}});
}

MgErr FPPChartHistoryCleared(VirtualInstrument* vi, int32_t object, int32_t chart) {
    return Broadcast(vi, To::kServers, kFPClearChartHistory,
                     {{0, static_cast<uintptr_t>(object)}, {1, static_cast<uintptr_t>(chart)}});
}

MgErr FPPNotifyStripChartRec(DSHeader* ds, uint32_t offset, int32_t flag) {
    auto* const vi = ds ? static_cast<VirtualInstrument*>(ds->vi) : nullptr;
    // Cheap checks come first: without a locally served VI, or with no observer at all, the search
    // for the chart's owner is skipped, and a bad offset then goes unreported.
    if (!vi || !VIIsServedLocally(vi))
        return mgNoErr;
    {
        // The lock covers only this look at the list and is released before the search; Broadcast
        // takes it again and reads the observers afresh.
        std::lock_guard<std::recursive_mutex> hold(ObserversListRights());
        if (!vi->GetLocalObserver())
            return mgNoErr;
    }
    int32_t chart = 0;
    int32_t record = 0;
    if (!FindChartRecordOwner(ds, offset, &chart, &record)) {
        DebugStream(kSource, __LINE__, _rcsid_, kDPrintf)
            << "HZBInitDisposeProtectedStripChartRec: bad hbo 0x" << DbgFmtNum(offset, "%x");
        return mgArgErr;
    }
    return Broadcast(vi, To::kServers, kFPServerInitDisposeStripChartRec,
                     {{0, static_cast<uintptr_t>(chart)},
                      {1, static_cast<uintptr_t>(record)},
                      {2, static_cast<uintptr_t>(flag)}});
}

// Takes no lock itself, so the caller must keep the observer alive for the call; FPPSendActivity
// does so by holding the list lock.
MgErr FPPSendSignalFPActivity(FPObserver* observer) {
    FPConnection* const conn = observer ? ConnectionOf(observer) : nullptr;
    if (!conn) {
        DebugStream(kSource, __LINE__, _rcsid_, kDWarnInternal)
            << "FPPSendSignalFPActivity: could not find FPConnection";
        return mgArgErr;
    }
    return SendTo({conn, static_cast<uint32_t>(observer->GetVIRefC()), static_cast<uint32_t>(observer->GetVIRefS()),
                   kFPClientSignalFPActivity},
                  {});
}

// The panel's connection is taken from the first observer in the list. If the list is empty, the
// null observer yields an error from the call below, so the result is false, as it is for a failed
// send.
bool FPPSendActivity(VirtualInstrument* vi) {
    if (!VIIsRemotePanelClient(vi))
        return false;
    std::lock_guard<std::recursive_mutex> hold(ObserversListRights());
    return FPPSendSignalFPActivity(vi->GetLocalObserver()) == mgNoErr;
}
