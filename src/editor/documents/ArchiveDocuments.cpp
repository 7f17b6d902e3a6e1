/*
 * Provides the archive callbacks of the main event procedure: listing an archive's members,
 * finding the type of a member by path, and locating a VI file. The installer writes them into the
 * shared MainEventServices table, from which other code calls them. RunLaunchAction takes its
 * built-application branch only if hasBoundResourceFile is set there, so installation has to
 * precede launch.
 */
#include "editor/documents/ArchiveDocuments.h"

#include <cstring>

#include "editor/archive/ArchiveList.h"
#include "editor/appres/BuiltAppTrailer.h"
#include "editor/archive/ArchiveMembers.h"
#include "editor/base/MainEventServices.h"
#include "manager/memory/MemoryManager.h"
#include "manager/path/PathManager.h"
#include "panel/load/VIFileLocate.h"
#include "vi/LinkIdentity.h"

namespace {

// The listing as `ArchiveMember` records, in the given order.
MgErr ListMembers(RsrcFile_t* archive, int32_t order, UHandle* listing) {
    *listing = nullptr;
    UHandle names = DSNewHandle(0);
    UHandle records = DSNewHandle(0);
    MgErr err = names && records ? ArchiveListDir(archive, names, nullptr, records, order, 0, nullptr) : mFullErr;
    int32_t count = 0;
    if (err == mgNoErr)
        std::memcpy(&count, *names, sizeof count);
    // An empty archive asks for zero bytes and still needs a handle, so its listing is empty
    // rather than null.
    UHandle members = err == mgNoErr ? DSNewHClr(static_cast<uint32_t>(count * sizeof(ArchiveMember))) : nullptr;
    if (err == mgNoErr && !members)
        err = mFullErr;
    if (err == mgNoErr) {
        // Names follow the count as packed Pascal strings: "ab" then "c" start at offsets 4 and 7.
        uint8_t const* name = *names + sizeof count;
        for (int32_t i = 0; i < count; ++i) {
            ArchiveMember& member = reinterpret_cast<ArchiveMember*>(*members)[i];
            std::memcpy(member.name, name, 1u + name[0]);
            name += 1u + name[0];
            uint32_t words[2];
            std::memcpy(words, *records + 8 * static_cast<size_t>(i), sizeof words);
            member.flags = words[0];
            member.type = words[1];
        }
        *listing = members;
    }
    // Both work handles go on every path; the caller owns only the listing.
    DSDisposeHandle(names);
    DSDisposeHandle(records);
    return err;
}

// The member's file type when the path names a member of an archive.
MgErr MemberType(Path_t** path, uint32_t* type) {
    unsigned char name[256] = {};
    Path_t** archive = FEmptyPath(nullptr);
    // For "lib/x.vi" the archive is "lib" and the member name "x.vi".
    MgErr err = archive ? FDirName(path, archive) : MgErr{mFullErr};
    if (err == mgNoErr)
        err = FNamePtr(path, name);
    if (err == mgNoErr)
        err = FileInArchive(archive, name, type);
    FDestroyPath(&archive);
    return err;
}

// The identity named after the path in the context, located for the type.
MgErr LocateFileOfType(ZBContext* context, Path_t** path, uint32_t type) {
    if (!path)
        return mgArgErr;
    // Lives on the stack, so it is valid only during the call below.
    LinkIdentity identity(path, context, LinkIdentity::kArchiveUnknown);
    return LocateVIFile(&identity, type, nullptr);
}

}  // namespace

void InstallArchiveDocumentServices() {
    MainEventServices& events = GetMainEventServices();
    events.archiveListDir = ListMembers;
    events.fileInArchive = MemberType;
    events.hasBoundResourceFile = HasBoundResourceFile;
    events.locateVIFile = LocateFileOfType;
}
