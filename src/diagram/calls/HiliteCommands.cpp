/*
 * Carries out commands that arrive with a data space and plain numbers: each turns the data space
 * into its header, does nothing if there is none, and passes the work on. The list commands hold
 * the data space's rights while they change the highlight list.
 */
#include "diagram/calls/HiliteCommands.h"

#include "diagram/calls/CallerQueries.h"
#include "exec/code/VIDebugHooks.h"
#include "exec/code/VIRunSteps.h"
#include "exec/dataspace/DataSpace.h"

namespace {

constexpr int32_t kTopElementIndex = 1;
constexpr int32_t kEntryElementIndex = 2;
constexpr int32_t kFirstCloneIndex = 3;

QElement* ElementOfIndex(DSHeader* h, int32_t index) {
    if (index == kTopElementIndex)
        return &h->topElement;
    if (index == kEntryElementIndex)
        return &h->viEntry.element;
    // Clones are numbered from 3: with a cloneCount of 4, index 3 is clones[0], index 6 is
    // clones[3] and index 7 gives null. Zero and negative indexes give null too.
    if (index >= kFirstCloneIndex && h->clones && int64_t{index} - kFirstCloneIndex < h->cloneCount)
        return &h->clones[index - kFirstCloneIndex];
    return nullptr;
}

DSHeader* HeaderOf(DataSpace* ds) {
    return ds ? ds->Header() : nullptr;
}

}  // namespace

void RemoveFromHiliteList(DataSpace* ds, int32_t qeIndex) {
    DSHeader* const h = HeaderOf(ds);
    if (!h)
        return;
    // Taken before the index is looked up, so that finding the element and removing it happen
    // under one hold.
    DSRightsHold rights(h);
    if (QElement* const element = ElementOfIndex(h, qeIndex))
        HiliteRemove(h, element);
}

void DisposeHiliteList(DataSpace* ds) {
    DSHeader* const h = HeaderOf(ds);
    if (!h)
        return;
    DSRightsHold rights(h);
    HiliteFree(h);
}

void SetPTabCallFlags(DataSpace* ds, int32_t key, uint32_t flags) {
    SetDSParamTableFlags(HeaderOf(ds), static_cast<uint32_t>(key), flags);
}
