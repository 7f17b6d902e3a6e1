// The fuzz input's bytes as one resource of a resource file, in memory or on disk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "FuzzSupport.h"
#include "manager/report/FourCharCode.h"
#include "manager/resfile/ResourceManager.h"

inline void AddResource(RsrcFile_t* file, uint32_t type, int32_t id, uint8_t const* bytes, size_t size) {
    UHandle h = DSNewHandle(static_cast<int32_t>(size));
    Check(h != nullptr);
    if (size)
        std::memcpy(*h, bytes, size);
    Check(RAdd(h, file, type, id, nullptr) == mgNoErr);
}

inline RsrcFile_t* MemFileWithResource(uint32_t type, int32_t id, uint8_t const* bytes, size_t size) {
    RsrcFile_t* file = nullptr;
    Check(RNewMemFile(&file, FourCharCode("ZMBL"), FourCharCode("ZBIN")) == mgNoErr);
    AddResource(file, type, id, bytes, size);
    return file;
}

// A new file of the given type at `path`, open, holding the one resource.
inline RsrcFile_t* DiskFileWithResource(Path_t** path, uint32_t fileType, uint32_t type, int32_t id,
                                        uint8_t const* bytes, size_t size) {
    Check(RCreateFile(path, 1, FourCharCode("ZMBL"), fileType, 0666) == mgNoErr);
    RsrcFile_t* file = nullptr;
    Check(ROpenFile(path, 0, &file, nullptr, nullptr) == mgNoErr);
    AddResource(file, type, id, bytes, size);
    return file;
}
