// A resource file in memory holding one resource of the fuzz input's bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "FuzzSupport.h"
#include "manager/report/FourCharCode.h"
#include "manager/resfile/ResourceManager.h"

inline RsrcFile_t* MemFileWithResource(uint32_t type, int32_t id, uint8_t const* bytes, size_t size) {
    RsrcFile_t* file = nullptr;
    Check(RNewMemFile(&file, FourCharCode("ZMBL"), FourCharCode("ZBIN")) == mgNoErr);
    UHandle h = DSNewHandle(static_cast<int32_t>(size));
    Check(h != nullptr);
    if (size)
        std::memcpy(*h, bytes, size);
    Check(RAdd(h, file, type, id, nullptr) == mgNoErr);
    return file;
}
