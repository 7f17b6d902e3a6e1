/*
 * Takes a front-panel connection from its buffers through the write gate and acknowledgements to
 * its close. A Close without error queues a close message; CloseNow lets CloseSelf release what
 * the client holds, closes the socket and posts the deletion, and the destructors free the rest.
 * The list of VI references is shared with other threads under ObserversListRights. Dispatch and
 * packet building are reached through hooks looked up at each call.
 */
#include "server/remote/frontpanel/connection/FPConnection.h"

#include <cstring>
#include <new>

#include "diagram/calls/ProbeServices.h"
#include "manager/config/CfgValue.h"
#include "manager/config/ConfigAccess.h"
#include "manager/report/DebugStream.h"
#include "manager/time/TimeManager.h"
#include "server/net/FPConnWriteQueElm.h"
#include "server/panel/FPObjRefMappings.h"
#include "server/panel/FPObserverList.h"
#include "server/panel/PanelHooks.h"
#include "server/remote/frontpanel/connection/FPConnTable.h"
#include "server/remote/frontpanel/connection/FPConnectionHooks.h"
#include "server/remote/frontpanel/connection/FPConnectionIO.h"
#include "server/vis/refs/VIRef.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kSource[] = "server/FPProtocol";

UHandle NewBuffer() {
    return DSNewHandle(kFPBufferSize);
}

}  // namespace

FPSettings& GetFPSettings() {
    static FPSettings settings;
    return settings;
}

int32_t FPMaxTailBytes() {
    int32_t value = 0;
    if (CfgGetDefault(kCfgLong, CfgKey("FPMaxTailBytes").text, &value) == mgNoErr && value > 0)
        return value;
    return GetFPSettings().maxTailBytes;
}

FPConnection::FPConnection(unsigned char const* peerName, uint32_t peerAddr, int32_t peerPort, bool debug)
    : Connection(peerName, peerAddr, peerPort), body(NewBuffer()), packet(NewBuffer()), remoteDebug(debug) {
    FPConnWriteQueElm::InitPool();
}

FPConnection::~FPConnection() {
    if (conn)
        DisposeConnectionID(conn);
    DSDisposeHandle(body);
    DSDisposeHandle(packet);
    DisposeLibraryCookies();
}

unsigned char* FPConnection::GetCurrentPacketPtr(uint32_t* size) {
    uint32_t length = 0;
    if (BuildPacket(currentMsg, &length) != mgNoErr)
        length = 0;
    // CanWrite checks this length against the state: nonzero while a write is under way, 0
    // otherwise.
    currentPacketLength = length;
    *size = length;
    return *packet;
}

int32_t FPConnection::GetAttrVectorSizeLength() {
    int32_t const length = static_cast<int32_t>(received.TailLength());
    // A tail of 5000 bytes with a 4096-byte body buffer answers 4096; without a buffer the length
    // is returned uncut.
    int32_t const room = body ? DSGetHandleSize(body) : length;
    return length < room ? length : room;
}

ConnWriteQueElm* FPConnection::AllocNewQueElement() {
    // Running out of memory becomes null here, so callers test a pointer instead of catching an
    // exception.
    try {
        return new FPConnWriteQueElm();
    } catch (std::bad_alloc const&) {
        return nullptr;
    }
}

ConnWriteQueElm* FPConnection::AllocNewQueElement(FPMsgInfo const& msg) {
    try {
        return new FPConnWriteQueElm(msg);
    } catch (std::bad_alloc const&) {
        return nullptr;
    }
}

void FPConnection::InitMsgInfo(FPMsgInfo* msg, uint32_t opCode, uint32_t viRefC, uint32_t viRefS) {
    std::memset(msg, 0, sizeof *msg);
    // Atomic, because SendPacket's callers may prepare messages on several threads; each gets its
    // own serial until the counter wraps past 0xFFFFFFFF to 0.
    msg->serial = msgSerial.fetch_add(1);
    msg->opCode = opCode;
    msg->viRefC = viRefC;
    msg->viRefS = viRefS;
    msg->timeMs = MilliSecs();
}

int32_t FPConnection::Close(MgErr err) {
    int32_t const now = state;
    if (now == kConnClosed) {
        DebugStream(kSource, __LINE__, _rcsid_, kDPrintf)
            << "FPConnection::Close -> connection " << conn << " already closed";
        return 1;
    }
    if (now == kConnClosing)
        return 0;
    // Only an error-free close of a connection past connecting tries the close message, and the
    // state stays as it is meanwhile. An error, a connection still connecting, or a failed
    // SendClose goes on to CloseNow.
    if (err == mgNoErr && now != kConnConnecting && SendClose() == mgNoErr)
        return 0;
    return CloseNow(err);
}

int32_t FPConnection::CloseNow(MgErr err) {
    // Set before CloseSelf, so that a Close called from within it returns 0 instead of starting a
    // second teardown, and CanWrite refuses from here on.
    state = kConnClosing;
    CloseSelf(err);
    if (nc) {
        GetFPSocketCalls().close(nc);
        nc = 0;
    }
    flags |= kConnDeletionPosted;
    // The deletion is posted with the id instead of done here, so the callers that led here do not
    // return into a deleted object.
    FPPostDeletion(conn);
    return 0;
}

