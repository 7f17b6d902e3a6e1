#include "server/remote/connections/RTConnection.h"

#include <algorithm>
#include <mutex>

#include "context/execbehavior/RTProtocol.h"
#include "manager/net/TCPConnections.h"
#include "manager/numeric/ByteOrder.h"
#include "manager/report/DebugStream.h"
#include "server/net/RTConnWriteQueElm.h"
#include "server/remote/connections/RTListener.h"
#include "server/remote/connections/RTProtocolPart.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kSource[] = "server/rtconnection";

std::vector<RTConnection*>& Connections() {
    static std::vector<RTConnection*> list;
    return list;
}

// Held while the list changes and while another thread than the one that
// changes it looks a connection up.
std::mutex& ConnectionsLock() {
    static std::mutex lock;
    return lock;
}

}  // namespace

RTActionHooks& GetRTActionHooks() {
    static RTActionHooks hooks;
    return hooks;
}

HookNames EmptyRTActionHooks() {
    RTActionHooks const& actions = GetRTActionHooks();
    HookCensus census("RTActionHooks");
    ZB_HOOK_ENTRY(census, actions, establishAction);
    ZB_HOOK_ENTRY(census, actions, commandAction);
    ZB_HOOK_ENTRY(census, actions, resumeSyncEntry);
    ZB_HOOK_ENTRY(census, actions, contextVICount);
    ZB_HOOK_ENTRY(census, actions, requestErrorList);
    ZB_HOOK_ENTRY(census, actions, remoteDebugClientAdmitted);
    ZB_HOOK_ENTRY(census, actions, buildPacket);
    return census.Take();
}

bool IsValidRTConnection(RTConnection const* conn) {
    std::lock_guard const guard(ConnectionsLock());
    auto const& list = Connections();
    return conn && std::find(list.begin(), list.end(), conn) != list.end();
}

std::vector<RTConnection*> const& RTConnectionList() {
    return Connections();
}

RTConnection::RTConnection(unsigned char const* peerName, uint32_t peerAddr, int32_t word)
    : Connection(peerName, peerAddr, word) {
    receiveBuffer = DSNewHClr(kRTBufferSize);
    outBuffer = DSNewHClr(kRTBufferSize);
    RTConnWriteQueElm::InitPool();
    std::lock_guard const guard(ConnectionsLock());
    Connections().push_back(this);
}

