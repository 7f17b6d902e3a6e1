// The resource manager's flat interface over refnums and data handles.

#include "manager/resfile/ResourceManager.h"

#include <new>
#include <vector>

#include "manager/format/ZBExcept.h"
#include "manager/resfile/NullResFile.h"
#include "manager/resfile/ResHandleCache.h"
#include "manager/resfile/RsrcFormat.h"
#include "manager/resfile/RsrcLookup.h"
#include "manager/resfile/ZBResFile.h"

namespace {

constexpr uint32_t kStringType = 0x53545220;  // "STR "

// Registers a file just opened; without a refnum for it the file is closed again.
MgErr Register(ResFile* file, RsrcFile_t** refnum) {
    RsrcFile_t* r = gMap ? gMap->RegisterFile(file) : nullptr;
    if (!r) {
        delete file;
        return mFullErr;
    }
    *refnum = r;
    return mgNoErr;
}

// The data handle of a resource looked up by ask, into *h.
template <typename Ask>
MgErr HandleOf(UHandle* h, bool remember, Ask ask) {
    if (!h)
        return mgArgErr;
    return RsrcLocked([&]() -> MgErr {
        *h = nullptr;
        Resource* r = nullptr;
        UHandle data = nullptr;
        if (MgErr err = SharedHandleOf(ask, &r, &data))
            return err;
        *h = data;
        if (remember)
            gResHandleCache.Insert(data, r);
        return mgNoErr;
    });
}

}  // namespace

extern "C" MgErr ROpenFile(Path_t** path, int32_t permission, RsrcFile_t** refnum, uint32_t* type, uint32_t* creator) {
    if (!refnum)
        return mgArgErr;
    return RsrcLocked([&]() -> MgErr {
        ResFile* file = nullptr;
        if (MgErr err = ResFileFactory::ROpenFile(path, permission, &file, type, creator))
            return err;
        return Register(file, refnum);
    });
}

extern "C" MgErr RCreateFile(Path_t** path, int32_t replace, uint32_t creator, uint32_t type, int32_t permissions) {
    return ResFileFactory::RCreateFile(path, replace, creator, type, permissions);
}

extern "C" MgErr RCloseFile(RsrcFile_t* refnum) {
    return RsrcLocked([&]() -> MgErr {
        const MgErr err = FileOf(refnum).RCloseFile();
        DisposeResObject(gMap ? gMap->Unregister(refnum) : nullptr);
        gResHandleCache.Empty();
        return err;
    });
}

extern "C" MgErr RUpdateFile(RsrcFile_t* refnum) {
    return RsrcLocked([&]() -> MgErr { return FileOf(refnum).RUpdateFile(); });
}

extern "C" MgErr RGet(RsrcFile_t* refnum, uint32_t type, int32_t id, UHandle* h) {
    return HandleOf(h, true, [&](Resource** r) { return AnyOf(refnum).RGet(type, id, r); });
}

extern "C" MgErr RGetNamed(RsrcFile_t* refnum, uint32_t type, ConstPStr name, UHandle* h) {
    return HandleOf(h, true, [&](Resource** r) { return AnyOf(refnum).RGetNamed(type, name, r); });
}

extern "C" MgErr RGetString(RsrcFile_t* refnum, int32_t id, UHandle* h) {
    return HandleOf(h, false, [&](Resource** r) { return AnyOf(refnum).RGet(kStringType, id, r); });
}

extern "C" MgErr RGetInd(RsrcFile_t* refnum, uint32_t type, int32_t index, UHandle* h) {
    return HandleOf(h, true, [&](Resource** r) { return FileOf(refnum).RGetInd(type, index, r); });
}

extern "C" MgErr RAdd(UHandle h, RsrcFile_t* refnum, uint32_t type, int32_t id, ConstPStr name) {
    return RsrcLocked([&]() -> MgErr { return FileOf(refnum).RAdd(h, type, id, name); });
}

