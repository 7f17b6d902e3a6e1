#include "exec/core/VIDebugHooks.h"

namespace {

constexpr int32_t kHiliteWords = 3;

}  // namespace

int32_t RunStartPanelTest(DSHeader*) {
    return 0;
}

int32_t RunEndPanelTest(DSHeader*) {
    return 1;
}

int32_t SingleNodeExec(QElement*, int32_t, int32_t, int32_t, int32_t, int32_t) {
    return 0;
}

uint32_t* HiliteEntry(QElement* element) {
    DSHeader* const ds = element ? element->ds : nullptr;
    if (!ds || !ds->highlightTable || element->index < 0 || element->index > ds->cloneCount + 2)
        return nullptr;
    return ds->highlightTable + kHiliteWords * element->index;
}
