/*
 * Gives a relative help path its absolute type when it can't be resolved as a pseudo path.
 */
#include "vi/VIHelpPath.h"

#include "context/dirchain/ShellServices.h"
#include "manager/path/AutoPath.h"

namespace {

// FResolvePseudoPath without a directory chain; 53 while the shell serves none.
MgErr ResolvePseudoPath(Path_t** path) {
    auto const resolve = GetShellServices().resolvePseudoPath;
    return resolve ? resolve(path, nullptr) : MgErr{mgNotSupported};
}

}  // namespace

MgErr EvalHelpPath(Path_t** path) {
    if (FIsAbsPath(path))
        return mgNoErr;
    Path_t** made = path;
    if (MgErr err = FPathToPath(&made))
        return err;
    // FPathToPath put a duplicate in made, so retyping and resolving it leave the caller's path
    // alone.
    AutoPath copy(made);
    FSetPathType(copy.Get(), fAbsPath);
    if (ResolvePseudoPath(copy.Get()) != mgNoErr)
        FSetPathType(path, fAbsPath);
    return mgNoErr;
}
