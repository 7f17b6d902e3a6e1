#include "exec/dataspace/DataSpaceContext.h"

#include "exec/dataspace/DataSpace.h"
#include "exec/sched/ExecVIServices.h"

ZBContext* DataSpaceContext(DataSpace* ds) {
    return ds && ds->Header() ? ExecVIContext(ds->VI()) : nullptr;
}
