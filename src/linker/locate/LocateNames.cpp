/*
 * Checks names and whole paths component by component, and joins a name to a folder only after
 * both have passed.
 */
#include "linker/locate/LocateNames.h"

#include <cstring>

#include "manager/path/PathManager.h"

bool LocatorNameIsSafe(ConstPStr name) {
    if (!name || name[0] == 0)
        return false;
    if (std::memchr(name + 1, '/', name[0]) || std::memchr(name + 1, 0, name[0]))
        return false;
    // Only the exact names are refused; "..a" or ".x" pass.
    bool const dot = name[0] == 1 && name[1] == '.';
    bool const dotDot = name[0] == 2 && name[1] == '.' && name[2] == '.';
    return !dot && !dotDot;
}

bool LocatorPathIsSafe(Path_t** path) {
    if (!FIsAPath(path))
        return false;
    int32_t const depth = FDepth(path);
    unsigned char name[256];
    for (int32_t i = 0; i < depth; ++i) {
        if (FNthName(path, i, name) != mgNoErr || !LocatorNameIsSafe(name))
            return false;
    }
    return true;
}

MgErr LocatorJoinPath(Path_t** folder, ConstPStr name, Path_t*** out) {
    *out = nullptr;
    if (!LocatorNameIsSafe(name) || !LocatorPathIsSafe(folder))
        return fnfErr;
    // FPathToPath replaces the variable with a new path, so the append leaves the caller's folder
    // unchanged and a failed append has only the copy to dispose of.
    Path_t** made = folder;
    if (MgErr err = FPathToPath(&made))
        return err;
    if (MgErr err = FAppendName(made, name)) {
        FDisposePath(made);
        return err == mFullErr ? err : MgErr{fnfErr};
    }
    *out = made;
    return mgNoErr;
}
