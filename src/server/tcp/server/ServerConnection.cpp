/*
 * Runs the server end of one client connection from greeting to close. Each completed message is
 * looked up by id in a constant table, which leads to the greeting, a request handler, a release,
 * a ping answer or an error reply. References handed to the client are counted per kind in lists
 * under one mutex; releases lower the counts, and closing gives back what is left. The greeting
 * settles the peer version and stores the credentials, which are tested again when the access
 * configuration changes. A refusal is queued with the closing of the connection as its follow-up.
 */
#include "server/tcp/server/ServerConnection.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "context/app/ZBContext.h"
#include "manager/memory/MemoryManager.h"
#include "manager/net/TCPConnections.h"
#include "manager/numeric/ByteOrder.h"
#include "manager/report/DebugStream.h"
#include "project/library/ProjectRefs.h"
#include "server/base/TcpAccessList.h"
#include "server/tcp/server/TCPServerRequest.h"
#include "server/tcp/server/TSCallRequests.h"
#include "server/tcp/connection/TSServerSettings.h"
#include "server/tcp/connection/TSSocketCalls.h"
#include "server/tcp/connection/TSWritePump.h"

static const char _rcsid_[] = "";

int32_t gTSIncommingConnsAllowed = 0;

namespace {

constexpr char kSource[] = "server/tcpserver";

// kUnrecognized must stay first: its value is 0, which is what a table row holds when the
// constructor does not fill it.
enum Action : uint8_t { kUnrecognized, kGreeting, kRequest, kRelease, kBye, kPing, kIgnore, kCredentials, kProjCast };

struct Row {
    Action action;
    char const* request;  // the request class; for releases the kind's name
    // Read for kRelease rows; the other rows carry kTSVIRefs only to fill the field.
    TSRefKind kind;
};

// What each client-to-server message does; the rest are unrecognised.
struct DispatchTable {
    // One row per id from 0 to kTSLastMessage, so the message id is the index.
    Row rows[kTSLastMessage + 1] = {};
    // Runs at compile time for kDispatch, so an id beyond the last row stops the build instead of
    // writing outside the array.
    constexpr DispatchTable() {
        constexpr struct {
            uint32_t id;
            char const* request;
        } requests[] = {
            {kTSAppAttrVectorSend, "AppPropertyRequest"},
            {kTSVIAttrVectorSend, "VIPropertyRequest"},
            {kTSGetVIRefSend, "GetVIRefRequest"},
            {kTSCallSend, "CallVIRefRequest"},
            {kTSAppDoMethodSend, "AppMethodRequest"},
            {kTSVIDoMethodSend, "VIMethodRequest"},
            {kTSResetDownSend, "ResetDownRequest"},
            {kTSGetObjRefSend, "GetObjRequest"},
            {kTSObjAttrVectorSend, "ZBObjPropertyRequest"},
            {kTSObjDoMethodSend, "ZBObjMethodRequest"},
            {kTSCreateNewVISend, "CreateNewVIRequest"},
            {kTSCreateNewVIObjSend, "CreateNewVIObjRequest"},
            {kTSTypeCastObjSend, "TypeCastRequestBase"},
            {kTSObjAttrVectorSendForPlugInObject, "ZBPlugInObjPropertyRequest"},
            {kTSObjDoMethodSendForPlugInObject, "ZBPlugInObjMethodRequest"},
            {kTSProjAttrVectorSend, "ProjPropertyRequest"},
            {kTSProjMethSend, "ProjMethodRequest"},
            {kTSZBTargetAttrVectorSend, "ZBTargetPropertyRequest"},
            {kTSZBTargetMethSend, "ZBTargetMethodRequest"},
            {kTSTypeCastZBTargetRefSend, "TypeCastRequestBase"},
            {kTSVITypeCastObjSend, "TypeCastRequestBase"},
            {kTSObjDoExternalMethodSend, "ZBObjExternalMethodRequest"},
        };
        for (auto const& r : requests)
            rows[r.id] = {kRequest, r.request, kTSVIRefs};
        // A release needs no request name: the kind alone selects the list and the way the
        // reference is given back.
        rows[kTSReleaseRef] = {kRelease, nullptr, kTSVIRefs};
        rows[kTSReleaseObjRef] = {kRelease, nullptr, kTSObjRefs};
        rows[kTSReleaseProjRef] = {kRelease, nullptr, kTSProjRefs};
        rows[kTSReleaseZBTargetRef] = {kRelease, nullptr, kTSTargetRefs};
        rows[kTSReleaseZBAppRef] = {kRelease, nullptr, kTSAppRefs};
        rows[kTSClientSaysHeaveno] = {kGreeting, nullptr, kTSVIRefs};
        rows[kTSClientBye] = {kBye, nullptr, kTSVIRefs};
        rows[kTSPingSend] = {kPing, nullptr, kTSVIRefs};
        rows[kTSPingReturn] = {kIgnore, nullptr, kTSVIRefs};
        rows[kTSSecCredentialsSend] = {kCredentials, nullptr, kTSVIRefs};
        rows[kTSTypeCastProjRefSend] = {kProjCast, nullptr, kTSVIRefs};
    }
};
constexpr DispatchTable kDispatch;

// The texts of a release of a reference not on the list, and of a leftover
// released at close, by kind.
struct RefTexts {
    char const* notFound;
    char const* notFoundTail;
    char const* leftover;
    char const* listName;
};
// Indexed by TSRefKind, so the rows must follow the order of its values. A new kind without a row
// would get null texts.
constexpr RefTexts kRefTexts[kTSRefKinds] = {
    {"HandleCompletedMessageSelf: kTSPostedVIRefRelease: couldn't find viRef ", " in serverVIRefList",
     "ServerConnection::CloseSelf: releasing leftover server VIRef ", ": server vi list still has "},
    {"TSHandleHeaderRead: kTSReleaseObjRef: couldn't find objRef ", " in serverZBObjRefList",
     "ServerConnection::CloseSelf: releasing leftover server ZBObjRef ", ": server zbobj list still has "},
    {"TSHandleHeaderRead: kTSReleaseProjRef: couldn't find projRef ", " in serverZBProjRefList",
     "ServerConnection::CloseSelf: releasing leftover server proj ref ", ": server proj list still has "},
    {"TSHandleHeaderRead: kTSReleaseZBTargetRef: couldn't find zbTargetRef ", " in serverZBTargetList",
     "ServerConnection::CloseSelf: releasing leftover server ZBTarget ref ", ": server ZBTarget list still has "},
    {"TSHandleHeaderRead: kTSReleaseZBAppRef: couldn't find appRef ", " in serverZBAppRefList",
     "ServerConnection::CloseSelf: releasing leftover server ZBApp ref ", ": server ZBApp list still has "},
};

// The body as bytes; null when there is none.
unsigned char const* Body(ConnInfo const* c) {
    return c->receiveBuffer && c->header.length ? *c->receiveBuffer : nullptr;
}

}  // namespace

