#include "IO/TagDriverTable.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "IO/TagDriverNameProvider.h"
#include "manager/files/SpecialFolders.h"
#include "manager/path/AutoPath.h"
#include "manager/path/PathText.h"
#include "manager/report/DebugStream.h"
#include "manager/report/ThMutex.h"
#include "manager/text/StringCPStr.h"
#include "objmgr/core/OMInterface.h"
#include "objmgr/generic/OMRCGenClassMgr.h"
#include "objmgr/generic/RCGenLibraries.h"
#include "typedesc/refnum/TDUserDefinedRIDo.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "IO/TagDriverTable";
constexpr int32_t kTableGrowth = 10;
constexpr int32_t kTagClassMax = 31;

// Lookups, loads and calls come from every thread that asks for I/O names,
// so the entries and the fallback flag are kept under the table's lock.
struct DriverTable {
    std::vector<TagClassFunctionPtrs> entries;
    int32_t size = 0;
    ThMutex lock = ThMutexCreateForProcess("TagClassDriverTable");
};

DriverTable& Table() {
    static DriverTable* const s_table = new DriverTable;
    return *s_table;
}

class TableLock {
public:
    TableLock() : m_table(Table()) { ThMutexAcquire(m_table.lock); }
    ~TableLock() { ThMutexRelease(m_table.lock); }
    TableLock(TableLock const&) = delete;
    TableLock& operator=(TableLock const&) = delete;

    DriverTable& operator*() const { return m_table; }

private:
    DriverTable& m_table;
};

bool s_triedSamplixTerminalOnce = false;

struct BuiltInDriver {
    char const* tagClass;
    char const* folder;  // under the shared folder; null for a relative path
    char const* file;
};

constexpr BuiltInDriver kBuiltInDrivers[] = {
    {"VISA", "Vexhold", "Ardeska.dll"},        {"Terrapod", nullptr, "Belmorn.dll"},
    {"CANChannel", "CAN", "Corvane.dll"},      {"CANTask", "CAN", "Corvane.dll"},
    {"CANInterface", "CAN", "Corvane.dll"},    {"SamplixTask", nullptr, "Dunwick.dll"},
    {"SamplixChannel", nullptr, "Dunwick.dll"}, {"SamplixScale", nullptr, "Dunwick.dll"},
    {"SamplixDevice", nullptr, "Dunwick.dll"}, {"SamplixTerminal", nullptr, "Dunwick.dll"},
    {"SamplixPhysChan", nullptr, "Dunwick.dll"}, {"SamplixTrigger", nullptr, "Dunwick.dll"},
    {"SamplixSwitch", nullptr, "Dunwick.dll"}, {"SamplixSignal", nullptr, "Dunwick.dll"},
    {"sxTerminal", nullptr, "Eskatra.dll"},
};

constexpr char const* kBuiltInFolders[] = {"Vexhold", "CAN"};

bool SamePStr(ConstPStr a, ConstPStr b) {
    return a[0] == b[0] && std::memcmp(a + 1, b + 1, a[0]) == 0;
}

std::string TextOf(ConstPStr p) {
    return std::string(reinterpret_cast<char const*>(p + 1), p[0]);
}

// The shared folder of the built-in driver modules: the system folder here.
MgErr SharedFolderPath(Path_t** path) {
    return FSystemDirPath(path);
}

MgErr SharedSubFolder(char const* folder, Path_t** path) {
    if (MgErr err = SharedFolderPath(path))
        return err;
    return FAppendCStrName(path, folder);
}

// The file name with this host's extension in place of the known one.
MgErr HostLibName(char const* file, unsigned char* name) {
    if (std::strlen(file) > 255)
        return mgArgErr;
    CToPStr(file, name);
    return RCGenSetLibExtension(name);
}

MgErr RelativePath(unsigned char const* name, Path_t** path) {
    return FMakePath(path, fRelPath, name, static_cast<unsigned char const*>(nullptr)) ? MgErr{mgNoErr}
                                                                                       : MgErr{mFullErr};
}

MgErr BuiltInPath(BuiltInDriver const& row, Path_t** path) {
    unsigned char name[256];
    if (HostLibName(row.file, name) != mgNoErr)
        return mgArgErr;
    if (!row.folder)
        return RelativePath(name, path) ? MgErr{mgArgErr} : MgErr{mgNoErr};
    if (SharedSubFolder(row.folder, path) != mgNoErr || FAppendName(path, name) != mgNoErr)
        return mgArgErr;
    return FDirExistsErr(path) == fnfErr ? MgErr{mgArgErr} : MgErr{mgNoErr};
}

