#include "server/vis/VIServerStart.h"

#include "context/app/ContextListIter.h"
#include "context/app/ContextServices.h"
#include "context/app/ThisApp.h"
#include "context/app/ZBContext.h"
#include "context/app/ZBTargetRef.h"
#include "data/flatten/ZbVariantFlatten.h"
#include "diagram/calls/CBRPrepareCall.h"
#include "editor/StartupStepHooks.h"
#include "editor/base/MainEventServices.h"
#include "editor/shell/DataLogRecords.h"
#include "exec/dataspace/DataSpace.h"
#include "exec/sched/ExecCommandServices.h"
#include "exec/sched/ExecRunServices.h"
#include "execsupp/fileio/RefnumValidity.h"
#include "linker/vihooks/VILifeHooks.h"
#include "manager/app/GenCallbackSlots.h"
#include "objmgr/core/ObjMgrServices.h"
#include "server/base/AppClassDescriptors.h"
#include "server/panel/FPObjRefMappings.h"
#include "server/panel/FPObserverList.h"
#include "server/panel/PanelHooks.h"
#include "server/vis/app/AppGlobalData.h"
#include "server/vis/VIServerNodeOps.h"
#include "server/vis/dispatch/ObjRefHooks.h"
#include "server/vis/dispatch/SerializeVIServerCall.h"
#include "server/vis/dispatch/VIServerDispatch.h"
#include "server/vis/dispatch/ZBClassRestriction.h"
#include "server/vis/dispatch/ZBObjRef.h"
#include "server/vis/dispatch/ZBObjRefnums.h"
#include "server/vis/headless/HeadlessStubs.h"
#include "server/vis/refs/AppRefs.h"
#include "server/vis/refs/ProxyCallerAsyncRef.h"
#include "server/vis/refs/PxCallee.h"
#include "server/vis/refs/PxCaller.h"
#include "server/vis/refs/VIRef.h"
#include "server/vis/refs/VIRefCloneRecords.h"
#include "server/vis/refs/VIRefOpen.h"
#include "server/vis/vi/EntryPointVIRefs.h"
#include "server/vis/vi/VIProperties.h"
#include "server/vis/vi/VITagTables.h"

namespace {

MgErr NewContextVIRef(VirtualInstrument* vi, ThisApp* app, uint32_t* cookie, uint32_t* flags) {
    if (!vi || !app || !cookie)
        return mgArgErr;
    VIRef* ref = nullptr;
    if (MgErr err = NewVIRef(vi, app->SelfRef(), &ref, 0))
        return err;
    *cookie = ref->cookie;
    if (flags)
        *flags = ref->flags;
    return mgNoErr;
}

ZBContext* ContextOfAppRef(uint32_t cookie) {
    AppRefCore* const app = ResolveZBAppRef(cookie);
    return app ? app->GetContext() : nullptr;
}

}  // namespace

MgErr VIServerStart() {
    if (MgErr err = VIServerRefsStart())
        return err;
    if (MgErr err = ZBObjRefJarStart())
        return err;
    ApplyAppRemoteAdminSetting();
    return InitZBTargetRefJar();
}

void VIServerStop() {
    SerializeVIServerCall::ReleaseQueued();
    DisposeZBTargetRefJar();
    ZBObjRefJarStop();
    VIServerRefsStop();
}

MgErr AppServerStartStop(int32_t init) {
    if (init)
        return VIServerStart();
    VIServerStop();
    return mgNoErr;
}

VirtualInstrument* PanelVIOfVIRef(uint32_t cookie) {
    VIRef* const ref = ResolveVIRef(cookie);
    if (!ref)
        return nullptr;
    DSHeader* const header = ref->targetDS ? ref->targetDS->Header() : nullptr;
    auto* const shown = header ? static_cast<VirtualInstrument*>(header->vi) : nullptr;
    return shown ? shown : ref->vi;
}

