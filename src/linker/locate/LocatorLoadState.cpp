/*
 * Forwards the locators' questions and records to a load state. Most calls first pick the state
 * through Current and, when there is none, answer with zero, false or an empty list or record
 * nothing.
 */
#include "linker/locate/LocatorLoadState.h"

#include "linker/base/LoadFileLists.h"
#include "linker/base/LoadState.h"
#include "manager/path/PathManager.h"

namespace {

LoadState* Current(LoadState* ls) {
    return ls ? ls : gLoadState;
}

}  // namespace

uint32_t LocatorLoadFlags(LoadState* ls) {
    LoadState* const state = Current(ls);
    return state ? state->Flags() : 0;
}

bool LocatorIsKnownMissing(LoadState* ls, CPStrList const& names) {
    LoadState* const state = Current(ls);
    return state && state->MissingFiles().Contains(names);
}

void LocatorRecordMissing(LoadState* ls, CPStrList const& names) {
    // The result is dropped: a name that could not be recorded is simply not known as missing
    // later.
    if (LoadState* const state = Current(ls))
        static_cast<void>(state->MissingFiles().AddFile(names));
}

void LocatorRecordReplacement(LoadState* ls, LinkIdentity const& requested, LinkIdentity const& found) {
    if (LoadState* const state = Current(ls))
        state->AddReplacement(requested, found);
}

// Takes no load state, unlike its neighbours, so a caller cannot direct the record to another
// load.
void LocatorRecordFoundFolder(Path_t** foundFile) {
    AddFoundFolder(foundFile);
}

std::vector<Path_t**> LocatorFoundFolders(LoadState* ls) {
    LoadState* const state = Current(ls);
    return state ? state->FoundFolders() : std::vector<Path_t**>{};
}

MgErr LocatorOwnTempFile(LoadState* ls, Path_t** path) {
    LoadState* const state = Current(ls);
    if (!state)
        return mgArgErr;
    Path_t** copy = path;
    if (MgErr err = FPathToPath(&copy))
        return err;
    // The state owns the copy only once AddTempFile succeeds; until then it must be disposed of
    // here.
    if (MgErr err = state->AddTempFile(copy)) {
        FDisposePath(copy);
        return err;
    }
    return mgNoErr;
}
