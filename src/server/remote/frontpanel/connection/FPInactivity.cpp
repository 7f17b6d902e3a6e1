// The inactivity supervision of a server connection: a ping to a silent
// client, then the close; a client that does not open is closed unpinged.
#include "server/remote/frontpanel/connection/FPConnTable.h"
#include "server/remote/frontpanel/connection/FPConnection.h"
#include "manager/time/TimeManager.h"

namespace {

void InactivityCallback(uintptr_t id) {
    FPConnection* const conn = ResolveConnectionID(static_cast<MagicCookie_t>(id));
    if (conn && !conn->IsClosing() && conn->state != kConnClosing)
        static_cast<FPServerConnection*>(conn)->CheckInactivity();
}

}  // namespace

void FPServerConnection::StartInactivityTimer() {
    FPSettings const& settings = GetFPSettings();
    if (!settings.inactivityOn || m_inactivity.Init(InactivityCallback, conn) != mgNoErr)
        return;
    m_inactivity.Start(settings.pingMs);
}

void FPServerConnection::CheckInactivity() {
    FPSettings const& settings = GetFPSettings();
    if (!settings.inactivityOn)
        return;
    uint32_t const elapsed = MilliSecs() - lastActivityMs;
    bool const quiet = elapsed > static_cast<uint32_t>(settings.closeMs);
    if (quiet && (!greetingDone || m_closeSent)) {
        // A client that never opened gets nothing; one that did not take
        // the close message goes without it.
        CloseNow(mgArgErr);
        return;
    }
    if (quiet) {
        m_closeSent = true;
        Close(mgNoErr);
    } else if (greetingDone && elapsed > static_cast<uint32_t>(settings.pingMs)) {
        FPMsgInfo ping;
        InitMsgInfo(&ping, kFPServerPing, 0, 0);
        SendPacket(&ping, 0);
    }
    if (state != kConnClosing)
        m_inactivity.Start(settings.pingMs);
}
