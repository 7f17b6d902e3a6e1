/*
 * Translates paths between a marker form such as "<vilib>" plus a tail and the real folder it
 * stands for, driven by the rows of gPseudoPaths. Resolving looks the first element up, asks the
 * row's folder function for the real folder, appends the tail and checks the result before the
 * caller's path is overwritten. Encoding works on a normalised copy and takes the first row, in
 * table order, whose folder contains the path. Both directions share the marker paths cached in
 * the rows, which are made under a lock and stay there until UninitPseudoPaths.
 */
#include "editor/appres/PseudoPathTable.h"

#include <cstring>
#include <mutex>
#include <vector>

#include "editor/appres/PathLists.h"
#include "manager/files/FileFolders.h"
#include "manager/path/AutoPath.h"
#include "manager/path/PathManager.h"
#include "manager/report/DebugStream.h"
#include "manager/text/ZbString.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "editor/PseudoPaths";
// Pascal strings with an octal length byte: \011 is 9, the length of "<foundvi>", and \013 is 11.
constexpr unsigned char kFoundVI[] = "\011<foundvi>";
constexpr unsigned char kRTMenuDir[] = "\013<rtmenudir>";

std::mutex& MarkerLock() {
    static std::mutex s_lock;
    return s_lock;
}

// kResolved also covers a known marker whose folder cannot be had, which leaves not-a-path.
// FResolvePseudoPath treats it like kRefused, while ShellResolvePseudoPath returns an error for
// kRefused.
enum class Resolution { kNotPseudo, kResolved, kRefused };

PseudoPathRow* FindRow(unsigned char const* first) {
    for (PseudoPathRow* row = gPseudoPaths; row->marker; ++row)
        if (PStrCaseEqual(row->marker, first))
            return row;
    return nullptr;
}

// The row's marker path, made on first use; null when memory is short.
Path_t** MarkerPath(PseudoPathRow& row) {
    // The lock covers the making of the path, so two threads cannot both fill the row. The
    // returned pointer still belongs to the row and is used after the lock is released, so
    // UninitPseudoPaths must wait until no caller is at work.
    std::lock_guard<std::mutex> lock(MarkerLock());
    if (!row.markerPath)
        row.markerPath = FMakePath(nullptr, fAbsPath, row.marker, nullptr);
    return row.markerPath;
}

Resolution Refuse(Path_t** path, char const* why) {
    // Logged first, because FNotAPath wipes the path that the message shows.
    DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "pseudo path " << path << " refused: " << why;
    FNotAPath(path);
    return Resolution::kRefused;
}

// The folder with the path's elements after the first appended, up-level
// elements taking back one appended name each.
MgErr AppendTail(Path_t** folder, Path_t** path, bool* leaves) {
    // The tail is reduced here before the folder is touched, so an up-level element can never
    // remove a part of the folder itself. For the tail a, up, b the list goes {a}, {}, {b} and the
    // folder gains just b; a tail that begins with up sets leaves.
    std::vector<std::vector<unsigned char>> names;
    int32_t const depth = FDepth(path);
    for (int32_t i = 1; i < depth; ++i) {
        unsigned char name[256];
        if (MgErr err = FNthName(path, i, name))
            return err;
        if (name[0] != 0) {
            // Copies the length byte along with the characters, since FAppendName takes a Pascal
            // string.
            names.emplace_back(name, name + 1 + name[0]);
        } else if (names.empty()) {
            *leaves = true;
            return mgNoErr;
        } else {
            names.pop_back();
        }
    }
    for (auto const& name : names)
        if (MgErr err = FAppendName(folder, name.data()))
            return err;
    return mgNoErr;
}

Resolution Resolve(Path_t** path, DirChain const* chain) {
    unsigned char first[256];
    if (!FIsPseudoPath(path, false) || FNthName(path, 0, first) != mgNoErr)
        return Resolution::kNotPseudo;
    // No row holds this marker, so after the warning the lookup fails and the path stays as it
    // was.
    if (PStrCaseEqual(first, kRTMenuDir))
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "RTMenuDir is referenced from a saved linkage";
    PseudoPathRow* const row = FindRow(first);
    if (!row)
        return Resolution::kNotPseudo;
    AutoPath folder(FEmptyPath(nullptr));
    if (!MarkerPath(*row) || !folder.Get() || row->folder(folder.Get(), chain) != mgNoErr ||
        !FIsAbsPath(folder.Get())) {
        // A folder function may also succeed and still yield no absolute path, as FTopVIDir does
        // when no load is under way.
        FNotAPath(path);
        return Resolution::kResolved;
    }
    bool leaves = false;
    // leaves is reported with mgNoErr, so both the error and the flag have to be tested.
    if (AppendTail(folder.Get(), path, &leaves) != mgNoErr)
        return Refuse(path, "no room");
    if (leaves)
        return Refuse(path, "it leaves its folder");
    if (FPathLeadsOutside(folder.Get()))
        return Refuse(path, "it leads outside the file system");
    if (FPathCpy(path, folder.Get()) != mgNoErr)
        return Refuse(path, "no room");
    return Resolution::kResolved;
}

// The normalised absolute path with the first matching row's marker in front.
bool MarkByRow(Path_t** path, int32_t kinds, DirChain const* chain) {
    AutoPath folder(FEmptyPath(nullptr));
    AutoPath rel(FEmptyPath(nullptr));
    if (!folder.Get() || !rel.Get())
        return false;
    for (PseudoPathRow* row = gPseudoPaths; row->marker; ++row) {
        // A row with kinds 0 fails the mask test for every request, so <libdir>, <topvi> and
        // <osdatadir> are resolved but never produced by encoding.
        if (!(row->kinds & kinds) || row->folder(folder.Get(), chain) != mgNoErr || !FIsAbsPath(folder.Get()) ||
            FIsEmptyPath(folder.Get()) || !FPathIsWithin(path, folder.Get()) ||
            FRelPath(folder.Get(), path, rel.Get()) != mgNoErr)
            continue;
        // The first match decides: if joining the marker fails here, later rows are not tried.
        Path_t** const marker = MarkerPath(*row);
        return marker && FAddPath(marker, rel.Get(), path) == mgNoErr;
    }
    return false;
}

