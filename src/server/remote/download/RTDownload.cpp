#include "server/remote/download/RTDownload.h"

#include <cstring>

#include "context/app/ZBContext.h"
#include "context/execbehavior/RTOpCodes.h"
#include "context/execbehavior/RTProtocol.h"
#include "diagram/calls/DSNodeDebugFlags.h"
#include "exec/dataspace/DataSpace.h"
#include "exec/sched/ExecProbeSupport.h"
#include "linker/base/LoadState.h"
#include "linker/linkclass/VILinkObj.h"
#include "linker/locate/VIByPath.h"
#include "linker/vihooks/VILifeHooks.h"
#include "linker/vilife/CloneNames.h"
#include "linker/vilife/VIPurge.h"
#include "manager/memory/InputBuf.h"
#include "manager/numeric/ByteOrder.h"
#include "manager/path/FlatPathRecord.h"
#include "manager/path/PathManager.h"
#include "manager/report/DebugStream.h"
#include "manager/resfile/ResourceManager.h"
#include "project/library/ZBLibrary.h"
#include "server/panel/EZBExtraDCOInfoList.h"
#include "server/panel/FPObserver.h"
#include "server/remote/connections/RTChannels.h"
#include "server/remote/connections/RTConnection.h"
#include "server/remote/connections/RTConnectionIO.h"
#include "server/remote/download/RTChannelBind.h"
#include "server/remote/download/RTDownloadRecord.h"
#include "server/remote/download/RTHostView.h"
#include "server/remote/download/RTLibraryIdentity.h"
#include "server/remote/download/RTPlacement.h"
#include "server/remote/download/RTStateSenders.h"
#include "server/remote/download/RTVISignatures.h"
#include "server/remote/packets/HTPPacket.h"
#include "vi/VIDebugCapable.h"
#include "vi/VILookup.h"
#include "vi/VirtualInstrument.h"

static const char _rcsid_[] = "";

int32_t gSafeToFetchDLLs = 0;
RTDownloadHooks gRTDownloadHooks;

namespace {

constexpr char kSource[] = "server/rtdownload";
constexpr int32_t kUpdateQueueEntries = 16;
constexpr uint32_t kDebugCapableState = 0x20000000;
// The VI kinds whose panel data the host sends.
constexpr int16_t kPanelDataKinds[] = {2, 4, 10, 11, 12, 13};
// The most clone numbers a second copy tries.
constexpr int32_t kMaxCopies = 1000;
// The flattened-data version of a library download's identity.

class SafeToFetch {
public:
    SafeToFetch() { gSafeToFetchDLLs = 1; }
    ~SafeToFetch() { gSafeToFetchDLLs = 0; }
    SafeToFetch(SafeToFetch const&) = delete;
    SafeToFetch& operator=(SafeToFetch const&) = delete;
};

// The placed identity of a further copy: 0, or the error.
MgErr CopyIdentity(LinkIdentity* id) {
    if (MgErr const err = RTTargetPathOfIdentity(id))
        return err;
    LinkIdentity copy = *id;
    for (int32_t n = 1; n <= kMaxCopies && FindVIByIdentity(copy); ++n)
        if (MgErr const err = MakeCloneIdentity(*id, n, &copy))
            return err;
    if (FindVIByIdentity(copy))
        return mFullErr;
    *id = copy;
    return mgNoErr;
}

bool HasPanelData(int16_t kind) {
    for (int16_t k : kPanelDataKinds)
        if (k == kind)
            return true;
    return false;
}

// One VI download, its steps in order.
class DownloadImp {
public:
    DownloadImp(RTEmbConnection* conn, uint8_t const* tail, int32_t tailSz)
        : m_conn(conn), m_context(conn->context), m_tail(tail), m_tailSz(tailSz),
          m_hostChannel(conn->HeaderWord(kHTPHostChannelID)), m_seq(conn->HeaderWord(kHTPSeq)) {}

    void Run() {
        m_result = Load();
        if (m_result && m_vi && !m_reused)
            Discard();
        Answer();
    }

private:
    MgErr Load();
    MgErr ReuseInMemory(VirtualInstrument* vi);
    MgErr LoadImage(LinkIdentity id, bool copy);
    MgErr Bind();
    MgErr RestoreHostView();
    MgErr RestoreDebugData();
    MgErr AttachProbe();
    void Discard();
    void ApplyDebugBits();
    void Answer();