RTConnection::~RTConnection() {
    {
        std::lock_guard const guard(ConnectionsLock());
        auto& list = Connections();
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    if (RTProtocolPart* const part = FindProtocolPart(m_zbCntxPtr))
        if (conn && part->connections.DisposeCookie(conn) != mgNoErr)
            DebugStream(kSource, __LINE__, _rcsid_, kDPrintf) << "~RTConnection: can't dispose connection cookie";
    DSDisposeHandleAndNull(&receiveBuffer);
    DSDisposeHandleAndNull(&outBuffer);
}

MgErr RTConnection::Init(RTProtocol* protocol) {
    if (m_zbCntxPtr && m_zbCntxPtr != protocol) {
        DebugStream(kSource, __LINE__, _rcsid_, kDWarnInternal) << "RT Conn is already intialized!!!";
        return 42;
    }
    if (!m_zbCntxPtr) {
        m_zbCntxPtr = protocol;
        context = protocol ? protocol->GetZBContext() : nullptr;
    }
    return mgNoErr;
}

MgErr RTConnection::unInit() {
    m_zbCntxPtr = nullptr;
    context = nullptr;
    return mgNoErr;
}

uint32_t RTConnection::HeaderWord(size_t offset) const {
    return static_cast<uint32_t>(GetALong(receivedHeader + offset));
}

int32_t RTConnection::ReceivedTailSize() const {
    return static_cast<int32_t>(HeaderWord(kHTPTailSize));
}

int32_t RTConnection::GetCurrentMsgLength() {
    return greetingDone ? std::max(ReceivedTailSize(), 0) : 0;
}

int32_t RTConnection::GetAttrVectorSizeLength() {
    return static_cast<int32_t>(HeaderWord(kHTPParams));
}

uint32_t RTConnection::GetHeaderSize() {
    return greetingDone ? kHTPHeaderSize : kHTPGreetingSize;
}

int32_t RTConnection::ReceivedError() {
    return static_cast<int32_t>(HeaderWord(kHTPError));
}

unsigned char* RTConnection::GetCurrentPacketPtr(uint32_t* length) {
    *length = 0;
    auto* const elm = static_cast<RTConnWriteQueElm*>(currentWriteElm);
    unsigned char* packet = nullptr;
    if (!elm || BuildPacket(&elm->Msg(), &packet, length) != mgNoErr)
        *length = 0;
    outLength = *length;
    return outBuffer ? *outBuffer : nullptr;
}

MgErr RTConnection::BuildPacket(MsgInfo* msg, unsigned char** packet, uint32_t* length) {
    auto const build = GetRTActionHooks().buildPacket;
    return build ? build(this, msg, packet, length) : mgNotSupported;
}

ConnWriteQueElm* RTConnection::AllocNewQueElement() {
    try {
        return new RTConnWriteQueElm();
    } catch (std::bad_alloc const&) {
        return nullptr;
    }
}

ConnWriteQueElm* RTConnection::AllocNewQueElement(MsgInfo const* msg) {
    try {
        return new RTConnWriteQueElm(*msg);
    } catch (std::bad_alloc const&) {
        return nullptr;
    }
}

RTEmbConnection::RTEmbConnection(ZBContext* cntx, unsigned char const* peerName, uint32_t peerAddr, int32_t word)
    : RTConnection(peerName, peerAddr, word) {
    context = cntx;
    uQSynchronizeList = new (std::nothrow) std::vector<RTSyncEntry>();
}

RTEmbConnection::~RTEmbConnection() {
    {
        // A call the host never answered ends with the connection's close,
        // not with success.
        std::lock_guard<std::mutex> hold(pendingCallsLock);
        pendingCalls.SignalAll(ncConnClosedErr, nullptr, nullptr, nullptr, nullptr);
    }
    ResumeSyncList(this);
    std::vector<RTSyncEntry> parked;
    {
        std::lock_guard<std::mutex> hold(waitingLock);
        parked.swap(waitingList);
    }
    if (auto const resume = GetRTActionHooks().resumeSyncEntry)
        for (RTSyncEntry const& e : parked)
            resume(e.ds, e.qIndex);
    delete uQSynchronizeList;
    uQSynchronizeList = nullptr;
}

int32_t RTEmbConnection::EstablishAction(MgErr err) {
    auto const action = GetRTActionHooks().establishAction;
    return action ? action(this, err) : 0;
}

int32_t RTEmbConnection::CommandAction(MgErr err) {
    auto const action = GetRTActionHooks().commandAction;
    return action ? action(this, err) : 0;
}

void RTParkElement(RTConnection* conn, DataSpace* ds, int32_t qIndex) {
    std::lock_guard<std::mutex> hold(conn->waitingLock);
    conn->waitingList.push_back({ds, qIndex});
}

bool RTUnparkElement(RTConnection* conn, DataSpace* ds, int32_t qIndex) {
    std::lock_guard<std::mutex> hold(conn->waitingLock);
    auto& list = conn->waitingList;
    auto const found =
        std::find_if(list.begin(), list.end(), [&](RTSyncEntry const& e) { return e.qIndex == qIndex && e.ds == ds; });
    if (found == list.end())
        return false;
    list.erase(found);
    return true;
}

void ResumeSyncList(RTConnection* conn) {
    if (!conn->uQSynchronizeList)
        return;
    auto const resume = GetRTActionHooks().resumeSyncEntry;
    for (RTSyncEntry const& e : *conn->uQSynchronizeList) {
        if (resume)
            resume(e.ds, e.qIndex);
        DebugStream(kSource, __LINE__, _rcsid_, kDPrintf)
            << "qe=" << e.qIndex << "(dsH=" << static_cast<void const*>(e.ds) << ") FROM uQSynchronizeList";
    }
    conn->uQSynchronizeList->clear();
}
