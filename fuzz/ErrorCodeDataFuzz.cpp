// Hands arbitrary bytes to the error texts a host sends: a list that fits
// its bytes completes the cache with its texts (up to a NUL each, the last
// of a code winning), any other leaves the cache empty and unloaded.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "FuzzSupport.h"
#include "execsupp/errors/ErrorCodeLookup.h"
#include "manager/numeric/ByteOrder.h"

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    EnsureZoneAndQuietReports();
    UHandle h = nullptr;
    if (DSNewHandleFromPtr(data, &h, static_cast<uint32_t>(size)) != mgNoErr)
        return 0;
    MgErr const err = SetErrorCodeData(h);
    DSDisposeHandle(h);
    if (err) {
        Check(ErrorCacheState() == kErrorsNotLoaded);
        return 0;
    }
    Check(ErrorCacheState() == kErrorsAllLoaded);
    // The first element's code has the text of its last element, as sent.
    if (size >= 12 && GetALong(data) > 0) {
        int32_t const code = GetALong(data + 4);
        uint8_t const* last = nullptr;
        int32_t lastLength = 0;
        size_t at = 4;
        for (int32_t i = 0; i < GetALong(data); ++i) {
            int32_t const length = GetALong(data + at + 4);
            if (GetALong(data + at) == code) {
                last = data + at + 8;
                lastLength = length;
            }
            at += 8 + static_cast<size_t>(length);
        }
        LStrHandle text = nullptr;
        if (LookUpErrorCode(code, &text)) {
            Check(last && text && (*text)->cnt <= lastLength);
            Check(std::memcmp((*text)->str, last, static_cast<size_t>((*text)->cnt)) == 0);
        }
        DSDisposeHandle(reinterpret_cast<UHandle>(text));
    }
    ClearErrorCaches();
    return 0;
}
