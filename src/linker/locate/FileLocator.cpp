/*
 * Finds the file behind a link identity by moving m_candidate from one possible path to the next
 * and asking CheckFile about each, while m_request keeps the identity asked for. LocateFile runs
 * the stages in order: expected place, search, prompt. A stage that ends with fnfErr hands over to
 * the next, so fnfErr means "go on looking" throughout, and other errors stop the loops at once.
 * FinalizeLocateFile then records the outcome, which later locates consult to skip a search or to
 * try folders that already gave a file.
 */
#include "linker/locate/FileLocator.h"

#include "context/app/ZBContext.h"
#include "context/dirchain/DirChain.h"
#include "context/dirchain/ShellServices.h"
#include "context/target/ZBTarget.h"
#include "linker/linkobj/LinkObj.h"
#include "linker/locate/LocateNames.h"
#include "linker/locate/LocatorLoadState.h"
#include "linker/locate/PathCase.h"
#include "linker/locate/PseudoPaths.h"
#include "linker/locate/VISearchPath.h"
#include "manager/files/FileManager.h"
#include "manager/path/AutoPath.h"
#include "manager/report/DebugStream.h"
#include "context/app/ContextAppArchive.h"
#include "manager/resfile/ResFileMap.h"

static const char _rcsid_[] = "";
static constexpr char kModule[] = "linker/FileLocator";

namespace {


bool LastNameIsStar(Path_t** path) {
    unsigned char name[256];
    // The name is a Pascal string with its length in byte 0, so this matches the one-character
    // name "*" and not a longer name beginning with a star.
    return FDepth(path) > 0 && FNthName(path, -1, name) == mgNoErr && name[0] == 1 && name[1] == '*';
}

// A copy of the path into *out; 2 when memory is short.
MgErr CopyPath(Path_t** path, AutoPath* out) {
    // FPathToPath replaces the handle it is given with a copy, so it works on a local that starts
    // as the source; *out is set only after success.
    Path_t** made = path;
    if (MgErr err = FPathToPath(&made))
        return err;
    *out->Var() = made;
    return mgNoErr;
}

}  // namespace

FileLocator::FileLocator(LinkIdentity const& id, uint32_t type, LoadState* ls, int32_t archiveMembersAllowed)
    : m_candidate(id), m_request(id), m_type(type), m_loadState(ls), m_archiveMembersAllowed(archiveMembersAllowed) {}

uint32_t FileLocator::LoadFlags() const {
    return LocatorLoadFlags(m_loadState);
}

MgErr FileLocator::LocateFile() {
    MgErr err = LookForFile();
    m_results = err == mgNoErr ? kLocateFoundInPlace : kLocateNotFound;
    // A name already on the missing list ends here, without a search and without being recorded
    // again. Quick look-ups pass this test by.
    if (err != mgNoErr && !(LoadFlags() & kLoadQuickLookUp) && LocatorIsKnownMissing(m_loadState, m_request.GetName()))
        return fnfErr;
    if (err == fnfErr) {
        err = SearchForFile();
        m_results = err == mgNoErr ? kLocateFoundBySearch : kLocateNotFound;
    }
    if (err == fnfErr || m_promptRequested) {
        err = PromptForFile();
        m_results = err == mgNoErr ? kLocateFoundBySearch : kLocateNotFound;
    }
    FinalizeLocateFile(err);
    return err;
}

MgErr FileLocator::PromptForFile() {
    // No user interaction is possible: the shell's prompt stub gives no file.
    return kLocateNeedsPromptErr;
}

int32_t FileLocator::LocaterResults() {
    if (m_results == kLocateNotRun) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarnInternal) << "results read before file located";
        return kLocateNotFound;
    }
    return m_results;
}

MgErr FileLocator::SetCandidatePath(Path_t** path, int32_t archiveState, int32_t rename) {
    return m_candidate.SetPath(path, rename, archiveState);
}

MgErr FileLocator::TryEntry(Path_t** folder, ConstPStr name, int32_t archiveState, int32_t relaxed) {
    AutoPath path;
    // Apart from lack of memory, a name that cannot be joined counts as not found, so the search
    // moves on to its next entry instead of failing.
    if (MgErr err = LocatorJoinPath(folder, name, path.Var()))
        return err == mFullErr ? err : MgErr{fnfErr};
    if (MgErr err = SetCandidatePath(path.Get(), archiveState))
        return err;
    return CheckFile(relaxed);
}

