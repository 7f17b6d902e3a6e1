// Reads arbitrary bytes as "PTH0" path records in both byte orders and works on every path that
// is accepted: it must stay within its handle, write back to the same bytes and survive every
// path operation.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "FuzzSupport.h"
#include "manager/files/FileManager.h"
#include "manager/memory/MemoryManager.h"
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

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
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
    FDestroyPath(&p);
    return 0;
}