bool FPConnection::CanWrite() {
    int32_t const now = state;
    if (now == kConnConnecting || now == kConnClosing || now == kConnClosed)
        return false;
    // A write in progress refuses another. The length check only reports a mismatch; the answer
    // stays false.
    if (now == kConnWriting || now == kConnReadWrite) {
        if (currentPacketLength == 0)
            DebugStream(kSource, __LINE__, _rcsid_, kDPrintf) << "CanWrite: invalid write data size.";
        return false;
    }
    if (currentPacketLength != 0)
        DebugStream(kSource, __LINE__, _rcsid_, kDPrintf) << "CanWrite: invalid write data size.";
    // A negative op-code means no message to look up, and writingAllowed alone decides. An op-code
    // marked alwaysWritable goes out even while the window is shut.
    int32_t const first = writeQueue.FirstOpCode();
    FPOpInfo const* const info = first >= 0 ? FPOpCodeInfo(static_cast<uint32_t>(first)) : nullptr;
    if (info && info->alwaysWritable)
        return true;
    return writingAllowed != 0;
}

void FPConnection::AcknowledgeReceived(uint32_t seqNo) {
    // If kFPAckEvery were 10 and the last acknowledgement 100, message 109 would return here, 110
    // would be acknowledged, and 113 would be acknowledged and reported as past the window.
    uint32_t const due = lastMsgSeqNoAck + kFPAckEvery;
    if (!FPSeqAfter(seqNo, due) && seqNo != due)
        return;
    if (seqNo != due)
        DebugStream(kSource, __LINE__, _rcsid_, kDPrintf) << "seqNo greater than window size!? msgSeqNo= " << seqNo
                                                          << " lastMsgSeqNoAck= " << lastMsgSeqNoAck;
    lastMsgSeqNoAck = seqNo;
    FPMsgInfo msg;
    InitMsgInfo(&msg, kFPAckWindow, 0, 0);
    msg.refSeqNo = seqNo;
    // Queued at the head, so the peer's window does not wait behind the messages already queued.
    SendPacket(&msg, 1);
}

MgErr FPConnection::AddLibraryCookie(void* library, MagicCookie_t* cookie) {
    *cookie = 0;
    if (!m_libraries)
        m_libraries = MCNewBigJar(static_cast<int32_t>(sizeof library));
    if (m_libraries)
        *cookie = MCNewCookie(m_libraries, &library);
    // Cookie 0 marks failure, so a jar and a cookie that could not be made both end as mFullErr.
    return *cookie ? mgNoErr : mFullErr;
}

void* FPConnection::GetLibraryFromCookie(MagicCookie_t cookie) {
    void* library = nullptr;
    if (!m_libraries || MCGetCookieInfo(m_libraries, cookie, &library) != mgNoErr)
        return nullptr;
    return library;
}

void FPConnection::DisposeLibraryCookies() {
    if (!m_libraries)
        return;
    // The jar's cookies go with it.
    MCDisposeJar(m_libraries);
    // Cleared because this can run twice: in CloseSelf for a debugging connection, then in the
    // destructor.
    m_libraries = nullptr;
}

FPServerConnection::FPServerConnection(unsigned char const* peerName, uint32_t peerAddr, int32_t peerPort,
                                       MagicCookie_t socket, bool debug)
    : FPConnection(peerName, peerAddr, peerPort, debug), lastActivityMs(MilliSecs()) {
    nc = socket;
    // A reference released anywhere leaves this mapping too.
    FPRegisterConnectionMapping(this, &m_objRefs);
}

FPServerConnection::~FPServerConnection() {
    // Unregistered before the mapping is emptied, so a reference released elsewhere no longer
    // reaches m_objRefs as it goes.
    FPUnregisterConnectionMapping(this);
    m_objRefs.UnresolveAll();
    // The calls still pending are signalled with body, which exists until the base destructor runs
    // after this one.
    m_callRefs.SignalAll(mgNoErr, this, body, nullptr, nullptr);
    m_asyncRefs.FinishAll(nullptr);
    std::lock_guard<std::recursive_mutex> const hold(ObserversListRights());
    // FPVIRefRec does not free its handle itself, so clearing the vector alone would leak each
    // extra.
    for (FPVIRefRec& rec : m_viRefs)
        DSDisposeHandle(rec.extra);
    m_viRefs.clear();
}

int32_t FPServerConnection::SendClose() {
    FPMsgInfo msg;
    InitMsgInfo(&msg, kFPServerClose, 0, 0);
    // Queued at the tail, behind the messages already waiting.
    return SendPacket(&msg, 0);
}

