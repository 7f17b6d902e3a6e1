#include "typedesc/TDCompare.h"

#include "typedesc/TD.h"

int32_t CmpTDs(TDImp const* a, TDImp const* b, int32_t options) {
    // The kind comparison alone.
    return a->CmpTD(b, options);
}
