#include "server/tcp/TCPServerServices.h"

#include "editor/StartupStepHooks.h"
#include "server/tcp/ConnInfo.h"
#include "server/tcp/ServerConnection.h"
#include "server/vis/VIServerHooks.h"

void InstallTCPServerServices() {
    GetVIServerHooks().tsConnectionCount.store(TSRegistryCount, std::memory_order_release);
    GetStartupStepHooks().allowIncomingConnections = TSAllowIncomingConnections;
}
