// Runs a front-panel server connection over an arbitrary client stream
// through a fake socket layer: the header and tail reads, StandardizePacket
// and the stand-in dispatch, with the acknowledgements and replies written
// back. Input: a mode byte (bit 1: reads complete later, bit 2: so do
// writes, bit 3: writes fail), then the stream. Every message dispatched
// is a whole header with the tail it announced, every written packet is a
// whole header, and the connection is gone once the stream ends.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzPendingSocket.h"
#include "FuzzSupport.h"
#include "editor/events/EventPosting.h"
#include "editor/events/InternalMessages.h"
#include "manager/app/EventQueue.h"
#include "manager/app/WindowManager.h"
#include "manager/config/ConfigAccess.h"
#include "manager/numeric/ByteOrder.h"
#include "server/remote/frontpanel/FPConnTable.h"
#include "server/remote/frontpanel/FPConnection.h"
#include "server/remote/frontpanel/FPConnectionIO.h"
#include "server/remote/frontpanel/FrontPanelServices.h"

namespace {

constexpr MagicCookie_t kSocket = 0x100001;
constexpr int32_t kTailCap = 0x8000;

FuzzPendingSocket* gSocket = nullptr;

MgErr FakeRead(MagicCookie_t, void* buffer, int32_t* count, int32_t, NCCompletionProc proc, uintptr_t arg, int32_t) {
    return gSocket->Read(buffer, count, proc, arg);
}

MgErr FakeWrite(MagicCookie_t, void const* buffer, int32_t* count, int32_t, NCCompletionProc proc, uintptr_t arg) {
    Check(*count >= static_cast<int32_t>(kFPPacketHeaderSize));
    return gSocket->Write(buffer, count, proc, arg);
}

// Pending operations end with 66, as the socket layer's do.
MgErr FakeClose(MagicCookie_t) {
    gSocket->closed = true;
    return mgNoErr;
}

MgErr FakeNoDelay(MagicCookie_t, int32_t, int32_t*) {
    return mgNoErr;
}

bool Start() {
    EnsureZoneAndQuietReports();
    EnsureUserInterfaceThread();
    char const* args[] = {"zbrt"};
    if (CfgInit(1, const_cast<char**>(args)) != mgNoErr || WEventQueueInit(1) != mgNoErr ||
        WMgrInit(0, nullptr) != mgNoErr)
        return false;
    WSetEventProc(WRealWind(wAPPWIND, 1), [](WEvent* event, intptr_t) {
        if (event->what == kWEvZBMessage || event->what == -kWEvZBMessage)
            HandleZBMessage(*event);
        return int32_t{0};
    });
    InstallFrontPanelServices();
    FPSocketCalls& calls = GetFPSocketCalls();
    calls.read = FakeRead;
    calls.write = FakeWrite;
    calls.close = FakeClose;
    calls.setNoDelay = FakeNoDelay;
    GetFPSettings().maxTailBytes = kTailCap;
    GetFPSettings().inactivityOn = 0;
    return true;
}

// The messages dispatched since the last call, as the stream has them; at
// is where the next one starts in the stream.
void VerifyDispatched(FPServerConnection const* conn, uint8_t const* stream, size_t size, size_t* seen, size_t* at) {
    for (; *seen < conn->receivedMsgs.size(); ++*seen) {
        FPReceivedMsg const& msg = conn->receivedMsgs[*seen];
        Check(size - *at >= kFPPacketHeaderSize);
        for (int32_t w = 0; w < kFPHeaderWords; ++w)
            Check(msg.header.w[w] == static_cast<uint32_t>(GetALong(stream + *at + 4 * static_cast<size_t>(w))));
        *at += kFPPacketHeaderSize + msg.tail.size();
        Check(msg.tail.size() == msg.header.TailLength() && *at <= size);
    }
}

}  // namespace

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    static bool const started = Start();
    Check(started);
    if (size == 0 || size > 0x20000)
        return 0;
    FuzzPendingSocket socket;
    socket.Feed(data, size);
    gSocket = &socket;
    unsigned char const name[] = "\4fuzz";
    FPPTakeOverConnection(nullptr, kSocket, name, 0x7F000001, 1);
    std::vector<MagicCookie_t> const ids = FPConnectionIDs();
    Check(ids.size() <= 1);
    size_t seen = 0;
    size_t at = 0;
    for (int rounds = 0; rounds < 100000 && !FPConnectionIDs().empty(); ++rounds) {
        if (!ids.empty())
            if (FPConnection* const conn = ResolveConnectionID(ids[0]); conn && !conn->IsClosing()) {
                // Inputs are too short to overflow the record.
                VerifyDispatched(static_cast<FPServerConnection*>(conn), data + 1, size - 1, &seen, &at);
            }
        if (socket.Pending())
            socket.CompleteOne(kSocket);
        else if (WCountAvailableEvents() > 0)
            WDispatchQueuedEvents();
        else if (FPConnection* const conn = ids.empty() ? nullptr : ResolveConnectionID(ids[0]))
            // The stream ended without a read error: the connection goes.
            conn->CloseNow(mgArgErr);
    }
    Check(FPConnectionIDs().empty());
    gSocket = nullptr;
    return 0;
}
