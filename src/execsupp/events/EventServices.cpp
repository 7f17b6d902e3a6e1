#include "execsupp/events/EventServices.h"

#include "execsupp/events/EventTypeMap.h"
#include "manager/app/GenCallbackSlots.h"
#include "typedesc/core/descriptor/TDServices.h"

MgErr InstallEventServices() {
    GetTDServices().eventToEventTypeEnum = EventToEventTypeEnum;
    static const GenCallbackSlot kSlots[] = {
        ZB_GEN_SLOT(787, EventToEventTypeEnum),
    };
    return InstallGenCallbackSlots(kSlots, sizeof kSlots / sizeof kSlots[0]);
}