void InstallVIServerServices() {
    ContextServices& s = GetContextServices();
    s.newVIRef = NewContextVIRef;
    s.resolveVIRef = [](uint32_t cookie) { return ResolveVIRef(cookie) != nullptr; };
    s.releaseVIRef = [](uint32_t cookie) { VIRefRelease(cookie); };
    GetThisAppHooks().releaseVIRef.store(ViroRelease);
    InstallFPObserverServices();
    GetPanelHooks().resolveVIRef.store(PanelVIOfVIRef);
    GetObjRefHooks().fpAddObjRefMapping.store(FPPublishObjRef);
    GetObjRefHooks().fpRemoveObjRefMapping.store([](ZBObjReference_t cookie) { FPForgetObjRef(cookie); });
    GetPanelHooks().releaseObjRef.store([](ZBObjReference_t cookie) {
        ZBObjRef* ref = nullptr;
        MgErr const err = ZBObjRefResolve(cookie, &ref);
        return err ? err : ObroReleaseCore(ref);
    });
    GetPanelHooks().asyncRefListRemove.store([](AppRefCore* owner, AsyncRef* ref) { AsyncRefListRemove(owner, ref); });

    VILifeHooks& life = GetVILifeHooks();
    life.viRefDestroyMessage.store([](MagicCookie_t ref) { VIRefDestroyMessageCore(ref); });
    life.viRefDestroy.store(VIRefDestroyThisRef);
    life.viServerRelease.store([](VirtualInstrument* vi) { ZBObjRefReleaseAll(vi); });
    life.viRefsRetarget.store(VIRefsRetargetCore);
    GetRefnumValidityHooks().zbObject.store(
        [](ZBContext*, uint32_t value, int16_t classId) { return IsLiveZBObjRefnum(value, classId); });
    life.removeAllFPObservers.store(RemoveAllFPObservers);
    life.viReleaseReferences.store([](VirtualInstrument* vi) {
        ForgetVIIdentity(vi);
        ForgetVITags(vi);
        VIReleaseReferencesCore(vi);
        ZBObjRefReleaseAll(vi);
    });
    life.viHasReferences.store([](VirtualInstrument const* vi) {
        int32_t count = 0;
        VIHasReferencesCore(vi, &count);
        return count;
    });

    MainEventServices& events = GetMainEventServices();
    events.viRefDestroyMessage = [](intptr_t ref) { VIRefDestroyMessageCore(static_cast<VIReference_t>(ref)); };
    events.viRefsInUse = VIServerInUse;
    events.oneButtonAlert = [](unsigned char const* text) { OneButtonAlert(text, nullptr); };
    // The data-log file dialog is the headless one, cancelled.
    gDataLogFileDialog.store([](Path_t** start, uint32_t, int32_t, unsigned char const* prompt,
                                unsigned char const* name, Path_t** chosen) {
        return FileDialogPromptEx(start, const_cast<unsigned char*>(prompt), const_cast<unsigned char*>(name), chosen);
    });

    SetZbVariantContextHooks(ContextOfAppRef, GetMyComputerZBContext);
    gExecRunHooks.finishProxyCall.store(FinishPxCallerCall);
    gVIRefFinishNativeCall.store(VIRefFinishNativeCall);
    // The reset of a proxy caller is that of its call's data space.
    gExecCommandHooks.proxyResetVI.store([](DataSpace* ds, int32_t) { ResetPxCaller(ds); });
    gExecRunHooks.pxCalleeInitCodePtrs.store([](DataSpace* ds, void*) {
        if (ds)
            PxCalleeInitCodePtrsProc(ds->Header());
    });
    life.proxyCalleeSetUp.store(InitPxCalleeCode);
    InstallVIRefOpen();
    InstallVIRefCloneRecords();
    GetStartupStepHooks().releaseAppGlobalValues = GlobalDataFreeAll;
    InstallEntryPointVIRefs();
    InstallVIServerDispatch();
    InstallObjRefDispatch();
    InstallVIServerNodeOps();
    GetObjMgrServices().zbObjClassHidden = ZBClassIsRestricted;
}

MgErr InstallVIServerGenCallbacks() {
    static const GenCallbackSlot kSlots[] = {
        ZB_GEN_SLOT(444, ProgRetrieveRun),
        ZB_GEN_SLOT(630, ControlHelpWindow),
        ZB_GEN_SLOT(631, GetHelpWindowStatus),
        ZB_GEN_SLOT(632, ControlOnlineHelp),
        ZB_GEN_SLOT(645, ZBObjUIDGetImplicitControlRef),
        ZB_GEN_SLOT(646, VIRefPrepNativeCall),
        ZB_GEN_SLOT(648, VIRefFinishNativeCall),
        ZB_GEN_SLOT(649, ZBAppRefRelease),
        ZB_GEN_SLOT(650, VIRefRelease),
        ZB_GEN_SLOT(651, ZBObjRefRelease),
        ZB_GEN_SLOT(652, KillZBObjAsyncRef),
        ZB_GEN_SLOT(712, GetDSFromVIRef),
        ZB_GEN_SLOT(784, GetVIRefForStatVIRef),
        ZB_GEN_SLOT(785, StatVIRefRelease),
        ZB_GEN_SLOT(797, CompareZBObjRefs),
        ZB_GEN_SLOT(799, CompareZBAppRefs),
        ZB_GEN_SLOT(800, ZBObjGetThisAppRef),
        ZB_GEN_SLOT(801, ZBObjGetThisVIRef),
        ZB_GEN_SLOT(830, StatVIRefReserve),
        ZB_GEN_SLOT(854, SceneGraphProcessUpdateQueue),
    };
    return InstallGenCallbackSlots(kSlots, sizeof kSlots / sizeof kSlots[0]);
}
