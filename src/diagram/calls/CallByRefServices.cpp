#include "diagram/calls/CallByRefServices.h"

#include <iterator>

#include "diagram/calls/CBRPrepareCall.h"
#include "manager/app/GenCallbackSlots.h"

MgErr InstallCallByRefServices() {
    static const GenCallbackSlot kSlots[] = {
        ZB_GEN_SLOT(647, CBRPrepareCall),
    };
    return InstallGenCallbackSlots(kSlots, std::size(kSlots));
}
