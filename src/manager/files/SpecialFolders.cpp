// Special folders and resource-file extensions.
#include "manager/files/SpecialFolders.h"

#include <cstring>
#include <string>
#include <string_view>

#include "manager/config/CfgValue.h"
#include "manager/config/ConfigAccess.h"
#include "manager/files/FileManager.h"
#include "manager/memory/MGAppInterface.h"
#include "manager/numeric/ByteOrder.h"
#include "manager/path/PathManager.h"
#include "manager/path/PathText.h"
#include "manager/report/ThMutex.h"
#include "manager/text/AsciiCase.h"
#include "platform/PlatformFiles.h"

namespace {

constexpr std::size_t kEntrySize = 12;
constexpr MgErr kResNotFoundErr = 15;

ThMutex gFileMgrMutex = nullptr;
UHandle gRezExtMain = nullptr;
UHandle gRezExtPlatform = nullptr;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// ext points into the table's handle and is valid while that block stays in place, so FindExt
// copies it.
struct ExtEntry {
    uint32_t type;
    std::string_view ext;
};

// Calls f for each entry that lies wholly inside the table's handle, in order,
// until f returns true.
template <typename F>
bool ForEachEntry(UHandle table, F f) {
    if (!table)
        return false;
    std::size_t size = static_cast<std::size_t>(DSGetHandleSize(table));
    if (size < 4)
        return false;
    uChar const* data = *table;
    uint32_t n = static_cast<uint32_t>(GetALong(data));
    // Both limits are needed, because n comes from the table and may promise more than the handle
    // holds. With n = 5 in a 30-byte handle, the second entry ends at 28 and is visited; the third
    // would end at 40 and stops the loop.
    for (std::size_t i = 0; i < n && 4 + kEntrySize * (i + 1) <= size; ++i) {
        uChar const* e = data + 4 + kEntrySize * i;
        char const* ext = reinterpret_cast<char const*>(e + 8);
        // strnlen keeps the view within the 4-byte field even when it has no zero byte.
        if (f(ExtEntry{static_cast<uint32_t>(GetALong(e + 4)), std::string_view(ext, strnlen(ext, 4))}))
            return true;
    }
    return false;
}

// The first matching entry wins, and 0 stands for no match. With versionedLibraries a
// shared-library entry also accepts "so." followed by a digit: "so.6" fits an entry "so", as its 4
// characters exceed 2 + 1.
uint32_t FindType(UHandle table, std::string_view ext, bool versionedLibraries) {
    uint32_t found = 0;
    ForEachEntry(table, [&](ExtEntry const& e) {
        bool match = zb::AsciiCaseEqual(e.ext, ext) ||
                     (versionedLibraries && e.type == kSharedLibType && ext.size() > e.ext.size() + 1 &&
                      ext.substr(0, 3) == "so." && IsDigit(ext[3]));
        if (match)
            found = e.type;
        return match;
    });
    return found;
}

bool FindExt(UHandle table, uint32_t type, std::string* ext) {
    return ForEachEntry(table, [&](ExtEntry const& e) {
        if (e.type != type)
            return false;
        ext->assign(e.ext);
        return true;
    });
}

MgErr ParseInto(char const* text, Path_t** p) {
    if (!p)
        return mgArgErr;
    // FTextToPath wants a variable that holds a handle; this local one holds p, so the text is
    // parsed into the caller's existing handle.
    Path_t** var = p;
    return FTextToPath(text, static_cast<int32_t>(std::strlen(text)), &var);
}

}  // namespace

HookSlot<MgErr (*)(char* buf, int32_t size)> gStartupAppPathHook{"SpecialFolders.getStartupAppPath"};

