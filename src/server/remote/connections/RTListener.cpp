/*
 * Runs the accepting side of the host-target connection. InitFPProtoServer binds the listener and
 * arms the first accept; after that, ListenCallback and accepts that complete at once feed
 * AcceptHosts, which re-arms before HandleHost rejects the socket or gives it the protocol's
 * connection. Listener, ports and state live in the protocol's part, while s_portHolder remembers
 * which protocol listens for the process. The protocol travels through the socket layer as a plain
 * integer, so its validity is tested again when an event comes back.
 */
#include "server/remote/connections/RTListener.h"

#include <atomic>
#include <cstring>
#include <new>

#include "context/app/ZBContext.h"
#include "context/execbehavior/RTProtocol.h"
#include "context/target/ContextLink.h"
#include "data/flatten/FlattenVersion.h"
#include "manager/config/CfgValue.h"
#include "manager/config/ConfigAccess.h"
#include "manager/format/PrintfEntry.h"
#include "manager/memory/MemoryManager.h"
#include "manager/numeric/ByteOrder.h"
#include "manager/report/DebugStream.h"
#include "manager/time/TimeManager.h"
#include "server/net/ServiceLocator.h"
#include "server/remote/connections/RTConnection.h"
#include "server/remote/connections/RTConnectionIO.h"
#include "server/remote/connections/RTEstablish.h"
#include "server/remote/connections/RTHostAuth.h"
#include "server/remote/connections/RTProtocolPart.h"
#include "server/remote/packets/HTPGreeting.h"
#include "server/remote/packets/HTPVerifier.h"

static const char _rcsid_[] = "";

uint32_t gLastProtocolActivity = 0;

