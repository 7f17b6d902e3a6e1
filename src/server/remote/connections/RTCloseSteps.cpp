#include "server/remote/connections/RTCloseSteps.h"

#include <mutex>
#include <new>

#include "context/app/ContextServices.h"
#include "context/app/ZBContext.h"
#include "context/target/ZBTarget.h"
#include "exec/code/VIDebugHooks.h"
#include "exec/diag/VIProfiler.h"
#include "exec/sched/ElementTracing.h"
#include "linker/linkclass/VILinkObj.h"
#include "manager/report/DebugStream.h"
#include "server/panel/FPObserver.h"
#include "server/panel/FPObserverList.h"
#include "server/panel/RZBObjectReferenceMapping.h"
#include "vi/VirtualInstrument.h"

static const char _rcsid_[] = "";

RTCloseHooks gRTCloseHooks;

namespace {

constexpr char kSource[] = "server/rtprotocolcomm";

template <class Visit>
void ForEachVI(ZBContext* context, Visit visit) {
    auto const next = GetContextServices().nextVI;
    for (VirtualInstrument* vi = context ? context->FirstVI() : nullptr; vi; vi = next ? next(vi) : nullptr)
        if (!visit(vi))
            return;
}

}  // namespace

void RTTellTagListenersDisconnected(ZBContext* context) {
    auto const notify = gRTCloseHooks.notifyTagTargetState.load();
    ZBTarget* const target = context ? context->GetZBTarget() : nullptr;
    if (notify && target)
        notify(target->URL(), kTagTargetDisconnected);
}

void RTEndRemoteReferencesAndProfiling(ZBContext* context) {
    {
        std::lock_guard<std::mutex> const hold(EZBObjRefMappingLock());
        if (gEZBObjRefMapping)
            gEZBObjRefMapping->UnresolveAll();
    }
    SetVIProfileState(0);
    if (context)
        ProfileStartStop(0, context);
}

void RTReleaseContextVIs(ZBContext* context) {
    ForEachVI(context, [](VirtualInstrument* vi) {
        if (VILinkObj* const obj = vi->GetLinkObj())
            obj->SetEzbChannel(0);
        EndVIDebugging(vi);
        return true;
    });
}

MgErr RTRevertHostPanels(ZBContext* context) {
    MgErr err = mgNoErr;
    ForEachVI(context, [&err](VirtualInstrument* vi) {
        std::lock_guard<std::recursive_mutex> hold(ObserversListRights());
        FPObserver* const shown = GetLocalFPObserver(vi);
        if (!shown || dynamic_cast<LocalFPObserver*>(shown))
            return true;
        auto* const local = new (std::nothrow) LocalFPObserver(shown);
        if (!local) {
            DebugStream(kSource, __LINE__, _rcsid_, kDWarnInternal) << "New LocalFPObserver creation failed";
            err = mFullErr;
            return false;
        }
        SetLocalFPObserver(vi, local);
        return true;
    });
    return err;
}
