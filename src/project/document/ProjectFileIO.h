// The file operations of project documents, one table so that tests can
// make any of them fail. Engine paths; results are 0 or the host's error
// number, as the platform's.
#pragma once

#include <cstddef>

#include "platform/PlatformFiles.h"

struct ProjectFileIO {
    int (*open)(char const* enginePath, PlatformFileMode mode, PlatformFile** file) = PlatformFileOpen;
    std::size_t (*read)(PlatformFile* file, void* buffer, std::size_t count) = PlatformFileRead;
    std::size_t (*write)(PlatformFile* file, void const* buffer, std::size_t count) = PlatformFileWrite;
    bool (*hasError)(PlatformFile* file) = PlatformFileHasError;
    int (*flush)(PlatformFile* file) = PlatformFileFlush;
    int (*sync)(PlatformFile* file) = PlatformFileSync;
    int (*close)(PlatformFile* file) = PlatformFileClose;
    int (*rename)(char const* from, char const* to) = PlatformRename;
    int (*remove)(char const* enginePath) = PlatformRemoveFile;
};

ProjectFileIO& GetProjectFileIO();