// A normalised copy of an absolute path, marked: null when no row matched.
Path_t** Marked(Path_t** path, int32_t kinds, DirChain const* chain, DirChain const* const* chains,
                int32_t chainCount) {
    if (!FIsAbsPath(path))
        return nullptr;
    // Working on a copy keeps the caller's path unchanged when no row matches or a step fails.
    AutoPath copy(FEmptyPath(nullptr));
    if (!copy.Get() || FPathCpy(copy.Get(), path) != mgNoErr || FNormalizePath(copy.Get()) != mgNoErr)
        return nullptr;
    bool matched = MarkByRow(copy.Get(), kinds, chain);
    for (int32_t i = 0; !matched && (kinds & 1) && chains && i < chainCount; ++i)
        matched = MarkByRow(copy.Get(), kinds, chains[i]);
    if (!matched)
        return nullptr;
    // Takes the path out of the AutoPath, which would otherwise dispose it on return. The caller
    // then owns the result and must call FDestroyPath on it.
    Path_t** out = copy.Get();
    *copy.Var() = nullptr;
    return out;
}

// Guards the relative form: paths whose first elements differ, ignoring case, are left absolute by
// FEncodePseudoPath.
bool SharesFirstElement(Path_t** a, Path_t** b) {
    unsigned char x[256], y[256];
    return FNthName(a, 0, x) == mgNoErr && FNthName(b, 0, y) == mgNoErr && PStrCaseEqual(x, y);
}

}  // namespace

// Encoding tries the rows from the top, so order matters if two folders with a shared kinds bit
// contain the same path. The null marker of the last row ends each loop over the table and must
// stay last.
PseudoPathRow gPseudoPaths[] = {
    {reinterpret_cast<unsigned char const*>("\007<menus>"), nullptr, FMenusDir, 1},
    {reinterpret_cast<unsigned char const*>("\007<vilib>"), nullptr, FVILibDir, 1},
    {reinterpret_cast<unsigned char const*>("\011<userlib>"), nullptr, FUserLibDir, 1},
    {reinterpret_cast<unsigned char const*>("\012<instrlib>"), nullptr, FInstrLibDir, 1},
    {reinterpret_cast<unsigned char const*>("\011<helpdir>"), nullptr, FHelpDir, 1},
    {reinterpret_cast<unsigned char const*>("\010<libdir>"), nullptr, FLibDir, 0},
    {reinterpret_cast<unsigned char const*>("\007<topvi>"), nullptr, FTopVIDir, 0},
    {reinterpret_cast<unsigned char const*>("\013<osdatadir>"), nullptr, FDefaultDataLocDir, 0},
    {nullptr, nullptr, nullptr, 0},
};

bool FIsPseudoPath(Path_t** path, bool strict) {
    unsigned char first[256];
    if (!FIsAbsPath(path) || FDepth(path) < 1 || FNthName(path, 0, first) != mgNoErr)
        return false;
    // The length is tested first because an empty name has no first character to compare.
    if (!strict)
        return first[0] > 0 && first[1] == '<';
    // "<foundvi>" has no row, so it passes this strict test although FResolvePseudoPath leaves
    // such a path alone and returns false.
    if (PStrCmp(first, kFoundVI) == 0)
        return true;
    for (PseudoPathRow const* row = gPseudoPaths; row->marker; ++row)
        if (PStrCmp(row->marker, first) == 0)
            return true;
    return false;
}

bool FResolvePseudoPath(Path_t** path, DirChain const* chain) {
    return Resolve(path, chain) != Resolution::kNotPseudo;
}

bool FEncodePseudoPath(Path_t** path, Path_t** base, int32_t kinds, DirChain const* chain,
                       DirChain const* const* chains, int32_t chainCount) {
    if (Path_t** marked = Marked(path, kinds, chain, chains, chainCount)) {
        MgErr const err = FPathCpy(path, marked);
        FDestroyPath(&marked);
        return err == mgNoErr;
    }
    // True with the path unchanged: having nothing to make it relative to does not count as a
    // failure.
    if (!base || !FIsAbsPath(base) || !FIsAbsPath(path) || !SharesFirstElement(base, path))
        return true;
    AutoPath rel(FEmptyPath(nullptr));
    return rel.Get() && FRelPath(base, path, rel.Get()) == mgNoErr && FPathCpy(path, rel.Get()) == mgNoErr;
}

MgErr ShellResolvePseudoPath(Path_t** path, DirChain const* chain) {
    return Resolve(path, chain) == Resolution::kResolved ? MgErr{mgNoErr} : MgErr{mgArgErr};
}

MgErr ShellEncodePseudoPath(Path_t** path, Path_t** out, int32_t kinds, DirChain const* chain) {
    if (!out)
        return mgArgErr;
    Path_t** marked = Marked(path, kinds, chain, nullptr, 0);
    if (!marked)
        return mgNoErr;
    MgErr const err = FPathCpy(out, marked);
    FDestroyPath(&marked);
    return err;
}

void UninitPseudoPaths() {
    // The same lock as in MarkerPath, so disposal cannot overlap the making of a marker path.
    std::lock_guard<std::mutex> lock(MarkerLock());
    for (PseudoPathRow* row = gPseudoPaths; row->marker; ++row)
        FDestroyPath(&row->markerPath);
}
