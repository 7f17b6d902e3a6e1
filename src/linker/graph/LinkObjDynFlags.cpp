/*
 * Hands out single bits of the link objects' dynamic flag word at run time and takes them back.
 * One mask records the bits in use, and two more sort them by the kind given at allocation.
 * Freeing clears the bit in the objects before releasing it, so that its next holder does not find
 * old marks.
 */
#include "linker/base/LinkBuckets.h"
#include "linker/base/LinkGraphThread.h"
#include "linker/graph/LinkObj.h"
#include "manager/report/DebugStream.h"

static const char _rcsid_[] = "";

uint64_t LinkObj::m_usedDynFlags = 0;
uint64_t LinkObj::m_persistentDynFlags = 0;
uint64_t LinkObj::m_transientDynFlags = 0;

uint64_t LinkObj::AllocDynFlag(int32_t kind) {
    AssertLinkGraphThread();
    uint64_t bit = kLinkObjFirstDynFlag;
    // Finds the lowest free bit: with the first two in use, the loop shifts twice and the third is
    // handed out.
    while (m_usedDynFlags & bit) {
        if (bit == kLinkObjLastDynFlag) {
            // Should the report return, no bit is handed out twice.
            DebugStream("linker/LinkObj", __LINE__, _rcsid_, kDAbort) << "used too many dynamic flags";
            return 0;
        }
        bit <<= 1;
    }
    m_usedDynFlags |= bit;
    // Another kind leaves the bit in neither mask, though it still counts as used.
    if (kind == 1)
        m_persistentDynFlags |= bit;
    else if (kind == 0)
        m_transientDynFlags |= bit;
    return bit;
}

void LinkObj::FreeDynFlag(uint64_t flags) {
    ClearDynFlagsInAll(flags);
    ReleaseDynFlag(flags);
}

// The span must name every object that carries the flags, since no other object is cleared before
// the bits can be handed out again.
void LinkObj::FreeDynFlagIn(uint64_t flags, std::span<LinkObj* const> marked) {
    for (LinkObj* obj : marked)
        if (obj)
            obj->m_dynFlags &= ~flags;
    ReleaseDynFlag(flags);
}

void LinkObj::ReleaseDynFlag(uint64_t flags) {
    m_usedDynFlags &= ~flags;
    m_persistentDynFlags &= ~flags;
    m_transientDynFlags &= ~flags;
}

void LinkObj::ClearDynFlagsInAll(uint64_t flags) {
    if (!gBuckets)
        return;
    AssertLinkGraphThread();
    for (int32_t b = 0; b < kLinkBucketCount; ++b)
        for (LinkObj* obj : gBuckets[b].objects)
            obj->m_dynFlags &= ~flags;
}
