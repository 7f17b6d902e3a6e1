#include "exec/core/DataSpaceContext.h"

// No data space has a VI yet.
ZBContext* DataSpaceContext(DataSpace*) {
    return nullptr;
}
