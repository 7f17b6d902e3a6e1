#include "execsupp/errors/ErrorFileLocations.h"

#include <cstring>

#include "editor/appres/SpecialDirs.h"
#include "editor/appres/VersionCheck.h"
#include "manager/config/ZBConfigSettings.h"
#include "manager/files/FileFolders.h"
#include "manager/files/SpecialFolders.h"
#include "manager/memory/MemoryManager.h"
#include "manager/path/PathManager.h"
#include "manager/report/DebugStream.h"
#include "manager/text/AsciiCase.h"
#include "manager/text/StringCPStr.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "execsupp/ErrorFileLocations";

struct LanguageFolder {
    int32_t code;
    char const* name;
};
constexpr LanguageFolder kLanguageFolders[] = {{0, "English"},  {1, "French"},  {3, "German"},
                                               {14, "Japanese"}, {23, "Korean"}, {33, "ChineseS"}};

constexpr int32_t kUserSpecialDir = 15;
constexpr int32_t kSharedSpecialDir = 4;
constexpr char kErrorsFolder[] = "errors";
constexpr char kUserLibFolder[] = "user.lib";

// The four places, before "errors" (none for the second).
MgErr PlaceFolder(int32_t group, Path_t** path) {
    switch (group) {
    case 0:
        return FResDir(path);
    case 1:
        return FGetSpecialDir(kUserSpecialDir, path);
    case 2:
        return FGetSpecialDir(kSharedSpecialDir, path);
    default:
        if (gZBConfigSettings.userLibDir)
            return FPathCpy(path, gZBConfigSettings.userLibDir);
        if (MgErr err = FAppPath(path))
            return err;
        return FAppendCStrName(path, kUserLibFolder);
    }
}

bool EndsNoCase(std::string const& name, std::string_view ending) {
    return name.size() >= ending.size() && zb::AsciiCaseEqual(std::string_view(name).substr(name.size() - ending.size()), ending);
}

bool SameNoCase(std::string const& a, std::string const& b) {
    return zb::AsciiCaseEqual(a, b);
}

bool Holds(std::vector<std::string> const& names, std::string const& name) {
    for (std::string const& n : names) {
        if (SameNoCase(n, name))
            return true;
    }
    return false;
}

// The names in the folder; none when it is not a path or not there.
MgErr ListNames(Path_t** folder, std::vector<std::string>* names) {
    if (!FIsAPath(folder) || FDirExistsErr(folder) != mgNoErr)
        return mgNoErr;
    UHandle const listing = DSNewHClr(sizeof(int32_t));
    if (!listing)
        return mFullErr;
    MgErr const err = FListDir(folder, listing, nullptr);
    if (!err) {
        auto const list = reinterpret_cast<CPStrHandle>(listing);
        for (int32_t i = 0; i < (*list)->cnt; ++i) {
            unsigned char const* const name = CPStrIndex(list, i);
            names->emplace_back(reinterpret_cast<char const*>(name + 1), name[0]);
        }
    }
    DSDisposeHandle(listing);
    // A folder that went away since is as good as none.
    return err == mFullErr ? err : mgNoErr;
}

// A name of a folder that a more particular folder of its group also has.
void Ignore(std::vector<std::string>& names, std::vector<std::string> const& over) {
    for (std::string& name : names) {
        if (!name.empty() && Holds(over, name)) {
            DebugStream(kModule, __LINE__, _rcsid_, kDPrintf) << "Ignoring file " << name.c_str();
            name.clear();
        }
    }
}

}  // namespace

std::string ErrorLanguageName(int32_t language) {
    for (LanguageFolder const& folder : kLanguageFolders) {
        if (folder.code == language)
            return folder.name;
    }
    DebugStream(kModule, __LINE__, _rcsid_, kDWarnInternal)
        << "We must have added a language and not fixed this function. See function description for more info.";
    return kLanguageFolders[0].name;
}

std::string ErrorFallbackName(int32_t language) {
    std::string const name = ErrorLanguageName(language);
    return name == kLanguageFolders[0].name ? std::string() : std::string(kLanguageFolders[0].name);
}

ErrorFolders::~ErrorFolders() {
    for (Path_t**& path : m_paths)
        FDestroyPath(&path);
}

Path_t** ErrorFolders::Take(int32_t index) {
    Path_t** const path = m_paths[static_cast<size_t>(index)];
    m_paths[static_cast<size_t>(index)] = nullptr;
    return path;
}

