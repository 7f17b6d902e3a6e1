// The connections of the front-panel protocol: FPConnection holds the
// received header, the body and packet buffers, the sequence window and the
// message being written; FPServerConnection, the one concrete kind, adds
// the client's VI references, the queue and stall guards of its sends and
// the inactivity supervision. Every connection is registered in the
// connection table under a cookie (FPConnTable.h), which callbacks and
// posted events carry instead of a pointer.
//
// Threads: reading, writing, state changes, closing and deletion run on the
// user-interface thread. SendPacket may be called from any thread while the
// connection lives; off that thread it only queues and posts the write.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "context/app/AppRefCookies.h"
#include "manager/memory/MemoryManager.h"
#include "manager/threads/OccurTimer.h"
#include "server/net/Connection.h"
#include "server/net/FPMsgInfo.h"
#include "server/panel/EZBExtraDCOInfoList.h"
#include "server/panel/FPAsyncRefList.h"
#include "server/panel/FPNetLoadLogger.h"
#include "server/panel/RZBAsyncRefList.h"
#include "server/panel/RZBObjectReferenceMapping.h"
#include "server/remote/frontpanel/connection/FPPProxifyObjRef.h"
#include "server/remote/frontpanel/connection/FPStallStamp.h"
#include "server/remote/frontpanel/packet/FPPacket.h"
#include "server/remote/frontpanel/connection/FPUploadRequest.h"

// Connection settings, the protocol's defaults; times in milliseconds so
// that tests can scale them.
struct FPSettings {
    int32_t stallTimeoutMs = 60000;   // a write pending, or the window shut, longer closes at the next send
    int32_t queueLimit = 500;         // queued messages that make the connection queue its close
    int32_t inactivityOn = 1;         // ping and close silent clients
    int32_t pingMs = 20000;           // ping after this long without a message, and as often after
    int32_t closeMs = 120000;         // close after this long without a message
    int32_t maxTailBytes = 64 << 20;  // "FPMaxTailBytes" when that is not set
    int32_t controlSecondMs = 1000;   // one second of the control time limits
};
FPSettings& GetFPSettings();
// The largest tail accepted: "FPMaxTailBytes" when set above 0, else the
// setting.
int32_t FPMaxTailBytes();

inline constexpr uint32_t kFPBufferSize = 4096;
inline constexpr int32_t kFPIOTimeoutMs = 600000;

class FPConnection;
class VirtualInstrument;
class ZBContext;
using FPReadProc = int32_t (*)(FPConnection* conn, MgErr err);

class FPConnection : public Connection {
public:
    FPConnection(unsigned char const* name, uint32_t ipAddr, int32_t port, bool remoteDebug);
    ~FPConnection() override;

    // Builds the current message into the packet buffer (length 0 when that
    // fails) and records the length.
    unsigned char* GetCurrentPacketPtr(uint32_t* size) override;
    int32_t GetCurrentMsgLength() override { return static_cast<int32_t>(received.TailLength()); }
    // The received tail length, no more than the body buffer holds.
    int32_t GetAttrVectorSizeLength() override;
    uint32_t GetHeaderSize() override { return kFPPacketHeaderSize; }
    unsigned char* GetHeaderPtr() override { return reinterpret_cast<unsigned char*>(&received); }
    int32_t ReceivedError() override { return received.Error(); }
    ConnProxifyingProc GetProxifyingProc() override { return FPPProxifyObjRef; }

    ConnWriteQueElm* AllocNewQueElement();
    ConnWriteQueElm* AllocNewQueElement(FPMsgInfo const& msg);

    // Handles the received message: nonzero when reading is to go on.
    virtual int32_t CommandAction(MgErr err) = 0;
    // Fills the packet buffer with msg (header native), assigning the next
    // sequence number: 0, or the error (length 0).
    virtual MgErr BuildPacket(FPMsgInfo& msg, uint32_t* length) = 0;
    virtual MgErr SendPacket(FPMsgInfo* msg, int32_t atHead) = 0;
    virtual MgErr FPWriteData();
    virtual MgErr WriteComplete(MgErr err);
    virtual int32_t GetOpenVIRefCount() { return 0; }
    // The net-load and connection-status reports (FPNetLoadReport.h): none.
    virtual int32_t GetNumOfNetLoadItems() { return 0; }
    virtual MgErr GetNetLoadData(uint32_t, UHandle*) { return mgNoErr; }
    virtual MgErr ReportConnectionStatus(UHandle*, int32_t* count) {
        *count = 0;
        return mgNoErr;
    }

    // 1 when closed already, 0 otherwise; with err 0 the close message is
    // queued first and the write machinery closes once it is written.
    int32_t Close(MgErr err);
    // Closes the socket at once and posts the deletion: 0.
    int32_t CloseNow(MgErr err);