// The module path of the class's object-manager class: its library path, or
// its library name as a relative path. 1 when it has neither or they do not
// make a path.
MgErr OMClassPath(OMClass* cls, Path_t** path) {
    auto* gen = dynamic_cast<OMRCGenClass*>(cls);
    if (!gen)
        return mgArgErr;
    RCGenSessionInfo const& info = gen->GetSessionInfo();
    if (Path_t** lib = info.LibraryPath()) {
        unsigned char name[256];
        if (FPathCpy(path, lib) != mgNoErr || FNamePtr(path, name) != mgNoErr || RCGenSetLibExtension(name) ||
            FSetNthName(path, name, FDepth(path) - 1) != mgNoErr)
            return mgArgErr;
        if (FIsAbsPath(path) && FDirExistsErr(path) != mgArgErr)
            return mgArgErr;
        return mgNoErr;
    }
    char const* const text = info.Text(RCGenText::kLibraryName);
    unsigned char name[256];
    if (!text || HostLibName(text, name) != mgNoErr)
        return mgArgErr;
    return RelativePath(name, path);
}

// Every component is a plain name.
bool PlainComponents(Path_t** path) {
    int32_t const depth = FDepth(path);
    if (depth <= 0)
        return false;
    for (int32_t i = 0; i < depth; ++i) {
        unsigned char name[256];
        if (FNthName(path, i, name) != mgNoErr || !IsPlainFileName(name))
            return false;
    }
    return true;
}

bool InBuiltInFolder(Path_t** folder) {
    for (char const* sub : kBuiltInFolders) {
        AutoPath builtIn(FEmptyPath(nullptr));
        if (builtIn.Get() && SharedSubFolder(sub, builtIn.Get()) == mgNoErr && FPathCmp(builtIn.Get(), folder) == 0)
            return true;
    }
    return false;
}

// The module at the path: an absolute one only in a built-in or the
// configured driver folder, a relative one by its name in the driver folder.
MODULE_ID LoadDriverModule(Path_t** path) {
    if (!path || !PlainComponents(path)) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarnInternal) << "Driver module name refused: " << path;
        return nullptr;
    }
    if (!FIsAbsPath(path))
        return FDepth(path) == 1 ? RCGenLoadLibrary(path, RCGenLibraryOrigin::kOutsideData) : nullptr;
    AutoPath folder(FEmptyPath(nullptr));
    if (!folder.Get() || FDirName(path, folder.Get()) != mgNoErr)
        return nullptr;
    if (!InBuiltInFolder(folder.Get()) && !RCGenLibraryDirAllowed(folder.Get(), RCGenLibraryOrigin::kOutsideData)) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarnInternal)
            << "Driver module outside the driver folders not loaded: " << path;
        return nullptr;
    }
    if (AllowBuiltInTagDriverDirs() != mgNoErr)
        return nullptr;
    return RCGenLoadLibrary(path, RCGenLibraryOrigin::kCode);
}

template <class Proc>
bool Bind(MODULE_ID module, char const* name, Proc* proc) {
    char* value = nullptr;
    *proc = moduleSymFind(module, name, &value) == OK ? reinterpret_cast<Proc>(value) : nullptr;
    return *proc != nullptr;
}

void BindOptional(TagClassFunctionPtrs& e, Path_t** path) {
    auto const bind = [&](char const* name, auto* proc) {
        if (!Bind(e.module, name, proc))
            DebugStream(kModule, __LINE__, _rcsid_, kDPrintf)
                << "(Non-fatal) " << name << " function not found in " << path;
    };
    bind("GetIOControlAttributes", &e.getIOControlAttributes);
    bind("GetIOControlRtClickMenuItems", &e.getIOControlRtClickMenuItems);
    bind("HandleIOControlMenuItem", &e.handleIOControlMenuItem);
    bind("GetInfo", &e.getInfo);
    bind("DoAction", &e.doAction);
    bind("ReleasingIOControlNameList", &e.releasingIOControlNameList);
    bind("ReleasingAppRef", &e.releasingAppRef);
}

}  // namespace

int32_t GetTagClassFunctionPtrsTableIndex(ConstPStr tagClass, int32_t* isNew) {
    if (isNew)
        *isNew = 0;
    if (!tagClass)
        return -1;
    TableLock const lock;
    DriverTable& t = *lock;
    for (size_t i = 0; i < t.entries.size(); ++i) {
        if (SamePStr(t.entries[i].tagClass, tagClass)) {
            DebugStream(kModule, __LINE__, _rcsid_, kDPrintf)
                << "GetTagClassFunctionPtrsTableIndex: found a matching index at " << static_cast<int32_t>(i);
            return static_cast<int32_t>(i);
        }
    }
    try {
        if (t.size == 0) {
            t.entries.reserve(kTableGrowth);
            t.size = kTableGrowth;
        }
        if (tagClass[0] > kTagClassMax) {
            DebugStream(kModule, __LINE__, _rcsid_, kDWarnInternal)
                << "GetTagClassFunctionPtrsTableIndex: tagClass string too long!";
            return -1;
        }
        if (static_cast<int32_t>(t.entries.size()) == t.size) {
            t.entries.reserve(static_cast<size_t>(t.size + kTableGrowth));
            t.size += kTableGrowth;
        }
        TagClassFunctionPtrs entry{};
        std::memcpy(entry.tagClass, tagClass, static_cast<size_t>(tagClass[0]) + 1);
        t.entries.push_back(entry);
    } catch (std::bad_alloc const&) {
        return -1;
    }
    int32_t const index = static_cast<int32_t>(t.entries.size()) - 1;
    DebugStream(kModule, __LINE__, _rcsid_, kDPrintf) << "GetTagClassFunctionPtrsTableIndex: new element added at index "
                                                      << index << " for tagClass " << TextOf(tagClass).c_str();
    if (isNew)
        *isNew = 1;
    return index;
}

