#include "server/remote/paneldata/RTVIImage.h"

#include "context/app/ContextServices.h"
#include "context/dirchain/ShellServices.h"
#include "linker/base/LoadState.h"
#include "manager/files/FileBufs.h"
#include "manager/files/FileManager.h"
#include "manager/path/AutoPath.h"
#include "manager/report/FourCharCode.h"
#include "panel/load/VIFileLocate.h"
#include "vi/VirtualInstrument.h"

namespace {

// The named member of an open archive in a new handle.
MgErr ReadArchiveMember(RsrcFile_t* archive, ConstPStr name, UHandle* image) {
    auto const extract = GetShellServices().archiveExtractResourceHandle;
    return extract ? extract(archive, name, image) : MgErr{fnfErr};
}

// The member of the VI-library archive the path lies in: 7 when its folder
// is no file.
MgErr ReadLibraryMember(Path_t** path, UHandle* image) {
    AutoPath archivePath(FEmptyPath(nullptr));
    if (!archivePath.Get())
        return mFullErr;
    if (FDirName(path, archivePath.Get()) || FExists(archivePath.Get()) != kFFile)
        return fnfErr;
    return ShellWithArchive(archivePath.Get(),
                            [&](RsrcFile_t* archive) { return ReadArchiveMember(archive, FLastNamePtr(path), image); });
}

// The file image of the VI (a clone's is that of the VI it was cloned from):
// its entry in the application archive, else its member of a VI-library
// archive, else its whole file.
MgErr ReadVIFileImage(VirtualInstrument const* vi, UHandle* image) {
    VirtualInstrument const* const source = vi->SourceOrSelf();
    Path_t** const path = source->GetVIPath();
    if (!path)
        return mgArgErr;
    if (RsrcFile_t* const app = AppArchiveHolding(source->Identity()))
        if (ReadArchiveMember(app, source->Identity().GetSimpleName(), image) == mgNoErr)
            return mgNoErr;
    MgErr const member = ReadLibraryMember(path, image);
    return member == fnfErr ? FReadWholeFile(path, image) : member;
}

}  // namespace

MgErr GetVIImage(VirtualInstrument* vi, int32_t* mustDispose, int32_t* size, UHandle* image) {
    *mustDispose = 0;
    *size = 0;
    *image = nullptr;
    if (!vi)
        return mgArgErr;
    UnattendedScope const unattended;
    MgErr const err = ReadVIFileImage(vi, image);
    if (err)
        return err;
    *mustDispose = 1;
    *size = DSGetHandleSize(*image);
    return mgNoErr;
}

namespace rtvi {

MgErr GetVIImageForCodeID(VirtualInstrument* vi, int32_t* mustDispose, int32_t* size, UHandle* image,
                          uint32_t codeType, ZBContext* codeContext) {
    *mustDispose = 0;
    *size = 0;
    *image = nullptr;
    if (codeType == kZBProcessorCode)
        return GetVIImage(vi, mustDispose, size, image);
    // Images compiled for another processor are looked up in the code
    // context; none is kept on this target.
    return codeContext ? mgNoErr : mgArgErr;
}

}  // namespace rtvi

void InstallVIImageServices() {
    GetContextServices().flattenVIForCodeID = [](VirtualInstrument* vi, int32_t, int32_t* size, UHandle* bytes,
                                                 bool* copy, uint32_t codeID, ContextDeploymentRecord*) {
        int32_t mustDispose = 0;
        MgErr const err = rtvi::GetVIImageForCodeID(vi, &mustDispose, size, bytes, codeID, nullptr);
        *copy = mustDispose != 0;
        return err;
    };
}
