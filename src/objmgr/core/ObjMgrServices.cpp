/*
 * Holds the one table of function pointers through which upper layers serve the object managers,
 * and reports which entries are still empty.
 */
#include "objmgr/core/ObjMgrServices.h"

#include "manager/report/HookCensus.h"

// Made on the first call with null entries; callers share this reference, so an installed entry is
// seen everywhere.
ObjMgrServices& GetObjMgrServices() {
    static ObjMgrServices s_services;
    return s_services;
}

// An entry is reported only if it is listed here, so a new member of the table needs its own line.
HookNames EmptyObjMgrServices() {
    ObjMgrServices const& table = GetObjMgrServices();
    HookCensus census("ObjMgrServices");
    ZB_HOOK_ENTRY(census, table, appResFile);
    ZB_HOOK_ENTRY(census, table, numZBObjs);
    ZB_HOOK_ENTRY(census, table, zbObjWord);
    ZB_HOOK_ENTRY(census, table, classIdToObjTableIdx);
    ZB_HOOK_ENTRY(census, table, zbObjClassIsA);
    ZB_HOOK_ENTRY(census, table, zbObjClassHidden);
    ZB_HOOK_ENTRY(census, table, zbObjMemberFlagsAny);
    ZB_HOOK_ENTRY(census, table, fireEvent);
    ZB_HOOK_ENTRY(census, table, flushPendingEvents);
    ZB_HOOK_ENTRY(census, table, eventRegistered);
    ZB_HOOK_ENTRY(census, table, postGenClassEvent);
    ZB_HOOK_ENTRY(census, table, releaseSessionEvents);
    ZB_HOOK_ENTRY(census, table, resolvePseudoPath);
    ZB_HOOK_ENTRY(census, table, objectTargetURL);
    return census.Take();
}
