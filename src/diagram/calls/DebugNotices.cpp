/*
 * Carries debugging events from the place where they happen to the user-interface side. The Post
 * functions put the VI and its words into an internal message, and the MsgProc functions receive
 * them later in the main event procedure. A handler first checks that the VI is still valid, then
 * tells the debug connection or the host through optional hooks. For a node stop, a side that
 * cannot be told leads to a local pause of the VI.
 */
#include "diagram/calls/DebugNotices.h"

#include "context/app/ZBContext.h"
#include "context/execbehavior/RTOpCodes.h"
#include "editor/base/MainEventServices.h"
#include "editor/events/EventPosting.h"
#include "editor/events/InternalMessages.h"
#include "editor/vistate/VIExecStates.h"
#include "vi/VirtualInstrument.h"

DiagramDebugHooks gDiagramDebugHooks;

namespace {

constexpr int32_t kMainEventTarget = -2;

// The result is mgNoErr in every case, so callers learn nothing about the delivery of the message.
MgErr Post(int32_t message, VirtualInstrument* vi, intptr_t a2 = 0, intptr_t a3 = 0, intptr_t a4 = 0) {
    WPostZBMessage(kMainEventTarget, message, reinterpret_cast<intptr_t>(vi), a2, a3, a4, 0, 0, 0, 1);
    return mgNoErr;
}

// False both when no hook is installed and when the host declines; callers treat the two alike.
bool TellHost(VirtualInstrument* vi, uint32_t op, int32_t w0 = 0, int32_t w1 = 0, int32_t w2 = 0) {
    auto const send = gDiagramDebugHooks.hostNotice.load();
    return send && send(vi, op, w0, w1, w2);
}

void PauseInItsContext(VirtualInstrument* vi) {
    ZBContext* const context = vi->GetContext();
    // A VI that its context does not list is left unpaused.
    if (context && context->ContainsVI(vi))
        vistate::VIPause(vi);
}

// The remote-debug connection that controls the VI's panel, told of the
// stop: false without one, or when it was not sent the stop.
bool TellDebugConnection(VirtualInstrument* vi, intptr_t w0, intptr_t w1, intptr_t w2) {
    // Both hooks are needed, one to find the connection and one to send on it; with either missing
    // the stop counts as not told.
    MainEventServices const& s = GetMainEventServices();
    if (!s.rdFindVIConnection || !s.fpServerSendDebugOp)
        return false;
    DataSpace* ds = nullptr;
    ProtocolConnection* const conn = s.rdFindVIConnection(vi->GetLinkObj(), &ds);
    return conn && s.fpServerSendDebugOp(conn, kFPServerShowBreakObj, ds, w0, w1, w2, 0, 0);
}

// The messages carry the VI as a bare pointer, so each handler asks this before using it. Without
// a validity hook, non-null is enough.
bool IsValid(VirtualInstrument* vi) {
    auto const valid = GetMainEventServices().isValidVI;
    return vi && (!valid || valid(vi));
}

}  // namespace

MgErr PostEnQRunQorPause(VirtualInstrument* vi, int32_t w0, int32_t w1, int32_t w2) {
    return Post(kMsgNodeStop, vi, w0, w1, w2);
}

MgErr PostVIStateInfo(VirtualInstrument* vi) {
    return Post(kMsgStepNotice, vi);
}

MgErr PostShowBreakObj(VirtualInstrument* vi) {
    return Post(kMsgVIStop, vi);
}

void EnQRunQorPauseMsgProc(VirtualInstrument* vi, intptr_t w0, intptr_t w1, intptr_t w2) {
    if (!IsValid(vi))
        return;
    // Both sides are told before the results are combined; joining the calls with && would skip
    // the host whenever the connection fails. With the connection told and no host, the VI is
    // still paused, once.
    bool const debugged = TellDebugConnection(vi, w0, w1, w2);
    bool const hosted =
        TellHost(vi, kOpShowBreakObj, static_cast<int32_t>(w0), static_cast<int32_t>(w1), static_cast<int32_t>(w2));
    // Paused once when either side is missing.
    if (!debugged || !hosted)
        PauseInItsContext(vi);
}

void ShowBreakObjMsgProc(VirtualInstrument* vi) {
    if (IsValid(vi))
        TellHost(vi, kOpDrawDbgStateButtons);
}

void AddHiliteVINotice(VirtualInstrument* vi) {
    if (!IsValid(vi))
        return;
    // Independent of the host notice below: either may be missing without stopping the other.
    if (auto const tell = gDiagramDebugHooks.rdAddHiliteVI.load())
        tell(vi);
    TellHost(vi, kOpAddHiliteVI);
}
