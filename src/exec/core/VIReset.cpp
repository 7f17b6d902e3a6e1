#include "exec/core/VIReset.h"

extern "C" int32_t RemQEVIEntry(QElement*, VIEntry*) {
    return 0;
}