void TSAllowIncomingConnections() {
    gTSIncommingConnsAllowed = 1;
}

ServerConnection::ServerConnection(ZBContext* context, unsigned char const* peerName, uint32_t peerAddr,
                                   int32_t peerPort, MagicCookie_t socket)
    : ConnInfo(peerName, peerAddr, peerPort), app(context) {
    nc = socket;
    state = kConnIdle;
    int32_t on = 1;
    // A failure is only logged; the connection then works with the socket's default buffering of
    // small writes.
    if (MgErr const err = GetTSSocketCalls().setNoDelay(nc, 0, &on))
        DebugStream(kSource, __LINE__, _rcsid_, kDPrintf)
            << "ServerConnection ctor: couldn't set nodelay option; err=" << err;
}

// Leftover references are only reported here. Giving them back is the work of CloseSelf, which
// empties the lists.
ServerConnection::~ServerConnection() {
    TSDropStoppedCalls(conn);
    std::lock_guard<std::mutex> const hold(m_refLock);
    for (int32_t k = 0; k < kTSRefKinds; ++k)
        if (!m_refLists[k].empty())
            DebugStream(kSource, __LINE__, _rcsid_, kDPrintf)
                << "~ServerConnection:conn @" << static_cast<void const*>(this) << ", id=" << DbgFmtCookie(conn)
                << kRefTexts[k].listName << CountOf(m_refLists[k]) << " elts!";
    if (credentials)
        DSDisposeHandle(reinterpret_cast<UHandle>(credentials));
}

