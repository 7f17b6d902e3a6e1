#include "context/app/ContextServices.h"

#include "manager/report/HookCensus.h"

ContextServices& GetContextServices() {
    static ContextServices services;
    return services;
}

ContextCloseOpScope::ContextCloseOpScope(bool wanted, int32_t a, int32_t b, int32_t c) {
    ContextServices const& s = GetContextServices();
    if (!wanted || (s.closeOpInProgress && s.closeOpInProgress()))
        return;
    m_started = (s.startCloseOp ? s.startCloseOp(a, b, c) : mgNoErr) == mgNoErr;
}

ContextCloseOpScope::~ContextCloseOpScope() {
    ContextServices const& s = GetContextServices();
    if (m_started && s.finishCloseOp)
        s.finishCloseOp(0);
}

HookNames EmptyContextServices() {
    ContextServices const& table = GetContextServices();
    HookCensus census("ContextServices");
    ZB_HOOK_ENTRY(census, table, specifyTcpAccess);
    ZB_HOOK_ENTRY(census, table, specifyVIAccess);
    ZB_HOOK_ENTRY(census, table, registerServiceName);
    ZB_HOOK_ENTRY(census, table, closeOpInProgress);
    ZB_HOOK_ENTRY(census, table, startCloseOp);
    ZB_HOOK_ENTRY(census, table, finishCloseOp);
    ZB_HOOK_ENTRY(census, table, closeContextVIs);
    ZB_HOOK_ENTRY(census, table, cleanUpTestSet);
    ZB_HOOK_ENTRY(census, table, contextBeingDestroyed);
    ZB_HOOK_ENTRY(census, table, anyVIActive);
    ZB_HOOK_ENTRY(census, table, nextVI);
    ZB_HOOK_ENTRY(census, table, resetActiveVIs);
    ZB_HOOK_ENTRY(census, table, postEventNested);
    ZB_HOOK_ENTRY(census, table, postUserProc);
    ZB_HOOK_ENTRY(census, table, isHostedClient);
    ZB_HOOK_ENTRY(census, table, builtAppForcesActive);
    ZB_HOOK_ENTRY(census, table, rdStart);
    ZB_HOOK_ENTRY(census, table, rdDelete);
    ZB_HOOK_ENTRY(census, table, isValidRTProtocol);
    ZB_HOOK_ENTRY(census, table, findRealVIByIdentity);
    ZB_HOOK_ENTRY(census, table, findOrLoadVIByPath);
    ZB_HOOK_ENTRY(census, table, closeLoadResFile);
    ZB_HOOK_ENTRY(census, table, openInstrument);
    ZB_HOOK_ENTRY(census, table, viIdentity);
    ZB_HOOK_ENTRY(census, table, viFlags2);
    ZB_HOOK_ENTRY(census, table, viFlags3);
    ZB_HOOK_ENTRY(census, table, viCloneSource);
    ZB_HOOK_ENTRY(census, table, viIsBroken);
    ZB_HOOK_ENTRY(census, table, purgeTestSet);
    ZB_HOOK_ENTRY(census, table, newTagDataTable);
    ZB_HOOK_ENTRY(census, table, deleteTagDataTable);
    ZB_HOOK_ENTRY(census, table, setTagDataElement);
    ZB_HOOK_ENTRY(census, table, getTagDataElement);
    ZB_HOOK_ENTRY(census, table, deleteTagDataElement);
    ZB_HOOK_ENTRY(census, table, clearTagDataTable);
    ZB_HOOK_ENTRY(census, table, newVIRef);
    ZB_HOOK_ENTRY(census, table, resolveVIRef);
    ZB_HOOK_ENTRY(census, table, releaseVIRef);
    ZB_HOOK_ENTRY(census, table, flattenVIForCodeID);
    return census.Take();
}
