/*
 * Recognises paths that begin with a bracketed marker and passes them on to a resolver, a given
 * chain taking precedence over the shell's.
 */
#include "linker/locate/PseudoPaths.h"

#include "context/dirchain/DirChain.h"
#include "context/dirchain/ShellServices.h"
#include "manager/path/PathManager.h"

bool FIsPseudoPath(Path_t** path) {
    unsigned char first[256];
    if (!FIsAPath(path) || FDepth(path) < 1 || FNthName(path, 0, first) != mgNoErr)
        return false;
    // The minimum of 3 demands a character between the brackets: "<a>" passes, "<>" does not.
    return first[0] >= 3 && first[1] == '<' && first[first[0]] == '>';
}

MgErr FResolvePseudoPath(Path_t*** path, DirChain* chain) {
    if (!path || !*path)
        return mgArgErr;
    if (chain)
        return chain->ResolvePseudoPath(path);
    auto const resolve = GetShellServices().resolvePseudoPath;
    return resolve ? resolve(*path, nullptr) : MgErr{mgNotSupported};
}
