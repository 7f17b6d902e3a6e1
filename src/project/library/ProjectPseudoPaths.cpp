#include "project/library/ProjectPseudoPaths.h"

#include <memory>

#include "linker/base/LoadState.h"
#include "linker/locate/FileLocator.h"
#include "linker/locate/PseudoPaths.h"
#include "linker/locate/VIByPath.h"
#include "manager/path/PathManager.h"
#include "vi/LinkIdentity.h"

namespace {

constexpr int32_t kPathStateUnknown = 2;

struct PathCopy {
    explicit PathCopy(Path_t** from) : p(from) { err = FPathToPath(&p); }
    ~PathCopy() {
        if (p && !err)
            FDisposePath(p);
    }
    Path_t** p;
    MgErr err;
};

// A pseudo path's names but the marker all match the other's tail.
bool TailCoversPseudoPath(Path_t** p, int32_t run) {
    return !FIsPseudoPath(p) || run - 1 == FDepth(p) - 1;
}

}  // namespace

MgErr MakePseudoPathAbsolute(Path_t** path, ZBContext* context) {
    if (!path)
        return mgArgErr;
    LinkIdentity const id(FLastNamePtr(path), context, FIsAbsPath(path) ? path : nullptr, kPathStateUnknown);
    TempLoadState temp(id, 0);
    FileLocator locator(id, kVIFileType, temp.get(), 0);
    if (locator.LocateFile() != mgNoErr || !locator.Identity().GetPath())
        return fnfErr;
    return FPathCpy(path, locator.Identity().GetPath());
}

bool PseudoPathsEqual(Path_t** a, Path_t** b, ZBContext* context) {
    int32_t const run = FPathCmpTail(a, b);
    if (run == 0)
        return true;
    if (run < 0)
        return false;
    if (!FIsPseudoPath(a) && !FIsPseudoPath(b))
        return false;
    if (!TailCoversPseudoPath(a, run) || !TailCoversPseudoPath(b, run))
        return false;
    PathCopy ca(a), cb(b);
    if (ca.err || cb.err)
        return false;
    for (Path_t** copy : {ca.p, cb.p})
        if (FIsPseudoPath(copy) && MakePseudoPathAbsolute(copy, context) != mgNoErr)
            return false;
    return FPathCmp(ca.p, cb.p) == 0;
}
