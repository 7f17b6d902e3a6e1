#include "server/vis/app/AppRemotePanelMethods.h"

#include <cmath>

#include "manager/report/LStr.h"
#include "manager/time/TimeManager.h"
#include "server/vis/app/AppMethodParams.h"
#include "server/vis/app/AppServerHooks.h"

namespace {

constexpr double kClockSpan = 4294967296.0;
constexpr uint16_t kDefaultPanelPort = 80;

MgErr NetLoad(int32_t selector, AppMethodParams const& p) {
    double const* const since = p.As<double>(1);
    MgErr err = mgNoErr;
    if (UHandle* const report = p.As<UHandle>(3))
        err = CallWebServerHook(GetAppServerHooks().fpGetNetLoadData, ClockSecondsOf(since ? *since : 0.0), report,
                                selector == 2030 ? 1 : 0);
    if (double* const now = p.As<double>(2))
        *now = static_cast<double>(TimeInSecs());
    return err;
}

MgErr CloseConnectionToServer(AppMethodParams const& p) {
    LStrHandle const* const server = p.As<LStrHandle>(1);
    LStrHandle const* const viName = p.As<LStrHandle>(2);
    if (!server || !viName)
        return mgArgErr;
    int32_t const* const port = p.As<int32_t>(3);
    return CallWebServerHook(GetAppServerHooks().fpCloseConnectionToServer, *server, *viName,
                             port ? static_cast<uint16_t>(*port) : kDefaultPanelPort);
}

}  // namespace

uint32_t ClockSecondsOf(double seconds) {
    if (!std::isfinite(seconds))
        return 0;
    double whole = std::fmod(std::trunc(seconds), kClockSpan);
    if (whole < 0)
        whole += kClockSpan;
    return static_cast<uint32_t>(whole);
}

MgErr AppRemotePanelMethod(int32_t selector, AppMethodParams const& p) {
    return selector == 2050 ? CloseConnectionToServer(p) : NetLoad(selector, p);
}