extern "C" {

MgErr FSystemDirPath(Path_t** p) {
    return ParseInto(kSystemDirText, p);
}

MgErr FResDir(Path_t** p) {
    MgErr err = FSystemDirPath(p);
    ZBMGAppInterface* app = GetMGApp();
    // Without an application record the plain system folder is the answer, as for a run-time
    // application.
    if (err == mgNoErr && app && !app->GetIsRunTime())
        err = FAppendCStrName(p, "resource");
    return err;
}

MgErr FTempDirPath(Path_t** p) {
    return ParseInto(kTempDirText, p);
}

MgErr FDefaultAppCStr(char* buf, int32_t size) {
    if (!buf || size <= 0)
        return mgArgErr;
    ZBMGAppInterface* app = GetMGApp();
    char const* name = app ? app->GetAppFileName() : nullptr;
    // strncpy writes no terminator when the name fills its count, so the last byte is set
    // separately. With size 4, "abcdef" becomes "abc".
    std::strncpy(buf, name ? name : "", static_cast<size_t>(size) - 1);
    buf[size - 1] = 0;
    return mgNoErr;
}

MgErr FAppCStr(char* buf, int32_t size) {
    if (!buf || size <= 0)
        return mgArgErr;
    // The slot is loaded once into a local, so the hook that was tested is the one called even if
    // the slot changes meanwhile.
    if (auto const startup = gStartupAppPathHook.load(std::memory_order_acquire))
        return startup(buf, size);
    return FDefaultAppCStr(buf, size);
}

MgErr FAppFilePath(Path_t** p) {
    if (!p)
        return mgArgErr;
    char buf[1024];
    FAppCStr(buf, sizeof buf);
    return ParseInto(buf, p);
}

MgErr FAppPath(Path_t** p) {
    MgErr err = FAppFilePath(p);
    // p is both source and target: the file's path is cut to its folder in place.
    return err ? err : FDirName(p, p);
}

MgErr FCurrentDirPath(Path_t*** var) {
    if (!var)
        return mgArgErr;
    std::string cwd;
    if (PlatformGetCwd(&cwd) != 0 || cwd.empty())
        return fnfErr;
    return FTextToPath(cwd.c_str(), static_cast<int32_t>(cwd.size()), var);
}

MgErr FDirExistsErr(Path_t** p) {
    switch (FExists(p)) {
        case kFDirectory: return mgNoErr;
        case kFFile: return mgArgErr;
        default: return fnfErr;
    }
}

// The handle in *var is taken over as the working path and *var stays null until a usable path is
// in it. On failure the handle is disposed, so the caller must not keep another copy of it.
MgErr FCfgDirPath(unsigned char const* key, Path_t*** var, Path_t** fallback) {
    if (!var)
        return mgArgErr;
    Path_t** p = FEmptyPath(*var);
    *var = nullptr;
    if (!p)
        return mFullErr;
    MgErr err = CfgGetDefault(kCfgPath, key, &p);
    if (err == mgNoErr)
        err = FDirExistsErr(p);
    if (err == mgNoErr) {
        *var = p;
        return mgNoErr;
    }
    // Running out of memory is reported instead of being hidden by the fallback. Any other
    // failure, such as a key naming a file, takes the fallback; if copying that fails, the earlier
    // error is returned.
    if (err != kCfgConvMemErr && fallback && FPathCpy(p, fallback) == mgNoErr) {
        *var = p;
        return mgNoErr;
    }
    FDisposePath(p);
    return err == kCfgConvMemErr ? MgErr{mFullErr} : err;
}

MgErr FGetOSFolderPath(int32_t, Path_t**) {
    return fnfErr;
}

// A table handed in again for the same slot is kept, since disposing it would leave the slot with
// a dead handle. Callers must not dispose the tables themselves.
void SetRezExtensions(UHandle mainTable, UHandle platformTable) {
    if (gRezExtMain != mainTable)
        DSDisposeHandle(gRezExtMain);
    if (gRezExtPlatform != platformTable)
        DSDisposeHandle(gRezExtPlatform);
    gRezExtMain = mainTable;
    gRezExtPlatform = platformTable;
}

uint32_t RezExtToType(char const* ext, int32_t len) {
    if (!ext || len < 1 || len > 7)
        return 0;
    std::string_view e(ext, static_cast<std::size_t>(len));
    // The main table has precedence. Versioned library names are tried with the platform table
    // alone.
    uint32_t type = FindType(gRezExtMain, e, false);
    return type ? type : FindType(gRezExtPlatform, e, true);
}

uint32_t PStrHasRezExt(unsigned char const* name) {
    if (!name)
        return 0;
    int32_t len = name[0];
    char const* text = reinterpret_cast<char const*>(name + 1);
    // Searches backwards for a dot with at most 7 characters after it, the longest extension
    // RezExtToType takes. An unknown extension that starts with a digit lets the search go on: in
    // "libx.so.6" the "6" has no type, so the next dot gives "so.6".
    for (int32_t i = len - 1; i >= 0 && i >= len - 8; --i) {
        if (text[i] != '.')
            continue;
        int32_t k = len - 1 - i;
        if (k == 0)
            return 0;
        if (uint32_t type = RezExtToType(text + i + 1, k))
            return type;
        if (!IsDigit(text[i + 1]))
            return 0;
    }
    return 0;
}

uint32_t HasRezExt(Path_t** p) {
    if ((!gRezExtMain && !gRezExtPlatform) || !FIsAPath(p) || FIsEmptyPath(p))
        return 0;
    // Room for the length byte and the 255 characters a Pascal name can have.
    unsigned char last[256];
    if (FNthName(p, -1, last) != mgNoErr)
        return 0;
    return PStrHasRezExt(last);
}

int32_t PStrStripRezExt(unsigned char* name, uint32_t type) {
    if (!name)
        return 0;
    int32_t len = name[0];
    char const* text = reinterpret_cast<char const*>(name + 1);
    for (int32_t i = len - 1; i >= 0 && i >= len - 9; --i) {
        if (text[i] != '.')
            continue;
        int32_t k = len - 1 - i;
        if (type != 0 && RezExtToType(text + i + 1, k) != type)
            return 0;
        // Shortening the length byte is enough; the characters stay behind it. "a.vi" has its dot
        // at index 1, so the length drops from 4 to 1 and 3 is returned.
        name[0] = static_cast<unsigned char>(i);
        return k + 1;
    }
    return 0;
}

MgErr PStrAppendRezExt(unsigned char* name, uint32_t type) {
    std::string ext;
    if (!FindExt(gRezExtMain, type, &ext) && !FindExt(gRezExtPlatform, type, &ext))
        return kResNotFoundErr;
    // A 3-character extension fits a name of 251 characters (251 + 1 + 3 = 255) but not one of
    // 252. The caller's buffer must have room for the longer name.
    if (!name || name[0] + 1 + ext.size() > 255)
        return mgArgErr;
    name[name[0] + 1] = '.';
    std::memcpy(name + name[0] + 2, ext.data(), ext.size());
    // The length is changed last because the dot and the extension are placed by the old one.
    name[0] = static_cast<unsigned char>(name[0] + 1 + ext.size());
    return mgNoErr;
}

MgErr FileManagerInit(void) {
    // A repeated call succeeds and keeps the mutex that exists.
    return gFileMgrMutex ? mgNoErr : ThMutexCreate(&gFileMgrMutex, "FileMgrMutex");
}

void FileManagerUninit(void) {
    ThMutexDestroy(gFileMgrMutex);
    gFileMgrMutex = nullptr;
    // Disposes both extension tables, so later lookups find no types until new ones are set.
    SetRezExtensions(nullptr, nullptr);
}

}  // extern "C"
