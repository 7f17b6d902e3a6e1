#include "linker/locate/FolderListing.h"

#include <cctype>
#include <cstring>

#include "manager/files/FileFolders.h"
#include "manager/memory/MemoryManager.h"

namespace {

struct HandleHolder {
    UHandle h;
    ~HandleHolder() {
        if (h)
            DSDisposeHandle(h);
    }
};

int32_t ReadI32(unsigned char const* p) {
    int32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

}  // namespace

bool SameNameNoCase(unsigned char const* a, unsigned char const* b) {
    if (a[0] != b[0])
        return false;
    for (int i = 1; i <= a[0]; ++i) {
        if (std::tolower(a[i]) != std::tolower(b[i]))
            return false;
    }
    return true;
}

MgErr ListFolderEntries(Path_t** folder, std::vector<ListedEntry>* out) {
    out->clear();
    HandleHolder names{DSNewHandle(sizeof(int32_t))};
    HandleHolder entries{DSNewHandle(0)};
    if (!names.h || !entries.h)
        return mFullErr;
    if (MgErr err = FListDirEx(folder, names.h, entries.h, kFListResFileTypes))
        return err;
    int32_t const size = DSGetHandleSize(names.h);
    int32_t const entrySize = DSGetHandleSize(entries.h);
    if (size < 4)
        return mgNoErr;
    unsigned char const* const data = reinterpret_cast<unsigned char const*>(*names.h);
    int32_t const count = ReadI32(data);
    int32_t offset = 4;
    for (int32_t i = 0; i < count && offset < size; ++i) {
        int32_t const len = data[offset];
        if (offset + 1 + len > size)
            break;
        ListedEntry e{};
        std::memcpy(e.name, data + offset, static_cast<size_t>(len) + 1);
        if (int64_t(i + 1) * int64_t(sizeof(FDirEntryRec)) <= entrySize) {
            FDirEntryRec rec;
            std::memcpy(&rec, reinterpret_cast<unsigned char const*>(*entries.h) + size_t(i) * sizeof rec, sizeof rec);
            e.flags = rec.flags;
            e.type = rec.type;
        }
        out->push_back(e);
        offset += 1 + len;
    }
    return mgNoErr;
}
