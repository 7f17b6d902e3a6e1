/*
 * Turns the two raw handles a listing service fills into a vector of ListedEntry values. Both list
 * functions clear the output, allocate a ListingHandles pair, let the folder or archive lister
 * fill it and hand it to ReadListedEntries, which checks each offset against the handle sizes. The
 * pair frees its handles on each way out, and after an error the output stays empty.
 */
#include "linker/locate/FolderListing.h"

#include <cctype>
#include <cstring>

#include "context/dirchain/ShellServices.h"
#include "manager/files/FileFolders.h"
#include "manager/memory/MemoryManager.h"

namespace {

// Copied bytewise because the data carries no promise of int32 alignment.
int32_t ReadI32(unsigned char const* p) {
    int32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

}  // namespace

// Once the length bytes agree, one bound serves both strings; unsigned bytes also keep the
// arguments within what tolower accepts.
bool SameNameNoCase(unsigned char const* a, unsigned char const* b) {
    if (a[0] != b[0])
        return false;
    for (int i = 1; i <= a[0]; ++i) {
        if (std::tolower(a[i]) != std::tolower(b[i]))
            return false;
    }
    return true;
}

// The names start with room for the int32 count alone, the records with nothing.
ListingHandles::ListingHandles() : names(DSNewHandle(sizeof(int32_t))), records(DSNewHandle(0)) {}

ListingHandles::~ListingHandles() {
    if (names)
        DSDisposeHandle(names);
    if (records)
        DSDisposeHandle(records);
}

void ReadListedEntries(ListingHandles const& listing, std::vector<ListedEntry>* out) {
    out->clear();
    int32_t const size = DSGetHandleSize(listing.names);
    int32_t const entrySize = DSGetHandleSize(listing.records);
    if (size < 4)
        return;
    unsigned char const* const data = reinterpret_cast<unsigned char const*>(*listing.names);
    int32_t const count = ReadI32(data);
    int32_t offset = 4;
    // Each step skips a length byte and its text: names "ab" and "c" sit at offsets 4 and 7 and
    // end at 9. A count larger than the data ends at size.
    for (int32_t i = 0; i < count && offset < size; ++i) {
        int32_t const len = data[offset];
        if (offset + 1 + len > size)
            break;
        ListedEntry e{};
        std::memcpy(e.name, data + offset, static_cast<size_t>(len) + 1);
        // The product is taken in 64 bits so that a huge index cannot overflow; a name beyond the
        // last whole record is still listed.
        if (int64_t(i + 1) * int64_t(sizeof(FDirEntryRec)) <= entrySize) {
            FDirEntryRec rec;
            std::memcpy(&rec, reinterpret_cast<unsigned char const*>(*listing.records) + size_t(i) * sizeof rec,
                        sizeof rec);
            e.flags = rec.flags;
            e.type = rec.type;
        }
        out->push_back(e);
        offset += 1 + len;
    }
}

MgErr ListFolderEntries(Path_t** folder, std::vector<ListedEntry>* out) {
    out->clear();
    ListingHandles listing;
    if (!listing.Ok())
        return mFullErr;
    if (MgErr err = FListDirEx(folder, listing.names, listing.records, kFListResFileTypes))
        return err;
    ReadListedEntries(listing, out);
    return mgNoErr;
}

MgErr ListArchiveMembers(Path_t** archive, std::vector<ListedEntry>* out) {
    out->clear();
    auto const list = GetShellServices().archiveListDir;
    if (!list)
        return fnfErr;
    ListingHandles listing;
    if (!listing.Ok())
        return mFullErr;
    return ShellWithArchive(archive, [&](RsrcFile_t* ref) {
        MgErr const err = list(ref, listing.names, listing.records);
        if (!err)
            ReadListedEntries(listing, out);
        return err;
    });
}
