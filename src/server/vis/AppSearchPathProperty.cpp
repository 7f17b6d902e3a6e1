#include "server/vis/AppSearchPathProperty.h"

#include <cstddef>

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

MgErr Resize(PathArrayHandle* var, int32_t n) {
    for (int32_t i = Count(*var) - 1; i >= 0; --i)
        FDestroyPath(&(**var)->elt[i]);
    if (*var)
        (**var)->dimSize = 0;
    UHandle h = reinterpret_cast<UHandle>(*var);
    std::size_t const size = offsetof(PathArray, elt) + sizeof(Path_t**) * static_cast<std::size_t>(n);
    if (MgErr err = DSSetHSzClrOrNewHClr(&h, static_cast<uint32_t>(size)))
        return err;
    *var = reinterpret_cast<PathArrayHandle>(h);
    return mgNoErr;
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
    if (MgErr err = Resize(var, n))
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
