#include "FixCompress.h"

#include "manager/memory/MemoryManager.h"
#include "panel/formats/ZCompress.h"

namespace {

constexpr int32_t kCompressLevel = 9;

using Transform = MgErr (*)(UHandle source, UHandle* destination);

MgErr Through(Transform transform, FixBytes const& bytes, FixBytes* out) {
    out->clear();
    UHandle source = FixNewHandle(bytes);
    if (!source)
        return mFullErr;
    UHandle result = nullptr;
    MgErr const err = transform(source, &result);
    DSDisposeHandle(source);
    if (!err && result)
        out->assign(*result, *result + DSGetHandleSize(result));
    if (result)
        DSDisposeHandle(result);
    return err;
}

MgErr Compress(UHandle source, UHandle* destination) {
    return ZCompressData(source, destination, kCompressLevel);
}

}  // namespace

MgErr FixCompress(FixBytes const& bytes, FixBytes* out) {
    return Through(Compress, bytes, out);
}

MgErr FixExpand(FixBytes const& packed, FixBytes* out) {
    return Through(ZUncompressData, packed, out);
}
