#include "diagram/calls/VIPathResolve.h"

#include "manager/files/SpecialFolders.h"
#include "vi/VirtualInstrument.h"

namespace {

MgErr CallerFolder(VirtualInstrument const* caller, Path_t** folder) {
    Path_t** const own = caller ? caller->GetVIPath() : nullptr;
    return own ? FDirName(own, folder) : FAppPath(folder);
}

}  // namespace

MgErr ResolveVIPath(VirtualInstrument const* caller, Path_t** path, Path_t*** out) {
    if (!out)
        return mgArgErr;
    *out = nullptr;
    if (!path)
        return mgArgErr;
    Path_t** result = FEmptyPath(nullptr);
    if (!result)
        return mFullErr;
    MgErr err = mgNoErr;
    if (FIsAPathOfType(path, fRelPath)) {
        Path_t** folder = FEmptyPath(nullptr);
        err = folder ? CallerFolder(caller, folder) : mFullErr;
        if (!err)
            err = FAddPath(folder, path, result);
        FDestroyPath(&folder);
    } else {
        err = FPathCpy(result, path);
    }
    if (err) {
        FDestroyPath(&result);
        return err;
    }
    *out = result;
    return mgNoErr;
}
