/*
 * Reads the size of a flat descriptor from its 16-bit size word. When that word is 0xFFFF, SizeAt
 * adds up the elements of the cluster, calling itself for each. A failure travels back through
 * err, and TDMapSize then stores 0.
 */
#include "data/core/TDMapSize.h"

#include "data/core/DataSources.h"
#include "manager/numeric/ByteOrder.h"
#include "manager/report/DebugStream.h"
#include "typedesc/core/flat/TDNesting.h"

static const char _rcsid_[] = "";

namespace {

constexpr uint32_t kOversize = 0xFFFF;
constexpr uint8_t kClusterCode = 0x50;
constexpr uint32_t kClusterEltsOffset = 6;

uint32_t U16At(uint8_t const* p) {
    return static_cast<uint16_t>(GetAWord(p));
}

// The size of the descriptor at offset at of the avail bytes, 0 after a
// failure (*err set).
uint32_t SizeAt(uint8_t const* p, uint32_t avail, uint32_t at, uint32_t depth, MgErr* err) {
    // at > avail is tested first because avail - at is unsigned and would wrap.
    if (depth > kMaxNestingDepth || at > avail || avail - at < 4) {
        *err = mCorruptErr;
        return 0;
    }
    uint32_t const word = U16At(p + at);
    if (word != kOversize)
        return word;
    if (p[at + 3] != kClusterCode) {
        DebugStream(kDataTypeSource, __LINE__, _rcsid_, kDWarnInternal)
            << "TDMap Handle doesn't appear to be a cluster!";
        *err = mgArgErr;
        return 0;
    }
    if (avail - at < kClusterEltsOffset) {
        *err = mCorruptErr;
        return 0;
    }
    uint32_t const count = U16At(p + at + 4);
    // Two elements of 8 and 12 bytes give 6 + 8 + 12 = 26.
    uint64_t total = kClusterEltsOffset;
    for (uint32_t i = 0; i < count && !*err; ++i) {
        uint32_t const elt = SizeAt(p, avail, static_cast<uint32_t>(at + total), depth + 1, err);
        // An element has at least the 4 bytes SizeAt reads first. A failed nested call also
        // returns 0, and its own error, such as mgArgErr, is kept.
        if (elt < 4)
            *err = *err ? *err : mCorruptErr;
        total += elt;
        if (at + total > avail)
            *err = *err ? *err : mCorruptErr;
    }
    if (*err)
        return 0;
    return static_cast<uint32_t>(total);
}

}  // namespace

MgErr TDMapSize(UHandle flat, uint32_t* size) {
    if (!size)
        return mgArgErr;
    *size = 0;
    if (!flat || !*flat)
        return mgArgErr;
    MgErr err = mgNoErr;
    uint32_t const n = SizeAt(*flat, static_cast<uint32_t>(DSGetHandleSize(flat)), 0, 0, &err);
    *size = err ? 0 : n;
    return err;
}
