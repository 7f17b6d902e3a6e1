// Long strings of the built-in classes: the "STRG" resources of the
// engine's resource file, a big-endian count and the text.
#include <cstdint>

#include "manager/memory/MemoryManager.h"
#include "manager/numeric/ByteOrder.h"
#include "manager/report/DebugStream.h"
#include "manager/resfile/ResourceManager.h"
#include "objmgr/core/OMZBObjClassMgr.h"

static const char _rcsid_[] = "";

namespace {

constexpr uint32_t kSTRGType = 0x53545247;  // "STRG"

}  // namespace

MgErr LStrFromSTRGRes(RsrcFile_t* file, int32_t id, LStrHandle* out) {
    if (!out) {
        DebugStream("objmgr/OMZBClasses", 58, _rcsid_, kDWarn) << "LStrFromSTRGRes: NULL lStr!";
        return mgArgErr;
    }
    *out = nullptr;
    UHandle h = nullptr;
    if (MgErr err = RGet(file, kSTRGType, id, &h))
        return err;
    if (MgErr err = RDetach(h))
        return err;
    // The stored count is big-endian and must fit the resource.
    int32_t const size = DSGetHandleSize(h);
    int32_t const count = size >= 4 ? GetALong(*h) : -1;
    if (count < 0 || count > size - 4) {
        DSDisposeHandle(h);
        return mgArgErr;
    }
    auto const text = reinterpret_cast<LStrHandle>(h);
    (*text)->cnt = count;
    *out = text;
    return mgNoErr;
}
