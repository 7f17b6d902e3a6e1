// The property and method requests of the VI server as target references
// receive them: a refnum, the class id, the entries with their data
// locations, and the error the request records. Built by the VI server's
// property and invoke nodes and its TCP requests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "manager/memory/MemoryManager.h"
#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"

// Built-in type indices of the values the entries carry.
enum : int32_t {
    kBuiltinVoid = 0,
    kBuiltinInt32 = 3,
    kBuiltinString = 15,
    kBuiltinBoolean = 16,
    kBuiltinPath = 31,
    kBuiltinAppRef = 73,
    kBuiltinPathArray = 103,
    kBuiltinVariant = 279
};

struct PropMethOptions {
    uint32_t flags = 0;
};

// One value of a request: where its datum lives (null: not wanted) and its
// type; an output is discarded when the request fails.
struct RequestValue {
    void* data = nullptr;
    int32_t typeIndex = kBuiltinVoid;
    bool output = false;
};

struct VIRefAttrEntry {
    uint32_t selector = 0;
    RequestValue value;
};

struct VIRefAttrPB {
    uint32_t refnum = 0;
    int32_t classID = 0;
    std::vector<VIRefAttrEntry> attrs;
    MgErr error = 0;
    int32_t errorPosition = 0;  // from 1; 0 while none failed
    LStr** errorText = nullptr;
    MgErr* errorCode = nullptr;
};

struct VIRefMethPB {
    uint32_t refnum = 0;
    int32_t classID = 0;
    uint32_t selector = 0;
    // Entry 0 is the return value, the parameters follow.
    std::vector<RequestValue> params;
    LStr** errorText = nullptr;
    MgErr* errorCode = nullptr;
};

struct Path_t;

// A one-dimensional array of paths (HandleArray.h).
int32_t PathArrayCount(UHandle array);
Path_t** PathArrayElement(UHandle array, int32_t index);
// Makes or resizes the array (a failure keeps what it held) and stores the
// paths, which it takes: 2 when memory runs out (the paths are then freed).
MgErr SetPathArray(UHandle* array, std::vector<Path_t**> const& paths);
// Frees the paths and the array; the variable becomes null.
void DisposePathArray(UHandle* array);

// Frees the outputs from entry first on and clears their data.
void DiscardRequestOutputs(std::vector<VIRefAttrEntry>& entries, std::size_t first);
void DiscardRequestOutputs(std::vector<RequestValue>& values, std::size_t first);