TagClassFunctionPtrs const* TagClassFunctionPtrsAt(int32_t index) {
    TableLock const lock;
    DriverTable const& t = *lock;
    return index >= 0 && static_cast<size_t>(index) < t.entries.size() ? &t.entries[static_cast<size_t>(index)]
                                                                       : nullptr;
}

bool CopyTagClassFunctionPtrs(ConstPStr tagClass, TagClassFunctionPtrs* out) {
    TableLock const lock;
    TagClassFunctionPtrs const* const e = TagClassFunctionPtrsAt(GetTagClassFunctionPtrsTableIndex(tagClass, nullptr));
    if (!e || !out)
        return false;
    *out = *e;
    return true;
}

int32_t TagClassTableCount() {
    TableLock const lock;
    return static_cast<int32_t>((*lock).entries.size());
}

int32_t TagClassTableSize() {
    TableLock const lock;
    return (*lock).size;
}

MgErr GetTagDriverModulePath(ConstPStr tagClass, Path_t** path) {
    if (!tagClass || !path)
        return mgArgErr;
    std::string const name = TextOf(tagClass);
    TDROMId const id(TDRUserDefinedRIDo(static_cast<RIDoKind>(2000), name.c_str(), static_cast<char const*>(nullptr)));
    if (OMClass* cls = OMFindClass(id, nullptr)) {
        if (!FEmptyPath(path))
            return mFullErr;
        return OMClassPath(cls, path) ? MgErr{mgArgErr} : MgErr{mgNoErr};
    }
    for (BuiltInDriver const& row : kBuiltInDrivers)
        if (name == row.tagClass)
            return BuiltInPath(row, path);
    return mgArgErr;
}

int32_t LoadTagDriverModule(ConstPStr tagClass, Path_t** path, int32_t force) {
    TableLock const lock;
    int32_t isNew = 0;
    int32_t const index = GetTagClassFunctionPtrsTableIndex(tagClass, &isNew);
    if (index < 0)
        return mFullErr;
    TagClassFunctionPtrs& e = (*lock).entries[static_cast<size_t>(index)];
    if (!isNew) {
        if (e.module)
            return 0;
        if (!force)
            return -1;
    }
    MODULE_ID const module = LoadDriverModule(path);
    if (!module)
        return -1;
    e.module = module;
    if (!Bind(module, "GetIOControlNames", &e.getIOControlNames)) {
        DebugStream(kModule, __LINE__, _rcsid_, kDPrintf) << "(Fatal) GetIOControlNames function not found in " << path;
        UnloadExternalLibrary(module);
        e.module = nullptr;
        return -2;
    }
    BindOptional(e, path);
    return 0;
}

int32_t IsTagDriverTagClass(ZBAppReference_t app, ConstPStr tagClass) {
    AutoPath path(FEmptyPath(nullptr));
    if (!path.Get())
        return 0;
    int32_t loaded = -1;
    {
        TableLock const lock;
        if (GetTagDriverModulePath(tagClass, path.Get()) == mgNoErr)
            loaded = LoadTagDriverModule(tagClass, path.Get(), 0);
        if (loaded != 0 && tagClass && TextOf(tagClass) == "sxTerminal" && !s_triedSamplixTerminalOnce) {
            if (GetTagDriverModulePath(reinterpret_cast<ConstPStr>("\017SamplixTerminal"), path.Get()) == mgNoErr)
                loaded = LoadTagDriverModule(tagClass, path.Get(), 1);
            s_triedSamplixTerminalOnce = true;
        }
    }
    if (loaded != 0)
        return 0;
    MgErr const info = GetTagDriverNameProvider()->GetInfo(app, nullptr, 0, tagClass, nullptr, 1, nullptr, nullptr);
    return info == mgNoErr || info == fnfErr ? 1 : 0;
}

void UnloadTagDriverModules() {
    TableLock const lock;
    DriverTable& t = *lock;
    for (TagClassFunctionPtrs const& e : t.entries)
        if (e.module)
            UnloadExternalLibrary(e.module);
    t.entries = {};
    t.size = 0;
    s_triedSamplixTerminalOnce = false;
}

MgErr AllowBuiltInTagDriverDirs() {
    for (char const* sub : kBuiltInFolders) {
        AutoPath folder(FEmptyPath(nullptr));
        if (!folder.Get())
            return mFullErr;
        if (MgErr err = SharedSubFolder(sub, folder.Get()))
            return err;
        if (MgErr err = RCGenAllowLibraryDir(folder.Get()))
            return err;
    }
    return mgNoErr;
}
