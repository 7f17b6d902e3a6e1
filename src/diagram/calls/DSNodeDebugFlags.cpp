/*
 * Changes a node's debug flags in one data space, tells the remote-debug hook first, and repeats
 * the whole step for the data blocks of the VI's clones when the flag is a shared one.
 */
#include "diagram/calls/DSNodeDebugFlags.h"

#include "diagram/calls/DebugNotices.h"
#include "exec/code/NodeDebugFlags.h"
#include "exec/dataspace/DataSpace.h"
#include "vi/VirtualInstrument.h"

namespace {

constexpr uint8_t kCloneSharedFlagA = 0x08;
constexpr uint8_t kCloneSharedFlagB = 0x10;

}  // namespace

void SetDSNodeDebugFlagsOfVI(DSHeader* ds, int32_t node, uint8_t flags, int32_t set) {
    if (!ds)
        return;
    if (auto const notice = gDiagramDebugHooks.rdNodeFlagNotice.load())
        notice(ds->uniqueId, node, flags, set);
    SetDSNodeDebugFlags(ds, node, flags, set);
    auto* const vi = static_cast<VirtualInstrument*>(ds->vi);
    // Compared for equality, not by bit: 0x08 or 0x10 alone is passed on to the clones, but 0x18
    // changes this data space only.
    if (!vi || (flags != kCloneSharedFlagA && flags != kCloneSharedFlagB) || !vi->HasClones())
        return;
    VIList const* const clones = vi->Clones();
    // Empty list places and clones without a data block are skipped.
    for (int32_t i = 0; clones && i < clones->Size(); ++i)
        if (DataSpace* const block = (*clones)[i] ? (*clones)[i]->GetDataBlock() : nullptr)
            SetDSNodeDebugFlagsOfVI(block->Header(), node, flags, set);  // a clone has none
}
