#include "server/remote/hostservices/RTCompileFolder.h"

#include <deque>
#include <string>
#include <vector>

#include "editor/archive/ArchiveDirectory.h"
#include "editor/base/MainEventServices.h"
#include "linker/locate/FolderListing.h"
#include "manager/files/FileFolders.h"
#include "manager/files/FileManager.h"
#include "manager/path/AutoPath.h"
#include "manager/path/PathText.h"
#include "manager/report/DebugStream.h"
#include "manager/resfile/ResourceManager.h"
#include "server/remote/hostservices/RTArchiveListing.h"
#include "server/remote/hostservices/RTFolderEntryLoad.h"
#include "vi/LinkIdentity.h"

static const char _rcsid_[] = "";

namespace {

// What an archive listing of a file that is no archive answers: too short
// for a resource file, or not one.
constexpr MgErr kNotAnArchiveErrs[] = {4, 13, 15};
// Folders below the start-up folder that are walked; a deeper one (a link
// loop) is an error.
constexpr int kMaxFolderDepth = 32;

DebugStream Report(int line) {
    return DebugStream(kRTCompileFolderModule, line, _rcsid_, kDPrintf);
}

// An entry the listing could not examine (a link that leads nowhere) is
// neither.
bool IsContainer(ListedEntry const& e) {
    return !(e.flags & (kFIsFile | kFNoInfo)) || e.type == kArchiveFileType;
}

bool IsLoadable(ListedEntry const& e) {
    return (e.flags & kFIsFile) && (e.type == kVIFileType || e.type == kCtlFileType);
}

bool IsNotAnArchive(MgErr err) {
    for (MgErr const e : kNotAnArchiveErrs)
        if (err == e)
            return true;
    return false;
}

// The entry's path into out, and for a file the listing gave no type its
// resource file's type.
MgErr Locate(Path_t** folder, ListedEntry* entry, Path_t** out) {
    if (MgErr err = FPathCpy(out, folder))
        return err;
    if (MgErr err = FAppendName(out, entry->name))
        return err;
    bool const untyped = (entry->flags & kFIsFile) && !(entry->flags & kFHasType);
    uint32_t creator = 0;
    if (untyped && RGetResFileType(out, &entry->type, &creator) == mgNoErr)
        entry->flags |= kFHasType;
    return mgNoErr;
}

bool CompileAt(Path_t** path, ZBContext* context, int depth);

// The walk of one folder or archive: the containers first, stopping at the
// first failure, then each VI and control. The first error.
MgErr Walk(Path_t** path, ZBContext* context, int depth) {
    bool const isFolder = FExists(path) == kFDirectory;
    std::vector<ListedEntry> entries;
    MgErr err = isFolder ? ListFolderEntries(path, &entries) : ListArchiveEntries(path, &entries);
    if (!isFolder && IsNotAnArchive(err))
        return mgNoErr;
    if (!isFolder)
        for (ListedEntry& e : entries)
            e.flags = kFIsFile | kFHasType;
    std::deque<AutoPath> paths;
    for (size_t i = 0; !err && i < entries.size(); ++i) {
        paths.emplace_back(FEmptyPath(nullptr));
        if (!paths.back().Get())
            err = mFullErr;
        else
            err = Locate(path, &entries[i], paths.back().Get());
    }
    for (size_t i = 0; !err && isFolder && i < entries.size(); ++i)
        if (IsContainer(entries[i]) && !CompileAt(paths[i].Get(), context, depth + 1))
            err = mgArgErr;
    int32_t const archiveState = isFolder ? LinkIdentity::kNotArchiveMember : LinkIdentity::kArchiveMember;
    MgErr loadErr = mgNoErr;
    for (size_t i = 0; !err && i < entries.size(); ++i) {
        ListedEntry const& e = entries[i];
        if (e.flags & kFNoInfo)
            Report(__LINE__) << "CompileFolder: skipping " << PathTextString(paths[i].Get()).c_str();
        else if (IsLoadable(e))
            if (MgErr const loaded = LoadFolderEntry(paths[i].Get(), e.name, e.type, context, archiveState))
                loadErr = loaded;
    }
    return err ? err : loadErr;
}

bool CompileAt(Path_t** path, ZBContext* context, int depth) {
    if (!path || FExists(path) == kFNothing)
        return false;
    MgErr const err = depth > kMaxFolderDepth ? mgArgErr : Walk(path, context, depth);
    if (err)
        Report(__LINE__) << "CompileFolder: error " << static_cast<int>(err) << " at " << PathTextString(path).c_str();
    return err == mgNoErr;
}

}  // namespace

bool CompileFolder(Path_t** path, ZBContext* context) {
    return CompileAt(path, context, 0);
}

void InstallCompileFolderServices() {
    GetMainEventServices().loadStartUpFolder = [](ZBContext* context, Path_t** folder) {
        CompileFolder(folder, context);
    };
}
