#include "server/remote/frontpanel/virequest/FPVIUpload.h"

#include <memory>
#include <mutex>
#include <new>
#include <utility>

#include "context/app/HierarchyOpen.h"
#include "diagram/calls/ProbeServices.h"
#include "editor/events/EventPosting.h"
#include "exec/dataspace/DataSpace.h"
#include "linker/vilife/VIPurge.h"
#include "exec/dataspace/PanelFlags.h"
#include "manager/app/ZBCodeABI.h"
#include "manager/config/ConfigAccess.h"
#include "manager/numeric/ByteOrder.h"
#include "manager/report/DebugStream.h"
#include "server/panel/FPObserver.h"
#include "server/panel/FPObserverList.h"
#include "server/remote/frontpanel/connection/FPConnTable.h"
#include "server/remote/frontpanel/connection/FPConnection.h"
#include "server/remote/frontpanel/packet/FPMsgLayout.h"
#include "server/remote/frontpanel/panelops/FPPControl.h"
#include "server/remote/frontpanel/message/FPVIImage.h"
#include "server/remote/paneldata/RTPanelData.h"
#include "server/remote/paneldata/RTPanelTables.h"
#include "server/vis/refs/VIRef.h"
#include "server/vis/refs/VIRefOpen.h"
#include "vi/VirtualInstrument.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kSource[] = "server/FPProtocol";
constexpr char kUploadAllowedKey[] = "FPPanelVIUploadAllowed";
constexpr uint32_t kUploadRefOptions = 0x9000;
// The descriptor's word of a plain probe's VI flags.
constexpr size_t kProbeFlagsAt = 4;

void SendLoadAck(FPServerConnection* conn, VIReference_t ref, MgErr err, uint32_t seqNo,
                 unsigned char const* name) {
    FPMsgInfo ack;
    conn->InitMsgInfo(&ack, kFPLoadVIAck, 0, ref);
    ack.refSeqNo = seqNo;
    ack.error = err;
    if (name)
        FPMsgSetText(ack, 0, 0, name);
    conn->SendPacket(&ack, 0);
}

int32_t PostedLoad(intptr_t id, intptr_t uploadId, intptr_t seqNo, intptr_t) {
    auto* const conn = dynamic_cast<FPServerConnection*>(ResolveConnectionID(static_cast<MagicCookie_t>(id)));
    std::unique_ptr<FPUploadRequest> const owned = conn ? conn->TakeUpload(static_cast<uint32_t>(uploadId)) : nullptr;
    if (!owned || conn->IsClosing()) {
        DebugStream(kSource, __LINE__, _rcsid_, kDPrintf) << "SendDbgVIsCover: could not find connection.";
        return 0;
    }
    VIReference_t ref = 0;
    FPPLoadUploadedVI(conn, *owned, static_cast<uint32_t>(seqNo), &ref);
    return 0;
}

// The data space of the VI reference the descriptor names, when live: only
// of a VI the client holds, so that it probes no VI it was not given.
DSHeader* ProbedDataSpace(FPServerConnection* conn, uint32_t viRef) {
    VirtualInstrument* const vi = conn->GivenVI(viRef);
    DataSpace* const ds = vi ? vi->GetDataBlock() : nullptr;
    DSHeader* const header = ds ? ds->Header() : nullptr;
    return header && IsValidDataSpace(header) ? header : nullptr;
}

// The reference, the observers and the probe of a loaded VI; flags is the
// descriptor's word a plain probe takes into its VI flags.
MgErr HoldLoadedVI(FPServerConnection* conn, VirtualInstrument* vi, FPVIImage const& image, uint32_t flags,
                   VIReference_t* ref) {
    // A probe whose data space went meanwhile is loaded unhooked.
    DSHeader* const probed = ProbedDataSpace(conn, image.probeVIRef);
    if (MgErr const err = GetVIRefForVI(vi, ref, kUploadRefOptions, nullptr))
        return err;
    if (MgErr const err = conn->AddVIRef(*ref, image.requestedName, 1))
        return err;
    // The client is sent its charts' history from the first point held.
    DataSpace* const ds = vi->GetDataBlock();
    if (MgErr const err = conn->MakePrevXRecord(*ref, ExtraDCOEntries(ds ? ds->Header() : nullptr)))
        return err;
    {
        std::lock_guard<std::recursive_mutex> const hold(ObserversListRights());
        if (!GetLocalFPObserver(vi))
            if (FPObserver* const local = NewLocalFPObserver(vi)) {
                local->status = kFPObsControl;
                SetLocalFPObserver(vi, local);
            }
        if (MgErr const err =
                AddRemoteFPObserver(vi, conn, static_cast<int32_t>(*ref), static_cast<int32_t>(*ref), 0))
            return err;
    }
    if (probed) {
        if (MgErr const err = FPPHookUploadedProbe(vi, probed, image.probeNode, image.probeParam, flags))
            return err;
        if (probed->frontPanel)
            DSAttachFrontPanel(DataSpaceOf(probed), probed->frontPanel, 0, 0);
    }
    return mgNoErr;
}

}  // namespace

