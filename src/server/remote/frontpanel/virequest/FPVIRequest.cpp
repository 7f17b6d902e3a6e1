// A client's request for a VI's panel (kFPClientVIRequest): the VI access
// list, the lookup by reference or name, the checks of the VI, and the
// answer, the VI's image (kFPDownloadVI) or kFPServerVIError with the
// refusal code, each written to the access log.
#include <string>

#include "context/app/ZBContext.h"
#include "manager/text/StringCPStr.h"
#include "manager/text/ZBSubString.h"
#include "server/base/VIAccessList.h"
#include "server/panel/RemotePanelVIs.h"
#include "server/remote/frontpanel/admission/FPAdmission.h"
#include "server/remote/frontpanel/panelops/FPClientClones.h"
#include "server/remote/frontpanel/connection/FPConnection.h"
#include "server/remote/frontpanel/packet/FPMsgLayout.h"
#include "server/remote/frontpanel/panelops/FPPControl.h"
#include "server/remote/frontpanel/virequest/FPVIRequest.h"
#include "server/vis/refs/VIRef.h"
#include "server/vis/refs/VIRefOpen.h"
#include "server/web/WebServer.h"
#include "vi/LinkIdentity.h"
#include "vi/LinkNameSegments.h"
#include "vi/VILookup.h"
#include "vi/VirtualInstrument.h"

namespace {

constexpr uint32_t kForbiddenStates = 0x480800;
// Internal results of the steps, returned but never sent.
constexpr MgErr kResultRunMode = 1000;
constexpr MgErr kResultNotRunnable = 1003;
constexpr MgErr kResultNoVI = 1004;

bool PanelType(int16_t type) {
    return type == 2 || type == 10 || type == 12 || type == 13;
}

MgErr Refuse(FPServerConnection* conn, unsigned char const* name, MgErr code, uint32_t seqNo, MgErr result) {
    FPMsgInfo msg;
    conn->InitMsgInfo(&msg, kFPServerVIError, 0, 0);
    msg.refSeqNo = seqNo;
    msg.error = code;
    FPMsgSetText(msg, 0, 0, name);
    conn->SendPacket(&msg, 0);
    FPPLogAccess(conn, name, kFPLogVIReqDenied, code, nullptr);
    return result ? result : MgErr{42};
}

// The VI of the name in the debugging connection's context.
VirtualInstrument* DebugContextVI(FPServerConnection* conn, unsigned char const* name) {
    CPStrList names;
    if (!conn->rdContext || !name[0] ||
        DelimitedNameToCPStrList(ZBSubString(reinterpret_cast<char const*>(name + 1), name[0]), &names) != mgNoErr)
        return nullptr;
    return FindVIByIdentity(LinkIdentity(names, conn->rdContext, nullptr, LinkIdentity::kArchiveUnknown));
}

bool AccessAllowed(VirtualInstrument* vi) {
    LinkIdentity const& id = vi->Identity();
    return ZBSVIAccessAllowed(gWeb.viAccess, const_cast<unsigned char*>(id.GetQualifiedPName()), id.GetPath());
}

}  // namespace

MgErr FPPOpenVIForClient(FPServerConnection* conn, VirtualInstrument* vi, unsigned char const* name, VIReference_t ref,
                         uint32_t seqNo) {
    bool const panel = !conn->remoteDebug;
    // What this request opened goes again when it is refused.
    VIReference_t opened = 0;
    auto const release = [&] {
        if (opened)
            FPPReleaseUnshownVIRef(conn, vi, opened);
    };
    if (!ref) {
        if (panel && !PanelType(vi->GetVIType()))
            return Refuse(conn, name, kFPErrVINotPanelKind, seqNo, 0);
        if (FPPOpenClientVIRef(conn, vi, name, 0, &opened, &vi) != mgNoErr)
            return Refuse(conn, name, kFPErrVIGeneral, seqNo, 0);
        ref = opened;
        if (panel && vi->GetExecState() == 0) {
            release();
            return Refuse(conn, name, kFPErrVINotRunnable, seqNo, kResultNotRunnable);
        }
        FPPSetRemoteRunMode(conn, vi);
        if (vi->GetVIFlags() & kForbiddenStates) {
            FPPRestoreRunMode(conn, vi);
            release();
            return Refuse(conn, name, kFPErrVIForbiddenState, seqNo, kResultRunMode);
        }
    }
    FPMsgInfo msg;
    conn->InitMsgInfo(&msg, kFPDownloadVI, 0, ref);
    msg.refSeqNo = seqNo;
    FPMsgSetText(msg, 0, 0, name);
    if (MgErr const err = conn->SendPacket(&msg, 0)) {
        FPPRestoreRunMode(conn, vi);
        release();
        return Refuse(conn, name, err, seqNo, err);
    }
    FPPLogAccess(conn, name, kFPLogVIReqAllowed, mgNoErr, nullptr);
    return mgNoErr;
}

void FPPReleaseUnshownVIRef(FPServerConnection* conn, VirtualInstrument* shown, VIReference_t ref) {
    conn->DeleteVIRef(ref);
    FPPDisposeCloneWhenUnobserved(shown);
    VIRefRelease(ref);
}

MgErr ServerProcessClientVIRequest(FPServerConnection* conn, unsigned char const* name, VIReference_t ref,
                                   uint32_t seqNo) {
    bool const panel = !conn->remoteDebug;
    if (panel && !ZBSVIAccessAllowed(gWeb.viAccess, const_cast<unsigned char*>(name), nullptr))
        return Refuse(conn, name, kFPErrVIAccessRefused, seqNo, 0);
    VirtualInstrument* vi = nullptr;
    // By reference only a VI the client was given: another client's
    // reference would skip every check below.
    if (ref)
        vi = conn->GivenVI(ref);
    else if (!panel)
        vi = DebugContextVI(conn, name);
    else
        vi = FindVIForRemotePanelName(name);
    if (!vi)
        return Refuse(conn, name, kFPErrVINotFound, seqNo, kResultNoVI);
    // The list decides on the VI found too, by its own name and path: the
    // requested text may name it with a prefix that no entry matches.
    if (panel && !ref && !AccessAllowed(vi))
        return Refuse(conn, name, kFPErrVIAccessRefused, seqNo, 0);
    return FPPOpenVIForClient(conn, vi, name, ref, seqNo);
}
