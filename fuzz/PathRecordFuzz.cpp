// Reads arbitrary bytes as "PTH0" path records in both byte orders and works on every path that
// is accepted: it must stay within its handle, write back to the same bytes and survive every
// path operation. The record read into a variable that holds a path, and through the readers of
// buffers the caller vouches for (given all the bytes the record claims), reads the same.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "FuzzSupport.h"
#include "manager/files/FileManager.h"
#include "manager/memory/MemoryManager.h"
#include "manager/numeric/ByteOrder.h"
#include "manager/path/FlatPathRecord.h"
#include "manager/path/PathManager.h"
#include "manager/path/PathText.h"

namespace {

void Exercise(Path_t** p, uint8_t const* record, uint32_t size, Endianizer const& e) {
    Check(FPathDataSize(p) == DSGetHandleSize(reinterpret_cast<UHandle>(p)));
    std::vector<uint8_t> again(WriteFlatPath(p, nullptr, &e));
    Check(again.size() == size);
    StaticOutputBuf out(again.data(), static_cast<uint32_t>(again.size()));
    WriteFlatPath(p, &out, &e);
    Check(std::memcmp(again.data(), record, size) == 0);

    LStr** text = nullptr;
    FPathToDSString(p, &text);
    DSDisposeHandle(reinterpret_cast<UHandle>(text));
    text = nullptr;
    ConvertPathToPlatformIndependentText(p, &text);
    DSDisposeHandle(reinterpret_cast<UHandle>(text));
    char fs[kFileSystemStringSize];
    FPathToFileSystemCStr(p, fs);
    Check(std::strlen(fs) < sizeof fs);

    unsigned char name[256];
    FNthName(p, -1, name);
    Path_t** copy = nullptr;
    Check(FPathCopyOrDestroy(p, &copy) == mgNoErr);
    FNormalizePath(copy);
    FPathCmp(p, copy);
    FPathCmpLexical(p, copy);
    FPathCmpTail(p, copy);
    FAddPath(p, copy, copy);
    FRelPath(p, p, copy);
    FDirName(p, copy);
    FDestroyPath(&copy);
}

}  // namespace

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    if (!MemManagerIsInitialized())
        MemManagerInit(nullptr);
    if (size > 1 << 20)
        return 0;
    Endianizer const* orders[] = {&kBigEndianizer, &kLittleEndianizer};
    for (Endianizer const* e : orders) {
        MemInputBuf in(data, static_cast<uint32_t>(size));
        Path_t** p = nullptr;
        if (ReadFlatPath(&in, &p, e) == mgNoErr && p) {
            Check(in.GetBytesRead() <= size);
            Exercise(p, data, in.GetBytesRead(), *e);
        }
        FDestroyPath(&p);
    }
    Path_t** p = nullptr;
    const int32_t used = FUnFlattenPathFromBuffer(data, &p, static_cast<int32_t>(size));
    Check(used >= 0 && static_cast<size_t>(used) <= size + 1);
    bool const read = static_cast<size_t>(used) <= size;
    if (read && p) {
        Check(FFlattenPath(p, nullptr) == used);
        std::vector<uint8_t> again(static_cast<size_t>(used));
        Check(FFlattenPath(p, again.data()) == used && std::memcmp(again.data(), data, again.size()) == 0);
    }
    // Into a variable that holds a path: replaced by the record's path, kept for no path.
    Path_t** held = FNotAPath(nullptr);
    MemInputBuf in(data, static_cast<uint32_t>(size));
    MgErr const err = ReadFlatPath(&in, &held, &kBigEndianizer);
    Check(held != nullptr && (err != mgNoErr || !read || !p || FPathCmp(held, p) == 0));
    FDestroyPath(&held);
    // The reader of a vouched-for buffer, given the whole record it claims.
    if (size >= 8 && std::memcmp(data, "PTH0", 4) == 0) {
        uint32_t const length = static_cast<uint32_t>(GetALong(data + 4));
        if (length <= (1u << 20)) {
            std::vector<uint8_t> whole(data, data + size);
            whole.resize(std::max<size_t>(size, 8 + std::max<uint32_t>(length, 4)), 0);
            Path_t** vouched = nullptr;
            int32_t const n = FUnFlattenPath(whole.data(), &vouched);
            if (read)
                Check(n == used && (p ? vouched && FPathCmp(vouched, p) == 0 : !vouched));
            else
                Check(n == 0 || static_cast<size_t>(n) > size);
            FDestroyPath(&vouched);
        }
    }
    FDestroyPath(&p);
    return 0;
}
