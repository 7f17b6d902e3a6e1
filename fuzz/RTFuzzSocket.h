// The fake socket layer of the host-target fuzz targets: reads take the
// input stream, writes collect what the target sends; with readsLater or
// writesLater the operations stay pending until Run completes them through
// their callbacks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzPendingSocket.h"
#include "FuzzSupport.h"
#include "context/execbehavior/RTProtocol.h"
#include "editor/events/EventPosting.h"
#include "editor/events/InternalMessages.h"
#include "manager/app/EventQueue.h"
#include "manager/config/CfgValue.h"
#include "manager/config/ConfigAccess.h"
#include "manager/net/TCPConnections.h"
#include "manager/numeric/ByteOrder.h"
#include "server/remote/RemoteServices.h"
#include "server/remote/connections/RTConnection.h"
#include "server/remote/connections/RTConnectionIO.h"
#include "server/remote/connections/RTProtocolPart.h"
#include "server/remote/packets/HTPGreeting.h"
#include "server/remote/packets/HTPPacket.h"

namespace rtfuzz {

using FakeSocket = FuzzPendingSocket;
inline FakeSocket* gSocket = nullptr;
inline constexpr MagicCookie_t kSocket = 0x100001;
// The fake host's address, the loopback one.
inline constexpr uint32_t kFakeHostAddress = 0x7F000001;

inline MgErr FakeRead(MagicCookie_t, void* buffer, int32_t* count, int32_t, NCCompletionProc proc, uintptr_t arg, int32_t) {
    return gSocket->Read(buffer, count, proc, arg);
}

inline MgErr FakeWrite(MagicCookie_t, void const* buffer, int32_t* count, int32_t, NCCompletionProc proc, uintptr_t arg) {
    return gSocket->Write(buffer, count, proc, arg);
}

// Pending operations end with 66 at once, as the socket layer's do.
inline MgErr FakeClose(MagicCookie_t) {
    gSocket->closed = true;
    return mgNoErr;
}

// Routes the connections' socket calls to the fake.
inline void InstallFakeSocketCalls() {
    RTSocketCalls& calls = GetRTSocketCalls();
    calls.read = FakeRead;
    calls.write = FakeWrite;
    calls.close = FakeClose;
}

// What every host-target fuzz target starts with: quiet reports, the
// fuzzing thread as the user-interface thread that writes the packets (some
// of which walk the link graph), the configuration (tailCap, when not 0, as
// "RTTarget.MaxTailBytes"), the event queue and the remote services over the
// fake socket layer.
inline bool StartRemoteFuzzing(int32_t tailCap = 0) {
    EnsureZoneAndQuietReports();
    EnsureUserInterfaceThread();
    char const* args[] = {"zbrt"};
    if (CfgInit(1, const_cast<char**>(args)) != mgNoErr || WEventQueueInit(1) != mgNoErr)
        return false;
    if (tailCap)
        CfgGlobalAccess()->CfgWrite(kCfgLong, CfgKey("RTTarget.MaxTailBytes").text, &tailCap, 1);
    InstallRemoteServices();
    InstallFakeSocketCalls();
    return true;
}

// A new protocol whose connection (of the context, when given) is the fake
// socket's, accepted and idle; its first read is not started yet.
inline RTProtocol* NewFakeHostProtocol(ZBContext* context = nullptr) {
    auto* const protocol = new RTProtocol(0, nullptr);
    protocol->Init(nullptr, 0);
    Check(RTAllocateConnection(protocol, kFakeHostAddress, 0) == mgNoErr);
    RTConnection* const conn = protocol->GetConnection();
    if (context)
        conn->context = context;
    conn->nc = kSocket;
    conn->state = kConnIdle;
    ProtocolPart(protocol)->state = kRTProtoAccepted;
    return protocol;
}

// The packets written from byte from on (by default after the greeting's
// answer), each whole, back to back; visit sees each one's header.
template <class Visit>
void ForEachSentPacket(std::vector<uint8_t> const& out, Visit const& visit, size_t from = kHTPGreetingSize) {
    for (size_t at = from; at < out.size();) {
        Check(out.size() - at >= kHTPHeaderSize);
        uint8_t const* const packet = out.data() + at;
        visit(packet);
        int32_t const tail = GetALong(packet + kHTPTailSize);
        at += kHTPHeaderSize + static_cast<size_t>(tail > 0 ? tail : 0);
        Check(at <= out.size());
    }
}

// The posted reads and the queued writes, until nothing is left to do.
inline void Run(RTProtocol* protocol) {
    for (int rounds = 0; rounds < 100000; ++rounds) {
        RTWritePending(protocol);
        WEvent event;
        if (gSocket->Pending())
            gSocket->CompleteOne(kSocket);
        else if (WGetNextEvent(&event)) {
            if (event.what == kWEvZBMessage || event.what == -kWEvZBMessage)
                HandleZBMessage(event);
        } else
            return;
    }
    Check(false);
}

// One input as a host's stream: the fake socket fed with it, a host
// protocol (of the context, when given) set up by prepare, read until nothing
// is left, checked by verify while it still exists, then deleted. Empty and
// oversized inputs are skipped.
template <class Prepare, class Verify>
void RunHostStream(uint8_t const* data, size_t size, ZBContext* context, Prepare const& prepare, Verify const& verify) {
    if (size == 0 || size > 0x20000)
        return;
    FakeSocket socket;
    socket.Feed(data, size);
    gSocket = &socket;
    RTProtocol* const protocol = NewFakeHostProtocol(context);
    prepare(protocol);
    StartHeaderRead(protocol);
    Run(protocol);
    verify(protocol, socket);
    delete protocol;
    gSocket = nullptr;
}

// Whether the greeting after the input's mode byte asks for swapped packets.
inline bool GreetsSwapped(uint8_t const* data, size_t size) {
    return size > 1 + kHTPGreetingSize && HTPSwapFlagFromGreeting(data + 1);
}

}  // namespace rtfuzz
