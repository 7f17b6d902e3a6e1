/*
 * Defines the shared application state and reads the call nesting from the execution system's
 * internals.
 */
#include "editor/AppState.h"

#include "exec/core/ExecAtomics.h"
#include "exec/core/ExecSystemTables.h"

AppState gState;

int32_t CallInstrNesting() {
    return static_cast<int32_t>(RelaxedLoad(GetExecSystemTables().internals[5]));
}