    RTEmbConnection* m_conn;
    ZBContext* m_context;
    uint8_t const* m_tail;
    int32_t m_tailSz;
    uint32_t m_hostChannel;
    uint32_t m_seq;
    RTDownloadRecord m_rec;
    VirtualInstrument* m_vi = nullptr;
    ChanInfo* m_chan = nullptr;
    MgErr m_result = mgNoErr;
    MgErr m_ackErr = mgNoErr;
    bool m_reused = false;  // in memory already: no data space taken
};

MgErr DownloadImp::Load() {
    if (m_hostChannel == 0) {
        DebugStream(kSource, __LINE__, _rcsid_, kDWarn) << "FinishDownLoad: no hostChannelID";
        return mgArgErr;
    }
    if (ReadDownloadRecord(m_tail, m_tailSz, &m_rec) != mgNoErr) {
        DebugStream(kSource, __LINE__, _rcsid_, kDWarn)
            << "FinishDownLoad: the record does not fit its " << m_tailSz << " bytes";
        return kDownloadRecordErr;
    }
    DebugStream(kSource, __LINE__, _rcsid_, kDPrintf) << "VI downloaded: " << DbgFmtPStr(m_rec.name);
    LinkIdentity id(m_rec.name, m_context, nullptr, LinkIdentity::kArchiveUnknown);
    if (!m_rec.signatureOk)
        DebugStream(kSource, __LINE__, _rcsid_, kDWarn)
            << "FinishDownLoad:  signatureSize does not match sizeof(ZBGuidType)";
    if (!m_rec.typeMapSignatureOk)
        DebugStream(kSource, __LINE__, _rcsid_, kDWarn) << "FinishDownLoad DSTM Signature length does not match";
    VirtualInstrument* const inMemory = FindVIByIdentity(id);
    if (inMemory && m_rec.loadCopy != 1)
        return ReuseInMemory(inMemory);
    if (MgErr const err = LoadImage(id, inMemory != nullptr))
        return err;
    if ((m_vi->GetExecState() & 0xF) == 0) {
        if (!CloseVI(m_vi))
            PurgeTestSet(m_context);
        m_vi = nullptr;
        DebugStream(kSource, __LINE__, _rcsid_, kDPrintf)
            << "Downloaded Bad VI: err = " << 0 << ", ackErrCode = " << kDownloadBadVIErr;
        m_ackErr = kDownloadBadVIErr;
        return kDownloadBadVIErr;
    }
    if (MgErr const err = Bind())
        return err;
    if (MgErr const err = RestoreHostView())
        return err;
    if (MgErr const err = RestoreDebugData())
        return err;
    DataSpace* const ds = m_vi->GetDataBlock();
    if (ds && ds->Header()->threaded && !ds->Life().updateQueue)
        ds->Life().updateQueue = NewHeapUpdateQueue(kUpdateQueueEntries);
    RTVISignature& kept = gRTCachedVISignaturesList[m_vi];
    std::memcpy(kept.bytes, m_rec.signature, sizeof kept.bytes);
    kept.word = 0;
    if (MgErr const err = AttachProbe())
        return err;
    if (m_rec.image.size > 0)
        if (auto const keep = gRTDownloadHooks.keepVIImage.load())
            keep(m_vi, m_rec.image.data, m_rec.image.size);
    return mgNoErr;
}

// Step 5 with the same signature: bound to the channel, nothing loaded.
MgErr DownloadImp::ReuseInMemory(VirtualInstrument* vi) {
    DebugStream(kSource, __LINE__, _rcsid_, kDPrintf) << DbgFmtPStr(m_rec.name) << " is already in memory";
    uint8_t kept[kDownloadSignatureSize] = {};
    RTVISignatureOf(vi, kept);
    if (std::memcmp(kept, m_rec.signature, sizeof kept) != 0) {
        m_ackErr = kDownloadOtherSignatureErr;
        return kDownloadOtherSignatureErr;
    }
    m_vi = vi;
    m_reused = true;
    BindHostChannel(m_conn, vi->GetLinkObj(), m_hostChannel, &m_chan, true);
    return mgNoErr;
}

// The image opened from memory and loaded under the identity placed below
// the download folder; a copy of a VI in memory takes the first free
// clone-numbered name, as the link graph holds one VI of a name.
MgErr DownloadImp::LoadImage(LinkIdentity id, bool copy) {
    UHandle image = DSNewHandle(static_cast<uint32_t>(m_rec.image.size));
    if (!image)
        return mFullErr;
    if (m_rec.image.size > 0)
        std::memcpy(*image, m_rec.image.data, static_cast<size_t>(m_rec.image.size));
    RsrcFile_t* file = nullptr;
    if (MgErr const err = ROpenFileRefnum(nullptr, 1, &file, nullptr, nullptr, image)) {
        DSDisposeHandle(image);
        DebugStream(kSource, __LINE__, _rcsid_, kDPrintf) << "ROpenFileRefnum: err = " << err;
        return err;
    }
    SafeToFetch const fetching;
    MgErr const placed = copy ? CopyIdentity(&id) : RTTargetPathOfIdentity(&id);
    if (placed) {
        RCloseFile(file);
        return placed;
    }
    MgErr err = mgNoErr;
    LoadVIByPath(id, &m_vi, kDownloadLoadFlags, nullptr, &err, file, 0);
    if (m_vi)
        if (auto const report = gRTDownloadHooks.reportVIMissingDependencies.load())
            report(m_vi);
    CloseLoadResFile(m_vi, file);
    if (!m_vi) {
        DebugStream(kSource, __LINE__, _rcsid_, kDPrintf)
            << "FinishDownLoad: NULL VI: " << DbgFmtPStr(m_rec.name) << " (load error " << err << ")";
        m_ackErr = kDownloadFailedErr;
        return err ? err : kDownloadFailedErr;
    }
    DebugStream(kSource, __LINE__, _rcsid_, kDPrintf)
        << "Successfully loaded " << DbgFmtPStr(m_vi->Identity().GetQualifiedPName());
    return mgNoErr;
}

// Step 11: the channel, then the host's words for the VI and its data space.
MgErr DownloadImp::Bind() {
    if (MgErr const err = BindHostChannel(m_conn, m_vi->GetLinkObj(), m_hostChannel, &m_chan,
                                          m_rec.signalChannel == 0))
        return err;
    uint32_t ids[3] = {m_rec.idWords[0], m_rec.idWords[1], m_vi->GetIdWords()[2]};
    m_vi->SetIdWords(ids);
    m_vi->SetVIInstrState(m_rec.instrState);
    if (DataSpace* const ds = m_vi->GetDataBlock()) {
        DSHeader* const h = ds->Header();
        h->startedFromTop = m_rec.windowBytes;
        h->panelActivity[0] = m_rec.windowBytes;
        h->debugFlags = m_rec.debugFlags;
        ds->Life().hostWindowOpen = m_rec.windowOpen;
        RTHostBytesOf(ds).fpHeap = m_rec.fpHeap;
    }
    if (m_rec.path.size > 0) {
        Path_t** path = nullptr;
        if (FUnFlattenPathFromBuffer(m_rec.path.data, &path, m_rec.path.size) <= m_rec.path.size && path)
            m_vi->GetLinkObj()->SetDownloadPath(path);
        else
            FDestroyPath(&path);
    }
    return mgNoErr;
}

// Step 12: the host's panel data.
MgErr DownloadImp::RestoreHostView() {
    DataSpace* const ds = m_vi->GetDataBlock();
    if (!ds || !HasPanelData(m_vi->GetVIType()) || m_rec.fpHeap == 0 || m_rec.panelData.size <= 0)
        return mgNoErr;
    auto const unpack = gRTDownloadHooks.unpackPanelData.load();
    return unpack ? unpack(ds, m_rec.panelData.data, m_rec.panelData.size) : mgNoErr;
}

// Step 13: the host's node flags over the data space's.
MgErr DownloadImp::RestoreDebugData() {
    DataSpace* const ds = m_vi->GetDataBlock();
    if (!ds || !VIIsDebugCapable(m_vi) || !(m_vi->GetVIInstrState() & kDebugCapableState) ||
        m_rec.debugData.size == 0)
        return mgNoErr;
    DSHeader* const h = ds->Header();
    if (h->tableACount < 0 || !h->tableA || int64_t{m_rec.debugData.size} != 4 * int64_t{h->tableACount}) {
        DebugStream(kSource, __LINE__, _rcsid_, kDWarn) << "FinishDownLoad: incorrect debugDataHandleSize";
        return mgArgErr;
    }
    std::memcpy(h->tableA, m_rec.debugData.data, static_cast<size_t>(m_rec.debugData.size));
    return mgNoErr;
}

// Step 15: a probe attached to its signal.
MgErr DownloadImp::AttachProbe() {
    if (m_rec.signalChannel == 0)
        return mgNoErr;
    VirtualInstrument* const owner = FindVIByChannel(m_conn, m_rec.signalChannel);
    DataSpace* const signal = owner ? owner->GetDataBlock() : nullptr;
    if (!signal) {
        DebugStream(kSource, __LINE__, _rcsid_, kDWarn) << "FinishDownLoad: invalid signalDSH";
        return kDownloadNoSignalErr;
    }
    DSHeader* const h = signal->Header();
    if (m_rec.probeNode >= static_cast<uint32_t>(h->tableACount > 0 ? h->tableACount : 0) || !h->tableA) {
        DebugStream(kSource, __LINE__, _rcsid_, kDWarn) << "FinishDownLoad: invalid signalDSH";
        return kDownloadNoSignalErr;
    }
    auto const attach = gRTDownloadHooks.attachProbe.load();
    if (!attach)
        return mgNotSupported;
    if (MgErr const err = attach(m_vi, signal, static_cast<int32_t>(m_rec.probeNode),
                                 static_cast<int32_t>(m_rec.probeNumber), m_rec.loadCopy == 1, m_rec.probeFlags))
        return err;
    m_chan->flags |= kChanRemoteDebug;
    return mgNoErr;
}

// A VI this download loaded but could not finish: its channel freed and the
// VI closed, so that the host can download it again.
void DownloadImp::Discard() {
    DownLoadableLinkObj* const obj = m_vi->GetLinkObj();
    if (ChanInfo const* const chan = ChannelOf(m_conn, obj)) {
        if (chan->flags & kChanHostKeepsVI)
            SetPurgeabilityOfApp(m_vi, 1);
        CloseChannel(m_conn, chan->channel);
        obj->SetEzbChannel(0);
    }
    m_chan = nullptr;
    gRTCachedVISignaturesList.erase(m_vi);
    RTForgetHostBytes(m_vi->GetDataBlock());
    if (!CloseVI(m_vi))
        PurgeTestSet(m_context);
    m_vi = nullptr;
}

// Step 16: the host's debugging bits of its instrument-state word.
void DownloadImp::ApplyDebugBits() {
    DataSpace* const ds = m_vi->GetDataBlock();
    DSHeader* const h = ds->Header();
    uint32_t const host = m_rec.instrState;
    uint32_t state = m_vi->GetVIInstrState();
    if (host & 0x100) {
        state |= 0x100;
        SetDSNodeDebugFlagsOfVI(h, -1, 2, 1);
    }
    if (host & 0xC0) {
        state |= host & 0xC0;
        SetDSNodeDebugFlagsOfVI(h, -1, 1, 1);
    }
    if (host & 0x1) {
        state |= 0x1;
        m_vi->SetVIInstrState(state);
        if (EnableAfterProbes(m_vi) != mgNoErr) {
            state &= ~uint32_t{0x1};
            MsgInfo msg;
            InitMsgInfo(m_context, &msg, kOpInvalAfterProbesButton, m_vi->GetLinkObj(), m_conn->m_zbCntxPtr, m_conn);
            msg.channelID = m_chan ? m_chan->channel : 0;
            msg.hostChannelID = m_hostChannel;
            msg.params[2] = state;
            RTSendMsg(m_conn->m_zbCntxPtr, &msg, m_conn);
            if (auto const log = gRTDownloadHooks.logDownloadError.load())
                log(m_vi, 1002);
        }
    }
    RTDSHostBytes& bytes = RTHostBytesOf(ds);
    if (host & 0x20) {
        state |= 0x20;
        bytes.logging |= kRTLogToFile;
    }
    if (host & 0x8000) {
        state |= 0x8000;
        bytes.logging |= kRTLogToHost;
    }
    m_vi->SetVIInstrState(state);
}

void DownloadImp::Answer() {
    if (m_result && !m_ackErr)
        m_ackErr = kDownloadFailedErr;
    DataSpace* const ds = m_vi && !m_reused ? m_vi->GetDataBlock() : nullptr;
    if (!m_ackErr && ds)
        ApplyDebugBits();
    else if (!m_ackErr) {
        DebugStream(kSource, __LINE__, _rcsid_, kDWarn) << "FinishDownLoad: dsH == NULL";
        m_ackErr = kDownloadFailedErr;
    }
    // The acknowledgement goes ahead of the VI's state.
    RTQueueAck(m_conn, m_vi ? m_vi->GetLinkObj() : nullptr, m_hostChannel, kOpDownLoadAck, m_ackErr, m_seq, 1);
    if (m_ackErr)
        return;
    RTSendVIStateInfo(m_vi);
    RTRememberCharts(m_conn, ds);
    RTGiveEmbeddedObserver(m_conn, m_vi, kFPObsDefaultControl);
}

// The library's identity and image from the tail: 0 or the first error.
MgErr ReadLibrary(RTEmbConnection* conn, uint8_t const* tail, int32_t tailSz, LinkIdentity* id, RTBlock* image) {
    RTBlock flat;
    int32_t at = 0;
    if (MgErr const err = ReadLengthBlock(tail, tailSz, &at, &flat))
        return err;
    int32_t pos = 0;
    if (MgErr const err = RTReadLibraryIdentity(conn->context, flat, id, &pos))
        return err;
    return ReadLengthBlock(flat.data, flat.size, &pos, image);
}

// The library's channel with the host's number and one purge protection,
// which the channel gives back when it closes.
ChanInfo* BindLibrary(RTEmbConnection* conn, ZBLibrary* library, uint32_t hostChannel) {
    ChanInfo* chan = nullptr;
    if (AllocateChannel(conn, library, &chan) != mgNoErr || !chan)
        return nullptr;
    chan->remoteChannelID = hostChannel;
    if (!(chan->flags & kChanPurgeProtected)) {
        chan->flags |= kChanPurgeProtected;
        library->SetPurgeability(0);
    }
    return chan;
}

bool ContextAndProtocolLive(RTEmbConnection* conn) {
    if (IsValidRTConnection(conn) && ZBContextIsValid(conn->context) && IsValidRTProtocol(conn->m_zbCntxPtr))
        return true;
    DebugStream(kSource, __LINE__, _rcsid_, kDWarnInternal) << "ZBContext or ProtocolObj lost!!";
    return false;
}

}  // namespace