namespace {

// Set by the first activity.
std::atomic<bool> s_protocolWasActive{false};

// The protocol whose listener is the process's host-target port: the first
// context's. The contexts made after it open none.
std::atomic<RTProtocol*> s_portHolder{nullptr};

// The stored pointer may outlast its protocol, so it counts only while it passes the validity test
// and has a bound port. A holder equal to the caller gives null, which lets a protocol restart its
// own listener.
RTProtocol const* OtherPortHolder(RTProtocol const* protocol) {
    RTProtocol* const holder = s_portHolder.load();
    bool const holds = holder && holder != protocol && IsValidRTProtocol(holder) && RTListenerPort(holder) != 0;
    return holds ? holder : nullptr;
}

constexpr char kSource[] = "server/rtprotocolsupp";
constexpr uint32_t kLoopback = 0x7F000001;
constexpr int32_t kDefaultPort = 3079;
constexpr uint32_t kRecentMs = 500;
constexpr unsigned char kServiceNameFormat[] = "%p/%s";
constexpr char kServiceNameSuffix[] = "RTServiceName";

int32_t CfgLong(char const* key, int32_t fallback) {
    int32_t value = fallback;
    // On an error the fallback is returned rather than value, so nothing depends on what a failed
    // read left there.
    if (CfgGetDefault(kCfgLong, CfgKey(key).text, &value) != mgNoErr)
        return fallback;
    return value;
}

// One rejection in flight: its own bytes, so that two pending writes never
// share a buffer.
struct Rejection {
    unsigned char bytes[kHTPGreetingSize];
};

void CloseRejected(MagicCookie_t socket) {
    if (MgErr const err = GetRTSocketCalls().close(socket))
        DebugStream(kSource, __LINE__, _rcsid_, kDPrintf) << "mgErr = " << err << " closing second FP connection";
}

// Ends a rejection whose write was pending. The bytes had to live until now because the socket
// layer was still sending them; the write's result is not looked at, since the socket is closed
// either way.
int32_t RejectHostConnectionCallback(NCEvt* evt, MagicCookie_t socket) {
    delete reinterpret_cast<Rejection*>(evt->arg);
    CloseRejected(socket);
    return 0;
}

// Publishes "<context>/RTServiceName" with the port: 0, or 2 when the name
// cannot be built.
MgErr PublishServiceName(ZBContext const* context, uint16_t port) {
    // The first pass has no buffer and only measures the text; the extra byte allocated below
    // holds the closing zero.
    int32_t const length = SPrintf(nullptr, kServiceNameFormat, ZBContextName(context), kServiceNameSuffix);
    UPtr name = DSNewPtr(static_cast<uint32_t>(length) + 1);
    if (!name)
        return mFullErr;
    SPrintf(name, kServiceNameFormat, ZBContextName(context), kServiceNameSuffix);
    name[length] = 0;
    MgErr const err = SvcLocPublish(kLoopback, reinterpret_cast<char const*>(name), port, SvcLocTimeout());
    // A missing locator is the locator client's report.
    if (err && err != ncConnRefusedErr)
        DebugStream(kSource, __LINE__, _rcsid_, kDPrintf) << "InitFPProtoServer: publishing failed, err = " << err;
    DSDisposePtr(name);
    // A publishing error is logged but not returned, so the caller still waits for hosts on the
    // bound port.
    return mgNoErr;
}

void PingCurrentHost(RTProtocol* protocol, RTConnection* conn) {
    MsgInfo msg;
    InitMsgInfo(protocol->GetZBContext(), &msg, uint32_t{kOpPingFromEZB}, nullptr, protocol, conn);
    RTSendMsg(protocol, &msg, conn);
}

// One accepted connection, after the listener was re-armed. A host the
// access list refuses never takes the slot.
MgErr HandleHost(RTProtocol* protocol, MagicCookie_t socket, NetAddr const& peer) {
    if (!RTHostAllowed(peer.ip)) {
        DebugStream(kSource, __LINE__, _rcsid_, kDPrintf) << "HandleHost: the access list refuses the host";
        RejectHostConnection(socket, kHTPStatusAccessDenied);
        return mgNoErr;
    }
    RTConnection* const current = protocol->GetConnection();
    // The slot is taken only while the connection has a socket. A connection left with nc 0 falls
    // through and is replaced by RTAllocateConnection.
    if (IsValidRTConnection(current) && current->nc) {
        RejectHostConnection(socket, kRTRejectHostConnected);
        PingCurrentHost(protocol, current);
        return mgNoErr;
    }
    auto const admitted = GetRTActionHooks().remoteDebugClientAdmitted;
    if (admitted && admitted(protocol->GetZBContext())) {
        RejectHostConnection(socket, kRTRejectRemoteDebugging);
        return mgNoErr;
    }
    if (MgErr const err = RTAllocateConnection(protocol, peer.ip, 0)) {
        DebugStream(kSource, __LINE__, _rcsid_, kDPrintf)
            << "Remote VI Call: Incoming connection lost due to unsuficient memory";
        // The socket has not been stored in a connection yet, so nothing else would close it after
        // a failed allocation.
        GetRTSocketCalls().close(socket);
        return err;
    }
    // The allocation succeeded, so the protocol has a connection; from the next line on, that
    // connection holds the socket.
    RTConnection* const conn = protocol->GetConnection();
    conn->nc = socket;
    conn->state = kConnIdle;
    conn->greetingDone = 0;
    int32_t on = 1;
    // A failure here is only logged; the host is served without the option.
    if (MgErr const err = NCSetTCPNoDelay(socket, 0, &on))
        DebugStream(kSource, __LINE__, _rcsid_, kDPrintf) << "FinishListen: couldn't set nodelay option; err=" << err;
    RTProtocolPart* const part = FindProtocolPart(protocol);
    part->state = kRTProtoAccepted;
    // The read starts last, so that the socket, the idle state, the cleared greeting mark and the
    // accepted state are in place before input is handled.
    StartHeaderRead(protocol);
    return mgNoErr;
}

// Arms one accept: 0 with *socket set when one was there at once; failed
// accepts that leave the listener listening are passed over.
MgErr ArmListener(RTProtocol* protocol, MagicCookie_t* socket, NetAddr* peer) {
    RTProtocolPart* const part = FindProtocolPart(protocol);
    if (!part || !part->listener)
        return ncNotConnectedErr;
    *socket = 0;
    // An accept that stays pending returns ncInProgress and arrives later in ListenCallback, which
    // gets the protocol back from the argument passed here.
    return NCWaitOnListenPastAcceptErrors(part->listener, -1, ListenCallback, reinterpret_cast<uintptr_t>(protocol),
                                          socket, peer);
}

// Re-arms, then handles the accepted host; a connection that the re-arm
// gives at once is handled next the same way, so a burst never nests.
MgErr AcceptHosts(RTProtocol* protocol, MagicCookie_t socket, NetAddr peer) {
    MgErr result = mgNoErr;
    while (socket) {
        MagicCookie_t next = 0;
        NetAddr nextPeer = {};
        // With host A in hand, this call may deliver host B at once: A is handled, then the loop
        // turns again with B. When the re-arm for B returns ncInProgress, B is handled and the
        // loop ends.
        MgErr const armed = ArmListener(protocol, &next, &nextPeer);
        result = HandleHost(protocol, socket, peer);
        // ncInProgress means that the next host will come through the callback, so the current
        // host's result is returned. Another error means that no accept is armed, and it takes
        // precedence over that result.
        if (armed != mgNoErr)
            return armed == ncInProgress ? result : armed;
        // If the protocol did not outlive HandleHost, the socket just accepted has no owner and
        // must be closed here.
        if (!IsValidRTProtocol(protocol)) {
            GetRTSocketCalls().close(next);
            return mgNoErr;
        }
        socket = next;
        peer = nextPeer;
    }
    return result;
}

}  // namespace

