#include "server/remote/hostservices/RTCompileFolder.h"

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "editor/archive/ArchiveDirectory.h"
#include "editor/archive/ArchiveList.h"
#include "editor/base/MainEventServices.h"
#include "linker/locate/FolderListing.h"
#include "manager/files/FileFolders.h"
#include "manager/files/FileManager.h"
#include "manager/path/AutoPath.h"
#include "manager/path/PathText.h"
#include "manager/report/DebugStream.h"
#include "manager/resfile/ResourceManager.h"
#include "server/remote/hostservices/RTFolderEntryLoad.h"
#include "vi/LinkIdentity.h"

static const char _rcsid_[] = "";

namespace {

// What an archive listing of a file that is no archive answers: too short
// for a resource file, or not one.
constexpr MgErr kNotAnArchiveErrs[] = {4, 13, 15};

DebugStream Report(int line) {
    return DebugStream(kRTCompileFolderModule, line, _rcsid_, kDPrintf);
}

struct HandleOwner {
    UHandle h;
    ~HandleOwner() {
        if (h)
            DSDisposeHandle(h);
    }
};

int32_t NativeWord(unsigned char const* p) {
    int32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// The members of the archive as listed entries; its listing's error.
MgErr ListArchiveEntries(Path_t** archive, std::vector<ListedEntry>* out) {
    out->clear();
    HandleOwner names{DSNewHandle(sizeof(int32_t))};
    HandleOwner records{DSNewHandle(0)};
    if (!names.h || !records.h)
        return mFullErr;
    if (MgErr err = ArchiveListDirByPath(archive, names.h, records.h, kArchiveListDirOrder, 0, nullptr))
        return err;
    int32_t const size = DSGetHandleSize(names.h);
    int32_t const recordBytes = DSGetHandleSize(records.h);
    if (size < 4)
        return mgNoErr;
    unsigned char const* const data = reinterpret_cast<unsigned char const*>(*names.h);
    int32_t const count = NativeWord(data);
    int32_t offset = 4;
    for (int32_t i = 0; i < count && offset < size; ++i) {
        int32_t const len = data[offset];
        if (offset + 1 + len > size || int64_t(i + 1) * 8 > recordBytes)
            break;
        ListedEntry e{};
        std::memcpy(e.name, data + offset, static_cast<size_t>(len) + 1);
        unsigned char const* const rec = reinterpret_cast<unsigned char const*>(*records.h) + size_t(i) * 8;
        e.flags = static_cast<uint32_t>(NativeWord(rec)) | kFIsFile;
        e.type = static_cast<uint32_t>(NativeWord(rec + 4));
        out->push_back(e);
        offset += 1 + len;
    }
    return mgNoErr;
}

bool IsContainer(ListedEntry const& e) {
    return !(e.flags & kFIsFile) || e.type == kArchiveFileType;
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
    uint32_t creator = 0;
    if ((entry->flags & kFIsFile) && !(entry->flags & kFHasType) && RGetResFileType(out, &entry->type, &creator) == mgNoErr)
        entry->flags |= kFHasType;
    return mgNoErr;
}

// The walk of one folder or archive: the containers first, stopping at the
// first failure, then each VI and control. The first error.
MgErr Walk(Path_t** path, ZBContext* context) {
    bool const isFolder = FExists(path) == kFDirectory;
    std::vector<ListedEntry> entries;
    MgErr err = isFolder ? ListFolderEntries(path, &entries) : ListArchiveEntries(path, &entries);
    if (!isFolder && IsNotAnArchive(err))
        return mgNoErr;
    std::deque<AutoPath> paths;
    for (size_t i = 0; !err && i < entries.size(); ++i) {
        paths.emplace_back(FEmptyPath(nullptr));
        if (!paths.back().Get())
            err = mFullErr;
        else
            err = Locate(path, &entries[i], paths.back().Get());
    }
    for (size_t i = 0; !err && isFolder && i < entries.size(); ++i)
        if (IsContainer(entries[i]) && !CompileFolder(paths[i].Get(), context))
            err = mgArgErr;
    int32_t const archiveState = isFolder ? LinkIdentity::kNotArchiveMember : LinkIdentity::kArchiveMember;
    MgErr loadErr = mgNoErr;
    for (size_t i = 0; !err && i < entries.size(); ++i)
        if (IsLoadable(entries[i]))
            if (MgErr const e = LoadFolderEntry(paths[i].Get(), entries[i].name, entries[i].type, context, archiveState))
                loadErr = e;
    return err ? err : loadErr;
}

}  // namespace

bool CompileFolder(Path_t** path, ZBContext* context) {
    if (!path || FExists(path) == kFNothing)
        return false;
    MgErr const err = Walk(path, context);
    if (err)
        Report(__LINE__) << "CompileFolder: error " << static_cast<int>(err) << " at " << PathTextString(path).c_str();
    return err == mgNoErr;
}

void InstallCompileFolderServices() {
    GetMainEventServices().loadStartUpFolder = [](ZBContext* context, Path_t** folder) {
        CompileFolder(folder, context);
    };
}
