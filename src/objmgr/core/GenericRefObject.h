// The record of a refnum of a generic refnum kind in the run-time refnum
// registry, whose address is the refnum value: what the object managers read
// of it (the registry itself lives with the run-time primitives).
#pragma once

#include <cstdint>

#include "manager/report/LStr.h"
#include "typedesc/refnum/TDOMIdHandles.h"

class ZBContext;

struct GenericRefObject {
    LStrHandle name = nullptr;
    int32_t kind = 5;
    // The library's session word, null without a session.
    uint32_t* session = nullptr;
    LStrHandle className = nullptr;
    TDROMId objectId;
    int32_t cachedFlatSize = 0;
    LStrHandle keptData = nullptr;
    ZBContext* context = nullptr;
};
