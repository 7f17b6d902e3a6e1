// The fake socket layer of the front-panel fuzz targets: reads take the
// input's bytes, writes collect the packets (each a whole header with the
// tail it announces), completions run when the target's loop says so.
#pragma once

#include <cstddef>
#include <cstdint>

#include "FuzzPendingSocket.h"
#include "FuzzSupport.h"
#include "editor/events/EventPosting.h"
#include "editor/events/InternalMessages.h"
#include "manager/app/EventQueue.h"
#include "manager/app/WindowManager.h"
#include "manager/config/ConfigAccess.h"
#include "manager/numeric/ByteOrder.h"
#include "server/remote/frontpanel/connection/FPConnTable.h"
#include "server/remote/frontpanel/connection/FPConnection.h"
#include "server/remote/frontpanel/connection/FPConnectionIO.h"
#include "server/remote/frontpanel/FrontPanelServices.h"

namespace {

constexpr MagicCookie_t kSocket = 0x100001;
constexpr int32_t kTailCap = 0x8000;

FuzzPendingSocket* gSocket = nullptr;

MgErr FakeRead(MagicCookie_t, void* buffer, int32_t* count, int32_t, NCCompletionProc proc, uintptr_t arg, int32_t) {
    return gSocket->Read(buffer, count, proc, arg);
}

// Every packet is a whole header with the tail it announces.
MgErr FakeWrite(MagicCookie_t, void const* buffer, int32_t* count, int32_t, NCCompletionProc proc, uintptr_t arg) {
    Check(*count >= static_cast<int32_t>(kFPPacketHeaderSize));
    auto const* const bytes = static_cast<uint8_t const*>(buffer);
    Check(static_cast<uint32_t>(GetALong(bytes + 4 * kFPWordTailLength)) ==
          static_cast<uint32_t>(*count) - kFPPacketHeaderSize);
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

// Runs the connection's completions and posted events until it is gone:
// the stream ending without a read error closes it. each runs first in
// every round while the connection is open.
template <class Each>
void RunUntilGone(FuzzPendingSocket& socket, MagicCookie_t id, Each each) {
    for (int rounds = 0; rounds < 100000 && !FPConnectionIDs().empty(); ++rounds) {
        if (FPConnection* const conn = ResolveConnectionID(id); conn && !conn->IsClosing())
            each(static_cast<FPServerConnection*>(conn));
        if (socket.Pending())
            socket.CompleteOne(kSocket);
        else if (WCountAvailableEvents() > 0)
            WDispatchQueuedEvents();
        else if (FPConnection* const conn = ResolveConnectionID(id))
            conn->CloseNow(mgArgErr);
    }
    Check(FPConnectionIDs().empty());
}

}  // namespace
