// Reads arbitrary bytes as the data of a "STRG" resource into a long string:
// either nothing comes back, or a string whose count fits the bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "FuzzSupport.h"
#include "manager/resfile/ResourceManager.h"
#include "objmgr/core/OMZBObjClassMgr.h"

namespace {

constexpr uint32_t kSTRG = 0x53545247;
constexpr int32_t kId = 128;

}  // namespace

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, std::size_t size) {
    static bool const s_ready = (EnsureZoneAndQuietReports(), InitResourceManager() == mgNoErr);
    Check(s_ready);
    RsrcFile_t* file = nullptr;
    if (RNewMemFile(&file, 0x5A424352, 0x5A425446) != mgNoErr)
        return 0;
    UHandle h = DSNewHandle(static_cast<uint32_t>(size));
    if (h && size)
        std::memcpy(*h, data, size);
    if (h && RAdd(h, file, kSTRG, kId, nullptr) != mgNoErr)
        DSDisposeHandle(h);
    LStrHandle text = nullptr;
    MgErr const err = LStrFromSTRGRes(file, kId, &text);
    Check((err == mgNoErr) == (text != nullptr));
    if (text) {
        int32_t const bytes = DSGetHandleSize(reinterpret_cast<UHandle>(text));
        Check((*text)->cnt >= 0 && (*text)->cnt <= bytes - 4);
        DSDisposeHandle(reinterpret_cast<UHandle>(text));
    }
    RCloseFile(file);
    return 0;
}