// Takes over the socket on every path: it is closed here or in the callback, so a caller must not
// close it again. Without memory for the answer the host is closed with no reason sent.
MgErr RejectHostConnection(MagicCookie_t socket, uint32_t reason) {
    // The parentheses zero the bytes, so greeting fields that are not set below go out as zero.
    auto* const rejection = new (std::nothrow) Rejection();
    if (!rejection) {
        CloseRejected(socket);
        return mFullErr;
    }
    SetALong(rejection->bytes + kHTPGreetVerifier, static_cast<int32_t>(kHTPVerifier));
    SetALong(rejection->bytes + kHTPGreetProtocolVersion, static_cast<int32_t>(kHTPProtocolVersion));
    SetALong(rejection->bytes + kHTPGreetVersionWord, static_cast<int32_t>(gZBVersion));
    SetALong(rejection->bytes + kHTPGreetEstablishStatus, static_cast<int32_t>(reason));
    int32_t count = static_cast<int32_t>(kHTPGreetingSize);
    MgErr const err = GetRTSocketCalls().write(socket, rejection->bytes, &count, -1, RejectHostConnectionCallback,
                                               reinterpret_cast<uintptr_t>(rejection));
    // While the write is pending, the callback owns the bytes and the socket. Any other result,
    // success or error, means that the write is over, and both are released below.
    if (err == ncInProgress)
        return err;
    delete rejection;
    MgErr const closed = GetRTSocketCalls().close(socket);
    if (closed)
        DebugStream(kSource, __LINE__, _rcsid_, kDPrintf) << "mgErr = " << closed << " closing second FP connection";
    return closed;
}

MgErr WaitForHostConnection(RTProtocol* protocol) {
    MagicCookie_t socket = 0;
    NetAddr peer = {};
    MgErr const err = ArmListener(protocol, &socket, &peer);
    // Pending is the normal outcome and becomes 0 here, so that callers can treat what remains as
    // an error.
    if (err == ncInProgress)
        return mgNoErr;
    if (err)
        return err;
    return AcceptHosts(protocol, socket, peer);
}

