#include "editor/appres/PathLists.h"

#include "manager/files/FileFolders.h"
#include "manager/path/AutoPath.h"
#include "manager/path/PathManager.h"
#include "manager/text/HObjList.h"
#include "manager/text/ZbString.h"

namespace {

constexpr int32_t kEnd = 0x7FFFFFFF;

int32_t Count(UHandle list) {
    return list ? HObjListData(list)->count : 0;
}

Path_t** At(UHandle list, int32_t i) {
    return static_cast<Path_t**>(HObjListEntries(list)[i]);
}

// Disposes the paths past the first n.
void Truncate(UHandle list, int32_t n) {
    while (Count(list) > n) {
        auto p = static_cast<Path_t**>(HObjListDelete(list, kEnd));
        FDestroyPath(&p);
    }
}

// A new copy of the path; null when memory is short.
Path_t** Copy(Path_t** path) {
    Path_t** copy = path;
    return FPathToPath(&copy) == mgNoErr ? copy : nullptr;
}

// The canonical form, or the path itself when there is none.
MgErr CanonicalOrSelf(Path_t** path, Path_t*** out) {
    if (FGetCanonicalPath(path, out) == mgNoErr)
        return mgNoErr;
    return FPathCopyOrDestroy(path, out);
}

}  // namespace

MgErr PathListInsert(UHandle list, Path_t** path, int32_t index) {
    if (!list || !FIsAPathOrNotAPath(path))
        return mgArgErr;
    Path_t** copy = Copy(path);
    if (!copy)
        return mFullErr;
    int32_t const count = Count(list);
    MgErr const err = HObjListInsert(list, copy, index < 0 ? 0 : index > count ? count : index);
    if (err)
        FDestroyPath(&copy);
    return err;
}

MgErr PathListCopy(UHandle dst, UHandle src) {
    if (!dst || !src)
        return mgArgErr;
    if (dst == src)
        return mgNoErr;
    Truncate(dst, Count(src));
    for (int32_t i = 0; i < Count(src); ++i) {
        if (i < Count(dst)) {
            if (MgErr err = FPathCpy(At(dst, i), At(src, i))) {
                Truncate(dst, i);
                return err;
            }
        } else if (MgErr err = PathListInsert(dst, At(src, i), kEnd)) {
            return err;
        }
    }
    return mgNoErr;
}

void PathListDispose(UHandle list) {
    if (!list)
        return;
    Truncate(list, 0);
    DSDisposeHandle(list);
}

bool PathListDiffer(UHandle a, UHandle b) {
    if (Count(a) != Count(b))
        return true;
    for (int32_t i = 0; i < Count(a); ++i)
        if (FPathCmp(At(a, i), At(b, i)) != 0)
            return true;
    return false;
}

bool FPathIsWithin(Path_t** path, Path_t** folder) {
    if (!FIsAbsPath(path) || !FIsAbsPath(folder) || FDepth(folder) > FDepth(path))
        return false;
    for (int32_t i = 0; i < FDepth(folder); ++i) {
        unsigned char a[256], b[256];
        if (FNthName(folder, i, a) != mgNoErr || FNthName(path, i, b) != mgNoErr || !PStrCaseEqual(a, b))
            return false;
    }
    return true;
}

bool FPathLeadsOutside(Path_t** path) {
    AutoPath part(Copy(path));
    AutoPath parent(FEmptyPath(nullptr));
    if (!part.Get() || !parent.Get())
        return true;
    while (FDepth(part.Get()) > 0) {
        AutoPath canonical;
        MgErr const err = FGetCanonicalPath(part.Get(), canonical.Var());
        if (err != fnfErr)
            return err != mgNoErr;
        if (FDirName(part.Get(), parent.Get()) != mgNoErr || FPathCpy(part.Get(), parent.Get()) != mgNoErr)
            return true;
    }
    return false;
}

bool FFolderLoops(Path_t** folder, unsigned char const* name) {
    if (!FIsAbsPath(folder))
        return false;
    bool const named = name && name[0];
    AutoPath target(Copy(folder));
    if (!target.Get() || (named && FAppendName(target.Get(), name) != mgNoErr))
        return true;
    AutoPath canonical;
    MgErr const err = FGetCanonicalPath(target.Get(), canonical.Var());
    if (err == fnfErr)
        return false;
    if (err)
        return true;
    AutoPath start(FEmptyPath(nullptr));
    if (!start.Get() || (named ? FPathCpy(start.Get(), folder) : FDirName(folder, start.Get())) != mgNoErr)
        return true;
    AutoPath ancestor;
    if (CanonicalOrSelf(start.Get(), ancestor.Var()) != mgNoErr)
        return true;
    while (FDepth(ancestor.Get()) > 2) {
        if (FPathIsWithin(ancestor.Get(), canonical.Get()))
            return true;
        if (FDirName(ancestor.Get(), start.Get()) != mgNoErr || FPathCpy(ancestor.Get(), start.Get()) != mgNoErr)
            return true;
    }
    return false;
}
