// The recursive search below one folder: a plain file of the name first,
// then archives and subfolders in listing order. A folder that links back to
// one of its ancestors is not followed, and no folder is walked twice, so
// loops of symbolic links end.

#include <set>
#include <string>

#include "linker/locate/FileLocator.h"
#include "linker/locate/FolderListing.h"
#include "linker/locate/LocateNames.h"
#include "manager/files/FileFolders.h"
#include "manager/files/FileManager.h"
#include "manager/path/AutoPath.h"
#include "manager/report/DebugStream.h"

static const char _rcsid_[] = "";
static constexpr char kModule[] = "linker/FileLocator";

namespace {

constexpr uint32_t kArchiveFileType = 0x5A424152;  // 'ZBAR'
constexpr MgErr kListingBusyErr = 8;

// The file-system text of the folder with links resolved; empty on failure.
std::string CanonicalText(Path_t** folder) {
    AutoPath resolved;
    char text[kFileSystemStringSize];
    // A nonzero answer from the text conversion counts as failure, just as an unresolved path
    // does.
    if (FGetCanonicalPath(folder, resolved.Var()) != mgNoErr || FPathToFileSystemCStr(resolved.Get(), text))
        return {};
    return text;
}

bool IsSelfOrAncestor(std::string const& candidate, std::string const& of) {
    if (candidate.empty())
        return false;
    // The root needs its own case: it already ends in a slash, so the separator test below would
    // fail for "/" against "/a".
    if (candidate == of || candidate == "/")
        return true;
    // The separator test keeps siblings apart: "/a/b" is an ancestor of "/a/b/c", but not of
    // "/a/bc", where the character at index 4 is "c".
    return of.size() > candidate.size() && of.compare(0, candidate.size(), candidate) == 0 &&
           of[candidate.size()] == '/';
}

}  // namespace

// One walk from one starting folder. The recursion shares m_visited, and a new search starts with
// an empty set.
class FileLocator::FolderWalk {
public:
    explicit FolderWalk(FileLocator& locator) : m_locator(locator) {}

    // Here fnfErr means "go on looking": the caller's loop continues on it, while success or
    // another error ends the whole walk.
    MgErr Search(Path_t** folder) {
        if (!folder || FIsEmptyPath(folder) || !LocatorPathIsSafe(folder))
            return fnfErr;
        std::string const here = CanonicalText(folder);
        if (here.empty() || !m_visited.insert(here).second)
            return fnfErr;
        std::vector<ListedEntry> entries;
        // A busy folder counts as one without a match, so its siblings are still searched.
        if (MgErr err = ListFolderEntries(folder, &entries))
            return err == kListingBusyErr ? MgErr{fnfErr} : err;
        ConstPStr const name = m_locator.m_request.GetSimpleName();
        for (ListedEntry const& e : entries) {
            if ((e.flags & kFIsFile) && name && SameNameNoCase(e.name, name)) {
                if (m_locator.TryEntry(folder, e.name, LinkIdentity::kNotArchiveMember, 0) == mgNoErr)
                    return mgNoErr;
                // Only the first entry of that name is tried. When it is refused, its error is
                // dropped and the search moves on to archives and subfolders.
                break;
            }
        }
        MgErr err = fnfErr;
        for (ListedEntry const& e : entries) {
            if (e.flags & kFIsFile) {
                // A file whose type is unknown is not opened as an archive.
                if (!(e.flags & kFHasType) || e.type != kArchiveFileType)
                    continue;
                AutoPath archive;
                if (LocatorJoinPath(folder, e.name, archive.Var()) != mgNoErr)
                    continue;
                err = m_locator.TryEntry(archive.Get(), name, LinkIdentity::kArchiveMember, 0);
            } else {
                AutoPath sub;
                if (LocatorJoinPath(folder, e.name, sub.Var()) != mgNoErr)
                    continue;
                // m_visited knows only folders of this walk, so a link to a folder above the
                // starting one is caught here alone; following it would widen the search to that
                // whole upper tree. An unresolved link gives an empty text, passes this test and
                // is then refused by Search.
                if (IsSelfOrAncestor(CanonicalText(sub.Get()), here)) {
                    DebugStream(kModule, __LINE__, _rcsid_, kDPrintf) << "not following ancestor dir link " << sub.Get();
                    continue;
                }
                err = Search(sub.Get());
            }
            if (err != fnfErr)
                return err;
        }
        return err;
    }

private:
    FileLocator& m_locator;
    std::set<std::string> m_visited;
};

MgErr FileLocator::SearchUnderFolder(Path_t** folder) {
    FolderWalk walk(*this);
    return walk.Search(folder);
}
