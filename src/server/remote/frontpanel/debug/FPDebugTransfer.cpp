/*
 * Sends a debugging client the VIs it can debug, in stages that share the connection's
 * dbgTransferVI, the reference whose answer moves the transfer on. A posted request sends the
 * context's libraries and VIs and stores the last VI's reference; FPPContinueDbgTransfer, given
 * that reference, sends the clones and stores the last clone's; FPPEndDbgTransfer then reports the
 * end. Continuing and ending both clear the reference, so for the same one the continuation has to
 * come first. FPPSendHierarchy stands apart and sends one VI with what it calls.
 */
#include "server/remote/frontpanel/debug/FPDebugTransfer.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "context/app/ContextServices.h"
#include "context/app/ZBContext.h"
#include "editor/events/EventPosting.h"
#include "linker/base/LinkObjTypes.h"
#include "linker/linkclass/VILinkObj.h"
#include "linker/linkobj/LinkObj.h"
#include "linker/linkobj/LinkObjIterator.h"
#include "manager/report/DebugStream.h"
#include "server/remote/download/RTAppTree.h"
#include "server/remote/frontpanel/panelops/FPClientClones.h"
#include "server/remote/frontpanel/connection/FPConnTable.h"
#include "server/remote/frontpanel/connection/FPConnection.h"
#include "server/remote/frontpanel/packet/FPMsgLayout.h"
#include "server/remote/frontpanel/panelops/FPPDialogSenders.h"
#include "server/remote/frontpanel/virequest/FPVIRequest.h"
#include "vi/LinkIdentity.h"
#include "vi/VirtualInstrument.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kSource[] = "server/FPProtocol";
// A reentrant VI whose clones the client debugs: either reentrancy bit.
constexpr uint32_t kReentrantWithClones = 0x1000020;

// The object's qualified name as a Pascal string, cut at 255 bytes.
void PName(LinkIdentity const& id, unsigned char (&out)[256]) {
    LStr const* const q = id.GetQualifiedName();
    // The length must fit the leading byte: a name of 300 bytes is stored as 255. A missing name
    // gives the empty string.
    int32_t const n = q ? std::clamp<int32_t>(q->cnt, 0, 255) : 0;
    out[0] = static_cast<unsigned char>(n);
    if (n)
        std::memcpy(out + 1, q->str, static_cast<size_t>(n));
}

// seqNo ties the error to the client's request; callers with no request to answer pass 0.
void SendVIError(FPServerConnection* conn, MgErr err, uint32_t seqNo, unsigned char const* name) {
    FPMsgInfo msg;
    conn->InitMsgInfo(&msg, kFPServerVIError, 0, 0);
    msg.refSeqNo = seqNo;
    msg.error = err;
    if (name)
        FPMsgSetText(msg, 0, 0, name);
    conn->SendPacket(&msg, 0);
}

// Ends a transfer for the client: mgNoErr after a complete one, an error when there was nothing to
// send.
void SendDone(FPServerConnection* conn, MgErr err) {
    FPMsgInfo msg;
    conn->InitMsgInfo(&msg, kFPDbgVIsDone, 0, 0);
    msg.error = err;
    conn->SendPacket(&msg, 0);
}

// The VIs and libraries of the context's applications: below each VI that
// no VI in memory calls (a clone's source stands for the clone).
std::vector<LinkObj*> CollectApplication(ZBContext* context) {
    std::vector<LinkObj*> marked;
    for (LinkObjIterator it(kLinkObjDownLoadable); it.NotDone(); it.Increment()) {
        LinkObj* const obj = it.Current();
        VirtualInstrument* vi = obj && obj->Identity().GetContext() == context ? VIOfLinkObj(obj) : nullptr;
        // Replaced before the callers are counted, so that the count is the source's and not the
        // clone's.
        if (vi && vi->IsClone() && vi->CloneSource())
            vi = vi->CloneSource();
        // Only the tops of call trees start a walk. If A calls B, just A starts one, and B is
        // reached from it.
        if (vi && vi->GetLinkObj() && VirtualInstrument::CallersIter(vi).CountVIs() == 0)
            MarkApp(vi->GetLinkObj(), &marked);
    }
    return marked;
}

bool DebuggableType(int16_t type) {
    switch (type) {
    case 2: case 10: case 12: case 13: case 11: case 6: case 4: case 7:
        return true;
    default:
        return false;
    }
}

