/*
 * Flattens a type in one of two fixed versions and takes the checksum of the bytes; on failure a
 * non-null crc is left at 0.
 */
#include "server/vis/values/TypeSignature.h"

#include <zlib.h>

#include "data/mutation/TypeMutation.h"
#include "manager/memory/MemoryManager.h"
#include "typedesc/core/flat/FlatTD.h"
#include "typedesc/core/flat/TDIter.h"

MgErr CalcTypeSignature(TDR const& type, uint32_t* crc, int32_t oldForm) {
    if (!crc)
        return mgArgErr;
    *crc = 0;
    if (type.IsEmpty())
        return mgArgErr;
    uint8_t* flat = nullptr;
    if (oldForm) {
        // The scope lasts just for this flattening and ends before the checksum is taken.
        PreviousVersionScope const scope(static_cast<int32_t>(kOldTypeSignatureVersion));
        flat = type.NewFlatTD(kOldTypeSignatureVersion);
    } else {
        flat = type.NewFlatTD(kTypeSignatureVersion);
    }
    if (!flat)
        return mFullErr;
    // CRC-32 of IEEE 802.3
    *crc = static_cast<uint32_t>(crc32(0L, flat, static_cast<uInt>(FlatTDSize(TDIter(flat, kFlatTDMaxSize)))));
    // The flat form belongs to this function, so it is freed once the checksum has been read from
    // it.
    DSDisposePtr(flat);
    return mgNoErr;
}