int32_t ListenCallback(NCEvt* evt, MagicCookie_t listener) {
    auto* const protocol = reinterpret_cast<RTProtocol*>(evt->arg);
    // The lookup tests the protocol pointer before reading through it, since the event may arrive
    // after the protocol is gone.
    RTProtocolPart* const part = FindProtocolPart(protocol);
    // The listener of a destroyed (or restarted) protocol: its closing
    // completion is expected; a host accepted on it has nobody to serve.
    if (!part || part->listener != listener) {
        if (evt->what == kNCEvtAccept && evt->result == mgNoErr) {
            DebugStream(kSource, __LINE__, _rcsid_, kDWarn) << "ListenCallback: RTEmbProtocol Obj is already destroyed";
            GetRTSocketCalls().close(evt->u.accept.conn);
            return 42;
        }
        return 0;
    }
    if (evt->what != kNCEvtAccept) {
        DebugStream(kSource, __LINE__, _rcsid_, kDPrintf) << "ListenCallback: unexpected event " << evt->what;
        return 1;
    }
    // Only errors that end the listener stop here, and they close the connection unless the socket
    // layer is quitting. An error that the listener survives goes on to the re-arm below.
    if (evt->result && !NCListenerSurvives(evt->result)) {
        if (!gNCShMemQuiting) {
            DebugStream(kSource, __LINE__, _rcsid_, kDPrintf) << "ListenCallback: Error = " << evt->result;
            RTCloseConnection(protocol);
        }
        return 1;
    }
    if (evt->result)
        DebugStream(kSource, __LINE__, _rcsid_, kDPrintf)
            << "ListenCallback: an accept failed with err " << evt->result << "; waiting on";
    // A failed accept brought no socket, so only a new accept is armed. A successful one hands its
    // socket and peer address to AcceptHosts, which does the re-arming itself.
    MgErr const err = evt->result ? WaitForHostConnection(protocol)
                                  : AcceptHosts(protocol, evt->u.accept.conn, evt->u.accept.remote);
    // Serving the host may have ended the protocol, so it is tested again before its connection is
    // closed.
    if (err != mgNoErr && err != ncInProgress && IsValidRTProtocol(protocol))
        RTCloseConnection(protocol);
    return err;
}

