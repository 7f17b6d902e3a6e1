/*
 * Computes the engine's standard folders into a path supplied by the caller. The named folder
 * functions build on a few helpers: AppFolder picks the base, Under appends a name to it, and
 * Configured lets a folder from gZBConfigSettings take precedence. FGetSpecialDir reaches the same
 * functions by number through a table, without a chain. FMakeUniqueTempPath and FFindDialogVI
 * extend such a folder with a file or archive member name. Errors mostly pass through Done, which
 * turns the path into not-a-path so that no half-built path is left behind.
 */
#include "editor/appres/SpecialDirs.h"

#include <cstdio>
#include <cstring>
#include <iterator>

#include "context/dirchain/DirChain.h"
#include "context/dirchain/ShellServices.h"
#include "context/dirchain/TargetsDir.h"
#include "editor/appres/AppResServices.h"
#include "editor/appres/Languages.h"
#include "editor/appres/VersionCheck.h"
#include "linker/base/LoadState.h"
#include "manager/config/ZBConfigSettings.h"
#include "manager/files/FileManager.h"
#include "manager/files/SpecialFolders.h"
#include "manager/path/PathManager.h"
#include "manager/path/PathText.h"
#include "manager/report/DebugStream.h"
#include "manager/text/StringSupport.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "editor/SpecialDirs";

// The error, with the path left as not-a-path when there is one.
MgErr Done(Path_t** p, MgErr err) {
    // On success the path is left alone, so callers can wrap their last step and return its result
    // directly.
    if (err)
        FNotAPath(p);
    return err;
}

// Accepts null, so an unset setting or a chain without a library folder can be passed straight in.
bool IsFolderPath(Path_t** p) {
    return p && FIsAbsPath(p) && !FIsEmptyPath(p);
}

// The chain's library folder when it has one, else the application folder.
MgErr AppFolder(Path_t** p, DirChain const* chain) {
    Path_t** const lib = chain ? chain->FLibDir() : nullptr;
    return IsFolderPath(lib) ? FPathCpy(p, lib) : ZembrolDir(p);
}

MgErr Under(Path_t** p, DirChain const* chain, char const* name) {
    MgErr err = AppFolder(p, chain);
    if (!err)
        err = FAppendCStrName(p, name);
    return Done(p, err);
}

// Without a chain the settings' folder when one is set; else name under the
// application folder.
MgErr Configured(Path_t** p, DirChain const* chain, Path_t** setting, char const* name) {
    // Any chain rules the setting out, even one without a library folder; AppFolder then falls
    // back to the application folder. With helpDir set, FHelpDir(p, nullptr) gives that setting,
    // while FHelpDir(p, chain) gives "help" under the chain's library folder or the application
    // folder.
    if (!chain && IsFolderPath(setting))
        return Done(p, FPathCpy(p, setting));
    return Under(p, chain, name);
}

// A copy of the settings' folder; an empty path when none is set.
MgErr CopyOrEmpty(Path_t** p, Path_t** setting) {
    if (setting && FIsAPath(setting))
        return Done(p, FPathCpy(p, setting));
    return FEmptyPath(p) ? MgErr{mgNoErr} : Done(p, mFullErr);
}

MgErr FromText(Path_t** p, char const* text) {
    // FTextToPath takes the address of a path variable, so a local one holding p is passed and the
    // caller's pointer is not exposed.
    Path_t** var = p;
    return Done(p, FTextToPath(text, static_cast<int32_t>(std::strlen(text)), &var));
}

MgErr InResDir(Path_t** p, char const* name) {
    MgErr err = FResDir(p);
    // A null name means the resource folder itself, as selector 16 asks for.
    if (!err && name)
        err = FAppendCStrName(p, name);
    return Done(p, err);
}

// The resource folder plus the language's folder.
MgErr LanguageDir(Path_t** p) {
    // "English" serves as the folder name while no language string is set.
    return InResDir(p, gZBLanguageStr[0] ? gZBLanguageStr : "English");
}

using SpecialProc = MgErr (*)(Path_t** p);

// Kept apart from a null table entry: these selectors are known and give mgNotSupported without a
// log line, whereas a null entry gives mgArgErr and a warning.
MgErr NotOnTarget(Path_t** p) {
    return Done(p, mgNotSupported);
}