MgErr SendLibrary(FPServerConnection* conn, LinkObj* library, uint32_t seqNo) {
    // The cookie travels in the message's reference field, where a VI's message has the VI's
    // reference.
    MagicCookie_t cookie = 0;
    MgErr err = conn->AddLibraryCookie(library, &cookie);
    if (err == mgNoErr) {
        FPMsgInfo msg;
        conn->InitMsgInfo(&msg, kFPServerLibraryInfo, 0, static_cast<uint32_t>(cookie));
        msg.refSeqNo = seqNo;
        err = conn->SendPacket(&msg, 0);
    }
    // The client is told of a full memory as such and of any other failure as a general VI error;
    // the caller gets the original code.
    if (err != mgNoErr) {
        unsigned char name[256];
        PName(library->Identity(), name);
        SendVIError(conn, err == mFullErr ? mFullErr : kFPErrVIGeneral, seqNo, name);
    }
    return err;
}

// The VI and what it calls: its own walk, with the VI first even when it
// has callers or no link object.
std::vector<LinkObj*> CollectHierarchy(VirtualInstrument* vi) {
    // Stays empty for a VI without a link object; FPPSendHierarchy sends that VI all the same.
    std::vector<LinkObj*> marked;
    if (LinkObj* const obj = vi->GetLinkObj()) {
        MarkApp(obj, &marked);
        if (std::find(marked.begin(), marked.end(), obj) == marked.end())
            marked.insert(marked.begin(), obj);
    }
    return marked;
}

// One VI of a hierarchy: the given op-code for the VI itself (P0 the word
// for kFPServerDbgDownloadVI, else its name), kFPDownloadVI for the others.
MgErr SendHierarchyVI(FPServerConnection* conn, VirtualInstrument* v, bool itself, uint32_t opCode, uint32_t word) {
    unsigned char name[256];
    PName(v->Identity(), name);
    VIReference_t ref = FPPFindVIRefOfVI(conn, v);
    // Remembers whether the reference was opened here. After a failed send only such a one is
    // released, since the client still uses one it held before.
    bool const opened = !ref;
    MgErr err = opened ? FPPOpenClientVIRef(conn, v, name, 0, &ref, nullptr) : MgErr{mgNoErr};
    if (err == mgNoErr) {
        FPMsgInfo msg;
        conn->InitMsgInfo(&msg, itself ? opCode : kFPDownloadVI, 0, ref);
        if (itself && opCode == kFPServerDbgDownloadVI)
            msg.params[0] = word;
        else
            FPMsgSetText(msg, 0, 0, name);
        err = conn->SendPacket(&msg, 0);
        if (err != mgNoErr && opened)
            FPPReleaseUnshownVIRef(conn, v, ref);
    }
    if (err != mgNoErr)
        SendVIError(conn, err, 0, name);
    return err;
}

int32_t SendDbgVIsCover(intptr_t id, intptr_t seqNo, intptr_t, intptr_t) {
    // The call runs later from the event queue, so it carries the connection's identifier and not
    // a pointer; the connection may have closed meanwhile.
    auto* const conn = dynamic_cast<FPServerConnection*>(ResolveConnectionID(static_cast<MagicCookie_t>(id)));
    if (!conn || conn->IsClosing()) {
        DebugStream(kSource, __LINE__, _rcsid_, kDPrintf) << "SendDbgVIsCover: could not find connection.";
        return 0;
    }
    FPPSendDbgVIs(conn, static_cast<uint32_t>(seqNo));
    return 0;
}

}  // namespace

MgErr FPPSendHierarchy(FPServerConnection* conn, VirtualInstrument* vi, uint32_t opCode, uint32_t word) {
    // Libraries go first, then the VI itself, then the VIs it calls, and the first failure ends
    // the sending. For a hierarchy of library L and VIs A, B and C, sent for A to a client that
    // holds C, the messages are L, A, B.
    std::vector<LinkObj*> const hierarchy = CollectHierarchy(vi);
    for (LinkObj* const obj : hierarchy)
        if (obj->GetType() == kLinkObjLibrary)
            if (MgErr const err = SendLibrary(conn, obj, 0))
                return err;
    // The VI itself goes also when the client holds it already, so that
    // whoever waits on its answer is answered.
    if (MgErr const err = SendHierarchyVI(conn, vi, true, opCode, word))
        return err;
    for (LinkObj* const obj : hierarchy) {
        VirtualInstrument* const v = obj->GetType() == kLinkObjLibrary ? nullptr : VIOfLinkObj(obj);
        // Passes over what was sent above, clones, instance VIs and VIs the client already holds.
        if (!v || v == vi || v->IsClone() || v->IsInstanceVI() || FPPFindVIRefOfVI(conn, v))
            continue;
        if (MgErr const err = SendHierarchyVI(conn, v, false, opCode, word))
            return err;
    }
    return mgNoErr;
}

