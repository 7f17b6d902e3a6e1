/*
 * Packs a handle's bytes into a block made of a 4-byte uncompressed size followed by a zlib
 * stream, and unpacks such blocks. The stored size steers unpacking: it is held against a limit,
 * sizes the destination and must equal what zlib produces. Source handles are only read. On
 * success the caller gets a new handle, and once the arguments are accepted a failure leaves the
 * destination null. InitZCompressLevel sets the level that ZCompressDataAtDefaultLevel uses.
 */
#include "panel/formats/ZCompress.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>

#include "manager/config/ConfigAccess.h"
#include "manager/config/CfgValue.h"
#include "manager/numeric/ByteOrder.h"
#include "manager/report/DebugStream.h"

static const char _rcsid_[] = "";

int32_t gZCompressLevel = 6;

namespace {

constexpr char kModule[] = "panel/ZUtility";
constexpr uint32_t kSizeField = 4;
constexpr unsigned char kLevelKey[] = "\x0e" "ZCompressLevel";

std::atomic<uint32_t> g_maxUncompressed{kZDefaultMaxUncompressedSize};

// A null handle and a negative size both count as 0 bytes, so callers need only one comparison
// before they touch the data.
uint32_t HandleBytes(UHandle h) {
    int32_t const size = h ? DSGetHandleSize(h) : 0;
    return size > 0 ? static_cast<uint32_t>(size) : 0;
}

// Disposes the destination of a failed call and answers its error.
MgErr Fail(UHandle* destination, MgErr err) {
    DSDisposeHandleAndNull(destination);
    return err;
}

void Report(int line, _DebugOutputLevel level, char const* text) {
    DebugStream(kModule, line, _rcsid_, level) << text;
}

}  // namespace

void ZSetMaxUncompressedSize(uint32_t bytes) {
    // 0 restores the default limit; it does not mean "no limit" or "nothing allowed".
    g_maxUncompressed.store(bytes ? bytes : kZDefaultMaxUncompressedSize, std::memory_order_relaxed);
}

uint32_t ZGetMaxUncompressedSize(void) {
    return g_maxUncompressed.load(std::memory_order_relaxed);
}

