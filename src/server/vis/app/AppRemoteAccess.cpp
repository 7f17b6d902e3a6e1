#include "server/vis/app/AppRemoteAccess.h"

#include "context/app/AppRefCore.h"
#include "context/app/TargetRefRequests.h"
#include "context/app/ZBContext.h"
#include "manager/config/ConfigAccess.h"
#include "server/base/AppClassDescriptors.h"
#include "server/base/TcpAccessList.h"
#include "server/base/ZBObjLookups.h"
#include "server/net/Connection.h"

namespace {

constexpr int32_t kAppClassId = 1;

bool RemoteSwitchOff(AppRefCore* app) {
    ZBContext* const context = app ? app->GetContext() : nullptr;
    return !context || context->Config().appPropertiesEnabled == 0;
}

}  // namespace

MgErr AppPropRemoteCheck(AppRefCore* app, int32_t selector, PropMethOptions const& options) {
    if (options.IsLocalCaller())
        return mgNoErr;
    if (RemoteSwitchOff(app) || PropTestFlags(kAppClassId, selector, nullptr, 0, kZBDescNotRemote))
        return kAppRemoteRefusedErr;
    return mgNoErr;
}

MgErr AppMethRemoteCheck(AppRefCore* app, int32_t selector, PropMethOptions const& options) {
    if (options.IsLocalCaller())
        return mgNoErr;
    if (RemoteSwitchOff(app) || MethTestFlags(kAppClassId, selector, 0, kZBDescNotRemote))
        return kAppRemoteRefusedErr;
    return mgNoErr;
}

bool AppInternalCmdAdmitted(AppRefCore* app, PropMethOptions const& options, Connection const* conn) {
    if (options.IsLocalCaller())
        return true;
    ZBContext* const context = app ? app->GetContext() : nullptr;
    if (!context || !conn || !CfgGetBool("server.tcp.internalCmdAllowed", false))
        return false;
    ContextConfig const& config = context->Config();
    return ZBSTcpAccessAllowed(reinterpret_cast<TcpAccessList>(config.tcpAccessList), conn->ipAddr,
                               config.paranoid);
}
