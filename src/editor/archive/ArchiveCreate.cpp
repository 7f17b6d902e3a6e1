/*
 * Creates an empty archive in two stages: it makes a resource file of the archive type, then opens
 * it for writing and adds a directory and the empty palette resources. One helper builds each
 * resource from a zero-filled handle, so a caller sets only the bytes that are not zero.
 */
#include "editor/archive/ArchiveCreate.h"

#include "editor/archive/ArchiveDirectory.h"
#include "editor/archive/ArchivePalette.h"
#include "manager/memory/MemoryManager.h"
#include "manager/numeric/ByteOrder.h"
#include "manager/report/DebugStream.h"
#include "manager/resfile/ResourceManager.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "editor/archive/ArchiveCreate";
constexpr int32_t kDefaultPermissions = 0666;
constexpr int32_t kReadWrite = 0;
constexpr uint32_t kEmptyPaletteSize = 4;

struct NewResource {
    uint32_t type;
    int32_t id;
    unsigned char const* name;
};

// Pascal strings whose length byte is written in octal: 7 for ctlMenu, and \013, which is 11, for
// paletteMenu.
constexpr unsigned char kCtlMenuName[] = "\007ctlMenu";
constexpr unsigned char kPaletteMenuName[] = "\013paletteMenu";

constexpr NewResource kPaletteResources[] = {
    {kPaletteRecordsType, kCtlPaletteId, kCtlMenuName},
    {kPaletteNamesType, kCtlPaletteId, kCtlMenuName},
    {kPaletteRecordsType, kVIPaletteId, kPaletteMenuName},
    {kPaletteNamesType, kVIPaletteId, kPaletteMenuName},
};

// Adds a zero-filled handle of the size, whose bytes fill may set; the file
// takes it, or it is freed.
template <class Fill>
MgErr AddNew(RsrcFile_t* ref, uint32_t size, NewResource const& r, Fill fill) {
    UHandle h = DSNewHClr(size);
    if (!h)
        return mFullErr;
    fill(*h);
    MgErr const err = RAdd(h, ref, r.type, r.id, r.name);
    if (err)
        DSDisposeHandle(h);
    return err;
}

MgErr AddContents(RsrcFile_t* ref) {
    MgErr err = AddNew(ref, kNewADirSize, {kADirType, 0, nullptr}, [](uint8_t* dir) {
        // The tag fills bytes 4-7 and the version bytes 8-11; the rest of the 60 bytes stays zero.
        SetALong(dir + 4, static_cast<int32_t>(kADirTag));
        SetALong(dir + 8, kADirVersion);
    });
    // The error carries over from the directory, so after a failure the remaining resources are
    // skipped.
    for (NewResource const& r : kPaletteResources)
        if (!err)
            err = AddNew(ref, kEmptyPaletteSize, r, [](uint8_t*) {});
    return err;
}

}  // namespace

MgErr ArchiveCreate(Path_t** path, ConstPStr, int32_t replace) {
    if (!path) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "creat archive: no path?";
        return mgArgErr;
    }
    if (MgErr err = RCreateFile(path, replace, kArchiveCreator, kArchiveFileType, kDefaultPermissions))
        return err;
    RsrcFile_t* ref = nullptr;
    if (MgErr err = ROpenFile(path, kReadWrite, &ref, nullptr, nullptr))
        return err;
    MgErr const err = AddContents(ref);
    // The file is closed after a failed add too, and the add's error then wins over that of the
    // close.
    MgErr const closed = RCloseFile(ref);
    return err ? err : closed;
}