MgErr ErrorFolders::Compute(int32_t language) {
    std::string const names[2] = {ErrorFallbackName(language), ErrorLanguageName(language)};
    for (int32_t group = 0; group < kErrorFolderCount / 3; ++group) {
        Path_t**& base = m_paths[static_cast<size_t>(group * 3)];
        if (!base && !(base = FNotAPath(nullptr)))
            return mFullErr;
        bool formed = PlaceFolder(group, base) == mgNoErr;
        if (formed && group != 1)
            formed = FAppendCStrName(base, kErrorsFolder) == mgNoErr;
        if (!formed)
            FNotAPath(base);
        for (int32_t sub = 0; sub < 2; ++sub) {
            Path_t**& path = m_paths[static_cast<size_t>(group * 3 + 1 + sub)];
            if (!path && !(path = FNotAPath(nullptr)))
                return mFullErr;
            FNotAPath(path);
            if (formed && !names[sub].empty() &&
                (FPathCpy(path, base) != mgNoErr || FAppendCStrName(path, names[sub].c_str()) != mgNoErr))
                FNotAPath(path);
        }
    }
    return mgNoErr;
}

bool IsErrorFileName(std::string const& name) {
    return EndsNoCase(name, "-errors.txt") || EndsNoCase(name, ".err");
}

bool IsEngineErrorFile(std::string const& name) {
    return SameNoCase(name, "zembrol.err");
}

MgErr GatherErrorFiles(ErrorFolders const& folders, bool withEngineFile, std::vector<Path_t**>* files) {
    for (int32_t group = 0; group < kErrorFolderCount / 3; ++group) {
        std::vector<std::string> names[3];
        for (int32_t sub = 0; sub < 3; ++sub) {
            if (MgErr err = ListNames(folders[group * 3 + sub], &names[sub]))
                return err;
        }
        Ignore(names[1], names[2]);
        Ignore(names[0], names[1]);
        Ignore(names[0], names[2]);
        for (int32_t sub = 0; sub < 3; ++sub) {
            for (std::string const& name : names[sub]) {
                if (name.empty() || !IsErrorFileName(name) || (!withEngineFile && IsEngineErrorFile(name)))
                    continue;
                Path_t** path = FNotAPath(nullptr);
                if (!path || FPathCpy(path, folders[group * 3 + sub]) != mgNoErr ||
                    FAppendCStrName(path, name.c_str()) != mgNoErr) {
                    FDestroyPath(&path);
                    return mFullErr;
                }
                files->push_back(path);
            }
        }
    }
    return mgNoErr;
}

void DestroyErrorFiles(std::vector<Path_t**>* files) {
    for (Path_t**& path : *files)
        FDestroyPath(&path);
    files->clear();
}

MgErr GetErrorPaths(PathArrayHandle* paths) {
    if (!paths)
        return mgArgErr;
    DebugStream(kModule, __LINE__, _rcsid_, kDPrintf) << "GetErrorPaths";
    if (*paths) {
        for (int32_t i = 0; i < (**paths)->dimSize; ++i)
            FDestroyPath(&(**paths)->elt[i]);
        (**paths)->dimSize = 0;
    }
    ErrorFolders folders;
    size_t const size = offsetof(PathArray, elt) + sizeof(Path_t**) * kErrorFolderCount;
    MgErr err = folders.Compute(gZBLanguage);
    if (!err)
        err = DSSetHandleSizeOrNewHandle(reinterpret_cast<UHandle*>(paths), static_cast<uint32_t>(size));
    if (err) {
        DSDisposeHandle(reinterpret_cast<UHandle>(*paths));
        *paths = nullptr;
        return mFullErr;
    }
    (**paths)->dimSize = kErrorFolderCount;
    for (int32_t i = 0; i < kErrorFolderCount; ++i)
        (**paths)->elt[i] = folders.Take(i);
    DebugStream(kModule, __LINE__, _rcsid_, kDPrintf) << "GetErrorPaths DONE";
    return mgNoErr;
}

void GetLangStr(PStr name) {
    if (!name)
        return;
    std::string const folder = ErrorLanguageName(gZBLanguage);
    name[0] = static_cast<unsigned char>(folder.size());
    std::memcpy(name + 1, folder.data(), folder.size());
}
