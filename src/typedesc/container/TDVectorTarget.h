// What converting a cluster into a one-dimensional array of variable size
// asks of the array kind: whether a type is such an array, and the sizing of
// its datum (a handle variable) for n elements, the kind's
// SetArraySizeFromTDPtr with one dimension. The array kind installs it when
// it registers; until then no type is taken for such an array, and a cluster
// converted into one is refused as into any type other than a cluster.
#pragma once

#include <cstdint>

#include "manager/memory/MemoryManager.h"
#include "manager/report/MgErr.h"

class TDImp;

struct TDVectorTarget {
    bool (*isVariableVector)(TDImp const* td);
    MgErr (*setArraySize)(TDImp const* td, DSHandle* handleVar, int32_t n);
};

// The installed target, or null; installing null removes it.
TDVectorTarget const* GetTDVectorTarget();
void SetTDVectorTarget(TDVectorTarget const* target);
