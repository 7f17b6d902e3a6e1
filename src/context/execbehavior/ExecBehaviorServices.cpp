#include "context/execbehavior/ExecBehaviorServices.h"

#include "manager/report/HookCensus.h"

ExecBehaviorServices& GetExecBehaviorServices() {
    static ExecBehaviorServices s_services;
    return s_services;
}

HookNames EmptyExecBehaviorServices() {
    ExecBehaviorServices const& table = GetExecBehaviorServices();
    HookCensus census("ExecBehaviorServices");
    ZB_HOOK_ENTRY(census, table, newDefaultExecBehavior);
    ZB_HOOK_ENTRY(census, table, protocolInit);
    ZB_HOOK_ENTRY(census, table, protocolUnInit);
    ZB_HOOK_ENTRY(census, table, protocolDestroy);
    ZB_HOOK_ENTRY(census, table, initFPProtoServer);
    ZB_HOOK_ENTRY(census, table, rtProtocolDisconnect);
    ZB_HOOK_ENTRY(census, table, isValidRTConnection);
    ZB_HOOK_ENTRY(census, table, newLocalFPObserver);
    ZB_HOOK_ENTRY(census, table, newEmbeddedFPObserver);
    ZB_HOOK_ENTRY(census, table, deleteServiceName);
    ZB_HOOK_ENTRY(census, table, viDigestValue);
    ZB_HOOK_ENTRY(census, table, viCallees);
    return census.Take();
}