MgErr FileLocator::LookInAppArchive() {
    ZBContext* const context = m_candidate.GetContext();
    RsrcFile_t* const archive = ContextAppArchive(context);
    auto const entryInfo = GetShellServices().archiveGetEntryInfo;
    ConstPStr const name = m_candidate.GetSimpleName();
    if (!archive || !entryInfo || !LocatorNameIsSafe(name) || entryInfo(archive, name, nullptr, nullptr, nullptr))
        return fnfErr;
    // The member was found by its simple name alone; the candidate still needs a path, which is
    // made from the context's default directory and that name.
    AutoPath dir;
    if (context->GetDefaultDirPath(dir.Var()) != mgNoErr || !dir.Get())
        return fnfErr;
    AutoPath path;
    if (MgErr err = LocatorJoinPath(dir.Get(), name, path.Var()))
        return err == mFullErr ? err : MgErr{fnfErr};
    // CheckFile reads the candidate, so it has to be moved before the check. It is put back on
    // failure because LookForFile goes on to use its original path.
    LinkIdentity const saved = m_candidate;
    if (SetCandidatePath(path.Get(), LinkIdentity::kArchiveMember) == mgNoErr &&
        CheckFile(archive, (LoadFlags() & kLoadQuickLookUp) ? 1 : 0) == mgNoErr)
        return mgNoErr;
    m_candidate = saved;
    return fnfErr;
}

MgErr FileLocator::LookForFile() {
    if (LookInAppArchive() == mgNoErr)
        return mgNoErr;
    DirChain* chain = GetDirChain();
    AutoPath unresolved;
    if (m_candidate.GetPath()) {
        if (MgErr err = CopyPath(m_candidate.GetPath(), &unresolved))
            return err;
    }
    // A pseudo path is resolved against one directory chain at a time, beginning with the target's
    // and going up through the parents. Each round resolves a new copy, because resolving changes
    // the path in place.
    bool const pseudo = FIsPseudoPath(unresolved.Get());
    for (;;) {
        MgErr err = fnfErr;
        if (pseudo) {
            AutoPath working;
            if (MgErr copyErr = CopyPath(unresolved.Get(), &working))
                return copyErr;
            if (FResolvePseudoPath(working.Var(), chain) == mgNoErr &&
                SetCandidatePath(working.Get(), LinkIdentity::kArchiveUnknown) == mgNoErr)
                err = CheckFile(1);
        } else {
            err = CheckFile(1);
        }
        // A plain path gets a single check, as another chain would not change it. A pseudo path
        // goes on only after fnfErr, and not beyond the root chain.
        if (err != fnfErr || !pseudo || !chain || chain->IsRoot())
            return err;
        chain = chain->GetParentChain();
        if (!chain)
            return err;
        // The candidate may still hold the path resolved against the previous chain; the next
        // round starts from the unresolved one again.
        if (MgErr restoreErr = SetCandidatePath(unresolved.Get(), LinkIdentity::kArchiveUnknown))
            return restoreErr;
    }
}

MgErr FileLocator::SearchForFile() {
    if (m_candidate.GetPath()) {
        AutoPath copy;
        if (MgErr err = CopyPath(m_candidate.GetPath(), &copy))
            return err;
        // The case repair works on a copy, so the candidate keeps its own path when nothing
        // matches.
        if (MatchPathCaseInsensitive(copy.Get())) {
            // A rename that finds nothing is undone: the search looks for the name asked for.
            LinkIdentity const saved = m_candidate;
            MgErr err = SetCandidatePath(copy.Get(), LinkIdentity::kArchiveUnknown, 1);
            if (err == mgNoErr)
                err = CheckFile(1);
            if (err != fnfErr)
                return err;
            m_candidate = saved;
        }
    }
    // The flag is tested only here, so a load without searching still gets the case repair above.
    if (LoadFlags() & kLoadNoSearch)
        return fnfErr;
    if (m_request.GetName().Count() > 1) {
        MgErr const err = SearchUnderLibrary();
        if (err != fnfErr)
            return err;
    }
    VISearchPathList list;
    if (MgErr err = GetVISearchPath(&list))
        return err;
    for (int32_t i = 0; i < list.Count(); ++i) {
        // This position in the search path stands for the folders where earlier searches found
        // files. They are tried in its place, and the list's own entry at this index is not used.
        if (i == list.FoundVIIndex()) {
            for (Path_t** folder : LocatorFoundFolders(m_loadState)) {
                MgErr const err = SearchEntry(folder, GetDirChain());
                if (err != fnfErr)
                    return err;
            }
            continue;
        }
        MgErr const err = SearchEntry(list.Entry(i), GetDirChain());
        if (err != fnfErr)
            return err;
    }
    return fnfErr;
}

