#include "server/remote/hostservices/RTArchiveListing.h"

#include "editor/archive/ArchiveList.h"

namespace {

// The listing of names and (flags, type) records into out.
template <class List>
MgErr ListEntries(List list, std::vector<ListedEntry>* out) {
    out->clear();
    ListingHandles listing;
    if (!listing.Ok())
        return mFullErr;
    if (MgErr err = list(listing.names, listing.records))
        return err;
    ReadListedEntries(listing, out);
    return mgNoErr;
}

}  // namespace

MgErr ListArchiveEntries(Path_t** archive, std::vector<ListedEntry>* out) {
    return ListEntries(
        [archive](UHandle names, UHandle records) {
            return ArchiveListDirByPath(archive, names, records, kArchiveListDirOrder, 0, nullptr);
        },
        out);
}

MgErr ListOpenArchiveTopLevelFirst(RsrcFile_t* archive, std::vector<ListedEntry>* out) {
    return ListEntries(
        [archive](UHandle names, UHandle records) {
            return ArchiveListDir(archive, names, nullptr, records, kArchiveListTopLevelFirst, 0, nullptr);
        },
        out);
}
