/*
 * Allocates, replaces and frees the three name blocks, with the first name standing in for a
 * missing second or third.
 */
#include "objmgr/core/OMName.h"

#include <cstring>

#include "manager/memory/MemoryManager.h"

OMName::OMName(ConstPStr a, ConstPStr b, ConstPStr c) {
    MgErr err = a ? SetFirst(a) : mgNoErr;
    if (!err && (b || a))
        err = SetSecond(b ? b : a);
    if (!err && (c || a))
        err = SetThird(c ? c : a);
    // The destructor does not run when a constructor throws, so the names already made are freed
    // here.
    if (err) {
        FreeAll();
        throw static_cast<int>(mFullErr);
    }
}

OMName::~OMName() {
    FreeAll();
}

void OMName::FreeAll() {
    for (PStr* slot : {&m_first, &m_second, &m_third}) {
        DSDisposePtr(*slot);
        *slot = nullptr;
    }
}

MgErr OMName::Set(PStr* slot, ConstPStr s) {
    if (!slot || !s)
        return mgArgErr;
    // The old block goes first, so s must not point into it.
    DSDisposePtr(*slot);
    *slot = DSNewPtr(static_cast<uint32_t>(s[0]) + 1);
    if (!*slot)
        return mFullErr;
    std::memcpy(*slot, s, static_cast<size_t>(s[0]) + 1);
    return mgNoErr;
}
