/* The shared records as C code sees them. */
#include "manager/app/ZBCodeABI.h"

#include <stddef.h>

/* Returns the record sizes and offsets as the C compiler computes them, selected by number. The
   numbers must match the order of the array in the C++ test; an unknown number gives 0. */
size_t ZBCodeABISizeFromC(int which) {
    switch (which) {
    case 0: return sizeof(ExecContext);
    case 1: return sizeof(QElement);
    case 2: return sizeof(VIEntry);
    case 3: return sizeof(struct DSHeader);
    case 4: return sizeof(DSInfo);
    case 5: return sizeof(DCORecord);
    case 6: return sizeof(FakeHandle);
    case 7: return offsetof(struct DSHeader, topElement);
    case 8: return offsetof(struct DSHeader, typeMap);
    case 9: return offsetof(ExecContext, yieldCountdown);
    default: return 0;
    }
}

uint32_t ZBCodeABITagFromC(void) {
    return kVIEntryTag;
}
