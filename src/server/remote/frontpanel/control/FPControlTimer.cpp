// The control timer of the remote-panel server: one timer for every
// control deadline, armed for the earliest.
#include <algorithm>
#include <cstdint>
#include <limits>

#include "manager/threads/OccurTimer.h"
#include "server/remote/frontpanel/connection/FPConnTable.h"
#include "server/remote/frontpanel/connection/FPConnection.h"
#include "server/remote/frontpanel/control/FPControl.h"
#include "server/remote/frontpanel/connection/FPProtocolGlobals.h"

namespace {

OccurTimer& ControlTimer() {
    static OccurTimer timer;
    return timer;
}

void ControlTimerFired(uintptr_t) {
    // Cleared before the check, which may arm the timer again; still set, it would make
    // FPPStartControlTimer cancel and check once more.
    gFP.controlTimerArmed = false;
    FPPCheckControlTimes();
}

}  // namespace

void FPPStartControlTimer(uint32_t seconds) {
    if (gFP.controlTimerArmed) {
        ControlTimer().Cancel();
        // Cleared first for the same reason: the check's own call then takes the arming path below
        // and the recursion ends.
        gFP.controlTimerArmed = false;
        FPPCheckControlTimes();
        return;
    }
    if (ControlTimer().Init(ControlTimerFired, 0) != mgNoErr)
        return;
    // A limit of 0 fires at the next pass, not at once.
    int64_t const ms =
        std::max<int64_t>(1, static_cast<int64_t>(seconds) * std::max<int32_t>(1, GetFPSettings().controlSecondMs));
    // Cut to what 32 bits hold: 3000000 seconds of 1000 ms would be 3000000000 ms and become
    // 2147483647. The early firing finds nothing due and arms for the rest.
    gFP.controlTimerArmed =
        ControlTimer().Start(static_cast<int32_t>(std::min<int64_t>(ms, std::numeric_limits<int32_t>::max()))) ==
        mgNoErr;
}

void FPPStopControlTimer() {
    ControlTimer().Dispose();
    gFP.controlTimerArmed = false;
}

void FPPTimerTask() {
    FPPCheckControlTimes();
    // Walks identifiers and resolves each one in its turn, because an inactivity check may close a
    // connection.
    for (MagicCookie_t const id : FPConnectionIDs()) {
        auto* const conn = dynamic_cast<FPServerConnection*>(ResolveConnectionID(id));
        if (conn && !conn->IsClosing() && conn->state != kConnClosing)
            conn->CheckInactivity();
    }
}