    // Whether the head of the write queue may be written now.
    bool CanWrite();
    // Makes a message description: cleared, serial, op-code, references, time.
    void InitMsgInfo(FPMsgInfo* msg, uint32_t opCode, uint32_t viRefC, uint32_t viRefS);
    // The message just received (native once standardized), acknowledged
    // for the window.
    void AcknowledgeReceived(uint32_t seqNo);

    // Remote-debug mode only: the libraries named to the client (their link
    // objects; the library record reads their identity and file).
    MgErr AddLibraryCookie(void* library, MagicCookie_t* cookie);
    void* GetLibraryFromCookie(MagicCookie_t cookie);
    void DisposeLibraryCookies();

    UHandle body = nullptr;
    UHandle packet = nullptr;
    FPPacketHeader received{};
    FPReadProc readProc = nullptr;
    bool const remoteDebug;
    bool admitted = false;
    // The application instance a debugging connection serves.
    ZBContext* rdContext = nullptr;
    // The client's reference of the VI whose acknowledgement carries a
    // debugging transfer on; 0 outside a transfer.
    VIReference_t dbgTransferVI = 0;
    // The name the client gave in its open, as it gave it (at most 255 bytes).
    std::string clientName;
    // The window; the user-interface thread's, but for the two flags that
    // the stall check of a send reads from any thread.
    uint32_t seqCounter = 0;
    uint32_t lastMsgSeqNoAck = 0;
    uint32_t lastAckedByPeer = 0;
    std::atomic<int32_t> writingAllowed{1};
    FPStallStamp windowShut;
    std::atomic<uint32_t> msgSerial{0};
    uint32_t currentPacketLength = 0;
    // The message being written; its queue element (currentWriteElm) keeps
    // what it owns until the write completes.
    FPMsgInfo currentMsg{};
    // The close message went out and waits for its write to complete.
    bool closeAfterWrite = false;
    // The bytes of the messages that belong to no panel.
    FPNetLoadLogger sentLoad;
    FPNetLoadLogger receivedLoad;

private:
    MagicCookieJar m_libraries = nullptr;
};

// A VI the client holds a reference of; extra holds its prev-x record
// (extraCount chart entries, FPPrevXRecord.cpp), or null.
struct FPVIRefRec {
    VIReference_t ref = 0;
    int32_t extraCount = 0;
    UHandle extra = nullptr;
    unsigned char name[256] = {};
    int32_t flag = 0;
};

// What the dispatch received, kept for the stub dispatch's observers.
struct FPReceivedMsg {
    FPPacketHeader header;
    std::vector<uint8_t> tail;
};

class FPServerConnection final : public FPConnection {
public:
    FPServerConnection(unsigned char const* name, uint32_t ipAddr, int32_t port, MagicCookie_t socket,
                       bool remoteDebug);
    ~FPServerConnection() override;

    int32_t SendClose() override;
    void CloseSelf(int32_t err) override;
    void DeleteSelf() override { delete this; }
    int32_t IsServer() override { return 1; }
    int32_t IsRemotePanelServer() override { return 1; }
    int32_t CommandAction(MgErr err) override;
    MgErr BuildPacket(FPMsgInfo& msg, uint32_t* length) override;
    MgErr SendPacket(FPMsgInfo* msg, int32_t atHead) override;
    // The client's twin of a local object reference, or the mapping's record
    // of the object (recipe: a ZBObjReferenceInfo): 0, or 1 when the mapping
    // has none.
    int32_t FindRemoteZBObjRefOrRecepe(ZBObjReference_t* local, ZBObjReference_t** remote, void* recipe) override;
    // A property or method call on an object of a panel the client shows
    // (kFPServerDDOPropOrMethCall; recipe: the object's mapping record). With
    // a pending reference: 55 once queued, the reference then waiting for
    // the client's answer; else the send's result. 64, nothing sent, while
    // the connection closes or sends nothing, or without a reference of the
    // VI to name it by. A failure leaves the reference to the caller.
    int32_t SendAttrVector(DataSpace* ds, unsigned char* flat, int32_t size, void* recipe, AsyncRef* ref,
                           int32_t arg, int32_t viRefS) override;
    MgErr FPWriteData() override;
    MgErr WriteComplete(MgErr err) override;
    // What CommandAction and BuildPacket do, defined by the dispatch
    // (commands/) and the message builder (message/); the two reach them
    // through FPConnectionHooks.
    int32_t PerformReceived(MgErr err);
    MgErr FillPacket(FPMsgInfo& msg, uint32_t* length);