void FPServerConnection::CloseSelf(int32_t) {
    m_inactivity.Cancel();
    // The client lets go of each VI it holds: its observer goes, and control
    // passes on, before its reference is released.
    {
        std::lock_guard<std::mutex> const hold(m_uploadLock);
        m_uploads.clear();
    }
    // Takes one record per turn from the end and gives up the lock before LetGoOf, so the hooks
    // run without it. The list is read afresh each turn and may change in between.
    for (;;) {
        VIReference_t ref = 0;
        bool uploaded = false;
        {
            std::lock_guard<std::recursive_mutex> const hold(ObserversListRights());
            if (m_viRefs.empty())
                break;
            ref = m_viRefs.back().ref;
            uploaded = m_viRefs.back().flag != 0;
            DSDisposeHandle(m_viRefs.back().extra);
            m_viRefs.pop_back();
        }
        LetGoOf(ref, uploaded);
    }
    if (remoteDebug)
        DisposeLibraryCookies();
}

bool FPServerConnection::ReleaseVIRef(VIReference_t ref) {
    bool uploaded = false;
    {
        std::lock_guard<std::recursive_mutex> const hold(ObserversListRights());
        int32_t const at = FindVIRefRecListEntryIdx(ref);
        if (at < 0)
            return false;
        uploaded = m_viRefs[static_cast<size_t>(at)].flag != 0;
        DSDisposeHandle(m_viRefs[static_cast<size_t>(at)].extra);
        // The record goes before LetGoOf, so a repeated call for a reference recorded once finds
        // nothing and does not release it twice.
        m_viRefs.erase(m_viRefs.begin() + at);
    }
    LetGoOf(ref, uploaded);
    return true;
}

void FPServerConnection::LetGoOf(VIReference_t ref, bool uploaded) {
    VirtualInstrument* const vi = PanelResolveVIRef(ref);
    if (!vi) {
        DebugStream(kSource, __LINE__, _rcsid_, kDWarnInternal)
            << "FPServerConnection::CloseSelf: could not resolve VI ref";
        return;
    }
    // An uploaded probe leaves its data space even when another holder
    // keeps the VI.
    if (uploaded)
        UnhookProbeVI(vi);
    if (auto const release = GetFPConnectionHooks().releaseClientVI.load(std::memory_order_acquire))
        release(this, vi, ref);
    // Last, because the probe unhooking and the hook above still use the VI, which this release
    // may let go.
    VIRefRelease(ref);
}

int32_t FPServerConnection::CommandAction(MgErr err) {
    auto const perform = GetFPConnectionHooks().commandAction.load(std::memory_order_acquire);
    // Without a hook the answer is 0, which tells the reader not to go on.
    return perform ? perform(this, err) : 0;
}

MgErr FPServerConnection::BuildPacket(FPMsgInfo& msg, uint32_t* length) {
    auto const build = GetFPConnectionHooks().buildPacket.load(std::memory_order_acquire);
    if (!build) {
        *length = 0;
        return mgArgErr;
    }
    return build(this, msg, length);
}

int32_t FPServerConnection::GetOpenVIRefCount() {
    std::lock_guard<std::recursive_mutex> const hold(ObserversListRights());
    return static_cast<int32_t>(m_viRefs.size());
}

// Does not look for an earlier record: a reference added twice has two records, and CloseSelf lets
// go of it once for each.
MgErr FPServerConnection::AddVIRef(VIReference_t ref, unsigned char const* viName, int32_t flag) {
    FPVIRefRec rec;
    rec.ref = ref;
    rec.flag = flag;
    // The first byte is the length: a 5-character name copies 6 bytes, and the longest, 255, fills
    // the 256 bytes of rec.name exactly.
    if (viName)
        std::memcpy(rec.name, viName, static_cast<size_t>(viName[0]) + 1);
    std::lock_guard<std::recursive_mutex> const hold(ObserversListRights());
    try {
        m_viRefs.push_back(rec);
    } catch (std::bad_alloc const&) {
        return mFullErr;
    }
    m_viRefListMade = true;
    return mgNoErr;
}

// Drops the record alone; unlike ReleaseVIRef it leaves the observer, the probe and the reference
// itself untouched. A reference without a record counts as success.
MgErr FPServerConnection::DeleteVIRef(VIReference_t ref) {
    std::lock_guard<std::recursive_mutex> const hold(ObserversListRights());
    int32_t const at = FindVIRefRecListEntryIdx(ref);
    if (at < 0)
        return mgNoErr;
    DSDisposeHandle(m_viRefs[static_cast<size_t>(at)].extra);
    m_viRefs.erase(m_viRefs.begin() + at);
    return mgNoErr;
}

VirtualInstrument* FPServerConnection::GivenVI(VIReference_t ref) {
    return ref && FindVIRefRecListEntryIdx(ref) >= 0 ? PanelResolveVIRef(ref) : nullptr;
}

// The index holds only while the list is unchanged, so a caller that uses it must already hold
// this lock, as ReleaseVIRef does; being recursive, the mutex can be taken again here. Of
// duplicate records the first is found.
int32_t FPServerConnection::FindVIRefRecListEntryIdx(VIReference_t ref) {
    std::lock_guard<std::recursive_mutex> const hold(ObserversListRights());
    for (size_t i = 0; i < m_viRefs.size(); ++i)
        if (m_viRefs[i].ref == ref)
            return static_cast<int32_t>(i);
    return -1;
}
