/*
 * Tells the connections observing a VI that it started, stopped, paused or changed a value. Most
 * notices go through Broadcast, which walks the VI's observer list, lets Receives pick the
 * audience and has SendTo address the message. The list's lock is held for the whole walk, sends
 * included. The first send that fails ends the walk with its error, so observers further down the
 * list do not get that message.
 */
#include "server/remote/frontpanel/FPPVINotices.h"

#include <initializer_list>
#include <mutex>

#include "manager/report/DebugStream.h"
#include "server/panel/FPObserver.h"
#include "server/panel/FPObserverList.h"
#include "server/remote/frontpanel/FPConnection.h"
#include "server/remote/frontpanel/FPPVIQueries.h"
#include "vi/VirtualInstrument.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kSource[] = "server/fppsupport";

// Which observers a message goes to.
enum class To {
    kServers,         // every remote observer on a server connection
    kServersGated,    // the same, but not to remote-debug connections
    kControllers,     // remote observers on a server connection holding control
};

// One parameter of a message: word is the index in FPMsgInfo::params and value is what goes there.
// Words not listed keep what InitMsgInfo gave them.
struct Params {
    int32_t word;
    uintptr_t value;
};

// Null when the observer has no connection or one of another class, so callers test the result.
FPConnection* ConnectionOf(FPObserver* o) {
    return dynamic_cast<FPConnection*>(o->GetConnection());
}

// The two VI references come from the observer itself, so one notice reaches each client under
// that client's own references.
MgErr SendTo(FPObserver* o, FPConnection* conn, uint32_t opCode, std::initializer_list<Params> params) {
    FPMsgInfo msg;
    conn->InitMsgInfo(&msg, opCode, static_cast<uint32_t>(o->GetVIRefC()), static_cast<uint32_t>(o->GetVIRefS()));
    for (Params const& p : params)
        msg.params[p.word] = p.value;
    return conn->SendPacket(&msg, 0);
}

// The connection is tested for null here, before IsServer, so Broadcast can pass on what
// ConnectionOf returned.
bool Receives(FPObserver* o, FPConnection* conn, To to) {
    if (!o->IsRemotePanelObserver() || !conn || !conn->IsServer())
        return false;
    switch (to) {
    case To::kServers:
        return true;
    case To::kServersGated:
        return !conn->remoteDebug;
    case To::kControllers:
        return o->Answers();
    }
    return false;
}

MgErr Broadcast(VirtualInstrument* vi, To to, uint32_t opCode, std::initializer_list<Params> params = {}) {
    // Without a VI there is nobody to tell, which counts as success.
    if (!vi)
        return mgNoErr;
    // Held across the sends so that o and o->next stay in the list. The mutex is recursive, so a
    // thread that already holds it may call in.
    std::lock_guard<std::recursive_mutex> hold(ObserversListRights());
    for (FPObserver* o = vi->GetLocalObserver(); o; o = o->next) {
        FPConnection* const conn = ConnectionOf(o);
        if (!Receives(o, conn, to))
            continue;
        if (MgErr const err = SendTo(o, conn, opCode, params))
            return err;
    }
    return mgNoErr;
}

// Both ends of the range count: types 10 and 13 pass.
bool ShowsState(int16_t type) {
    return type == VirtualInstrument::kStandardVI || (type >= 10 && type <= 13);
}

}  // namespace

// Only this notice looks at the VI's type; for another type it returns success and sends nothing.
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

// The value travels in word 1, while FPPNotifyVIIdle puts its value in word 0.
MgErr FPPNotifyVIPaused(VirtualInstrument* vi, intptr_t value) {
    return Broadcast(vi, To::kServersGated, kFPServerVIPaused, {{1, static_cast<uintptr_t>(value)}});
}

// Sends the same op code as FPPNotifyVIStateReset to another audience: only observers that answer,
// remote-debug connections included.
MgErr FPPSendVIStateMessage(VirtualInstrument* vi) {
    return Broadcast(vi, To::kControllers, kFPServerVIStateReset);
}

// Picks the op code by side and control. A remote observer on a server connection gets the server
// message when it does not answer; an observer that is not on that side gets the client message
// when it does. The other two pairings leave opCode 0 and are skipped, so a client in control is
// not sent an update for the value.
MgErr FPPNotifyDCOUpdate(DSHeader* ds, int32_t index) {
    auto* const vi = ds ? static_cast<VirtualInstrument*>(ds->vi) : nullptr;
    if (!vi)
        return mgNoErr;
    std::lock_guard<std::recursive_mutex> hold(ObserversListRights());
    for (FPObserver* o = vi->GetLocalObserver(); o; o = o->next) {
        FPConnection* const conn = ConnectionOf(o);
        if (!conn)
            continue;
        bool const server = o->IsRemotePanelObserver() && conn->IsServer();
        uint32_t opCode = 0;
        if (server && !o->Answers())
            opCode = kFPServerDCOUpdate;
        else if (!server && o->Answers())
            opCode = kFPClientDCOUpdate;
        if (!opCode)
            continue;
        if (MgErr const err = SendTo(o, conn, opCode, {{0, static_cast<uintptr_t>(index)}}))
            return err;
    }
    return mgNoErr;
}

MgErr FPPChartHistoryCleared(VirtualInstrument* vi, int32_t object, int32_t chart) {
    return Broadcast(vi, To::kServers, kFPClearChartHistory,
                     {{0, static_cast<uintptr_t>(object)}, {1, static_cast<uintptr_t>(chart)}});
}

// A null observer and one without a front-panel connection end alike, with a warning and mgArgErr.
MgErr FPPSendSignalFPActivity(FPObserver* observer) {
    FPConnection* const conn = observer ? ConnectionOf(observer) : nullptr;
    if (!conn) {
        DebugStream(kSource, __LINE__, _rcsid_, kDWarnInternal)
            << "FPPSendSignalFPActivity: could not find FPConnection";
        return mgArgErr;
    }
    return SendTo(observer, conn, kFPClientSignalFPActivity, {});
}

bool FPPSendActivity(VirtualInstrument* vi) {
    if (!VIIsRemotePanelClient(vi))
        return false;
    // Taken before the local observer is fetched, so that the observer stays in place until its
    // message is sent.
    std::lock_guard<std::recursive_mutex> hold(ObserversListRights());
    return FPPSendSignalFPActivity(vi->GetLocalObserver()) == mgNoErr;
}
