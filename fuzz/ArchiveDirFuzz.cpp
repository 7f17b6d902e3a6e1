// Reads arbitrary bytes as an archive's directory: walks it, looks every
// listed name up again and lists it in each order, with and without a name
// pattern. Every entry found lies inside the bytes given; every entry's id
// leads to an entry of that id, and the view in the file tells the version
// the bytes do. Without a directory nothing is found or listed.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "FuzzSupport.h"
#include "editor/archive/ArchiveDirectory.h"
#include "editor/archive/ArchiveList.h"
#include "manager/resfile/ResourceManager.h"

namespace {

void ListInEveryOrder(RsrcFile_t* ref, ADirView const& view) {
    static unsigned char const kPattern[] = "\003*.?";
    int32_t const all = view.Count();
    for (int32_t order : {0, 2, 3, 5}) {
        for (ConstPStr pattern : {static_cast<ConstPStr>(nullptr), static_cast<ConstPStr>(kPattern)}) {
            UHandle names = DSNewHandle(0), r8 = DSNewHandle(0), r12 = DSNewHandle(0);
            Check(names && r8 && r12);
            MgErr const err = ArchiveListDir(ref, names, r12, r8, order, 1, pattern);
            Check(err == mgNoErr || err == mFullErr);
            if (err == mgNoErr) {
                int32_t count = -1;
                std::memcpy(&count, *names, sizeof count);
                Check(count >= 0 && count <= all && (pattern || count == all));
                Check(DSGetHandleSize(r8) == 8 * all && DSGetHandleSize(r12) == 12 * all);
                // Every listed name leads back to an entry.
                uint8_t const* p = *names + 4;
                for (int32_t i = 0; i < count; ++i) {
                    Check(p + 1 + p[0] <= *names + DSGetHandleSize(names));
                    Check(GetADEntryForName(ref, p) != nullptr);
                    p += 1 + p[0];
                }
            }
            for (UHandle h : {names, r8, r12})
                DSDisposeHandle(h);
        }
    }
}

}  // namespace

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    EnsureZoneAndQuietReports();
    static bool const s_resources = InitResourceManager() == mgNoErr;
    Check(s_resources);
    if (size > 1 << 20)
        return 0;
    ADirView const direct(data, static_cast<uint32_t>(size));
    direct.Find([&](uint8_t const* entry) {
        Check(entry >= data && entry + kADEntryFixedSize + 1 + entry[kADEntryName] <= data + size);
        return false;
    });
    RsrcFile_t* ref = nullptr;
    Check(RNewMemFile(&ref, kArchiveCreator, kArchiveFileType) == mgNoErr);
    Check(!GetADEntryForName(ref, reinterpret_cast<ConstPStr>("\001a")) && !GetADEntryForId(ref, 1));
    Check(ArchiveListDir(ref, nullptr, nullptr, nullptr, 0, 1, nullptr) == mgArgErr);
    UHandle names = DSNewHandle(0);
    Check(names && ArchiveListDir(ref, names, nullptr, nullptr, 0, 1, nullptr) != mgNoErr);
    DSDisposeHandle(names);
    UHandle directory = DSNewHandle(static_cast<uint32_t>(size));
    Check(directory != nullptr);
    if (size)
        std::memcpy(*directory, data, size);
    if (RAdd(directory, ref, kADirType, 0, reinterpret_cast<ConstPStr>("\0")) == mgNoErr) {
        UHandle stored = nullptr;
        Check(ArchiveGetDirectory(ref, &stored) == mgNoErr);
        ADirView const view(stored);
        Check(view.Count() == direct.Count());
        Check(view.Version() == direct.Version());
        view.Find([&](uint8_t const* entry) {
            auto const id = static_cast<int32_t>(ADEntryWord(entry, kADEntryId));
            uint8_t const* const found = GetADEntryForId(ref, id);
            Check(found && ADEntryWord(found, kADEntryId) == static_cast<uint32_t>(id));
            return false;
        });
        ListInEveryOrder(ref, view);
    } else {
        DSDisposeHandle(directory);
    }
    RCloseFile(ref);
    return 0;
}
