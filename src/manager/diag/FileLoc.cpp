#include "manager/diag/FileLoc.h"

#include <cerrno>
#include <cstring>

#include "manager/format/ZBExcept.h"
#include "platform/PlatformFiles.h"

namespace {

constexpr int32_t kMaxPath = UnixFileLoc::kPathSize - 1;
constexpr char kTextSuffix[] = ".txt";

[[noreturn]] void TooLong() {
    throw ZBExcept(fnfErr, "Path too long", "manager/FileLoc", __LINE__);
}

bool InLogFolder(int32_t kind) {
    return kind == 0 || kind == 2 || kind == kFileLocLogFile;
}

}  // namespace

std::unique_ptr<FileLoc> FileLoc::Create(int32_t kind, char const* name, int32_t addText) {
    return std::make_unique<UnixFileLoc>(kind, name, addText);
}

UnixFileLoc::UnixFileLoc(int32_t kind, char const* name, int32_t addText) {
    if (!name)
        throw ZBExcept(mgArgErr, "inFilename is NULL", "manager/FileLoc", __LINE__);
    size_t const nameLength = std::strlen(name);
    if (InLogFolder(kind)) {
        size_t const folderLength = sizeof kLogFolderPath;  // with the separator
        if (folderLength + nameLength + 1 > kMaxPath)
            TooLong();
        std::memcpy(m_path, kLogFolderPath, folderLength - 1);
        m_path[folderLength - 1] = '/';
        std::memcpy(m_path + folderLength, name, nameLength + 1);
    } else {
        if (nameLength + 1 >= kPathSize)
            TooLong();
        std::memcpy(m_path, name, nameLength + 1);
    }
    if (addText) {
        size_t const length = std::strlen(m_path);
        if (length + (sizeof kTextSuffix - 1) + 1 > kMaxPath)
            TooLong();
        std::memcpy(m_path + length, kTextSuffix, sizeof kTextSuffix);
    }
}

std::unique_ptr<FileLoc> UnixFileLoc::Clone() const {
    std::unique_ptr<UnixFileLoc> copy(new UnixFileLoc);
    std::memcpy(copy->m_path, m_path, kMaxPath);
    return copy;
}

MgErr FileLocMakeLogFolder() {
    // Straight through the platform layer: leak dumps run while the memory zone goes down.
    char prefix[sizeof kLogFolderPath];
    for (size_t end = 1; end <= sizeof kLogFolderPath - 1; ++end) {
        if (end != sizeof kLogFolderPath - 1 && kLogFolderPath[end] != '/')
            continue;
        std::memcpy(prefix, kLogFolderPath, end);
        prefix[end] = 0;
        PlatformFileStatus status;
        if (PlatformGetStatus(prefix, &status) == 0 && status.isDirectory)
            continue;
        if (int err = PlatformMakeDir(prefix, 0777); err != 0 && err != EEXIST)
            return MapOSError(err);
    }
    return mgNoErr;
}
