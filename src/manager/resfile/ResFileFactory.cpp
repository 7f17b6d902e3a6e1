// Creating, opening and inspecting resource files.

#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "manager/files/SpecialFolders.h"
#include "manager/format/ZBExcept.h"
#include "manager/report/DebugStream.h"
#include "manager/resfile/RsrcFormat.h"
#include "manager/resfile/ZBResChain.h"
#include "manager/resfile/ZBResFile.h"

static const char _rcsid_[] = "";


using namespace rsrc;

namespace {

// Callers run this before their first check, so the codes read 0 after a failure. Either pointer
// may be null.
void ClearCodes(uint32_t* type, uint32_t* creator) {
    if (type)
        *type = 0;
    if (creator)
        *creator = 0;
}

// Opens a new resource file over io, which it takes on success.
MgErr OpenOver(std::unique_ptr<ZBResfileIO>& io, ResFile** out, uint32_t* type, uint32_t* creator) {
    // Until Open succeeds, io still belongs to the caller's unique_ptr, and an early return
    // destroys the new file while io is alive. After success the file owns it, so the release must
    // follow at once or io would be deleted twice.
    std::unique_ptr<ZBResFile> file(new (std::nothrow) ZBResFile);
    if (!file)
        return mFullErr;
    if (MgErr err = file->Open(io.get()))
        return err;
    io.release();
    // The map begins with a copy of the file header, so the header offsets serve to read the codes
    // from it.
    uint8_t const* map = *file->Map();
    if (type)
        *type = U32(map + kHFileType);
    if (creator)
        *creator = U32(map + kHCreator);
    *out = file.release();
    return mgNoErr;
}

// A null file makes an io that is not open yet; ROpenFile then opens it by path.
MgErr NewIO(std::unique_ptr<ZBResfileIO>& io, File file, int32_t mode) {
    io.reset(new (std::nothrow) ZBResfileIO(file, mode));
    return io ? mgNoErr : mFullErr;
}

}  // namespace

MgErr ResFileFactory::Init() {
    // A second call keeps the existing mutex, since replacing it would split the users of the lock
    // over two.
    return gRsrcRights ? mgNoErr : ThMutexCreate(&gRsrcRights, "RsrcRights");
}

MgErr ResFileFactory::UnInit() {
    ThMutexDestroy(gRsrcRights);
    // The null lets a later Init create the mutex again.
    gRsrcRights = nullptr;
    return mgNoErr;
}

MgErr ResFileFactory::ROpenFile(Path_t** path, int32_t permission, ResFile** out, uint32_t* type, uint32_t* creator) {
    ClearCodes(type, creator);
    if (!out)
        return mgArgErr;
    *out = nullptr;
    // Other values are refused before any io is created or the path is touched.
    if (permission != kRsrcReadWrite && permission != kRsrcReadOnly)
        return mgArgErr;
    std::unique_ptr<ZBResfileIO> io;
    if (MgErr err = NewIO(io, nullptr, permission))
        return err;
    if (MgErr err = io->OpenPath(path, permission, denyNeither))
        return err;
    return OpenOver(io, out, type, creator);
}

MgErr ResFileFactory::ROpenFileOrApp(Path_t** path, int32_t permission, ResFile** out) {
    if (!out)
        return mgArgErr;
    *out = nullptr;
    if (!FIsEmptyPath(path))
        return ROpenFile(path, permission, out, nullptr, nullptr);
    // An empty path stands for the application's own file. The temporary path is disposed of
    // whether or not the open worked, so the error is held in err until then.
    Path_t** app = FEmptyPath(nullptr);
    if (!app)
        return mFullErr;
    MgErr err = FAppFilePath(app);
    if (!err)
        err = ROpenFile(app, permission, out, nullptr, nullptr);
    FDisposePath(app);
    return err;
}

MgErr ResFileFactory::ROpenOpenedFile(File file, int32_t permission, ResFile** out, uint32_t* type, uint32_t* creator) {
    ClearCodes(type, creator);
    if (!out)
        return mgArgErr;
    *out = nullptr;
    std::unique_ptr<ZBResfileIO> io;
    if (MgErr err = NewIO(io, file, permission))
        return err;
    return OpenOver(io, out, type, creator);
}

MgErr ResFileFactory::ROpenMemFile(UHandle image, ResFile** out, uint32_t* type, uint32_t* creator) {
    ClearCodes(type, creator);
    if (!out)
        return mgArgErr;
    *out = nullptr;
    // A memory image is opened read-only whatever the caller wants, as there is no permission
    // argument.
    std::unique_ptr<ZBResfileIO> io(new (std::nothrow) ZBResfileIO(image, kRsrcReadOnly));
    if (!io)
        return mFullErr;
    return OpenOver(io, out, type, creator);
}

