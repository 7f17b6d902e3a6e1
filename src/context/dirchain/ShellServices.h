// Services of the application shell that the context layer uses: the
// engine's own resource file, the library folder, pseudo paths and the
// internal debug commands. The shell installs them at start-up; until then
// each use gives the answer stated with it. Read while the layer runs, so
// install them before and leave them alone afterwards.
#pragma once

#include <cstdint>
#include <functional>

#include "manager/memory/MemoryManager.h"
#include "manager/report/HookCensus.h"
#include "manager/report/MgErr.h"
#include "manager/text/ZbString.h"

class DirChain;
class RFReader;
class ZbVariant;
struct Path_t;
struct RsrcFile_t;

struct ShellServices {
    // The open resource file of the engine's own resources. Without it: none,
    // so every string list read from it is missing.
    RsrcFile_t* (*appResFile)() = nullptr;
    // The library folder of the engine into the path (no directory chain).
    // Without it: the application's folder.
    MgErr (*libDir)(Path_t** path) = nullptr;
    // Turns a pseudo path into a real path in place, relative to the chain:
    // 0 or the error that kept it from resolving. Without it: 53.
    MgErr (*resolvePseudoPath)(Path_t** path, DirChain const* chain) = nullptr;
    // Puts into out the path with a leading folder replaced by its marker
    // (markers of the kinds given). Without it: out is left alone.
    MgErr (*encodePseudoPath)(Path_t** path, Path_t** out, int32_t kinds, DirChain const* chain) = nullptr;
    // Runs the internal debug command of that name; a name no command bears
    // runs the no-op command. Without it: the no-op command, 0.
    MgErr (*executeNamedAction)(char const* name, ZbVariant* input, ZbVariant** output, int32_t flags) = nullptr;

    // VI-library archives (refnums are resource-file refnums, names Pascal
    // strings, every out argument optional). Without them: no archive exists.
    // ArchiveGetEntryInfo: the member's file type, id (-1 first) and version
    // word; 7 when the name is absent. Without it: 7.
    MgErr (*archiveGetEntryInfo)(RsrcFile_t* archive, ConstPStr name, uint32_t* type, int32_t* id,
                                 uint32_t* version) = nullptr;
    // ArchiveAwareFExists: FExists's kind (0 none, 1 file, 2 folder), 1 also
    // for a member of an archive that is the path's parent. Without it: FExists.
    int32_t (*archiveAwareFExists)(Path_t** path) = nullptr;
    // ArchiveResolvePath: opens the member that the path (archive path plus
    // member name) names, or extracts it to extractTo; pair out (-1, -1) on
    // success. Without it: 7.
    MgErr (*archiveResolvePath)(Path_t** path, Path_t** extractTo, RsrcFile_t** refOut, uint32_t* type,
                                int16_t* pair) = nullptr;
    // ArchiveOpenEntryResFile: opens the named member of an open archive as a
    // read-only resource file, or extracts it to extractTo. Without it: 7.
    MgErr (*archiveOpenEntryResFile)(RsrcFile_t* archive, ConstPStr name, Path_t** extractTo,
                                     RsrcFile_t** refOut) = nullptr;
    // ArchiveExtractResourceHandle: the named member of an open archive,
    // expanded into a new handle the caller disposes of; 7 when the name is
    // absent. Without it: 7.
    MgErr (*archiveExtractResourceHandle)(RsrcFile_t* archive, ConstPStr name, UHandle* out) = nullptr;
    // FileInArchive: 0 when the archive at the path has a member of the
    // name, its file type in *type; 7 when not. Without it: 7.
    MgErr (*fileInArchive)(Path_t** archivePath, ConstPStr name, uint32_t* type) = nullptr;
    // The modification time of the named member of an open archive; 7 when
    // the name is absent. Without it: 7.
    MgErr (*archiveEntryModTime)(RsrcFile_t* archive, ConstPStr name, uint32_t* modTime) = nullptr;
    // ROpenFileOrArchiveEntry: the resource file at the path (member id 0)
    // or its parent archive with the member id of the path's last name.
    // Without it: ROpenFile alone.
    MgErr (*rOpenFileOrArchiveEntry)(Path_t** path, int32_t mode, RsrcFile_t** refOut, RFReader* reader,
                                     int32_t* memberId, uint32_t* modTime) = nullptr;
    // ArchiveListDir in directory order: names (int32 count, then Pascal
    // strings) and a (flags, type) record per name. Without it: 7.
    MgErr (*archiveListDir)(RsrcFile_t* archive, UHandle names, UHandle records8) = nullptr;
    // ArchiveOpenEntry: opens member id of an open archive read-only.
    // Without it: 7.
    MgErr (*archiveOpenEntry)(RsrcFile_t* archive, int32_t id, Path_t** extractTo, RsrcFile_t** refOut) = nullptr;
    // OpenArchive (mode 1, read-only, only) and CloseArchive through the
    // archive cache. Without them: 7 and RCloseFile.
    MgErr (*openArchive)(Path_t** path, RsrcFile_t** refOut, int32_t mode) = nullptr;
    MgErr (*closeArchive)(RsrcFile_t* archive) = nullptr;
    // The archive cache's holds (ArchiveCacheHold, ArchiveCacheRelease,
    // ArchiveCacheIsOn), taken and released in pairs. Without them: caching
    // is never on.
    void (*archiveCacheHold)() = nullptr;
    void (*archiveCacheRelease)() = nullptr;
    bool (*archiveCacheIsOn)() = nullptr;
};

ShellServices& GetShellServices();
// The engine's own resource file; null while no shell fills appResFile.
RsrcFile_t* ShellAppResFile();
// Opens the VI-library archive at the path read-only, hands it to use and
// closes it again: use's answer, or the open's error (7 without archives).
MgErr ShellWithArchive(Path_t** archivePath, std::function<MgErr(RsrcFile_t* archive)> const& use);

// The entries of the installed table that no layer has filled, as "ShellServices.entry".
HookNames EmptyShellServices();
