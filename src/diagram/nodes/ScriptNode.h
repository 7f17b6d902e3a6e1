// The script node: the run-time table compiled code builds for each node and
// the three routines it calls to open a server instance, run the script with
// the node's variables, and close the instance.
#pragma once

#include <cstddef>
#include <cstdint>

#include "manager/app/ZBCodeABI.h"
#include "manager/report/MgErr.h"

class LinkObj;

inline constexpr uint32_t kScriptTableMagic = 0x53525442;  // "SRTB"

enum : MgErr {
    kScriptNoInstanceErr = 1046,
    kScriptInputErr = 1047,
    kScriptOutputErr = 1048,
    kScriptSetScriptErr = 1049,
    kScriptExecuteErr = 1050,
    kScriptNoServerErr = 1053,
    kScriptExecuteZeroErr = 1089
};

// One variable of the node.
struct ScriptVariable {
    int32_t dataOffset;  // of the datum in the data space
    int32_t typeIndex;   // of its type in the data space's map
    int32_t id;          // the server's name for it
    uint32_t flags;      // kScriptVarOutput, else an input
};
inline constexpr uint32_t kScriptVarOutput = 0x1;

// The node's table in its data space; the instance and the server are
// pointer-sized words, which the linker patches.
struct ScriptRunTable {
    uint32_t magic;
    uintptr_t instance;  // 0 when none
    LinkObj* server;     // the 'SFTB' object; null when not loaded
    int32_t scriptOffset;
    int32_t count;
    ScriptVariable vars[1];  // count of them
};

static_assert(sizeof(void*) != 4 || (offsetof(ScriptRunTable, instance) == 4 && offsetof(ScriptRunTable, server) == 8 &&
                                     offsetof(ScriptRunTable, vars) == 20),
              "compiled code lays the table out");
static_assert(sizeof(ScriptVariable) == 16, "compiled code lays the variables out");

extern "C" {

// Opens the server instance: after the configured open delay, zbsnInitNew(1)
// into the table. The instance (0 without a server).
uintptr_t ScriptNodeInitServer(ScriptRunTable* table);
// Hands the inputs and the script to the server, executes it and reads the
// outputs back; on failure sets the cluster (when given). 0 or the code.
MgErr ScriptNodeExec(DSHeader* ds, ScriptRunTable* table, ErrorIOClust* error);
// Closes the instance and clears it.
void ScriptNodeCleanup(ScriptRunTable* table);

}  // extern "C"