// The goodbye carries the close handler with it, so the closing follows the message rather than
// overtaking it.
int32_t ServerConnection::SendClose() {
    return TSSendMessage(this, kTSServerBye, 0, TSHandleConnClose);
}

// Gives back what the client still holds, kind by kind. A reference handed out three times and
// never returned is released three times.
void ServerConnection::CloseSelf(int32_t) {
    TSrvrLog(kTSServerImportant, "Closing connection", "SERVER closing ref=0x%08lx; \"%s\"",
             static_cast<unsigned long>(conn), TSLogPeerName(name).c_str());
    if (gTS.trace)
        DBPrint("ServerConnection::CloseSelf: connInfo", kLogImportant);
    for (int32_t k = 0; k < kTSRefKinds; ++k) {
        std::vector<HeldRef> list;
        {
            // The list is moved out under the lock and released without it. The mutex is not
            // recursive, so a release that came back to this connection's lists would otherwise
            // block itself. A Forget that arrives meanwhile finds no entry in the moved list.
            std::lock_guard<std::mutex> const hold(m_refLock);
            list.swap(m_refLists[k]);
        }
        for (HeldRef const& held : list)
            for (uint32_t n = 0; n < held.count; ++n) {
                if (gTS.trace)
                    DebugStream(kSource, __LINE__, _rcsid_, kDPrintf)
                        << kRefTexts[k].leftover << DbgFmtCookie(held.ref);
                // The result is dropped, so one failed release does not keep the others from
                // running.
                TSReleaseServerRef(static_cast<TSRefKind>(k), held.ref);
            }
    }
}

// Takes no lock itself; the callers hold m_refLock.
int32_t ServerConnection::CountOf(std::vector<HeldRef> const& list) {
    uint64_t n = 0;
    for (HeldRef const& held : list)
        n += held.count;
    // The sum is kept in 64 bits and capped: counts of 2000000000 and 1000000000 give 2147483647,
    // not a negative number.
    return static_cast<int32_t>(std::min<uint64_t>(n, INT32_MAX));
}

// Three calls with the same reference leave one entry with count 3, which then takes three calls
// of Forget to remove.
MgErr ServerConnection::Retain(TSRefKind kind, uint32_t ref) {
    std::lock_guard<std::mutex> const hold(m_refLock);
    auto const at = FindIn(m_refLists[kind], ref);
    if (at != m_refLists[kind].end()) {
        // A full count is refused, because wrapping to 0 would lose every earlier hand-out.
        if (at->count == UINT32_MAX)
            return mFullErr;
        ++at->count;
        return mgNoErr;
    }
    // A failed push_back leaves the list as it was, so on mFullErr the reference has not been
    // recorded.
    try {
        m_refLists[kind].push_back({ref, 1});
    } catch (std::bad_alloc const&) {
        return mFullErr;
    }
    return mgNoErr;
}

bool ServerConnection::Forget(TSRefKind kind, uint32_t ref) {
    std::lock_guard<std::mutex> const hold(m_refLock);
    auto const at = FindIn(m_refLists[kind], ref);
    if (at == m_refLists[kind].end())
        return false;
    // With a count of 2, the first call leaves the entry at 1, the second erases it and a third
    // returns false. Erasing keeps the order of the remaining entries.
    if (--at->count == 0)
        m_refLists[kind].erase(at);
    return true;
}

