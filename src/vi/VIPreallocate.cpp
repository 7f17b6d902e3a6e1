/*
 * Decides preallocation from the broadest setting down to the VI's own target. The off switch
 * outranks the override: with preallocate 0 and the override 1 the answer is false. The override
 * is tested before the VI, so it answers true even for a null one.
 */
#include "vi/VIPreallocate.h"

#include "context/app/ZBContext.h"
#include "context/target/ZBTarget.h"
#include "manager/config/ZBConfigSettings.h"
#include "vi/VirtualInstrument.h"

bool VIPreallocateEnabled(VirtualInstrument const* vi) {
    if (gZBConfigSettings.preallocate == 0)
        return false;
    if (gZBConfigSettings.preallocateOverride != 0)
        return true;
    ZBContext const* const context = vi ? vi->Identity().GetContext() : nullptr;
    ZBTarget* const target = context ? context->GetZBTarget() : nullptr;
    return target && target->PreallocateEnabled() != 0;
}

bool VIPreallocateFlag(VirtualInstrument const* vi) {
    return vi && (vi->GetVIFlags() & VirtualInstrument::kPreallocateFlag) != 0;
}