extern "C" MgErr RRemove(UHandle h, RsrcFile_t* refnum) {
    return RsrcLocked([&]() -> MgErr {
        ResFile& file = FileOf(refnum);
        if (&file == &gNULLResFile)
            return rFNotOpen;
        Resource* r = nullptr;
        if (file.GetResourceForHandle(h, &r) != mgNoErr)
            return rNotFound;
        // Everything that could refuse the removal is asked before the handle leaves the
        // resource: a refused removal must not leave the resource without its data.
        int32_t fileAttrs = 0;
        int32_t attrs = 0;
        file.RGetFileAttrs(&fileAttrs);
        r->RGetAttrs(&attrs);
        if (fileAttrs & rsrc::kMapReadOnly)
            return fNoPerm;
        if (attrs & rsrc::kResProtected)
            return rNotFound;
        r->DetachHandle();
        const MgErr err = file.RRemove(r);
        gResHandleCache.Empty();
        return err;
    });
}

extern "C" MgErr RCount(RsrcFile_t* refnum, uint32_t type, int32_t* count) {
    return RsrcLocked([&]() -> MgErr { return FileOf(refnum).RCount(type, count); });
}

extern "C" MgErr RCountTypes(RsrcFile_t* refnum, int32_t* count) {
    return RsrcLocked([&]() -> MgErr { return FileOf(refnum).RCountTypes(count); });
}

extern "C" MgErr RGetIndType(RsrcFile_t* refnum, uint32_t* type, int32_t index) {
    return RsrcLocked([&]() -> MgErr { return FileOf(refnum).RGetIndType(type, index); });
}

extern "C" int32_t RUniqueID(RsrcFile_t* refnum, uint32_t type) {
    int32_t id = 0;
    RsrcLocked([&]() -> MgErr { return FileOf(refnum).RUniqueID(type, &id); });
    return id;
}

extern "C" MgErr RGetInfo(UHandle h, int32_t* id, uint32_t* type, PStr name) {
    return RsrcLocked([&]() -> MgErr { return GetResource(h).RGetInfo(id, type, name); });
}

extern "C" MgErr RGetAttrs(UHandle h, int32_t* attrs) {
    return RsrcLocked([&]() -> MgErr { return GetResource(h).RGetAttrs(attrs); });
}

extern "C" MgErr RSetAttrs(UHandle h, int32_t attrs) {
    return RsrcLocked([&]() -> MgErr { return GetResource(h).RSetAttrs(attrs); });
}

extern "C" MgErr RSize(UHandle h, int32_t* size) {
    return RsrcLocked([&]() -> MgErr { return GetResource(h).RSize(size); });
}

extern "C" MgErr RChanged(UHandle h) {
    return RsrcLocked([&]() -> MgErr { return GetResource(h).RChanged(); });
}

extern "C" MgErr RDetach(UHandle h) {
    return RsrcLocked([&]() -> MgErr {
        Resource& r = GetResource(h);
        const MgErr err = r.DetachResource();
        // A detached resource is the caller's: its handle stays, the object goes.
        if (!err)
            delete &r;
        gResHandleCache.Empty();
        return err;
    });
}

extern "C" MgErr RRelease(UHandle h) {
    return RsrcLocked([&]() -> MgErr {
        const MgErr err = GetResource(h).RRelease();
        gResHandleCache.Empty();
        return err;
    });
}

extern "C" MgErr ROpenFileRefnum(File file, int32_t permission, RsrcFile_t** refnum, uint32_t* type,
                                 uint32_t* creator, UHandle image) {
    if (!refnum)
        return mgArgErr;
    return RsrcLocked([&]() -> MgErr {
        // The refnum comes first: an opened file always gets it, so a failure never has a file to
        // delete, which would free the caller's image or close the caller's file.
        RsrcFile_t* r = gMap ? gMap->ReserveFile() : nullptr;
        if (!r)
            return mFullErr;
        ResFile* f = nullptr;
        const MgErr err = image ? ResFileFactory::ROpenMemFile(image, &f, type, creator)
                                : ResFileFactory::ROpenOpenedFile(file, permission, &f, type, creator);
        if (err) {
            gMap->Unregister(r);
            return err;
        }
        gMap->Attach(r, f);
        *refnum = r;
        return mgNoErr;
    });
}

extern "C" MgErr ROpenFileOrApp(Path_t** path, int32_t permission, RsrcFile_t** refnum) {
    if (!refnum)
        return mgArgErr;
    return RsrcLocked([&]() -> MgErr {
        ResFile* file = nullptr;
        if (MgErr err = ResFileFactory::ROpenFileOrApp(path, permission, &file))
            return err;
        return Register(file, refnum);
    });
}

