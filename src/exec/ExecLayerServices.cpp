#include "exec/ExecLayerServices.h"

#include "data/core/CopyData.h"
#include "data/core/NestedArrayElt.h"
#include "exec/dataspace/CleanupTable.h"
#include "exec/dataspace/ExecContexts.h"
#include "exec/diag/TraceTool.h"
#include "exec/diag/VIProfiler.h"
#include "manager/app/ZBCodeABI.h"

namespace {

// The handle's block is a data-space header.
DSTM const* DataSpaceTypeMap(UHandle dataSpace) {
    auto const* const header = dataSpace ? reinterpret_cast<DSHeader const*>(*dataSpace) : nullptr;
    return header ? static_cast<DSTM const*>(header->typeMap) : nullptr;
}

}  // namespace

void InstallExecLayerServices() {
    SetCurrentVIContextProc(GetCurrentExecutingVIContext);
    SetDataSpaceTypeMap(DataSpaceTypeMap);
    InstallCleanupProcHook();
    InstallTraceToolHooks();
    InstallProfilerHooks();
}
