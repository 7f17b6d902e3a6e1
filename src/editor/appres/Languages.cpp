#include "editor/appres/Languages.h"

#include <cstring>

#include "manager/files/FileFolders.h"
#include "manager/files/SpecialFolders.h"
#include "manager/memory/MemoryManager.h"
#include "manager/path/PathManager.h"
#include "manager/report/DebugStream.h"
#include "manager/text/StringLStr.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "editor/Languages";
constexpr MgErr kFolderThere = 0;  // FDirExistsErr

struct LanguageCode {
    int32_t language;
    char const* code;
};
constexpr LanguageCode kCodes[] = {{0, "en"}, {1, "fr"}, {3, "de"}, {14, "ja"}, {23, "ko"}, {33, "zh-cn"}};

void SetPStr(PStr out, char const* text) {
    size_t const n = std::strlen(text);
    out[0] = static_cast<unsigned char>(n);
    std::memcpy(out + 1, text, n);
}

struct OwnedPath {
    Path_t** p = nullptr;
    ~OwnedPath() { FDestroyPath(&p); }
};

struct OwnedHandle {
    UHandle h = nullptr;
    ~OwnedHandle() {
        if (h)
            DSDisposeHandle(h);
    }
};

bool InList(CPStrHandle list, ConstPStr name) {
    for (int32_t i = 0; i < (*list)->cnt; ++i)
        if (PStrCaseCmp(CPStrIndex(list, i), name) == 0)
            return true;
    return false;
}

bool FolderHolds(CPStrHandle names, char const* entry) {
    unsigned char key[256];
    SetPStr(key, entry);
    return InList(names, key);
}

// The list's entries as long strings in the array.
MgErr FillArray(LStrArrayHandle array, CPStrHandle list) {
    int32_t const count = (*list)->cnt;
    auto const size = uint32_t(LStrArraySize(count > 0 ? count : 1));
    if (MgErr err = DSSetHSzClr(reinterpret_cast<UHandle>(array), size))
        return err;
    (*array)->dimSize = count;
    for (int32_t i = 0; i < count; ++i) {
        ConstPStr const s = CPStrIndex(list, i);
        LStrHandle text = nullptr;
        if (MgErr err = LStrFromPtr(&text, s[0], s + 1))
            return err;
        (*array)->elt[i] = text;
    }
    return mgNoErr;
}

}  // namespace

void GetLanguageCode(int32_t language, PStr code) {
    if (!code) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "Unallocated PStr passed into GetLanguageCode";
        return;
    }
    for (LanguageCode const& c : kCodes) {
        if (c.language == language) {
            SetPStr(code, c.code);
            return;
        }
    }
    SetPStr(code, "en");
    DebugStream(kModule, __LINE__, _rcsid_, kDWarn)
        << "Unknown language " << static_cast<uint32_t>(language) << " in GetLanguageCode.  Defaulting to English";
}

bool HasLanguageResources(Path_t** folder) {
    if (!folder || FDirExistsErr(folder) != kFolderThere)
        return false;
    OwnedHandle names;
    names.h = DSNewHClr(sizeof(int32_t));
    if (!names.h || FListDir(folder, names.h, nullptr) != mgNoErr)
        return false;
    auto const list = reinterpret_cast<CPStrHandle>(names.h);
    return FolderHolds(list, "zbapp.rsc") && FolderHolds(list, "vidialogs.rsc");
}

MgErr ListInstalledLanguages(CPStrHandle codes, CPStrHandle names) {
    if (!codes || !names)
        return mgArgErr;
    CPStrEmpty(codes);
    CPStrEmpty(names);
    OwnedPath dir;
    dir.p = FEmptyPath(nullptr);
    if (!dir.p)
        return mFullErr;
    if (MgErr err = FResDir(dir.p))
        return err;
    OwnedHandle listing;
    listing.h = DSNewHClr(sizeof(int32_t));
    if (!listing.h)
        return mFullErr;
    if (MgErr err = FListDir(dir.p, listing.h, nullptr))
        return err;
    auto const entries = reinterpret_cast<CPStrHandle>(listing.h);
    OwnedPath folder;
    folder.p = FEmptyPath(nullptr);
    if (!folder.p)
        return mFullErr;
    for (int32_t i = 0; i < (*entries)->cnt; ++i) {
        unsigned char name[256];
        std::memcpy(name, CPStrIndex(entries, i), size_t(CPStrIndex(entries, i)[0]) + 1);
        MgErr err = FPathCpy(folder.p, dir.p);
        if (!err)
            err = FAppendName(folder.p, name);
        if (err)
            return err;
        if (!HasLanguageResources(folder.p) || InList(codes, name))
            continue;
        if ((err = CPStrInsert(codes, name, (*codes)->cnt)) || (err = CPStrInsert(names, name, (*names)->cnt)))
            return err;
    }
    return (*codes)->cnt == 0 ? MgErr{kNoLanguagesErr} : MgErr{mgNoErr};
}

extern "C" MgErr GetInstalledLanguages(LStrArrayHandle codes, LStrArrayHandle names) {
    if (!codes || !names)
        return mgArgErr;
    CPStrHandle codeList = nullptr;
    CPStrHandle nameList = nullptr;
    MgErr err = CPStrSetEmptyStrings(&codeList, 0);
    if (!err)
        err = CPStrSetEmptyStrings(&nameList, 0);
    if (err)
        err = mFullErr;
    if (!err)
        err = ListInstalledLanguages(codeList, nameList);
    MgErr const fill = codeList && nameList ? FillArray(codes, codeList) : MgErr{mgNoErr};
    MgErr const fill2 = codeList && nameList ? FillArray(names, nameList) : MgErr{mgNoErr};
    if (codeList)
        DSDisposeHandle(reinterpret_cast<UHandle>(codeList));
    if (nameList)
        DSDisposeHandle(reinterpret_cast<UHandle>(nameList));
    return err ? err : fill ? fill : fill2;
}
