/*
 * Derives the panel flags of a data space from its header, its DCOs and the configuration.
 * DSAttachFrontPanel changes the inputs and then calls DSRecomputePanelFlags, which can also run
 * alone after some other input has changed.
 */
#include "exec/dataspace/PanelFlags.h"

#include "exec/dataspace/DCOAccess.h"
#include "exec/dataspace/DataSpace.h"
#include "exec/sched/ExecRunServices.h"
#include "exec/sched/ExecVIServices.h"
#include "manager/report/MGConfigSettings.h"

namespace {

// The setting that asks for anxious deallocation.
constexpr int kAnxiousSetting = 39;
constexpr uint8_t kNeedsService = 0x01;
constexpr uint8_t kDeallocOption = 0x01;
// Flag words 1 and 3 of VIs whose panel is served without being attached.
constexpr uint32_t kPanelFlag = 0x40000;
constexpr uint32_t kPanelFlag3 = 0x1;

}  // namespace

void DSRecomputePanelFlags(DataSpace* ds) {
    DSHeader* const h = ds ? ds->Header() : nullptr;
    if (!h)
        return;
    bool active = h->panelActivity[0] || h->panelActivity[1] || h->panelActivity[2] ||
                  (h->tableA && h->debugFlags) || h->list1Used;
    // The DCOs are searched only when the header alone gives no activity, and the search ends at
    // the first active one.
    for (int32_t i = 0, n = DCOCount(h); i < n && !active; ++i)
        active = DCOAt(h, i)->panelActive != 0;
    h->panelActive = active ? 1 : 0;
    uint32_t const* const entry1 = TableAEntry(h, 1);
    // Entry 1 starts at byte 4 of table A, so its byte 3 is the table's byte 7. The entry may be
    // null and then asks for nothing.
    bool const service = (h->panelOptions & kDeallocOption) || h->deallocWanted ||
                         gMGConfigSettings[kAnxiousSetting] || (entry1 && WordByte(*entry1, 3));
    // Just bit 0x1 changes: 0x06 becomes 0x07 when service is needed, and 0x07 goes back to 0x06
    // when it is not.
    h->panelService = static_cast<uint8_t>(service ? (h->panelService | kNeedsService)
                                                   : (h->panelService & ~kNeedsService));
}

void DSAttachFrontPanel(DataSpace* ds, void* panel, int32_t mode, int32_t flag) {
    DSHeader* const h = ds ? ds->Header() : nullptr;
    if (!h)
        return;
    CallRunHook(gExecRunHooks.rebindDCOs, ds, panel, mode);
    h->frontPanel = panel;
    VirtualInstrument* const vi = ds->VI();
    bool served = true;
    if (!panel) {
        // For a clone the caller's flag decides alone; its VI's flag words and the hook are not
        // asked.
        if (ExecVIFlags3(vi) & kVIFlag3Clone)
            served = flag != 0;
        else
            served = (ExecVIFlags(vi) & kPanelFlag) || (ExecVIFlags3(vi) & kPanelFlag3) ||
                     AskRunHook(gExecRunHooks.fppKeepsPanel, false, vi);
    }
    // Bytes 32 and 33.
    h->startedFromTop = h->panelActivity[0] = served ? 1 : 0;
    // Must come last, because it reads the panelActivity[0] just stored: a served data space also
    // ends up with panelActive 1.
    DSRecomputePanelFlags(ds);
}
