#include "linker/locate/PathCase.h"

#include "linker/locate/FolderListing.h"
#include "linker/locate/LocateNames.h"
#include "manager/files/FileFolders.h"
#include "manager/files/FileManager.h"
#include "manager/path/AutoPath.h"
#include "manager/report/DebugStream.h"

static const char _rcsid_[] = "";
static constexpr char kModule[] = "panel/FixPathCase";

namespace {

// The entries of a folder, or the members of the archive a file is.
MgErr ListEntries(Path_t** folder, std::vector<ListedEntry>* entries) {
    switch (FExists(folder)) {
    case kFDirectory:
        return ListFolderEntries(folder, entries);
    case kFFile:
        return ListArchiveMembers(folder, entries);
    default:
        return fnfErr;
    }
}

// The single entry of the folder (or archive) equal to the name ignoring
// case; false for none, two, a listing error or an untyped plain file.
bool SingleMatch(Path_t** folder, unsigned char const* name, unsigned char* match) {
    std::vector<ListedEntry> entries;
    if (ListEntries(folder, &entries) != mgNoErr)
        return false;
    ListedEntry const* found = nullptr;
    for (ListedEntry const& e : entries) {
        if (SameNameNoCase(e.name, name)) {
            if (found)
                return false;
            found = &e;
        }
    }
    if (!found || ((found->flags & kFIsFile) && !(found->flags & kFHasType)))
        return false;
    for (int i = 0; i <= found->name[0]; ++i)
        match[i] = found->name[i];
    return true;
}

}  // namespace

bool FixPathCase(Path_t** path) {
    if (!FIsAbsPath(path) || !LocatorPathIsSafe(path))
        return false;
    AutoPath repaired(FEmptyPath(nullptr));
    if (!repaired.Get())
        return false;
    int32_t const depth = FDepth(path);
    unsigned char name[256];
    for (int32_t i = 0; i < depth; ++i) {
        if (FNthName(path, i, name) != mgNoErr)
            return false;
        AutoPath probe;
        if (LocatorJoinPath(repaired.Get(), name, probe.Var()) != mgNoErr)
            return false;
        // Only what the file system holds as written stands: the archive's
        // own lookup ignores case, so a member's spelling comes from its
        // listing.
        if (FExists(probe.Get()) == kFNothing) {
            unsigned char match[256];
            if (!SingleMatch(repaired.Get(), name, match))
                return false;
            if (FAppendName(repaired.Get(), match) != mgNoErr)
                return false;
        } else if (FAppendName(repaired.Get(), name) != mgNoErr) {
            return false;
        }
    }
    DebugStream(kModule, __LINE__, _rcsid_, kDPrintf)
        << "case insensitive match! " << path << " : " << repaired.Get();
    return FPathCpy(path, repaired.Get()) == mgNoErr;
}

bool MatchPathCaseInsensitive(Path_t** path) {
    return FixPathCase(path);
}