bool ServerConnection::Holds(TSRefKind kind, uint32_t ref) const {
    std::lock_guard<std::mutex> const hold(m_refLock);
    return FindIn(m_refLists[kind], ref) != m_refLists[kind].end();
}

int32_t ServerConnection::HeldCount(TSRefKind kind) const {
    std::lock_guard<std::mutex> const hold(m_refLock);
    return CountOf(m_refLists[kind]);
}

TSValidity ServerConnection::CheckMessageValidity(uint32_t id) {
    return TSCheckValidity(id, greetingDone != 0, kTSClientSaysHeaveno, kTSMsgToServer);
}

// Important headers are logged at all times, the others only while tracing. Without hdr the header
// of the current message is used.
void ServerConnection::LogHeader(LogLevel level, char const* text, TSMessageHeader const* hdr) {
    // The level is added as an offset to kTSServerImportant, so the log types from there on must
    // stay in step with LogLevel.
    if (level == kLogImportant || gTS.trace)
        TSLogHeader(static_cast<TSrvrLogType>(static_cast<int32_t>(level) + kTSServerImportant), text, this, hdr ? hdr : &header);
}

int32_t ServerConnection::ReadTimeoutMs() {
    return greetingDone ? m_settings.idleTimeoutMs : m_settings.greetingTimeoutMs;
}

// A null context matches every connection, while in HandleACLChangeIfServer it matches none.
void ServerConnection::CloseIfServer(ZBContext const* context) {
    if (!context || context == Context())
        TSCloseConnection(this, 0);
}

// The peer must still pass the context's TCP access list as well as the
// credentials check.
void ServerConnection::HandleACLChangeIfServer(ZBContext* context) {
    if (!context || context != Context())
        return;
    // A change of the access configuration reaches open connections too.
    m_settings = TSReadConnectionSettings();
    // The settings are read again before the peer is judged, so new time-outs and limits apply to
    // a connection that stays open.
    ContextConfig const& config = context->Config();
    bool const admitted =
        ZBSTcpAccessAllowed(reinterpret_cast<TcpAccessList>(config.tcpAccessList), ipAddr, config.paranoid);
    // Peers up to version 6 get kTSRefusedErr, later ones kTSCredentialsErr.
    if (!admitted || !TSCredentialsAccepted(credentials))
        Refuse(kTSSecCredentialsReturn, peerVersion <= 6 ? kTSRefusedErr : kTSCredentialsErr);
}

void ServerConnection::DBPrint(char const* title, LogLevel level) {
    ConnInfo::DBPrint(title, level);
    DebugStream s(kSource, __LINE__, _rcsid_, kDPrintf);
    // HeldCount locks m_refLock itself, so both calls must come before the guard below; under it
    // they would lock the same mutex twice.
    s << "...(ServerConnection continued)\n\t\tviRefs=" << HeldCount(kTSVIRefs)
      << "; zbObjRefs=" << HeldCount(kTSObjRefs);
    std::lock_guard<std::mutex> const hold(m_refLock);
    for (int32_t k : {kTSVIRefs, kTSObjRefs})
        for (HeldRef const& held : m_refLists[k])
            for (uint32_t n = 0; n < held.count; ++n)
                s << "\n\t\t\t" << DbgFmtCookie(held.ref);
}

// The old credentials are freed first. Afterwards the field is null when p is null or memory is
// short, but an empty string when p is given and n is 0.
void ServerConnection::StoreCredentials(unsigned char const* p, uint32_t n) {
    if (credentials)
        DSDisposeHandleAndNull(reinterpret_cast<UHandle*>(&credentials));
    if (!p)
        return;
    // Room for the length field and the bytes: 10 bytes of credentials take a handle of 14.
    credentials = reinterpret_cast<LStrHandle>(DSNewHandle(static_cast<uint32_t>(sizeof(int32_t)) + n));
    if (!credentials)
        return;
    (*credentials)->cnt = static_cast<int32_t>(n);
    if (n)
        std::memcpy((*credentials)->str, p, n);
}

