// Reads arbitrary bytes as the data of a "STRG" resource into a long string,
// the resource held by an engine resource file opened read-only from its
// image, as the engine's own file is: either nothing comes back, or a string
// whose count fits the bytes, the same on every read. A missing resource
// and a null output give an error and nothing.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "FuzzSupport.h"
#include "manager/resfile/ResourceManager.h"
#include "objmgr/core/OMZBObjClassMgr.h"

namespace {

constexpr uint32_t kSTRG = 0x53545247;
constexpr int32_t kId = 128;

// The image of a file in memory holding the bytes as resource kId; null
// when it cannot be made.
UHandle ImageHolding(uint8_t const* data, std::size_t size) {
    RsrcFile_t* file = nullptr;
    if (RNewMemFile(&file, 0x5A424352, 0x5A425446) != mgNoErr)
        return nullptr;
    UHandle image = nullptr;
    UHandle h = DSNewHandle(static_cast<uint32_t>(size));
    if (h && size)
        std::memcpy(*h, data, size);
    if (h && RAdd(h, file, kSTRG, kId, nullptr) != mgNoErr)
        DSDisposeHandle(h);
    else if (h && RGetMemFileHandle(file, &image) != mgNoErr)
        image = nullptr;
    RCloseFile(file);
    return image;
}

}  // namespace

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, std::size_t size) {
    static bool const s_ready = (EnsureZoneAndQuietReports(), InitResourceManager() == mgNoErr);
    Check(s_ready);
    if (size > 1 << 20)
        return 0;
    UHandle image = ImageHolding(data, size);
    RsrcFile_t* file = nullptr;
    if (!image)
        return 0;
    if (ROpenFileRefnum(nullptr, 1, &file, nullptr, nullptr, image) != mgNoErr) {
        DSDisposeHandle(image);
        return 0;
    }
    // Detached, the data is the caller's and the resource stays in the
    // file: a second read loads it again.
    MgErr first = mgNoErr;
    for (int32_t read = 0; read < 2; ++read) {
        LStrHandle text = nullptr;
        MgErr const err = LStrFromSTRGRes(file, kId, &text);
        Check((err == mgNoErr) == (text != nullptr));
        Check(read == 0 || err == first);
        first = err;
        if (!text)
            continue;
        int32_t const bytes = DSGetHandleSize(reinterpret_cast<UHandle>(text));
        Check(bytes == static_cast<int32_t>(size));
        Check((*text)->cnt >= 0 && (*text)->cnt <= bytes - 4 && !std::memcmp((*text)->str, data + 4, (*text)->cnt));
        DSDisposeHandle(reinterpret_cast<UHandle>(text));
    }
    LStrHandle none = nullptr;
    Check(LStrFromSTRGRes(file, kId + 1, &none) != mgNoErr && !none);
    Check(LStrFromSTRGRes(file, kId, nullptr) == mgArgErr);
    RCloseFile(file);
    return 0;
}
