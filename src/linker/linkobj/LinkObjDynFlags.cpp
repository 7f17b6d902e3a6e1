/*
 * Hands out single bits of a shared 64-bit word as marks for link objects. AllocDynFlag takes the
 * lowest free bit from a static pool, and a LinkObjDynFlags gathers several in its constructor and
 * returns them in its destructor. Both ways of freeing wipe the bits from objects first and only
 * then release them, so that a later holder does not meet old marks.
 */
#include "linker/base/LinkBuckets.h"
#include "linker/base/LinkGraphThread.h"
#include "linker/linkobj/LinkObj.h"
#include "linker/linkobj/LinkObjDynFlags.h"
#include "manager/report/DebugStream.h"

static const char _rcsid_[] = "";

uint64_t LinkObj::m_usedDynFlags = 0;
uint64_t LinkObj::m_persistentDynFlags = 0;
uint64_t LinkObj::m_transientDynFlags = 0;

uint64_t LinkObj::AllocDynFlag(int32_t kind) {
    AssertLinkGraphThread();
    uint64_t bit = kLinkObjFirstDynFlag;
    while (m_usedDynFlags & bit) {
        if (bit == kLinkObjLastDynFlag) {
            // Should the report return, no bit is handed out twice.
            DebugStream("linker/LinkObj", __LINE__, _rcsid_, kDAbort) << "used too many dynamic flags";
            return 0;
        }
        bit <<= 1;
    }
    m_usedDynFlags |= bit;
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

// Visits just the listed objects instead of walking the buckets, so marked must name every object
// that still carries the flags; one left out would show them to the next holder.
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

namespace {
uint64_t LowMask(int32_t count) {
    if (count <= 0)
        return 0;
    // A shift by 64 would be undefined, hence the separate full mask; a count of 3 gives 8 - 1 =
    // 0b111.
    return count >= 64 ? ~uint64_t{0} : (uint64_t{1} << count) - 1;
}
}  // namespace

LinkObjDynFlags::LinkObjDynFlags(int32_t count, int32_t kind) {
    uint64_t const mask = LowMask(count);
    Reserve(count, kind == kPersistent ? mask : 0, kind == kTransient ? mask : 0);
}

LinkObjDynFlags::LinkObjDynFlags(int32_t count, uint64_t persistentMask, uint64_t transientMask) {
    Reserve(count, persistentMask, transientMask);
}

LinkObjDynFlags::~LinkObjDynFlags() {
    if (m_set)
        LinkObj::FreeDynFlag(m_set);
}

void LinkObjDynFlags::Reserve(int32_t count, uint64_t persistentMask, uint64_t transientMask) {
    m_set = 0;
    if (count < 0) {
        DebugStream("linker/LinkObjDynFlags", __LINE__, _rcsid_, kDWarn) << "bad number of flags to reserve";
        return;
    }
    for (int32_t i = 0; i < count && i < 64; ++i) {
        uint64_t const bit = uint64_t{1} << i;
        bool const persistent = (persistentMask & bit) != 0;
        bool const transient = (transientMask & bit) != 0;
        if (persistent && transient)
            DebugStream("linker/LinkObjDynFlags", __LINE__, _rcsid_, kDWarnInternal)
                << "Persistent and transient bits both set. Persistence will trump transience.";
        // Persistence is tested first, so it wins when both masks name the bit; 2 enters neither
        // mask.
        m_set |= LinkObj::AllocDynFlag(persistent ? 1 : transient ? 0 : 2);
    }
}

uint64_t LinkObjDynFlags::Bit(int32_t n) const {
    if (n < 0 || n > 63)
        return 0;
    // The inner term keeps the lowest bit of a run: for 0b0111000 it is 0b0001000, which n = 1
    // shifts to 0b0010000. The outer mask gives 0 when n lies past the end of the run.
    return m_set & ((m_set & ~(m_set << 1)) << n);
}