    int32_t GetOpenVIRefCount() override;
    int32_t GetNumOfNetLoadItems() override;
    MgErr GetNetLoadData(uint32_t since, UHandle* array) override;
    MgErr ReportConnectionStatus(UHandle* array, int32_t* count) override;
    MgErr AddVIRef(VIReference_t ref, unsigned char const* name, int32_t flag);
    MgErr DeleteVIRef(VIReference_t ref);
    // The client lets go of the reference as at the close: its record goes,
    // the VI's observer of the client (control passing on), a clone made for
    // the client and an uploaded probe's hook with it, then the reference is
    // released. False, and nothing done, for a reference it does not hold.
    bool ReleaseVIRef(VIReference_t ref);
    int32_t FindVIRefRecListEntryIdx(VIReference_t ref);
    // The VI of a reference the client was given, or null: what a client's
    // message may name.
    VirtualInstrument* GivenVI(VIReference_t ref);
    // Sets word index of the chart's entry in the prev-x record of record
    // recordIndex to 0; reported, and nothing changed, when the entry has no
    // such word. Nothing without an entry for the chart.
    void ClearChartExtraInfo(int32_t chartId, int32_t index, int32_t recordIndex);
    // The prev-x record of the reference: per chart the points of each
    // display object already sent to the client. Made once, cleared, for a
    // reference the client was given whose VI has charts; 2 when it cannot
    // be made.
    MgErr MakePrevXRecord(VIReference_t ref, std::span<ExtraDCOEntry const> charts);
    // A copy of the chart's values; false, reported, when the reference's
    // record holds no entry for the chart.
    bool GetPrevXValues(VIReference_t ref, int32_t chartId, std::vector<uint32_t>* values);
    // After an update went out: each value still as it was taken becomes
    // the one sent; one reset meanwhile stays reset.
    void PutPrevXValues(VIReference_t ref, int32_t chartId, std::vector<uint32_t> const& taken,
                        std::vector<uint32_t> const& sent);
    // Value index of the chart to 0 (its history was cleared): the next
    // update sends all the history held; reported without an entry.
    void ResetPrevXValue(VIReference_t ref, int32_t chartId, int32_t index);
    // The record at the index of FindVIRefRecListEntryIdx, or null.
    FPVIRefRec* VIRefRecAt(int32_t index) {
        return index >= 0 && static_cast<size_t>(index) < m_viRefs.size() ? &m_viRefs[static_cast<size_t>(index)]
                                                                           : nullptr;
    }

    void StartInactivityTimer();
    void CheckInactivity();

    // The client's object references and its pending requests: what the
    // destructor releases and finishes.
    RZBObjectReferenceMapping& ObjRefMapping() { return m_objRefs; }
    RZBAsyncRefList& CallRefs() { return m_callRefs; }
    FPAsyncRefList& AsyncRefs() { return m_asyncRefs; }

    // Uploads whose posted load has not run yet. The connection owns them,
    // so that one whose load never runs goes with the connection's close;
    // the posted load carries the id ParkUpload answers (0 without memory).
    uint32_t ParkUpload(std::unique_ptr<FPUploadRequest> request);
    // The parked upload of that id, taken out; null when it went.
    std::unique_ptr<FPUploadRequest> TakeUpload(uint32_t id);
    size_t ParkedUploadCount();

    // Sending stops for good once the queue overflowed.
    std::atomic<int32_t> sendingAllowed{1};
    std::atomic<int32_t> writePending{0};
    FPStallStamp writeStall;
    // Milliseconds of the last message received once the client was
    // admitted (of the connection's making before).
    uint32_t lastActivityMs;
    // The messages received, for the tests and fuzz targets of the
    // dispatch: the latest kReceivedKept, fewer where their tails together
    // would pass kReceivedTailBytesKept; the latest is always kept.
    static constexpr size_t kReceivedKept = 4096;
    static constexpr size_t kReceivedTailBytesKept = 1 << 20;
    std::deque<FPReceivedMsg> receivedMsgs;
    void KeepReceived(FPPacketHeader const& header, std::span<uint8_t const> tail);
    // The tail of the message being performed.
    std::span<uint8_t const> ReceivedTail() const { return {*body, received.TailLength()}; }

private:
    // SendPacket, saying whether an element was made of the message (queued,
    // or dropped as a duplicate), which then owns what the message carries.
    MgErr Queue(FPMsgInfo* msg, int32_t atHead, bool* taken);

    size_t m_receivedTailBytes = 0;
    // What the close does for each reference, once its record went.
    void LetGoOf(VIReference_t ref, bool uploaded);
    // The records whose VI resolves, with it; the others are reported.
    std::vector<std::pair<VirtualInstrument*, FPVIRefRec const*>> ResolvedVIRefs();

    // Makes the queue checks and the queueing of one send a single step.
    std::mutex m_sendLock;
    std::vector<FPVIRefRec> m_viRefs;
    // Made with the first record: a connection without one has no reports.
    bool m_viRefListMade = false;
    OccurTimer m_inactivity;
    bool m_closeSent = false;
    RZBObjectReferenceMapping m_objRefs;
    RZBAsyncRefList m_callRefs;
    FPAsyncRefList m_asyncRefs;
    std::mutex m_uploadLock;
    std::vector<std::pair<uint32_t, std::unique_ptr<FPUploadRequest>>> m_uploads;
    uint32_t m_lastUploadId = 0;
};