extern "C" MgErr RNewMemFile(RsrcFile_t** refnum, uint32_t creator, uint32_t type) {
    if (!refnum)
        return mgArgErr;
    return RsrcLocked([&]() -> MgErr {
        ResFile* file = nullptr;
        if (MgErr err = ResFileFactory::RNewMemFile(&file, creator, type))
            return err;
        return Register(file, refnum);
    });
}

extern "C" MgErr RNewResChain(RsrcFile_t** refnum, int32_t count, RsrcFile_t* const* refnums) {
    if (!refnum || count < 0 || (count > 0 && !refnums))
        return mgArgErr;
    return RsrcLocked([&]() -> MgErr {
        std::vector<ResFile*> files;
        for (int32_t i = 0; i < count; ++i)
            files.push_back(&FileOf(refnums[i]));
        ResChain* chain = nullptr;
        if (MgErr err = ResFileFactory::RNewResChain(&chain, files.data(), count, 0))
            return err;
        RsrcFile_t* r = gMap ? gMap->RegisterLookup(chain) : nullptr;
        if (!r) {
            delete chain;
            return mFullErr;
        }
        *refnum = r;
        return mgNoErr;
    });
}

extern "C" MgErr RGetResFileType(Path_t** path, uint32_t* type, uint32_t* creator) {
    return ResFileFactory::RGetResFileType(path, type, creator);
}

extern "C" MgErr RSetResFileType(Path_t** path, uint32_t type, uint32_t creator) {
    return ResFileFactory::RSetResFileType(path, type, creator);
}

extern "C" MgErr RExists(RsrcFile_t* refnum, uint32_t type, int32_t id, int32_t* exists) {
    return RsrcLocked([&]() -> MgErr { return AnyOf(refnum).RExists(type, id, exists); });
}

extern "C" MgErr RGetIndStringPtr(RsrcFile_t* refnum, ConstPStr* out, int32_t id, int32_t index, uint32_t type) {
    return RsrcLocked([&]() -> MgErr { return AnyOf(refnum).RGetIndStringPtr(out, id, index, type); });
}

extern "C" MgErr RGetModDate(Path_t** path, RsrcFile_t* refnum, uint32_t* date, int32_t* readOnly) {
    if (!refnum)
        return ResFileFactory::RGetModDate(path, date, readOnly);
    return RsrcLocked([&]() -> MgErr { return FileOf(refnum).RGetModDate(path, date, readOnly); });
}

extern "C" MgErr RGetFileAttrs(RsrcFile_t* refnum, int32_t* attrs) {
    return RsrcLocked([&]() -> MgErr { return FileOf(refnum).RGetFileAttrs(attrs); });
}

extern "C" MgErr RSetFileAttrs(RsrcFile_t* refnum, int32_t attrs) {
    return RsrcLocked([&]() -> MgErr { return FileOf(refnum).RSetFileAttrs(attrs); });
}

extern "C" MgErr RPreAllocFile(RsrcFile_t* refnum, int32_t size) {
    return RsrcLocked([&]() -> MgErr { return FileOf(refnum).RPreAllocFile(size); });
}

extern "C" MgErr RGetMemFileHandle(RsrcFile_t* refnum, UHandle* out) {
    return RsrcLocked([&]() -> MgErr { return FileOf(refnum).RGetMemFileHandle(out); });
}

extern "C" MgErr RDisposeRefnum(RsrcFile_t* refnum) {
    return RsrcLocked([&]() -> MgErr {
        DisposeResObject(gMap ? gMap->Unregister(refnum) : nullptr);
        gResHandleCache.Empty();
        return mgNoErr;
    });
}

extern "C" MgErr InitResourceManager(void) {
    if (!gMap) {
        try {
            gMap = new ResFileMap;
        } catch (...) {
            return ConvertCurrentException().err();
        }
    }
    return ResFileFactory::Init();
}

extern "C" MgErr UnInitResourceManager(void) {
    {
        RsrcLock lock;
        delete gMap;
        gMap = nullptr;
        gResHandleCache.Empty();
    }
    return ResFileFactory::UnInit();
}
