/*
 * Defines the shared state record and reads the nesting level afresh on each call.
 */
#include "editor/base/AppState.h"

#include "exec/sched/ExecAtomics.h"
#include "exec/sched/ExecSystemTables.h"

AppState gState;

int32_t CallInstrNesting() {
    return static_cast<int32_t>(RelaxedLoad(GetExecSystemTables().internals[5]));
}