// The folders by selector; null for a selector without one.
constexpr SpecialProc kSpecialDirs[] = {
    /* 0 */ [](Path_t** p) { return FMenusDir(p, nullptr); },
    /* 1 */ [](Path_t** p) { return FVILibDir(p, nullptr); },
    /* 2 */ nullptr,
    /* 3 */ [](Path_t** p) { return FHelpDir(p, nullptr); },
    /* 4 */ [](Path_t** p) { return Under(p, nullptr, "project"); },
    /* 5 */ [](Path_t** p) { return FLibDir(p, nullptr); },
    /* 6 */ [](Path_t** p) { return FTopVIDir(p, nullptr); },
    /* 7 */ [](Path_t** p) { return FInstrLibDir(p, nullptr); },
    /* 8 */ [](Path_t** p) { return FUserLibDir(p, nullptr); },
    /* 9 */ NotOnTarget,
    /* 10 */ NotOnTarget,
    /* 11 */ nullptr,
    /* 12 */ nullptr,
    /* 13 */ nullptr,
    /* 14 */ [](Path_t** p) { return Configured(p, nullptr, gZBConfigSettings.pdaDir, "PDA"); },
    /* 15 */ [](Path_t** p) { return CopyOrEmpty(p, gZBConfigSettings.reservedPath); },
    /* 16 */ [](Path_t** p) { return InResDir(p, nullptr); },
    /* 17 */ [](Path_t** p) { return Configured(p, nullptr, gZBConfigSettings.rviDir, "rvi"); },
    /* 18 */ [](Path_t** p) { return Configured(p, nullptr, gZBConfigSettings.examplesDir, "examples"); },
    /* 19 */ [](Path_t** p) { return InResDir(p, "PlugInControls"); },
    /* 20 */ nullptr,
    /* 21 */ [](Path_t** p) { return FDefaultDataLocDir(p, nullptr); },
    /* 22 */ NotOnTarget,
    /* 23 */ [](Path_t** p) { return FromText(p, "/c"); },
    /* 24 */ [](Path_t** p) { return FromText(p, "/c"); },
    /* 25 */ [](Path_t** p) { return FLibDir(p, nullptr); },
    /* 26 */ [](Path_t** p) { return CopyOrEmpty(p, gZBConfigSettings.sharedDir); },
    /* 27 */ [](Path_t** p) { return FTempDir(p); },
    /* 28 */ [](Path_t** p) { return Done(p, GetTargetsDir(p)); },
};

// The first name of the candidates that the archive holds, appended.
MgErr AppendMember(Path_t** archive, unsigned char const* const* names, int32_t count) {
    auto const inArchive = GetShellServices().fileInArchive;
    // This value is returned when the service is absent or there are no candidates. Otherwise err
    // ends up as the archive's answer for the last name tried, and the archive path is still
    // unextended.
    MgErr err = fnfErr;
    for (int32_t i = 0; i < count && inArchive; ++i) {
        uint32_t type = 0;
        err = inArchive(archive, names[i], &type);
        if (!err)
            return FAppendName(archive, names[i]);
    }
    return err;
}

// "<prefix>name" into out; false when it passes 255 characters.
bool Prefixed(unsigned char* out, char const* prefix, unsigned char const* name) {
    size_t const n = std::strlen(prefix);
    // Checked before anything is written, because the length must fit one byte and out holds 256.
    // With "rtd_" a name of 251 characters just fits (4 + 251 = 255) and one of 252 is turned
    // down.
    if (n + name[0] > 255)
        return false;
    out[0] = static_cast<unsigned char>(n + name[0]);
    std::memcpy(out + 1, prefix, n);
    std::memcpy(out + 1 + n, name + 1, name[0]);
    return true;
}

}  // namespace

MgErr FLibDir(Path_t** p, DirChain const* chain) {
    return Done(p, AppFolder(p, chain));
}

MgErr FVILibDir(Path_t** p, DirChain const* chain) {
    return Under(p, chain, "vi.lib");
}

MgErr FUserLibDir(Path_t** p, DirChain const* chain) {
    return Configured(p, chain, gZBConfigSettings.userLibDir, "user.lib");
}

MgErr FInstrLibDir(Path_t** p, DirChain const* chain) {
    return Under(p, chain, "instr.lib");
}

MgErr FMenusDir(Path_t** p, DirChain const* chain) {
    return Under(p, chain, "menus");
}

