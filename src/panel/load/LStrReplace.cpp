/*
 * Builds the result in a scratch handle and only then resizes and overwrites the destination, so a
 * failed allocation or resize returns before a destination byte is written.
 */
#include "panel/load/LStrReplace.h"

#include <cstring>

#include "manager/memory/MemoryManager.h"
#include "manager/text/StringLStr.h"

MgErr LStrReplaceSubstring(LStr** destination, LStr** insert, int32_t start, int32_t end) {
    if (!destination || !*destination)
        return mgArgErr;
    int32_t const length = LHStrLen(destination);
    if (start < 0 || end < start || end > length)
        return mgArgErr;
    int32_t const inserted = LHStrLen(insert);
    // Summed in 64 bits so a large insert cannot wrap; the limit leaves room for the 4-byte count.
    // Replacing bytes 2 to 5 of 10 with 4 bytes gives 10 - 3 + 4 = 11.
    int64_t const total = int64_t{length} - (end - start) + inserted;
    if (total > INT32_MAX - 4)
        return mFullErr;
    auto const temp = reinterpret_cast<LStr**>(DSNewHandle(static_cast<uint32_t>(total + 4)));
    if (!temp)
        return mFullErr;
    unsigned char* out = LStrBuf(*temp);
    std::memcpy(out, LStrBuf(*destination), static_cast<size_t>(start));
    if (inserted)
        std::memcpy(out + start, LStrBuf(*insert), static_cast<size_t>(inserted));
    std::memcpy(out + start + inserted, LStrBuf(*destination) + end, static_cast<size_t>(length - end));
    (*temp)->cnt = static_cast<int32_t>(total);
    // An equal length needs no resize, so this step cannot fail then.
    if (total != length) {
        if (MgErr err = DSSetHandleSize(reinterpret_cast<UHandle>(destination), static_cast<uint32_t>(total + 4))) {
            DSDisposeHandle(reinterpret_cast<UHandle>(temp));
            return err;
        }
    }
    std::memcpy(*destination, *temp, static_cast<size_t>(total + 4));
    DSDisposeHandle(reinterpret_cast<UHandle>(temp));
    return mgNoErr;
}