int32_t FinishDownLoad(RTEmbConnection* conn, uint8_t const* tail, int32_t tailSz) {
    if (!ContextAndProtocolLive(conn))
        return 0;
    DownloadImp(conn, tail, tailSz).Run();
    return 1;
}

int32_t FinishDownLoadZBLib(RTEmbConnection* conn, uint8_t const* tail, int32_t tailSz) {
    if (!ContextAndProtocolLive(conn))
        return 0;
    uint32_t const hostChannel = conn->HeaderWord(kHTPHostChannelID);
    LinkIdentity id;
    RTBlock image;
    MgErr err = ReadLibrary(conn, tail, tailSz, &id, &image);
    Path_t** hostPath = nullptr;
    if (!err && id.GetPath()) {
        hostPath = id.GetPath();
        if ((err = FPathToPath(&hostPath)) != mgNoErr)
            hostPath = nullptr;
    }
    if (!err)
        err = RTTargetPathOfIdentity(&id);
    ZBLibrary* library = nullptr;
    if (!err) {
        LoadState ls(0, conn->context);
        library = ZBLibrary::FindOrLoadLibrary(&err, id, &ls, nullptr, image.data, static_cast<size_t>(image.size));
        if (library) {
            library->SetDownloadPath(hostPath);
            hostPath = nullptr;
            DebugStream(kSource, __LINE__, _rcsid_, kDPrintf)
                << "ZBLib " << DbgFmtPStr(id.GetQualifiedPName()) << " loaded";
        } else {
            DebugStream(kSource, __LINE__, _rcsid_, kDPrintf)
                << "Failed to load ZBLib " << DbgFmtPStr(id.GetQualifiedPName());
            if (!err)
                err = kDownloadFailedErr;
        }
    }
    FDestroyPath(&hostPath);
    ChanInfo const* const chan = !err && library ? BindLibrary(conn, library, hostChannel) : nullptr;
    RTQueueAck(conn, library, chan ? chan->remoteChannelID : 0, kOpDownLoadZBLibAck, err, conn->HeaderWord(kHTPSeq),
               1);
    return 1;
}
