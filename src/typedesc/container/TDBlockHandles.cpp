/*
 * Forwards size and count edits to the held descriptor, refusing a null handle before touching it.
 */
#include "typedesc/container/TDBlockHandles.h"

MgErr TDWSizedBlock::SetSize(uint32_t size) {
    if (!Imp())
        return bogusError;
    Imp()->SetSize(size);
    return mgNoErr;
}

MgErr TDWRepeatedBlockBase::SetCount(uint32_t count) {
    if (!Imp())
        return bogusError;
    Imp()->SetCount(count);
    return mgNoErr;
}