// The close normally happens through the queued message's handler. If the message cannot be
// queued, that handler will not run for it, so the connection is closed directly.
void ServerConnection::Refuse(uint32_t id, MgErr err) {
    if (TSQueueMessage(this, id, kTSRefusalUniqueId, err, nullptr, TSHandleConnClose) != mgNoErr)
        TSCloseConnection(this, 1);
}

// Returns 0 after a refusal and 1 once the peer is accepted. Start-up is tested before the body is
// looked at, so an early client is refused whatever it sent.
int32_t ServerConnection::Greeting() {
    if (!gTSIncommingConnsAllowed) {
        Refuse(kTSServerSaysHeaveno, kTSNotYetAllowedErr);
        return 0;
    }
    TSGreeting const g = TSNegotiateGreeting(header.uniqueId, Body(this), header.length);
    // 0 marks a greeting that did not parse and leads to the same refusal as a failed negotiation.
    peerVersion = g.wellFormed ? g.negotiated : 0;
    // Must come before the test below, which reads the stored credentials and not the greeting.
    StoreCredentials(g.credentials, g.credentialsLength);
    if (peerVersion == 0 || !TSCredentialsAccepted(credentials)) {
        Refuse(kTSServerSaysHeaveno, TSGreetingRefusal(peerVersion));
        return 0;
    }
    // From here on ReadTimeoutMs gives the idle time-out, and CheckMessageValidity judges messages
    // as coming after the greeting.
    greetingDone = 1;
    // The negotiated version travels where other replies carry the request's unique id.
    TSSendMessage(this, kTSServerSaysHeaveno, static_cast<uint32_t>(peerVersion), nullptr);
    return 1;
}

// The body is a four-byte length n followed by n bytes. With a header length of 14, n may be at
// most 10, and bytes beyond n are ignored.
int32_t ServerConnection::NewCredentials() {
    unsigned char const* const body = Body(this);
    uint32_t const n = header.length >= 4 ? static_cast<uint32_t>(GetALong(body)) : 0;
    // The first test must guard the subtraction: a length of 2 minus 4 would wrap to a huge
    // unsigned number. A negative n has become a large unsigned one and fails the comparison.
    bool const whole = header.length >= 4 && n <= header.length - 4;
    // A body that is not whole also clears the earlier credentials before the refusal.
    StoreCredentials(whole ? body + 4 : nullptr, whole ? n : 0);
    if (!whole || !TSCredentialsAccepted(credentials)) {
        Refuse(kTSSecCredentialsReturn, kTSCredentialsErr);
        return 0;
    }
    TSSendMessage(this, kTSSecCredentialsReturn, header.uniqueId, nullptr);
    return 1;
}

// Takes back one hand-out named by the message's unique id. The client gets no reply, whether or
// not the reference was held.
void ServerConnection::Release(TSRefKind kind) {
    uint32_t const ref = header.uniqueId;
    if (!Forget(kind, ref)) {
        // A reference not on the list is left alone unless foreign references are allowed; then
        // the miss is logged and the release goes ahead.
        if (!ForeignRefsAllowed()) {
            DebugStream(kSource, __LINE__, _rcsid_, kDPrintf)
                << "release of a reference not held by this connection: " << DbgFmtCookie(ref);
            return;
        }
        DebugStream(kSource, __LINE__, _rcsid_, kDPrintf)
            << kRefTexts[kind].notFound << DbgFmtCookie(ref) << kRefTexts[kind].notFoundTail;
    }
    // A VI may still be running on the reference, and TSReleaseClientVIRef puts off the release in
    // that case.
    if (kind == kTSVIRefs)
        TSReleaseClientVIRef(ref);
    else
        TSReleaseServerRef(kind, ref);
}