MgErr FHelpDir(Path_t** p, DirChain const* chain) {
    return Configured(p, chain, gZBConfigSettings.helpDir, "help");
}

MgErr FTopVIDir(Path_t** p, DirChain const*) {
    // Without a load under way the result is not-a-path but the error is 0, so a caller has to
    // test the path as well as the error. The chain plays no part here.
    Path_t** const folder = gLoadState ? gLoadState->Folder() : nullptr;
    if (folder && FIsAPath(folder))
        return Done(p, FPathCpy(p, folder));
    return FNotAPath(p) ? MgErr{mgNoErr} : MgErr{mFullErr};
}

MgErr FDefaultDataLocDir(Path_t** p, DirChain const*) {
    if (IsFolderPath(gZBConfigSettings.dataDir))
        return Done(p, FPathCpy(p, gZBConfigSettings.dataDir));
    return FromText(p, "/c/ql-rt/Zembrol Data");
}

MgErr FTempDir(Path_t** p) {
    if (IsFolderPath(gZBConfigSettings.tempDir))
        return Done(p, FPathCpy(p, gZBConfigSettings.tempDir));
    return Done(p, FTempDirPath(p));
}

extern "C" MgErr FGetSpecialDir(int32_t selector, Path_t** path) {
    if (!path)
        return mgArgErr;
    // The range is tested before indexing. The table has 29 entries, so 28 is the highest
    // selector, and 29 or -1 takes the same way out as a null entry.
    SpecialProc const proc =
        selector >= 0 && selector < int32_t(std::size(kSpecialDirs)) ? kSpecialDirs[selector] : nullptr;
    if (!proc) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarnInternal) << "FGetSpecialDir: Invalid Special Path Requested";
        return Done(path, mgArgErr);
    }
    return proc(path);
}

Path_t** FMakeUniqueTempPath(char const* format, Path_t** path) {
    // With a null path the new one belongs to the caller on success and is disposed below on
    // failure. A path passed in stays the caller's in both cases.
    Path_t** const out = path ? path : FEmptyPath(nullptr);
    if (!out)
        return nullptr;
    char name[256];
    // The format must consume exactly one long. With "zb%ld.tmp" and an id of 1234 the name is
    // zb1234.tmp; the same format and id give the same path again, and no check is made whether it
    // exists.
    int const n = format ? std::snprintf(name, sizeof name, format, static_cast<long>(gUniqueID)) : 0;
    // snprintf returns the length it wanted to write, so 256 or more means the name was cut, and a
    // cut name is rejected.
    MgErr err = n > 0 && n < int(sizeof name) ? FTempDir(out) : MgErr{mgArgErr};
    if (!err)
        err = FAppendCStrName(out, name);
    if (!err)
        return out;
    if (path) {
        FNotAPath(path);
    } else {
        Path_t** made = out;
        FDestroyPath(&made);
    }
    return nullptr;
}

MgErr FFindDialogVI(Path_t** p, unsigned char const* name) {
    if (!p || !name)
        return mgArgErr;
    MgErr err = LanguageDir(p);
    if (!err)
        err = FAppendCStrName(p, "rvidialogs.rsc");
    if (err)
        return Done(p, err);
    // Tested separately so that a missing archive gives fnfErr before the archive service is asked
    // about members.
    if (FExists(p) != kFFile)
        return Done(p, fnfErr);
    unsigned char code[256] = {};
    GetLanguageCode(gZBLanguage, code);
    // Ends the Pascal string with a zero so that its characters can be printed with %s below.
    code[code[0] + 1] = 0;
    char prefix[270];
    std::snprintf(prefix, sizeof prefix, "%s_rtd_", reinterpret_cast<char const*>(code + 1));
    unsigned char own[256], plain[256], english[256];
    // All three candidates are built before the search, so a name too long for the longest prefix
    // fails even if a shorter form would fit. For code "de" and name "about" they are
    // de_rtd_about, rtd_about and en_rtd_about, tried in that order.
    if (!Prefixed(own, prefix, name) || !Prefixed(plain, "rtd_", name) || !Prefixed(english, "en_rtd_", name))
        return Done(p, mgArgErr);
    unsigned char const* const names[] = {own, plain, english};
    return Done(p, AppendMember(p, names, int32_t(std::size(names))));
}
