#include "server/remote/hostservices/RTArchiveListing.h"

#include <cstring>

#include "editor/archive/ArchiveList.h"
#include "manager/memory/MemoryManager.h"

namespace {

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

// The listing of names and (flags, type) records into out.
template <class List>
MgErr ListEntries(List list, std::vector<ListedEntry>* out) {
    out->clear();
    HandleOwner names{DSNewHandle(sizeof(int32_t))};
    HandleOwner records{DSNewHandle(0)};
    if (!names.h || !records.h)
        return mFullErr;
    if (MgErr err = list(names.h, records.h))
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
        e.flags = static_cast<uint32_t>(NativeWord(rec));
        e.type = static_cast<uint32_t>(NativeWord(rec + 4));
        out->push_back(e);
        offset += 1 + len;
    }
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
