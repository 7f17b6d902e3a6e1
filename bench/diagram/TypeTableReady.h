// The memory zone and the built-in type table that the diagram benchmarks
// share, brought up once.
#pragma once

#include "BenchSupport.h"
#include "dotnet/DNTypeDescServices.h"
#include "typedesc/builtin/TDTable.h"
#include "typedesc/core/descriptor/TDServices.h"

inline bool TypeTableReady() {
    static bool const s_ready = [] {
        EnsureMemoryManager();
        if (IsTDTableAllocated())
            return true;
        TDServices const saved = GetTDServices();
        InstallDotNetTDServices();
        MgErr const err = InitTDTable();
        GetTDServices() = saved;
        return err == mgNoErr;
    }();
    return s_ready;
}
