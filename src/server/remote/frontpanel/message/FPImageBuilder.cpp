#include "server/remote/frontpanel/message/FPImageBuilder.h"

#include <cstring>
#include <mutex>

#include "exec/dataspace/DataSpace.h"
#include "manager/app/ZBCodeABI.h"
#include "manager/numeric/ByteOrder.h"
#include "server/panel/FPObserverList.h"
#include "server/remote/frontpanel/connection/FPConnection.h"
#include "server/remote/frontpanel/packet/FPMsgLayout.h"
#include "server/remote/frontpanel/message/FPVIImage.h"
#include "server/remote/paneldata/RTPanelTables.h"
#include "server/remote/paneldata/RTVIRecord.h"
#include "vi/VirtualInstrument.h"

namespace {

constexpr uint32_t kCloneFlag = 0x40000;
constexpr MgErr kFPErrVIGeneral = 1348;
constexpr uint32_t kNameBytes = 256;

void PutWord(uint8_t* d, uint32_t at, uint32_t value) {
    SetALong(d + at, static_cast<int32_t>(value));
}

void PutName(uint8_t* d, uint32_t at, unsigned char const* name) {
    if (name)
        std::memcpy(d + at, name, static_cast<size_t>(name[0]) + 1);
}

bool Shows(FPServerConnection* conn, VirtualInstrument* vi) {
    std::lock_guard<std::recursive_mutex> const hold(ObserversListRights());
    return FindRemoteFPObserver(vi, conn) != nullptr;
}

void FillDescriptor(uint8_t* d, VirtualInstrument* vi, VIRecordSummary const& s, uint32_t viRef,
                    unsigned char const* name, bool remoteDebug) {
    std::memset(d, 0, kFPImageDescriptorSize);
    PutWord(d, 0, vi->GetVIFlags3() & kCloneFlag);
    for (uint32_t i = 0; i < 3; ++i)
        PutWord(d, 4 + 4 * i, s.idWords[i]);
    PutName(d, 16, s.name);
    PutName(d, 16 + kNameBytes, name);
    PutWord(d, 528, s.viFlags);
    PutWord(d, 532, s.execFlags);
    PutWord(d, 536, static_cast<uint32_t>(static_cast<int32_t>(s.viType)));
    PutWord(d, 540, viRef);
    PutWord(d, 544, static_cast<uint16_t>(s.dcoCount));
    PutWord(d, 548, vi->Callers().Size() > 0 ? 1 : 0);
    PutWord(d, 552, s.panelWord);
    PutWord(d, 556, s.probeFlag);
    PutWord(d, 560, s.one);
    DataSpace* const ds = vi->GetDataBlock();
    if (remoteDebug && ds && ds->Header())
        PutWord(d, 576, ds->Header()->initWord308);
}

// The refusal answers what the image answered. A panel client's reference
// opened for the image goes with it unless the client shows the VI already,
// as a refused request's does: it stayed until the close, one more for each
// request.
MgErr Refuse(FPServerConnection* conn, VirtualInstrument* vi, FPPacketHeader const& header, MgErr err) {
    FPMsgInfo msg;
    conn->InitMsgInfo(&msg, kFPServerVIError, 0, 0);
    msg.refSeqNo = header.RefSeqNo();
    msg.error = err == mFullErr ? mFullErr : kFPErrVIGeneral;
    FPMsgSetText(msg, 0, 0, vi->Identity().GetQualifiedPName());
    conn->SendPacket(&msg, 0);
    if (!conn->remoteDebug && header.OpCode() == kFPDownloadVI && !Shows(conn, vi))
        conn->ReleaseVIRef(header.w[kFPWordViRef]);
    return err;
}

}  // namespace

MgErr FPBuildVIImage(FPServerConnection* conn, VirtualInstrument* vi, FPPacketHeader const& header,
                     unsigned char const* name, uint32_t* tailLength) {
    *tailLength = 0;
    VIRecordSummary summary{};
    int32_t size = 0;
    bool const debug = conn->remoteDebug;
    MgErr err = BuildVIRecord(conn->packet, &size, vi, kFPPacketHeaderSize, kFPImageDescriptorSize, &summary, debug,
                              vi->GetContext());
    if (err == mgNoErr && size < static_cast<int32_t>(kFPPacketHeaderSize + kFPImageDescriptorSize))
        err = mgArgErr;
    if (err != mgNoErr)
        return Refuse(conn, vi, header, err);
    uint8_t* const tail = *conn->packet + kFPPacketHeaderSize;
    uint32_t const tailSize = static_cast<uint32_t>(size) - kFPPacketHeaderSize;
    FillDescriptor(tail, vi, summary, header.w[kFPWordViRef], name, debug);
    // The record's block lengths are big-endian; the write path wants them
    // native, as it converts them with the header.
    if ((err = StandardizePacket(header, tail, tailSize, debug, FPOrder::kFromWire)) != mgNoErr)
        return Refuse(conn, vi, header, err);
    // The client is sent its charts' history from the first point held.
    DataSpace* const ds = vi->GetDataBlock();
    if ((err = conn->MakePrevXRecord(header.w[kFPWordViRef], ExtraDCOEntries(ds ? ds->Header() : nullptr))) != mgNoErr)
        return Refuse(conn, vi, header, err);
    *tailLength = tailSize;
    return mgNoErr;
}