extern "C" {

MgErr InitZCompressLevel(void) {
    int32_t level = gZCompressLevel;
    MgErr const err = CfgGetDefault(kCfgLong, kLevelKey, &level);
    // ZCompressData refuses levels outside 0 to 9, so a configured 12 becomes 9 and -1 becomes 0.
    // When the read fails, the earlier level stays.
    if (err == mgNoErr)
        gZCompressLevel = std::clamp<int32_t>(level, Z_NO_COMPRESSION, Z_BEST_COMPRESSION);
    return err;
}

uint32_t ZGetUncompressedSize(UHandle block) {
    // 0 can mean a block too short for the field as well as a stored size of 0.
    return HandleBytes(block) >= kSizeField ? static_cast<uint32_t>(GetALong(*block)) : 0;
}

void ZSetUncompressedSize(UHandle block, uint32_t size) {
    if (HandleBytes(block) >= kSizeField)
        SetALong(*block, static_cast<int32_t>(size));
}

uint32_t ZGetCompressedSize(UHandle block) {
    uint32_t const bytes = HandleBytes(block);
    return bytes >= kSizeField ? bytes - kSizeField : 0;
}

uChar* ZGetCompressedData(UHandle block) {
    // Points into the block, which keeps ownership. For a block of exactly 4 bytes this is its
    // end, and ZGetCompressedSize gives 0.
    return HandleBytes(block) >= kSizeField ? *block + kSizeField : nullptr;
}

MgErr ZCompressData(UHandle source, UHandle* destination, int32_t level) {
    if (!source || level < Z_NO_COMPRESSION || level > Z_BEST_COMPRESSION || !destination)
        return mgArgErr;
    *destination = nullptr;
    uint32_t const n = HandleBytes(source);
    // Data that does not compress grows a little, so the room is a tenth more plus 12: 1000 bytes
    // get 1112, and 1116 with the size field. The 64-bit sum cannot wrap before the check below.
    uint64_t const room = uint64_t{n} + n / 10 + 12;
    if (room + kSizeField > UINT32_MAX)
        return mFullErr;
    *destination = DSNewHClr(static_cast<uint32_t>(room + kSizeField));
    if (!*destination)
        return mFullErr;
    SetALong(**destination, static_cast<int32_t>(n));
    uLongf produced = static_cast<uLongf>(room);
    Bytef const empty = 0;
    // An empty source still becomes a valid block; zlib gets the address of a byte it does not
    // read.
    Bytef const* const from = n ? *source : &empty;
    int const z = compress2(**destination + kSizeField, &produced, from, n, level);
    switch (z) {
        case Z_OK:
        case Z_STREAM_END:
            // Cuts the worst-case allocation down to what was used: 300 bytes produced leave a
            // handle of 304.
            if (DSSetHandleSize(*destination, static_cast<uint32_t>(kSizeField + produced)) != mgNoErr)
                return Fail(destination, mFullErr);
            return mgNoErr;
        case Z_BUF_ERROR:
            Report(__LINE__, kDWarnInternal, "ZCompressData: compress returned a Z_BUF_ERROR");
            return Fail(destination, mgArgErr);
        case Z_MEM_ERROR:
            return Fail(destination, mFullErr);
        default:
            DebugStream(kModule, __LINE__, _rcsid_, kDWarnInternal) << "ZCompressData: compress returned " << z;
            return Fail(destination, mgArgErr);
    }
}

MgErr ZCompressDataAtDefaultLevel(UHandle source, UHandle* destination) {
    return ZCompressData(source, destination, gZCompressLevel);
}

MgErr ZUncompressData(UHandle source, UHandle* destination) {
    uint32_t const bytes = HandleBytes(source);
    // An empty or null source is an argument error, while 1 to 3 bytes count as corrupt data
    // below.
    if (!bytes || !destination)
        return mgArgErr;
    *destination = nullptr;
    if (bytes < kSizeField) {
        Report(__LINE__, kDWarn, "ZUncompressData: Corrupt data");
        return mCorruptErr;
    }
    uint32_t const expanded = static_cast<uint32_t>(GetALong(*source));
    // The size comes from the block itself, so it is checked before the allocation; a damaged
    // field could otherwise ask for almost 4 GB.
    if (expanded > ZGetMaxUncompressedSize()) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn)
            << "ZUncompressData: Corrupt data - expanded size " << expanded << " above the limit";
        return mCorruptErr;
    }
    *destination = DSNewHClr(expanded);
    if (!*destination)
        return mFullErr;
    uLongf produced = expanded;
    Bytef scratch = 0;
    // With an expected size of 0, zlib still gets a real address, and a capacity of 0 keeps it
    // from writing there.
    Bytef* const into = expanded ? **destination : &scratch;
    int const z = uncompress(into, &produced, *source + kSizeField, bytes - kSizeField);
    switch (z) {
        case Z_OK:
        case Z_STREAM_END:
            // Catches a stream that ends early, such as 90 bytes where the field says 100; the
            // rest of the handle would be zeros passed off as data. A stream that is too long ends
            // in Z_BUF_ERROR instead.
            if (produced != expanded) {
                Report(__LINE__, kDWarn, "ZUncompressData: Corrupt data - wrong size");
                return Fail(destination, mCorruptErr);
            }
            return mgNoErr;
        case Z_BUF_ERROR:
            Report(__LINE__, kDWarnInternal, "ZUncompressData: uncompress returned a Z_BUF_ERROR");
            return Fail(destination, mCorruptErr);
        case Z_MEM_ERROR:
            return Fail(destination, mFullErr);
        default:
            Report(__LINE__, kDWarn, "ZUncompressData: Corrupt data");
            return Fail(destination, mCorruptErr);
    }
}

}  // extern "C"