MgErr FileLocator::SearchUnderLibrary() {
    CPStrList names;
    // Dropping the last name leaves the owning library: A, B, C becomes A, B. The search then
    // covers the folder holding that library's file, provided the library is loaded and has a
    // path.
    if (names.CopyFrom(m_request.GetName()) != mgNoErr || names.Remove(names.Count() - 1) != mgNoErr)
        return fnfErr;
    LinkIdentity const library(names, m_request.GetContext(), nullptr, LinkIdentity::kArchiveUnknown);
    LinkObj* const found = FindLinkObjOfType(library, 0);
    Path_t** const path = found ? found->GetPath() : nullptr;
    if (!path || FIsEmptyPath(path))
        return fnfErr;
    AutoPath folder(FEmptyPath(nullptr));
    if (!folder.Get())
        return mFullErr;
    if (FDirName(path, folder.Get()) != mgNoErr)
        return fnfErr;
    return SearchUnderFolder(folder.Get());
}

MgErr FileLocator::SearchEntry(Path_t** entry, DirChain* chain) {
    if (!entry)
        return fnfErr;
    bool const pseudo = FIsPseudoPath(entry);
    for (;;) {
        AutoPath work;
        if (MgErr err = CopyPath(entry, &work))
            return err;
        MgErr err = fnfErr;
        if (!pseudo || FResolvePseudoPath(work.Var(), chain) == mgNoErr) {
            if (LastNameIsStar(work.Get())) {
                AutoPath folder(FEmptyPath(nullptr));
                if (!folder.Get())
                    return mFullErr;
                if (FDirName(work.Get(), folder.Get()) == mgNoErr) {
                    // When a file stands before the star there is no folder to walk, so the name
                    // is tried directly below it, where an archive-aware check can still find a
                    // member.
                    if (LocatorPathIsSafe(folder.Get()) && FExists(folder.Get()) == kFFile)
                        err = TryEntry(folder.Get(), m_request.GetSimpleName(), LinkIdentity::kArchiveUnknown, 0);
                    else
                        err = SearchUnderFolder(folder.Get());
                }
            } else {
                err = TryEntry(work.Get(), m_request.GetSimpleName(), LinkIdentity::kArchiveUnknown, 0);
            }
        }
        // Climbing to the parent chain helps only pseudo paths, which may resolve differently
        // there.
        if (err != fnfErr || !pseudo || !chain)
            return err;
        chain = chain->GetParentChain();
        if (!chain)
            return err;
    }
}

MgErr FileLocator::CheckFile(int32_t) {
    Path_t** const path = m_candidate.GetPath();
    if (!LocatorPathIsSafe(path) || FIsEmptyPath(path))
        return fnfErr;
    auto const archiveAware = GetShellServices().archiveAwareFExists;
    // Members inside archives count only if this locator admits them and the shell supplies the
    // service; otherwise the plain file test decides. A folder is answered with fnfErr.
    int32_t const kind = ArchiveMembersAllowed() && archiveAware ? archiveAware(path) : FExists(path);
    return kind == kFFile ? MgErr{mgNoErr} : MgErr{fnfErr};
}

MgErr FileLocator::CheckFile(RsrcFile_t* archive, int32_t) {
    auto const entryInfo = GetShellServices().archiveGetEntryInfo;
    if (!ArchiveMembersAllowed() || !archive || !entryInfo)
        return fnfErr;
    return entryInfo(archive, m_candidate.GetSimpleName(), nullptr, nullptr, nullptr) == mgNoErr ? MgErr{mgNoErr}
                                                                                              : MgErr{fnfErr};
}

void FileLocator::GetPromptOptions(int32_t* a, int32_t* b, int32_t* c) {
    *a = 328;
    *b = 0;
    *c = -1;
}

void DNAsmFileLocator::GetPromptOptions(int32_t* a, int32_t* b, int32_t* c) {
    *a = 328;
    *b = 9;
    *c = 142;
}

DirChain* FileLocator::GetDirChain() const {
    ZBContext* const context = m_candidate.GetContext();
    ZBTarget* const target = context ? context->GetZBTarget() : nullptr;
    return target ? target->TargetLibChain() : nullptr;
}

void FileLocator::FinalizeLocateFile(MgErr err) {
    uint32_t const flags = LoadFlags();
    if (err != mgNoErr) {
        // A quick look-up or a load without searching has not looked everywhere. Recording its
        // failure would make LocateFile give up early on the same name in a later, full locate.
        if (!(flags & (kLoadQuickLookUp | kLoadNoSearch)))
            LocatorRecordMissing(m_loadState, m_request.GetName());
        return;
    }
    bool const renamed = !m_candidate.GetName().EqualNoCase(m_request.GetName());
    // A file found by search is recorded even under an unchanged name, since its place may differ.
    // One found in place is recorded only when its name differs by more than case and the look-up
    // is not a quick one.
    if (m_results == kLocateFoundBySearch || (!(flags & kLoadQuickLookUp) && renamed))
        LocatorRecordReplacement(m_loadState, m_request, m_candidate);
    if (m_results == kLocateFoundBySearch)
        LocatorRecordFoundFolder(m_candidate.GetPath());
}
