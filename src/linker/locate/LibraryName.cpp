// The library names a resource file stores for what it holds.

#include "linker/locate/ResFileLocator.h"

#include "manager/memory/MemoryManager.h"
#include "manager/numeric/ByteOrder.h"
#include "manager/resfile/ResourceManager.h"
#include "manager/text/StringCPStr.h"

namespace {

constexpr uint32_t kLibraryNamesType = 0x4C49424E;  // 'LIBN'

// The library names of the resource (a big-endian int32 count and that many
// Pascal strings) into names; false when the lengths leave the data.
bool ParseLibraryNames(unsigned char const* data, int32_t size, CPStrList* names) {
    if (size < 4)
        return false;
    auto const count = static_cast<uint32_t>(GetALong(data));
    int32_t offset = 4;
    for (uint32_t i = 0; i < count; ++i) {
        if (offset >= size || offset + 1 + data[offset] > size)
            return false;
        if (names->Insert(data + offset, -1) != mgNoErr)
            return false;
        offset += 1 + data[offset];
    }
    return true;
}

}  // namespace

MgErr ReadLibraryQualifiedName(RsrcFile_t* file, LinkIdentity* id) {
    if (!id || id->IsEmpty())
        return mgArgErr;
    CPStrList names;
    UHandle h = nullptr;
    int32_t size = 0;
    if (file && RGetInd(file, kLibraryNamesType, 1, &h) == mgNoErr && h && RSize(h, &size) == mgNoErr &&
        !ParseLibraryNames(reinterpret_cast<unsigned char const*>(*h), size, &names))
        names.Clear();
    if (names.Insert(id->GetSimpleName(), -1) != mgNoErr)
        return mFullErr;
    return id->SetName(names);
}
