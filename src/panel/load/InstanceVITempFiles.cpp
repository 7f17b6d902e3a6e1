/*
 * Creates numbered temporary files for instance VIs and later removes them without keeping a list:
 * the names are rebuilt from the process id and the numbers up to the highest one made.
 */
#include "panel/load/InstanceVITempFiles.h"

#include <cstdio>

#include "manager/files/FileFolders.h"
#include "manager/files/FileManager.h"
#include "manager/files/SpecialFolders.h"
#include "manager/path/AutoPath.h"
#include "manager/report/DebugStream.h"
#include "platform/PlatformTasks.h"

static const char _rcsid_[] = "";
static constexpr char kModule[] = "panel/InstanceVITempFiles";

int32_t g_highestInstanceVITempFileNumber = 0;

namespace {

// The file's path into the existing handle.
MgErr TempPathOf(int32_t n, Path_t** p) {
    char name[64];
    // Process 1234 and n 2 give instextr1234_2.vi; the process id keeps running processes apart.
    std::snprintf(name, sizeof name, "instextr%ld_%d.vi", static_cast<long>(PlatformProcessId()), static_cast<int>(n));
    if (MgErr err = FTempDirPath(p))
        return err;
    return FAppendCStrName(p, name);
}

}  // namespace

MgErr MakeInstanceVITempPath(Path_t*** slot, int32_t n) {
    if (!slot)
        return mgArgErr;
    if (*slot)
        DebugStream(kModule, __LINE__, _rcsid_, kDWarnInternal);
    else if (!(*slot = FEmptyPath(nullptr)))
        return mFullErr;
    if (TempPathOf(n, *slot))
        return mFullErr;
    File file = nullptr;
    if (MgErr err = FCreatePrivate(&file, *slot))
        return err;
    // The file only has to exist at this point, so it is closed at once.
    FMClose(file);
    if (n > g_highestInstanceVITempFileNumber)
        g_highestInstanceVITempFileNumber = n;
    return mgNoErr;
}

extern "C" void RemoveInstanceVITempFiles(void) {
    AutoPath path(FEmptyPath(nullptr));
    if (!path.Get())
        return;
    // A number that was skipped just fails to be removed, and the loop goes on.
    for (int32_t n = 0; n <= g_highestInstanceVITempFileNumber; ++n)
        if (TempPathOf(n, path.Get()) == mgNoErr)
            FRemove(path.Get());
}
