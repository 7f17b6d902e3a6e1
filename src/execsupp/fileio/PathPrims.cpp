/*
 * Gives generated code its path operations on top of the path manager. Splitting and building are
 * done by internal helpers that return at the first error; the exported functions around them then
 * reset the outputs, so no half-built path or list gets out. The fixed folders come from the
 * configuration settings, and date and time text is formatted in a local buffer and copied into a
 * handle.
 */
#include "execsupp/fileio/PathPrims.h"

#include <cstring>

#include "execsupp/fileio/FileRefNums.h"
#include "execsupp/fileio/PascalText.h"
#include "manager/config/ZBConfigSettings.h"
#include "manager/format/DateTimeText.h"
#include "manager/path/AutoPath.h"
#include "manager/text/StringLStr.h"

namespace {

// A Pascal string: octal 006 is the length of the six characters.
constexpr unsigned char kVILibName[] = "\006vi.lib";

// Leaves out as not-a-path on both failures: a null source gives mgArgErr, a failed copy mFullErr.
MgErr CopyOrNotAPath(Path_t** from, Path_t** out) {
    if (!out)
        return mgArgErr;
    if (!from || FPathCpy(out, from) != mgNoErr) {
        FNotAPath(out);
        return from ? MgErr{mFullErr} : MgErr{mgArgErr};
    }
    return mgNoErr;
}

MgErr Strip(Path_t** path, Path_t** parent, LStrHandle* name) {
    if (!FIsAPath(path) || FIsEmptyPath(path))
        return mgArgErr;
    // The name is taken before the parent is written, so it is still there when path and parent
    // are the same handle.
    if (name)
        if (MgErr err = PToLHStr(FLastNamePtr(path), name))
            return err;
    if (parent)
        return FDirName(path, parent) == mgNoErr ? MgErr{mgNoErr} : MgErr{mFullErr};
    return mgNoErr;
}

// True when there is no name left that a step up could remove.
bool EndsInUpLevel(Path_t** p) { return FIsEmptyPath(p) || FLastNamePtr(p)[0] == 0; }

MgErr BuildFromNames(LStrArrayHandle names, int32_t relative, Path_t** out) {
    if (!FEmptyPath(out) || FSetPathType(out, relative > 0 ? fRelPath : fAbsPath) != mgNoErr)
        return mFullErr;
    int32_t const count = names && *names ? (*names)->dimSize : 0;
    for (int32_t i = 0; i < count; ++i) {
        unsigned char name[256];
        LHStrToPStrCut((*names)->elt[i], name);
        // An empty name means one level up, so "a", "", "b" builds just "b". Where nothing can be
        // removed it is appended instead, and "", "", "a" keeps both leading steps up.
        MgErr const err = name[0] == 0 && !EndsInUpLevel(out) ? FDirName(out, out) : FAppendName(out, name);
        if (err)
            return err;
    }
    if (relative > 0)
        return mgNoErr;
    unsigned char volume[256];
    // An absolute path must begin with a volume name, so a leading step up is refused here; a path
    // that came out empty passes.
    if (!FIsEmptyPath(out) && (FNthName(out, 0, volume) != mgNoErr || volume[0] == 0))
        return mgArgErr;
    return mgNoErr;
}

MgErr NamesOf(Path_t** path, uint8_t* relative, LStrArrayHandle* names) {
    if (!names)
        return mgArgErr;
    // Not-a-path is accepted and gives an empty list, not an error.
    if (!FIsAPathOrNotAPath(path))
        return mgArgErr;
    LStrArraySetSize(names, 0);
    int32_t const depth = FIsAPath(path) ? FDepth(path) : 0;
    if (depth > 0) {
        if (LStrArraySetSize(names, depth) != mgNoErr)
            return mFullErr;
        for (int32_t i = 0; i < depth; ++i) {
            unsigned char name[256];
            if (FNthName(path, i, name) != mgNoErr)
                return mgArgErr;
            // An empty name, a step up, leaves its element as the resize made it.
            if (name[0] && PToLHStr(name, &(**names)->elt[i]) != mgNoErr)
                return mFullErr;
        }
    }
    if (relative)
        *relative = FIsAPathOfType(path, fRelPath) ? 1 : 0;
    return mgNoErr;
}

// The text into *text, sized to it.
MgErr SetText(LStrHandle* text, char const* c) {
    if (!text)
        return mgArgErr;
    size_t const n = strnlen(c, 127);
    UHandle h = reinterpret_cast<UHandle>(*text);
    // Works on a local copy of the handle, so *text is unchanged if memory runs out.
    if (MgErr err = DSSetHandleSizeOrNewHandle(&h, static_cast<uint32_t>(sizeof(int32_t) + n)))
        return err;
    *text = reinterpret_cast<LStrHandle>(h);
    (**text)->cnt = static_cast<int32_t>(n);
    std::memcpy(LStrBuf(**text), c, n);
    return mgNoErr;
}

}  // namespace

