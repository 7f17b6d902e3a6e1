/*
 * Decodes the index of held instance VIs from raw resource bytes, checking the stored count
 * against the size before reading any number; ReadInstanceVIIndex fetches the resource and hands
 * its bytes on.
 */
#include "panel/load/InstanceVIIndex.h"

#include <cstring>
#include <new>

#include "manager/numeric/ByteOrder.h"
#include "panel/load/VIResourceBytes.h"

MgErr ParseInstanceVIIndex(uint8_t const* bytes, uint32_t size, InstanceVIIndex* out) {
    // An early failure leaves an empty index, not old contents.
    out->numbers.clear();
    out->ownerName[0] = 0;
    if (size < kInstanceIndexNameField + 4)
        return kShortResourceErr;
    int32_t const count = GetALong(bytes + kInstanceIndexNameField);
    // The size check above keeps this from wrapping. 268 bytes leave room for (268 - 260) / 4 = 2
    // numbers, so a count of 3 is refused.
    uint32_t const room = (size - kInstanceIndexNameField - 4) / 4;
    if (count < 0 || static_cast<uint32_t>(count) > room)
        return kShortResourceErr;
    // The name's length byte cannot pass its 256-byte field.
    std::memcpy(out->ownerName, bytes, 1u + bytes[0]);
    try {
        out->numbers.reserve(static_cast<size_t>(count));
    } catch (std::bad_alloc const&) {
        return mFullErr;
    }
    for (int32_t i = 0; i < count; ++i)
        out->numbers.push_back(GetALong(bytes + kInstanceIndexNameField + 4 + 4 * static_cast<uint32_t>(i)));
    return mgNoErr;
}

MgErr ReadInstanceVIIndex(RsrcFile_t* file, InstanceVIIndex* out) {
    ResourceBytes bytes;
    if (MgErr err = bytes.Get(file, kResTypeVINS, 0))
        return err;
    return ParseInstanceVIIndex(bytes.Data(), bytes.Size(), out);
}
