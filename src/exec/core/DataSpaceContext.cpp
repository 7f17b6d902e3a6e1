/*
 * Looks up the context through the data space's VI, giving null without a header.
 */
#include "exec/core/DataSpaceContext.h"

#include "exec/core/DataSpace.h"
#include "exec/core/ExecVIServices.h"

ZBContext* DataSpaceContext(DataSpace* ds) {
    return ds && ds->Header() ? ExecVIContext(ds->VI()) : nullptr;
}