// On an error the name handle is disposed and nulled, not just emptied, so callers must not keep a
// copy of it.
extern "C" MgErr FPStripPath(Path_t** path, Path_t** parent, LStrHandle* name) {
    MgErr const err = Strip(path, parent, name);
    if (err) {
        if (parent)
            FNotAPath(parent);
        if (name)
            DSDisposeHandleAndNull(reinterpret_cast<UHandle*>(name));
    }
    return err;
}

extern "C" MgErr FPPathType(Path_t** path, uint16_t* type) {
    if (!type)
        return mgArgErr;
    int32_t t = fNotAPath;
    // A handle that is no path at all is answered as not-a-path without an error, and a UNC path
    // below as an absolute one.
    if (!FIsAPathOrNotAPath(path) || FGetPathType(path, &t) != mgNoErr)
        t = fNotAPath;
    *type = static_cast<uint16_t>(t == fUNCPath ? fAbsPath : t);
    return mgNoErr;
}

extern "C" MgErr FPArrToPath(LStrArrayHandle names, int32_t relative, Path_t** out) {
    if (!out)
        return mgArgErr;
    MgErr const err = BuildFromNames(names, relative, out);
    if (err)
        FNotAPath(out);
    return err;
}

extern "C" MgErr FArrToPath(LStrArrayHandle names, int32_t relative, Path_t** out) {
    return FPArrToPath(names, relative, out);
}

extern "C" MgErr FPPathToArr(Path_t** path, uint8_t* relative, LStrArrayHandle* names) {
    MgErr const err = NamesOf(path, relative, names);
    if (err) {
        if (names)
            LStrArraySetSize(names, 0);
        if (relative)
            *relative = 0;
    }
    return err;
}

extern "C" MgErr FPathToArr(Path_t** path, int32_t* relative, LStrArrayHandle* names) {
    // FPPathToArr writes a single byte, so the flag goes through a local before it is widened to
    // the caller's int32.
    uint8_t flag = 0;
    MgErr const err = FPPathToArr(path, &flag, names);
    if (relative)
        *relative = flag;
    return err;
}

extern "C" MgErr FPRefnumToPath(uint32_t refnum, Path_t*** path) {
    if (!path)
        return mgArgErr;
    if (!*path && !(*path = FNotAPath(nullptr)))
        return mFullErr;
    MgErr const err = FRefNumToPath(refnum, *path);
    if (err)
        FNotAPath(*path);
    // An mgArgErr from the lookup is not passed on: the caller sees success and a not-a-path
    // value. Other errors are returned.
    return err == mgArgErr ? MgErr{mgNoErr} : err;
}

extern "C" MgErr FPVILib(Path_t** path) {
    if (!path)
        return mgArgErr;
    Path_t** const lib = gZBConfigSettings.libDir;
    // A missing library folder or a failed append shows only in the not-a-path result; a null
    // argument is the one case that returns an error.
    if (CopyOrNotAPath(lib, path) != mgNoErr || FAppendName(path, kVILibName) != mgNoErr) {
        FNotAPath(path);
        return mgNoErr;
    }
    return mgNoErr;
}

extern "C" MgErr FPTmpDir(Path_t** path) {
    return CopyOrNotAPath(gZBConfigSettings.tempDir, path);
}

extern "C" MgErr FPDefaultFolder(Path_t** path) {
    return CopyOrNotAPath(gZBConfigSettings.defaultDir, path);
}

extern "C" MgErr FPVIPath(Path_t** viPath, Path_t** out) {
    return CopyOrNotAPath(viPath, out);
}

extern "C" MgErr DateLStr(LStrHandle* text, uint32_t seconds, int32_t style) {
    char buffer[128] = {};
    return SetText(text, FormatDateCString(seconds, style < 0 ? 0 : style > 2 ? 2 : style, buffer));
}

extern "C" MgErr TimeLStr(LStrHandle* text, uint32_t seconds, int32_t withSeconds) {
    char buffer[128] = {};
    return SetText(text, FormatTimeCString(seconds, withSeconds, buffer));
}
