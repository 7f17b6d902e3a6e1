// The host-target connection: the received header, the outgoing packet, the
// four synchronous-call slots and the list of queue elements waiting for the
// host's synchronize answer. RTEmbConnection is the target's kind; its
// establish and command actions come from the layer above through
// RTActionHooks.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "manager/memory/MemoryManager.h"
#include "manager/report/HookCensus.h"
#include "server/net/Connection.h"
#include "server/net/MsgInfo.h"
#include "server/panel/EZBExtraDCOInfoList.h"
#include "server/panel/RZBAsyncRefList.h"
#include "server/remote/connections/EZBProxifyObjRef.h"
#include "server/remote/packets/HTPPacket.h"

class DataSpace;
class RTEmbConnection;
class RTProtocol;
class ZBContext;

inline constexpr int32_t kRTSyncSlotCount = 4;
inline constexpr int32_t kRTBufferSize = 4096;

// One outstanding synchronous call (sentOpCode 0: free).
struct RTSyncSlot {
    uint32_t seqNo;
    uint32_t sentOpCode;
    uint32_t awaitedOpCode;
    int32_t returned;
    MgErr error;
    uint32_t resultSize;
    void* result;  // a pointer, or a DSHandle with flag bit 0
    uint32_t flags;
};

// Flag bit 0 of a slot: the destination is a handle sized to the tail.
inline constexpr uint32_t kRTSyncHandleResult = 1;

// A queue element suspended until the host answers kOpUQSynchronize.
struct RTSyncEntry {
    DataSpace* ds;
    int32_t qIndex;
};

class RTConnection : public Connection {
public:
    RTConnection(unsigned char const* name, uint32_t ipAddr, int32_t word);
    ~RTConnection() override;

    // Stores the protocol and its context: 0, or 42 (reported) when the
    // connection belongs to another protocol.
    MgErr Init(RTProtocol* protocol);
    MgErr unInit();

    unsigned char* GetCurrentPacketPtr(uint32_t* length) override;
    int32_t GetCurrentMsgLength() override;
    int32_t GetAttrVectorSizeLength() override;
    uint32_t GetHeaderSize() override;
    unsigned char* GetHeaderPtr() override { return receivedHeader; }
    int32_t ReceivedError() override;
    ConnProxifyingProc GetProxifyingProc() override { return EZBProxifyObjRef; }

    ConnWriteQueElm* AllocNewQueElement();
    ConnWriteQueElm* AllocNewQueElement(MsgInfo const* msg);

    // Nonzero: the next read continues (a kind-15 event follows).
    virtual int32_t EstablishAction(MgErr err) = 0;
    virtual int32_t CommandAction(MgErr err) = 0;
    // The packet of msg into the outgoing buffer: 0, *length its bytes.
    virtual MgErr BuildPacket(MsgInfo* msg, unsigned char** packet, uint32_t* length);

    // The received header's fields (big-endian as they arrive).
    uint32_t HeaderWord(size_t offset) const;
    int32_t ReceivedTailSize() const;

    ZBContext* context = nullptr;
    RTProtocol* m_zbCntxPtr = nullptr;
    // Bit 0 holds the writes back; read by senders on any thread.
    std::atomic<uint32_t> hold{0};
    int32_t m_nChannels = 0;
    unsigned char receivedHeader[kHTPHeaderSize] = {};
    int32_t swap = 0;
    DSHandle outBuffer = nullptr;
    uint32_t outLength = 0;
    RTSyncSlot syncSlots[kRTSyncSlotCount] = {};
    // Held while nextSeqNo is taken: execution threads number notices too.
    std::mutex seqNoLock;
    uint32_t nextSeqNo = 0;
    uint32_t lastReceivedSeqNo = 0;
    std::vector<RTSyncEntry>* uQSynchronizeList = nullptr;
    // The queue elements parked by a panel notice until the host's
    // kOpEnQRunQ; execution threads add to it under the lock.
    std::mutex waitingLock;
    std::vector<RTSyncEntry> waitingList;
    // Set by a sender that found a write in progress: the write's completion
    // triggers the writes of what it queued.
    std::atomic<int32_t> writeBusy{0};
    // Set once an overflow has posted the connection's close: no message is
    // queued any more, and the close runs from the event loop.
    std::atomic<bool> closePosted{false};
    // Set once the host confirmed the target password on this connection.
    int32_t passwordConfirmed = 0;
    // Toggled by kOpReportHierInfo: the host wants the hierarchy reports.
    int32_t hierarchyReport = 0;
    // The read completion procedure of the read in progress.
    int32_t (*readProc)(RTConnection* conn, MgErr err) = nullptr;
    // The chart points already sent, per VI and chart.
    EZBExtraDCOInfoList extraDCOInfo;

