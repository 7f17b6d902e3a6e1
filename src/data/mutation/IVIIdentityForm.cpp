/*
 * Measures an identity body and rewrites it between its two forms in the same buffer.
 * MutateIVIOMId skips the kind word, checks the body against the bytes in use, and lets
 * ConvertIVIBody grow it into the rest of the room.
 */
#include "data/mutation/IVIIdentityForm.h"

#include "manager/memory/MemoryManager.h"
#include "manager/numeric/ByteOrder.h"

namespace {

constexpr int32_t kIVIKind = 15;
constexpr MgErr kBadForm = mCorruptErr;

uint32_t PadToEven(uint32_t n) {
    return (n + 1u) & ~1u;
}

}  // namespace

int32_t IVIBodyLength(uint8_t const* body, uint32_t avail, bool currentForm) {
    if (!body || avail < (currentForm ? 2u : 1u))
        return -1;
    uint32_t length;
    if (currentForm) {
        uint32_t const n = body[1];
        if (body[0] != n + 2)
            return -1;
        // A 2-letter name takes 4, 2, two letters and a zero: 5 bytes, padded to 6. The older form
        // takes 3, padded to 4.
        length = PadToEven(n + 3);
    } else {
        length = PadToEven(body[0] + 1u);
    }
    return length <= avail ? static_cast<int32_t>(length) : -1;
}

MgErr ConvertIVIBody(uint8_t* body, uint32_t room, bool toPrevious) {
    int32_t const length = IVIBodyLength(body, room, toPrevious);
    if (length < 0)
        return kBadForm;
    int32_t const grown = length + (toPrevious ? -kIVIFormGrowth : kIVIFormGrowth);
    uint32_t const target = static_cast<uint32_t>(grown);
    if (grown < 0 || target > room)
        return kBadForm;
    uint8_t name[256];
    uint32_t const n = body[toPrevious ? 1 : 0];
    // The name is set aside first, since both forms share the buffer and the clearing below would
    // erase it. Clearing also supplies the closing zero and the padding.
    MoveBlock(body + (toPrevious ? 2 : 1), name, n);
    ClearMem(body, target);
    uint8_t* p = body;
    if (!toPrevious)
        *p++ = static_cast<uint8_t>(n + 2);
    *p++ = static_cast<uint8_t>(n);
    MoveBlock(name, p, n);
    return mgNoErr;
}

MgErr MutateIVIOMId(uint8_t* id, uint32_t room, uint32_t used, int32_t toPrevious) {
    if (!id || used < 2 || used > room)
        return mgArgErr;
    uint32_t const bodyRoom = room - 2;
    // Measured against the used bytes, not the room, so leftover bytes cannot pass for part of the
    // body.
    int32_t const length = IVIBodyLength(id + 2, used - 2, toPrevious != 0);
    if (length < 0)
        return kBadForm;
    if (MgErr err = ConvertIVIBody(id + 2, bodyRoom, toPrevious != 0))
        return err;
    if (!toPrevious)
        SetAWord(id, kIVIKind);
    return mgNoErr;
}
