/*
 * Tests one-word holders, makes and checks 16-byte identifiers, and resizes handles kept in a
 * caller's variable. HandleReplaceBytes grows through HandleVarSetSize, which may create the
 * handle. Since resizing can move the data, addresses are taken again through Data after each size
 * change.
 */
#include "manager/text/SharedRoutines.h"

#include <cstring>
#include <limits>

#include "manager/text/SupportRoutines.h"

namespace {

constexpr int kGuidSize = 16;

uint8_t* Data(DSHandle h) { return static_cast<uint8_t*>(static_cast<void*>(*h)); }

}  // namespace

extern "C" {

int32_t HolderIsSet(void* const* holder) { return holder && *holder ? 1 : 0; }

void GuidNewRandom(uint8_t* out) {
    if (!out)
        return;
    double random;
    RandomGen(&random);
    std::memset(out, 0, kGuidSize / 2);
    std::memcpy(out + kGuidSize / 2, &random, sizeof random);
}

int32_t GuidIsNull(uint8_t const* id) {
    if (!id)
        return 1;
    for (int i = 0; i < kGuidSize; ++i)
        if (id[i])
            return 0;
    return 1;
}

MgErr GuidFromString(char const* text, uint8_t* out) {
    if (!text)
        return mgArgErr;
    return out ? mgNotSupported : mgNoErr;
}

MgErr GuidToString(uint8_t const*, char* text) {
    if (!text)
        return mgNoErr;
    *text = 0;
    return mgNotSupported;
}

MgErr HandleVarSetSize(DSHandle* var, uint32_t size) {
    if (!var)
        return mgArgErr;
    if (size == 0) {
        DSDisposeHandle(*var);
        *var = nullptr;
        return mgNoErr;
    }
    if (!*var) {
        *var = DSNewHandle(size);
        return *var ? mgNoErr : mFullErr;
    }
    return DSSetHandleSize(*var, size);
}

MgErr HandleReplaceBytes(DSHandle* var, uint8_t** cursor, uint32_t oldCount, uint32_t newCount) {
    // Equal counts succeed before the arguments are even looked at.
    if (oldCount == newCount)
        return mgNoErr;
    if (!var || !cursor)
        return mgArgErr;

    // With a null variable both stay 0 and the cursor's value is ignored, so only an oldCount of 0
    // passes.
    uint32_t size = 0;
    uint32_t offset = 0;
    if (*var) {
        size = uint32_t(DSGetHandleSize(*var));
        uintptr_t const base = uintptr_t(Data(*var));
        uintptr_t const at = uintptr_t(*cursor);
        if (at < base || at - base > size)
            return mgArgErr;
        offset = uint32_t(at - base);
    }
    if (oldCount > size - offset)
        return mgArgErr;

    // Growing comes before the move and shrinking after it, or the tail would not fit or would be
    // cut off. Replacing 2 bytes by 5 at offset 4 of 10 resizes to 13, then moves 4 bytes from 6
    // to 9.
    if (newCount > oldCount) {
        uint32_t const growth = newCount - oldCount;
        if (growth > uint32_t(std::numeric_limits<int32_t>::max()) - size)
            return mFullErr;
        if (MgErr const err = HandleVarSetSize(var, size + growth))
            return err;
    }
    if (uint32_t const tail = size - offset - oldCount)
        MoveBlock(Data(*var) + offset + oldCount, Data(*var) + offset + newCount, tail);
    MgErr err = mgNoErr;
    // Resized directly, because HandleVarSetSize would dispose of the handle at size 0 and leave
    // no data for the cursor.
    if (newCount < oldCount)
        err = DSSetHandleSize(*var, size - (oldCount - newCount));
    *cursor = Data(*var) + offset;
    return err;
}

}  // extern "C"
