#include "editor/archive/ArchiveList.h"

#include <cstring>
#include <vector>

#include "editor/archive/ArchiveCache.h"
#include "editor/archive/ArchiveDirectory.h"
#include "manager/files/FileNames.h"
#include "manager/files/SpecialFolders.h"
#include "manager/text/Sort.h"

namespace {

constexpr uint32_t kSourceVIType = 0x7356494E;   // 'sVIN'
constexpr uint32_t kSourceCtlType = 0x73564343;  // 'sVCC'
constexpr uint32_t kListedFlags = 3;

ConstPStr NameOf(void const* record, void* directory) {
    return static_cast<uint8_t const*>(directory) + static_cast<ITblRec const*>(record)->nameOffset;
}

bool TopLevel(void const* record) {
    return (static_cast<ITblRec const*>(record)->flags & kADTopLevel) != 0;
}

// -1 when only a is top-level, 1 when only b is, else 0.
int32_t TopLevelFirst(void const* a, void const* b) {
    bool const ta = TopLevel(a), tb = TopLevel(b);
    return ta == tb ? 0 : (ta ? -1 : 1);
}

uint32_t ListedType(uint8_t const* entry, int32_t options) {
    uint32_t const type = ADEntryWord(entry, kADEntryType);
    if (!(options & kArchiveListRezExtTypes) || (type != kVIFileType && type != kCtlFileType))
        return type;
    uint32_t const ext = PStrHasRezExt(ADEntryName(entry));
    return ext == kSourceVIType || ext == kSourceCtlType ? ext : type;
}

template <class T>
void Store(UHandle h, size_t index, T const* words, size_t count) {
    std::memcpy(*h + index * count * sizeof(T), words, count * sizeof(T));
}

}  // namespace

int32_t ANameCmp(void const* a, void const* b, void* directory) {
    return PStrCaseCmp(NameOf(a, directory), NameOf(b, directory));
}

int32_t ANameTopLvlFirstCmp(void const* a, void const* b, void* directory) {
    int32_t const top = TopLevelFirst(a, b);
    return top ? top : ANameCmp(a, b, directory);
}

int32_t ANameTopLvlLastCmp(void const* a, void const* b, void* directory) {
    int32_t const top = TopLevelFirst(a, b);
    return top ? -top : ANameCmp(a, b, directory);
}

MgErr ArchiveListDir(RsrcFile_t* ref, UHandle names, UHandle records12, UHandle records8, int32_t order,
                     int32_t options, ConstPStr pattern) {
    if (!names)
        return mgArgErr;
    UHandle directory = nullptr;
    if (MgErr err = ArchiveGetDirectory(ref, &directory))
        return err;
    ADirView const view(directory);
    uint32_t const all = static_cast<uint32_t>(view.Count());
    std::vector<ITblRec> listed;
    try {
        listed.reserve(all);
    } catch (std::bad_alloc const&) {
        return mFullErr;
    }
    if ((records8 && DSSetHandleSize(records8, 8 * all)) || (records12 && DSSetHandleSize(records12, 12 * all)))
        return mFullErr;
    uint32_t namesSize = 4;
    view.Find([&](uint8_t const* entry) {
        ConstPStr name = ADEntryName(entry);
        if (pattern && !FStrFitsPat(pattern + 1, name + 1, pattern[0], name[0]))
            return false;
        listed.push_back({static_cast<int32_t>(name - view.Data()),
                          (ADEntryWord(entry, kADEntryFlags) & kADTopLevel) | kListedFlags, ListedType(entry, options),
                          static_cast<int32_t>(ADEntryWord(entry, kADEntryId)), 0});
        namesSize += 1u + name[0];
        return false;
    });
    if (MgErr err = DSSetHandleSize(names, namesSize))
        return err;
    if (order != kArchiveListDirOrder && listed.size() > 1) {
        CompareExProcPtr const compare = order == kArchiveListTopLevelFirst  ? ANameTopLvlFirstCmp
                                         : order == kArchiveListTopLevelLast ? ANameTopLvlLastCmp
                                                                             : ANameCmp;
        QSortWithData(listed.data(), static_cast<int32_t>(listed.size()), sizeof(ITblRec), compare,
                      const_cast<uint8_t*>(view.Data()));
    }
    int32_t const count = static_cast<int32_t>(listed.size());
    uint8_t* out = *names;
    std::memcpy(out, &count, sizeof count);
    out += sizeof count;
    for (size_t i = 0; i < listed.size(); ++i) {
        ConstPStr name = view.Data() + listed[i].nameOffset;
        std::memcpy(out, name, 1u + name[0]);
        out += 1u + name[0];
        uint32_t const words[3] = {listed[i].flags, listed[i].type, static_cast<uint32_t>(listed[i].id)};
        if (records8)
            Store(records8, i, words, 2);
        if (records12)
            Store(records12, i, words, 3);
    }
    return mgNoErr;
}

MgErr ArchiveListDirByPath(Path_t** archivePath, UHandle names, UHandle records8, int32_t order, int32_t options,
                           ConstPStr pattern) {
    RsrcFile_t* ref = nullptr;
    if (MgErr err = OpenArchive(archivePath, &ref, 1))
        return err;
    MgErr const err = ArchiveListDir(ref, names, nullptr, records8, order, options, pattern);
    CloseArchive(ref);
    return err;
}
