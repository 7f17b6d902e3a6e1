// Adding a member to an archive open for writing, or replacing the member of
// the same name (case ignored): its directory entry, its data as 'UCRF' and,
// for VIs and custom controls, a 'STR#' of its name and its palette
// information. Members are stored only uncompressed.
#pragma once

#include <cstdint>

#include "manager/memory/MemoryManager.h"
#include "manager/path/PathManager.h"
#include "manager/report/FourCharCode.h"
#include "manager/report/MgErr.h"
#include "manager/text/ZbString.h"

struct RsrcFile_t;
struct VIPaletteInfo;

inline constexpr uint32_t kStringListType = FourCharCode("STR#");

// Options of an add: bit 16 sets the entry's top-level flag, bit 30 sets
// flag 0x80 (and clears it when clear).
inline constexpr uint32_t kAddTopLevel = 0x10000;
inline constexpr uint32_t kAddFlag80 = 0x40000000;
inline constexpr uint32_t kADEntryFlag80 = 0x80;

// VIs and custom controls.
constexpr bool IsVIFileType(uint32_t type) {
    return type == FourCharCode("ZBIN") || type == FourCharCode("ZBCC");
}

// The source of a member being added: its times, its palette information and
// its data handle, which it frees unless the archive took it.
class FileToArc {
public:
    // times: creation time, modification time.
    FileToArc(uint32_t const times[2], VIPaletteInfo* info, UHandle data)
        : m_times(times), m_info(info), m_data(data) {}
    ~FileToArc() { DSDisposeHandle(m_data); }
    FileToArc(FileToArc const&) = delete;
    FileToArc& operator=(FileToArc const&) = delete;

    int32_t GetSize() const { return m_data ? DSGetHandleSize(m_data) : 0; }
    uint32_t const* GetFileInfo() const { return m_times; }
    VIPaletteInfo* GetVIPaletteInfo() const { return m_info; }
    UHandle* GetDataHandle() { return &m_data; }
    // The archive owns the handle now.
    void ReleaseDataHandle() { m_data = nullptr; }

private:
    uint32_t const* m_times;
    VIPaletteInfo* m_info;
    UHandle m_data;
};

// Adds or replaces the member. A change the palette menus cannot make here
// (a record for a new VI without noPaletteEntry, removing the record of a
// replaced other member) gives 53 before anything changes.
MgErr ArchiveAddFile(RsrcFile_t* ref, FileToArc* source, ConstPStr name, uint32_t fileType, uint32_t version,
                     int32_t* idOut, int32_t noPaletteEntry, uint32_t options, bool isVI);
// From a file on disk; its times are taken from the file.
MgErr ArchiveAddDiskFile(RsrcFile_t* ref, Path_t** file, ConstPStr name, uint32_t fileType, uint32_t version,
                         int32_t* idOut, int32_t noPaletteEntry, uint32_t options);
// Archives are not opened for writing by path here: 53.
MgErr ArchiveAddFileFromPath(Path_t** memberPath, Path_t** file);
// Removes every resource of the member id of the types a member may own.
MgErr ArchiveRemoveMemberResources(RsrcFile_t* ref, int32_t id);

extern "C" {

// From a block of memory. Once the add begins the handle is no longer the
// caller's: the archive keeps it or it is freed. A VI or custom control whose
// data cannot be read as a resource file fails first and leaves it with the
// caller.
MgErr ArchiveAddMemoryFile(RsrcFile_t* ref, UHandle data, uint32_t modTime, uint32_t createTime, ConstPStr name,
                           uint32_t fileType, uint32_t version, int32_t* idOut, int32_t noPaletteEntry,
                           uint32_t options);

}  // extern "C"
