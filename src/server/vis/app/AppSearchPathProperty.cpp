#include "server/vis/app/AppSearchPathProperty.h"

#include "editor/appres/VISearchPath.h"
#include "manager/config/ZBConfigSettings.h"
#include "manager/memory/MemoryManager.h"
#include "manager/path/PathManager.h"
#include "manager/text/HObjList.h"

namespace {

constexpr int32_t kAppend = 0x7FFFFFFF;

int32_t Count(PathArrayHandle a) {
    return a && *a ? (*a)->dimSize : 0;
}

// A relative path whose first name is a pseudo folder such as "<vilib>".
bool IsPseudoPath(Path_t** p) {
    unsigned char first[256];
    if (!FIsAPathOfType(p, fRelPath) || FNthName(p, 0, first) != mgNoErr)
        return false;
    return first[0] >= 2 && first[1] == '<' && first[first[0]] == '>';
}

// A list over the caller's paths (not copies): only its handle is freed.
struct BorrowedList {
    ~BorrowedList() { DSDisposeHandle(h); }
    UHandle h = DSNewHClr(kHObjListHeader);
};

}  // namespace

MgErr GetVISearchPathProperty(PathArrayHandle* var) {
    UHandle const list = ZBConfigVISearchPath();
    int32_t const n = list ? HObjListData(list)->count : 0;
    if (MgErr err = PathArraySetSize(var, n))
        return err;
    for (int32_t i = 0; i < n; ++i) {
        Path_t** copy = static_cast<Path_t**>(HObjListEntries(list)[i]);
        if (MgErr err = FPathToPath(&copy))
            return err;
        (**var)->elt[i] = copy;
        (**var)->dimSize = i + 1;
    }
    return mgNoErr;
}

MgErr SetVISearchPathProperty(PathArrayHandle array) {
    int32_t const n = Count(array);
    for (int32_t i = 0; i < n; ++i) {
        Path_t** const p = (*array)->elt[i];
        if (!p || !(FIsAbsPath(p) || IsPseudoPath(p)))
            return mgArgErr;
    }
    BorrowedList borrowed;
    if (!borrowed.h)
        return mFullErr;
    for (int32_t i = 0; i < n; ++i)
        if (MgErr err = HObjListInsert(borrowed.h, (*array)->elt[i], kAppend))
            return err;
    MgErr const err = CopyPathList(borrowed.h, &gZBConfigSettings.viSearchPath);
    if (gZBConfigSettings.viSearchPath)
        FindFoundVIEntry(gZBConfigSettings.viSearchPath);
    return err;
}
