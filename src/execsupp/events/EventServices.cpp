#include "execsupp/events/EventServices.h"

#include <new>

#include "editor/StartupStepHooks.h"
#include "exec/sync/EventOracle.h"
#include "execsupp/events/DynEventReg.h"
#include "execsupp/events/EventOracle.h"
#include "execsupp/events/EventRefnumJars.h"
#include "execsupp/events/EventStructureRT.h"
#include "execsupp/events/EventTypeMap.h"
#include "execsupp/events/UserEvents.h"
#include "execsupp/fileio/RefnumValidity.h"
#include "manager/app/GenCallbackSlots.h"
#include "manager/time/TimeManager.h"
#include "objmgr/core/OMEvent.h"
#include "objmgr/core/ObjMgrServices.h"
#include "objmgr/generic/GenClassEvent.h"
#include "typedesc/core/descriptor/TDServices.h"
#include "typedesc/refnum/TDOMIdHandles.h"

namespace {

int32_t HasRegistration(int32_t table, uint32_t source, uint32_t type, uint32_t flags, uint32_t* ref) {
    return gEventOracle.IsEventRegistered(table, source, type, flags, ref) ? 1 : 0;
}

int32_t DispatchToOracle(EventPtr const& event, int32_t table) {
    return gEventOracle.DispatchEvent(event, table);
}

// Object-manager events name their object by its session (see
// AbstractEvent.h), and so do their registrations.
bool ObjectEventRegistered(int32_t kind, int32_t code, uint32_t session) {
    uint32_t ref = session;
    return gEventOracle.IsEventRegistered(0, static_cast<uint32_t>(kind), static_cast<uint32_t>(code), 0, &ref);
}

void PostGenClassEvent(EventPtr const& event) {
    gEventOracle.DispatchEvent(event, 0);
}

// The events of classes that are not generic carry no typed data.
MgErr FireObjectEvent(OMEvent* event, uint32_t session, TDROMId const& id, void*) {
    if (!event)
        return mgArgErr;
    auto const kind = static_cast<uint32_t>(id.GetRIDoKind());
    auto const code = static_cast<uint32_t>(event->Code());
    if (!ObjectEventRegistered(static_cast<int32_t>(kind), static_cast<int32_t>(code), session))
        return mgNoErr;
    GenClassEventD const record(MilliSecs(), kind, code, nullptr, session, TDRCluster(TDImpPtr()), session);
    EventPtr const fired(new (std::nothrow) GenClassEventFiredEvent(record));
    if (!fired)
        return mFullErr;
    gEventOracle.DispatchEvent(fired, 0);
    return mgNoErr;
}

MgErr FlushObjectEvents(uint32_t session, TDROMId const& id) {
    return gEventOracle.FlushPendingObjectEvents(static_cast<uint32_t>(id.GetRIDoKind()), session);
}

bool IsLiveUserEventOf(ZBContext* context, uint32_t refnum) {
    return IsUserEventRefnumOf(refnum, context) != 0;
}

}  // namespace

MgErr InstallEventServices() {
    gEventOracleHasRegistration.store(HasRegistration);
    gEventOracleDispatch.store(DispatchToOracle);
    GetTDServices().eventToEventTypeEnum = EventToEventTypeEnum;
    ObjMgrServices& om = GetObjMgrServices();
    om.eventRegistered = ObjectEventRegistered;
    om.postGenClassEvent = PostGenClassEvent;
    om.fireEvent = FireObjectEvent;
    om.flushPendingEvents = FlushObjectEvents;
    om.releaseSessionEvents = UnregisterSessionEvents;
    StartupStepHooks& steps = GetStartupStepHooks();
    steps.initEventOracle = [] { return gEventOracle.Init(); };
    steps.disposeEventOracle = [] { gEventOracle.Uninit(); };
    steps.initEventRefnumJars = InitEventRefnumJars;
    steps.disposeEventRefnumJars = DisposeEventRefnumJars;
    GetRefnumValidityHooks().userEvent.store(IsLiveUserEventOf);
    GetRefnumValidityHooks().dynEventReg.store(IsDynEventRegRefnum);
    static const GenCallbackSlot kSlots[] = {
        ZB_GEN_SLOT(719, EventNodeRTInit),
        ZB_GEN_SLOT(720, GetEventRTData),
        ZB_GEN_SLOT(721, EventNodeDoneProcessing),
        ZB_GEN_SLOT(757, GetPendingEventRTInfo),
        ZB_GEN_SLOT(758, DynEventAllocRegInfo),
        ZB_GEN_SLOT(759, DynEventCheckRegInfo),
        ZB_GEN_SLOT(760, DynEventFreeRegInfo),
        ZB_GEN_SLOT(761, DynEventRegister),
        ZB_GEN_SLOT(762, UserEventCreate),
        ZB_GEN_SLOT(763, UserEventDestroy),
        ZB_GEN_SLOT(764, UserEventPost),
        ZB_GEN_SLOT(786, DynEventAllocGUIDInfo),
        ZB_GEN_SLOT(787, EventToEventTypeEnum),
    };
    return InstallGenCallbackSlots(kSlots, sizeof kSlots / sizeof kSlots[0]);
}
