#include "exec/code/NodeDebugFlags.h"

#include "exec/code/VIRunSteps.h"
#include "exec/dataspace/DCOAccess.h"
#include "exec/dataspace/DataSpace.h"
#include "exec/dataspace/PanelFlags.h"

void SetDSNodeDebugFlags(DSHeader* ds, int32_t node, uint8_t flags, int32_t set) {
    if (!ds || !ds->tableA)
        return;
    int64_t const first = node == -1 ? 1 : node;
    int64_t const last = node == -1 ? int64_t{ds->tableACount} - 1 : node;
    if (first <= 0 || last >= ds->tableACount)
        return;
    {
        DSRightsHold rights(ds);
        for (int64_t i = first; i <= last; ++i)
            if (uint32_t* const entry = TableAEntry(ds, i))
                *entry = set ? *entry | flags : *entry & ~uint32_t{flags};
    }
    if (first == 1)
        DSRecomputePanelFlags(DataSpaceOf(ds));
}
