#include "exec/core/PanelFlags.h"

#include "exec/core/DCOAccess.h"
#include "exec/core/DataSpace.h"
#include "manager/report/MGConfigSettings.h"

namespace {

// The setting that asks for anxious deallocation.
constexpr int kAnxiousSetting = 39;
constexpr uint8_t kNeedsService = 0x01;
constexpr uint8_t kDeallocOption = 0x01;

}  // namespace

void DSRecomputePanelFlags(DataSpace* ds) {
    DSHeader* const h = ds ? ds->Header() : nullptr;
    if (!h)
        return;
    bool active = h->panelActivity[0] || h->panelActivity[1] || h->panelActivity[2] ||
                  (h->tableA && h->debugFlags) || h->list1Used;
    for (int32_t i = 0, n = DCOCount(h); i < n && !active; ++i)
        active = DCOAt(h, i)->panelActive != 0;
    h->panelActive = active ? 1 : 0;
    uint32_t const* const entry1 = TableAEntry(h, 1);
    bool const service = (h->panelOptions & kDeallocOption) || h->deallocWanted ||
                         gMGConfigSettings[kAnxiousSetting] || (entry1 && WordByte(*entry1, 3));
    h->panelService = static_cast<uint8_t>(service ? (h->panelService | kNeedsService)
                                                   : (h->panelService & ~kNeedsService));
}