    int32_t GetPreviousXValues(DataSpace* ds, int32_t dco, uint32_t** values) {
        return extraDCOInfo.GetPreviousXValues(ds, dco, values);
    }
    int32_t ResetPreviousXValue(DataSpace* ds, int32_t dco, int32_t index) {
        return extraDCOInfo.ResetPreviousXValue(ds, dco, index);
    }
};

class RTEmbConnection final : public RTConnection {
public:
    RTEmbConnection(ZBContext* context, unsigned char const* name, uint32_t ipAddr, int32_t word);
    // Resumes the queue elements of the synchronization and waiting lists
    // first, so that no VI waits for a host that is gone.
    ~RTEmbConnection() override;

    int32_t SendClose() override { return 0; }
    void CloseSelf(int32_t) override {}
    void DeleteSelf() override { delete this; }
    int32_t IsServer() override { return 1; }
    int32_t EstablishAction(MgErr err) override;
    int32_t CommandAction(MgErr err) override;
    // The host's reference of the local object, with its mapping record
    // (a ZBObjReferenceInfo) in recipe: 0, or 1 when the object has none.
    int32_t FindRemoteZBObjRefOrRecepe(ZBObjReference_t* local, ZBObjReference_t** remote, void* recipe) override;
    // A property call of a panel object sent to the host (1188), the call
    // record in recipe: 64 without an established host; 55 when ref waits
    // for the host's answer; else the queueing's result. Takes flat over.
    int32_t SendAttrVector(DataSpace* ds, unsigned char* flat, int32_t size, void* recipe, AsyncRef* ref,
                           int32_t kind, int32_t viRefS) override;

    // The property calls waiting for the host's answer, by the sequence
    // number of their message; used under pendingCallsLock.
    RZBAsyncRefList pendingCalls;
    std::mutex pendingCallsLock;
};

// The establish and command actions of the target's connections. Without
// them: the connection stops reading (0).
struct RTActionHooks {
    int32_t (*establishAction)(RTEmbConnection* conn, MgErr err) = nullptr;
    int32_t (*commandAction)(RTEmbConnection* conn, MgErr err) = nullptr;
    // Puts a queue element of the synchronization list back on its
    // execution queue. Without it: the element is only dropped from the list.
    void (*resumeSyncEntry)(DataSpace* ds, int32_t qIndex) = nullptr;
    // The number of VIs in the context, for the greeting's answer. Without
    // it: 0.
    uint32_t (*contextVICount)(ZBContext* context) = nullptr;
    // Asks the host for its download error list (kOpRequestErrorList).
    // Without it: nothing is asked.
    MgErr (*requestErrorList)(RTProtocol* protocol) = nullptr;
    // Whether a remote-debugging client is admitted on the context, so that
    // hosts are refused. Without it: none is.
    bool (*remoteDebugClientAdmitted)(ZBContext* context) = nullptr;
    // Builds msg into the connection's outgoing buffer. Without it: nothing
    // is built (53).
    MgErr (*buildPacket)(RTConnection* conn, MsgInfo* msg, unsigned char** packet, uint32_t* length) = nullptr;
};

RTActionHooks& GetRTActionHooks();
HookNames EmptyRTActionHooks();

// Resumes and empties the synchronization list of the connection.
void ResumeSyncList(RTConnection* conn);
// Parks the element of the data space until the host releases it.
void RTParkElement(RTConnection* conn, DataSpace* ds, int32_t qIndex);
// Takes the element off the waiting list: false when it was not parked.
bool RTUnparkElement(RTConnection* conn, DataSpace* ds, int32_t qIndex);

// True while the connection object exists.
bool IsValidRTConnection(RTConnection const* conn);
// Every live connection, in creation order (on the user-interface thread).
std::vector<RTConnection*> const& RTConnectionList();