void FPPReceiveDbgVIsRequest(FPServerConnection* conn, uint32_t seqNo) {
    // Posted, so the VIs are collected from the event queue and not inside the receipt of the
    // request. When posting fails the client is told at once under its own sequence number, or it
    // would wait for an answer.
    MgErr const err = WPostUserProc(SendDbgVIsCover, 0, 0, static_cast<intptr_t>(conn->conn),
                                    static_cast<intptr_t>(seqNo), 0, 0, 1, nullptr);
    if (err != mgNoErr)
        SendVIError(conn, err, seqNo, nullptr);
}

MgErr FPPSendDbgVIs(FPServerConnection* conn, uint32_t seqNo) {
    // A new request drops the mark of an unfinished transfer, so a late answer to the old one
    // moves nothing.
    conn->dbgTransferVI = 0;
    // Becomes true once a VI is sent that is worth going on for: any VI for a hosted client,
    // otherwise one with neither reentrancy bit.
    bool continues = false;
    auto const hosted = GetContextServices().isHostedClient;
    for (LinkObj* const obj : CollectApplication(conn->rdContext)) {
        if (obj->GetType() == kLinkObjLibrary) {
            if (MgErr const err = SendLibrary(conn, obj, seqNo))
                return err;
            continue;
        }
        VirtualInstrument* const vi = VIOfLinkObj(obj);
        if (!vi || vi->IsClone() || vi->IsInstanceVI() || !DebuggableType(vi->GetVIType()))
            continue;
        unsigned char name[256];
        PName(vi->Identity(), name);
        // A VI the client holds goes again under its reference, so that a
        // repeated request opens none again. The refusal went to the client
        // already.
        if (MgErr const err = FPPOpenVIForClient(conn, vi, name, FPPFindVIRefOfVI(conn, vi), seqNo))
            return err;
        // Overwritten by each VI, so the last one counts: after references 5, 6 and 7 the transfer
        // waits for 7.
        conn->dbgTransferVI = FPPFindVIRefOfVI(conn, vi);
        if ((hosted && hosted()) || !(vi->GetVIFlags() & kReentrantWithClones))
            continues = true;
    }
    // Nothing sent, or only reentrant VIs for a client that is not hosted: the transfer ends here
    // with an error and no answer can continue it.
    if (!continues) {
        conn->dbgTransferVI = 0;
        SendDone(conn, kFPErrNothingToDebug);
    }
    return mgNoErr;
}

void FPPContinueDbgTransfer(FPServerConnection* conn, VIReference_t ref) {
    // An answer for any VI but the last one sent is ignored, as is one on a connection that is not
    // debugging.
    if (!conn->remoteDebug || !ref || ref != conn->dbgTransferVI || !conn->rdContext)
        return;
    // Cleared before the clones go, so a repeated answer starts no second round, and the test at
    // the end can tell whether a clone was sent.
    conn->dbgTransferVI = 0;
    for (VirtualInstrument* vi = conn->rdContext->FirstVI(); vi; vi = vi->NextInTestSet()) {
        if (!(vi->GetVIFlags() & kReentrantWithClones) || !vi->HasClones())
            continue;
        VIList const& clones = *vi->Clones();
        for (int32_t i = 0; i < clones.Size(); ++i) {
            VirtualInstrument* const clone = clones[i];
            // Empty places in the clone list and clones the client already holds are passed over.
            if (!clone || FPPFindVIRefOfVI(conn, clone))
                continue;
            unsigned char name[256];
            PName(clone->Identity(), name);
            VIReference_t cloneRef = 0;
            MgErr err = FPPOpenClientVIRef(conn, clone, name, 0, &cloneRef, nullptr);
            if (err == mgNoErr) {
                FPMsgInfo msg;
                conn->InitMsgInfo(&msg, kFPServerDbgCloneVI, 0, cloneRef);
                FPMsgSetText(msg, 0, 0, name);
                err = conn->SendPacket(&msg, 0);
            }
            // A failure here closes the connection with the error, where the earlier stage returns
            // it to its caller.
            if (err != mgNoErr) {
                conn->Close(err);
                return;
            }
            // The last clone sent is the one whose acceptance ends the transfer, through
            // FPPClientAcceptControl.
            conn->dbgTransferVI = cloneRef;
        }
    }
    // Without a clone to acknowledge, nothing else ends the transfer.
    if (!conn->dbgTransferVI)
        SendDone(conn, mgNoErr);
}

void FPPEndDbgTransfer(FPServerConnection* conn, VIReference_t ref) {
    // The test for 0 matters: with no transfer running the stored reference is 0 too, and a
    // reference of 0 would match it and report an end.
    if (!ref || ref != conn->dbgTransferVI)
        return;
    // Cleared with the report, so that accepting the same VI again later reports no second end.
    conn->dbgTransferVI = 0;
    SendDone(conn, mgNoErr);
}