void ServerConnection::Unrecognized() {
    DebugStream(kSource, __LINE__, _rcsid_, kDPrintf)
        << "ServerConnection::HandleCompletedMessageSelf:  unexpected server message \""
        << TSMessageName(header.msgId) << "\" (" << header.msgId << ");"
        << " uid=0x" << DbgFmtNum(header.uniqueId, "%08x");
    TSSendErrorReply(this, kTSUnrecognizedMsgReturn, header.uniqueId, kTSUnrecognizedMsgErr, nullptr);
}

// Carries out the message in header. The result is 0 after a goodbye or a refusal and 1 after the
// other messages handled here; for requests it is what TSHandleRequest returns.
int32_t ServerConnection::HandleCompletedMessageSelf() {
    // The id comes from the peer, so it is compared with the table's last index before it is used.
    Row const row = header.msgId <= kTSLastMessage ? kDispatch.rows[header.msgId] : Row{kUnrecognized, nullptr,
                                                                                         kTSVIRefs};
    switch (row.action) {
    case kGreeting:
        return Greeting();
    case kRequest:
        return TSHandleRequest(this, row.request);
    case kRelease:
        Release(row.kind);
        return 1;
    case kBye:
        TSCloseConnection(this, 1);
        return 0;
    case kPing:
        TSSendMessage(this, kTSPingReturn, header.uniqueId, nullptr);
        return 1;
    // The answer to a ping asks for nothing more.
    case kIgnore:
        return 1;
    case kCredentials:
        return NewCredentials();
    case kProjCast:
        // This target holds no project references to cast.
        TSSendErrorReply(this, kTSTypeCastProjRefReturn, header.uniqueId, kProjRefNotSupportedErr, nullptr);
        return 1;
    case kUnrecognized:
        break;
    }
    Unrecognized();
    return 1;
}

// Answers a message whose reading failed. A failed greeting or goodbye closes the connection;
// another message gets an error reply under its own unique id, and one with a negative reply id
// gets none.
void ServerConnection::HandleReadWithError(int32_t error, unsigned char const* detail) {
    if (header.msgId == kTSClientSaysHeaveno || header.msgId == kTSClientBye) {
        TSCloseConnection(this, error);
        return;
    }
    int32_t const reply = TSMessageReplyId(header.msgId);
    // An empty detail is passed as null, the same as no detail.
    if (reply >= 0)
        TSSendErrorReply(this, static_cast<uint32_t>(reply), header.uniqueId, error,
                         detail && detail[0] ? detail : nullptr);
}

ServerConnection* TSNewServerConnection(ZBContext* context, unsigned char const* peerName, uint32_t peerAddr,
                                        int32_t peerPort, MagicCookie_t socket) {
    auto* const c = new (std::nothrow) ServerConnection(context, peerName, peerAddr, peerPort, socket);
    if (!c)
        return nullptr;
    if (!TSRegisterConnection(c)) {
        // Cleared before the delete, so the object being destroyed no longer names the caller's
        // socket.
        c->nc = 0;
        delete c;
        return nullptr;
    }
    return c;
}

int32_t TSGetPeerVersion(ConnInfo* c) {
    return c ? c->peerVersion : kTSProtocolVersion;
}

MgErr TSCheckClientRef(ConnInfo* c, TSRefKind kind, uint32_t ref) {
    ServerConnection const* const server = c ? c->ServerSide() : nullptr;
    // A server connection goes by its own copy of the setting and then by its list. Without one
    // there is no list to search, so the general setting alone decides.
    if (server ? server->ForeignRefsAllowed() || server->Holds(kind, ref) : TSForeignRefsAllowed())
        return mgNoErr;
    return kind == kTSVIRefs ? kTSForeignVIRefErr : kTSForeignObjRefErr;
}

bool IsPeerUsingOldTypeDescriptors(ConnInfo* c) {
    return c && c->peerVersion <= 6;
}