MgErr ResFileFactory::RNewMemFile(ResFile** out, uint32_t creator, uint32_t type) {
    if (!out)
        return mgArgErr;
    *out = nullptr;
    // The constructor may throw as well as the allocation, so both are turned into an error code
    // here and no exception reaches the caller.
    try {
        *out = new ZBResFile(creator, type);
        return mgNoErr;
    } catch (...) {
        return ConvertCurrentException().err();
    }
}

MgErr ResFileFactory::RCreateFile(Path_t** path, int32_t overwrite, uint32_t creator, uint32_t type,
                                  int32_t accessRights) {
    ZBResfileIO io(File(nullptr), kRsrcReadWrite);
    if (MgErr err = io.CreatePath(path, overwrite, accessRights))
        return err;
    // The new file consists of the header alone; RSetResFileType allows for files that have no
    // map.
    uint8_t header[kHeaderSize];
    PutEmptyHeader(header, creator, type);
    return io.Write(kHeaderSize, header);
}

MgErr ResFileFactory::RGetResFileType(Path_t** path, uint32_t* type, uint32_t* creator) {
    ClearCodes(type, creator);
    ZBResfileIO io(File(nullptr), kRsrcReadOnly);
    if (MgErr err = io.OpenPath(path, kRsrcReadOnly, denyNeither))
        return err;
    // Only the header is read, so the codes can be had without loading the map or building a
    // ZBResFile.
    uint8_t header[kHeaderSize];
    int32_t block = 0;
    if (MgErr err = ReadRsrcHeader(&io, header, &block))
        return err;
    if (type)
        *type = U32(header + kHFileType);
    if (creator)
        *creator = U32(header + kHCreator);
    return mgNoErr;
}

MgErr ResFileFactory::RSetResFileType(Path_t** path, uint32_t type, uint32_t creator) {
    ZBResfileIO io(File(nullptr), kRsrcReadWrite);
    if (MgErr err = io.OpenPath(path, kRsrcReadWrite, denyNeither))
        return err;
    uint8_t header[kHeaderSize];
    int32_t block = 0;
    if (MgErr err = ReadRsrcHeader(&io, header, &block))
        return err;
    // A file without a map has no copy of its header.
    const bool hasMap = U32(header + kHMapSize) != 0;
    const int32_t mapAt = S32(header + kHMapOffset);
    uint8_t copy[kHeaderSize];
    // The codes stand both in the header and in its copy at the start of the map, and the two must
    // agree. Both are read and compared before anything is written, so a mismatch gives rMapErr
    // with the file unchanged.
    if (hasMap) {
        MgErr err = io.Seek(mapAt, fStart);
        if (!err)
            err = io.Read(kHeaderSize, nullptr, copy);
        if (err)
            return err;
        if (!SameIdentity(copy, header))
            return rMapErr;
        Put32(copy + kHFileType, type);
        Put32(copy + kHCreator, creator);
    }
    Put32(header + kHFileType, type);
    Put32(header + kHCreator, creator);
    // The reads moved the file position, so each write needs its own seek. The map's copy goes
    // first and the header last, and once a step fails the remaining ones are skipped.
    MgErr err = mgNoErr;
    if (hasMap) {
        err = io.Seek(mapAt, fStart);
        if (!err)
            err = io.Write(kHeaderSize, copy);
    }
    if (!err)
        err = io.Seek(0, fStart);
    if (!err)
        err = io.Write(kHeaderSize, header);
    return err;
}

MgErr ResFileFactory::RGetModDate(Path_t** path, uint32_t* date, int32_t* readOnly) {
    if (!date) {
        DebugStream("manager/zbresfile", __LINE__, _rcsid_, kDWarn) << "ResFileFactory::RGetModDate, modDate==NULL.";
        return mgArgErr;
    }
    return FGetModDate(path, nullptr, date, readOnly);
}

MgErr ResFileFactory::RNewResChain(ResChain** out, ResFile* const* files, int32_t count, int32_t ownsFiles) {
    if (!out)
        return mgArgErr;
    *out = nullptr;
    // Null files are accepted with count 0, which makes an empty chain. A negative count has to be
    // refused before files + count forms the end of the range.
    if (count < 0 || (count > 0 && !files))
        return mgArgErr;
    try {
        std::vector<ResFile*> list(files, files + count);
        // A null entry is refused here, before a chain exists that could call through it.
        for (ResFile* f : list) {
            if (!f)
                return mgArgErr;
        }
        *out = new ZBResChain(std::move(list), ownsFiles);
        return mgNoErr;
    } catch (...) {
        return ConvertCurrentException().err();
    }
}
