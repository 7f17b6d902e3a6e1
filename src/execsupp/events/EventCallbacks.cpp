#include "execsupp/events/EventCallbacks.h"

#include <atomic>

#include "manager/report/DebugStream.h"

static const char _rcsid_[] = "";

MgErr CallEventCallbackVI(int32_t, EventPtr const&, uint32_t, VIENTRYPOINT*, TDR const&, void*) {
    static std::atomic<bool> reported{false};
    if (!reported.exchange(true))
        DebugStream("execsupp/events/EventCallbacks", __LINE__, _rcsid_, kDWarn)
            << "CallEventCallbackVI: event callback VIs are not run yet; the event stays queued";
    return mgNotSupported;
}