void FPPReceiveVIUpload(FPServerConnection* conn, FPPacketHeader const& header, std::span<uint8_t const> tail) {
    uint32_t const seqNo = header.SeqNo();
    if (!conn->remoteDebug && !CfgGetBool(CfgKey(kUploadAllowedKey).text, false)) {
        SendLoadAck(conn, header.w[kFPWordViRef], mgNotSupported, seqNo, nullptr);
        return;
    }
    std::unique_ptr<FPUploadRequest> request(
        new (std::nothrow) FPUploadRequest{header.w[kFPWordViRef], header.Arg(0), header.Arg(1), {}});
    MgErr err = request ? mgNoErr : mFullErr;
    if (request) {
        try {
            request->image.assign(tail.begin(), tail.end());
        } catch (std::bad_alloc const&) {
            err = mFullErr;
        }
    }
    uint32_t const uploadId = err == mgNoErr ? conn->ParkUpload(std::move(request)) : 0;
    if (err == mgNoErr && !uploadId)
        err = mFullErr;
    if (err == mgNoErr) {
        err = WPostUserProc(PostedLoad, 0, 0, static_cast<intptr_t>(conn->conn), static_cast<intptr_t>(uploadId),
                            static_cast<intptr_t>(seqNo), 0, 1, nullptr);
        if (err != mgNoErr)
            conn->TakeUpload(uploadId);
    }
    if (err != mgNoErr)
        SendLoadAck(conn, header.w[kFPWordViRef], err, seqNo, nullptr);
}

MgErr FPPHookUploadedProbe(VirtualInstrument* probe, DSHeader* probed, uint32_t node, uint32_t param,
                           uint32_t flags) {
    if (probe->GetVIType() == VirtualInstrument::kProbeVI)
        probe->SetVIFlags(probe->GetVIFlags() | flags);
    return HookProbe(probe, probed, static_cast<int32_t>(node), static_cast<int32_t>(param));
}

uint32_t FPServerConnection::ParkUpload(std::unique_ptr<FPUploadRequest> request) {
    std::lock_guard<std::mutex> const hold(m_uploadLock);
    uint32_t id = ++m_lastUploadId;
    if (id == 0)
        id = ++m_lastUploadId;
    try {
        m_uploads.emplace_back(id, std::move(request));
    } catch (std::bad_alloc const&) {
        return 0;
    }
    return id;
}

std::unique_ptr<FPUploadRequest> FPServerConnection::TakeUpload(uint32_t id) {
    std::lock_guard<std::mutex> const hold(m_uploadLock);
    for (auto at = m_uploads.begin(); at != m_uploads.end(); ++at)
        if (at->first == id) {
            std::unique_ptr<FPUploadRequest> taken = std::move(at->second);
            m_uploads.erase(at);
            return taken;
        }
    return nullptr;
}

size_t FPServerConnection::ParkedUploadCount() {
    std::lock_guard<std::mutex> const hold(m_uploadLock);
    return m_uploads.size();
}

MgErr FPPLoadUploadedVI(FPServerConnection* conn, FPUploadRequest const& request, uint32_t seqNo,
                        VIReference_t* out) {
    *out = 0;
    ZBContext* const context = conn->remoteDebug ? conn->rdContext : gMyComputerZBContext;
    auto const size = static_cast<uint32_t>(request.image.size());
    VirtualInstrument* vi = nullptr;
    MgErr err = LoadVIFromMemImage(context, request.image.data(), size, &vi, conn);
    FPVIImage image;
    bool const parsed = FPPParseVIImage(request.image.data(), size, conn->remoteDebug, &image) == mgNoErr;
    VIReference_t ref = 0;
    if (err == mgNoErr)
        err = HoldLoadedVI(conn, vi, image, static_cast<uint32_t>(GetALong(request.image.data() + kProbeFlagsAt)),
                           &ref);
    if (err != mgNoErr && ref) {
        // The reference was the VI's only hold: its release lets it go.
        FPPCloseClientVIRefOf(conn, vi, ref);
        ref = 0;
    } else if (err != mgNoErr && vi) {
        CloseVI(vi);
    }
    SendLoadAck(conn, ref, err, seqNo, parsed ? image.requestedName : nullptr);
    *out = ref;
    return err;
}