MgErr InitFPProtoServer(RTProtocol* protocol) {
    ZBContext* const context = protocol ? protocol->GetZBContext() : nullptr;
    if (!ZBContextIsValid(context) || CfgLong("RT_FPProtocol.Family", 0) != 0) {
        DebugStream(kSource, __LINE__, _rcsid_, kDWarn) << "InitFPProtoServer: unknown family";
        return mgArgErr;
    }
    // Makes the part if it is missing. This must precede RTReadHostAuthSettings, which only looks
    // for an existing part and would otherwise read nothing.
    RTProtocolPart* const part = ProtocolPart(protocol);
    if (!part)
        return mFullErr;
    // Read before the early returns below, so a protocol that opens no listener has its
    // authentication settings too.
    RTReadHostAuthSettings(protocol);
    if (context->ConceptionFlags() & ZBContext::kConceptionPrivate) {
        part->state = kRTProtoNoListener;
        DebugStream(kSource, __LINE__, _rcsid_, kDPrintf)
            << "InitFPProtoServer: " << DbgFmtPStr(ZBContextName(context)) << " is private and opens no listener";
        return mgNoErr;
    }
    // When a second context starts while the first one's listener is open, it ends here with
    // kRTProtoNoListener and result 0, and listenError is not touched.
    if (RTProtocol const* const holder = OtherPortHolder(protocol)) {
        part->state = kRTProtoNoListener;
        DebugStream(kSource, __LINE__, _rcsid_, kDPrintf)
            << "InitFPProtoServer: " << DbgFmtPStr(ZBContextName(context)) << " opens no listener; "
            << DbgFmtPStr(ZBContextName(holder->GetZBContext())) << " holds the host-target port "
            << int32_t{RTListenerPort(holder)};
        return mgNoErr;
    }
    int32_t const port = CfgLong("RT_FPProtocol.Port", kDefaultPort);
    part->configuredPort = static_cast<uint32_t>(port);
    NetAddr params;
    // Only the low 16 bits are bound: a setting of 68615 would bind 3079, while configuredPort
    // keeps 68615 for the failure report.
    NCListenParamsInit(&params, static_cast<uint16_t>(port & 0xFFFF));
    // A restart must let go of its earlier listener first; otherwise the old cookie would be
    // overwritten while still open and could keep the port busy.
    RTCloseListener(protocol);
    uint16_t bound = 0;
    MagicCookie_t listener = 0;
    MgErr const created = NCCreateListener2(&params, &listener, 0, &bound);
    part->listener = created ? 0 : listener;
    part->boundPort = created ? 0 : bound;
    // Stored on success too, which clears the error of an earlier failed attempt.
    part->listenError = created;
    // The claim comes after boundPort is set, because OtherPortHolder ignores a holder whose port
    // is 0.
    if (!created)
        s_portHolder.store(protocol);
    if (created) {
        part->state = kRTProtoNoListener;
        DebugStream(kSource, __LINE__, _rcsid_, kDPrintf)
            << "InitFPProtoServer: can't create listener on port " << port << ", err=" << created;
        // The caller sees success; the failure is kept in state and listenError, where
        // RTListenerFailureOf finds it.
        return mgNoErr;
    }
    MgErr err = PublishServiceName(context, bound);
    if (!err)
        err = WaitForHostConnection(protocol);
    if (err != mgNoErr && err != ncInProgress) {
        DebugStream(kSource, __LINE__, _rcsid_, kDPrintf)
            << "ZB RT: FP Protocol Server failed to start on " << "Internet" << " on port = " << bound;
        // The start failed after the listener was made. The connection is closed, and the caller
        // still gets 0.
        RTCloseConnection(protocol);
        return mgNoErr;
    }
    DebugStream(kSource, __LINE__, _rcsid_, kDPrintf)
        << "ZB RT: FP Protocol Server started on " << "Internet" << " on port = " << bound;
    return mgNoErr;
}

void RTCloseListener(RTProtocol* protocol) {
    RTProtocolPart* const part = FindProtocolPart(protocol);
    if (!part || !part->listener)
        return;
    MagicCookie_t const listener = part->listener;
    // The fields are cleared before NCClose, so that the closing completion finds a cookie that no
    // longer matches and ListenCallback takes it as expected.
    part->listener = 0;
    part->boundPort = 0;
    RTProtocol* held = protocol;
    // Gives up the port claim only if this protocol holds it; another protocol's claim stays. The
    // exchange overwrites held when the comparison fails, hence the separate variable.
    s_portHolder.compare_exchange_strong(held, nullptr);
    NCClose(listener);
}

uint16_t RTListenerPort(RTProtocol const* protocol) {
    RTProtocolPart const* const part = FindProtocolPart(protocol);
    return part ? part->boundPort : 0;
}

RTListenerFailure RTListenerFailureOf(RTProtocol const* protocol) {
    RTProtocolPart const* const part = FindProtocolPart(protocol);
    // The empty braces give the defaults, error mgNoErr and port 0, so a configured port is
    // reported only together with an error.
    if (!part || !part->listenError)
        return {};
    return {part->listenError, part->configuredPort};
}

void RTNoteProtocolActivity() {
    gLastProtocolActivity = MilliSecs();
    s_protocolWasActive.store(true);
}

bool RTLastProtocolActivity(uint32_t* tick) {
    *tick = gLastProtocolActivity;
    // The tick alone cannot tell "no activity yet" from a real reading of 0, so the flag is
    // returned beside it.
    return s_protocolWasActive.load();
}

bool RTProtocolRecentlyActive() {
    // The unsigned difference stays right when the tick wraps: with the last activity at
    // 4294967196 and now at 50, it is 150, which is below 500.
    return MilliSecs() - gLastProtocolActivity < kRecentMs;
}
