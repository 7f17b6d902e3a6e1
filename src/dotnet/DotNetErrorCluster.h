// The error cluster of .NET nodes. Error clusters are filled by the run-time
// primitives, a layer above this one, which installs its setter and its
// reader of source names at start-up.
#pragma once

#include <cstdint>

#include "manager/app/ZBCodeABI.h"
#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"
#include "manager/text/ZbString.h"

// The source kind of a C-string source.
inline constexpr int32_t kErrorSourceCStr = 52;

// Fills a cluster: status, code and a source of the kind given, with the call
// chain of the data space.
using SetErrorIOClustProc = MgErr (*)(ErrorIOClust* cluster, int32_t status, int32_t code, int32_t sourceKind,
                                      void const* source, DSHeader* ds);
// Reads a name of the engine's resource file into a 256-byte Pascal string;
// which 1 reads string `index` of the string list `listId`.
using GetDiagramNameStringProc = MgErr (*)(int32_t listId, int32_t index, PStr buffer, int32_t which);

struct DotNetErrorClusterServices {
    SetErrorIOClustProc setErrorIOClust;
    GetDiagramNameStringProc getDiagramNameString;
};

void SetDotNetErrorClusterServices(DotNetErrorClusterServices services);

// A cluster that already names a source keeps it; otherwise the source is
// string 1 of the string list. The result is the setter's, 53 while none is
// installed.
MgErr DotNetSetErrorIOClust(ErrorIOClust* cluster, int status, int code, int listId, DSHeader* ds);
