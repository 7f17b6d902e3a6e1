/*
 * Builds the list of places searched for VIs and keeps gFoundVIPathIndex and gFoundVIStar in step
 * with it. InitVISearchPath makes the defaults list once, then fills the settings list from the
 * configuration or, failing that, with copies of the defaults. Each list owns its paths: Append
 * hands a path over, and EmptyPathList disposes them.
 */
#include "editor/appres/VISearchPath.h"

#include <cstring>

#include "manager/config/CfgToken.h"
#include "manager/config/CfgValue.h"
#include "manager/config/ConfigAccess.h"
#include "manager/config/ZBConfigSettings.h"
#include "manager/files/SpecialFolders.h"
#include "manager/path/PathManager.h"
#include "manager/report/DebugStream.h"
#include "manager/text/HObjList.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "editor/VISearchPath";
constexpr unsigned char kFoundVI[] = "\011<foundvi>";
constexpr unsigned char kStar[] = "\001*";
// An index past any real entry, used to insert at the end and to delete from the end.
constexpr int32_t kAppend = 0x7FFFFFFF;

struct PseudoEntry {
    char const* name;  // a pseudo-folder name
    bool star;         // followed by "*"
};

constexpr PseudoEntry kDefaultEntries[] = {
    {"<topvi>", true}, {"<foundvi>", false}, {"<vilib>", true}, {"<userlib>", true}, {"<instrlib>", true},
};

void CantInsert(char const* what) {
    DebugStream(kModule, __LINE__, _rcsid_, kDAbort) << "Can't insert " << what << " into search paths.";
}

Path_t** PseudoPath(PseudoEntry const& e) {
    Path_t** p = FEmptyPath(nullptr);
    if (!p || FSetPathType(p, fAbsPath) != mgNoErr || FAppendCStrName(p, e.name) != mgNoErr ||
        (e.star && FAppendName(p, kStar) != mgNoErr)) {
        FDestroyPath(&p);
        return nullptr;
    }
    return p;
}

// Takes over p in either case: the list owns it on success, and it is disposed on failure. A null
// p counts as a failure, so the result of PseudoPath can be passed in unchecked.
bool Append(UHandle list, Path_t** p) {
    if (p && HObjListInsert(list, p, kAppend) == mgNoErr)
        return true;
    FDestroyPath(&p);
    return false;
}

UHandle NewPathList() {
    UHandle list = DSNewHandle(kHObjListHeader);
    if (list)
        HObjListData(list)->count = 0;
    return list;
}

void EmptyPathList(UHandle list) {
    while (HObjListData(list)->count > 0) {
        auto p = static_cast<Path_t**>(HObjListDelete(list, kAppend));
        FDestroyPath(&p);
    }
}

}  // namespace

void FindFoundVIEntry(UHandle list) {
    gFoundVIStar = 0;
    gFoundVIPathIndex = -1;
    int32_t const n = HObjListData(list)->count;
    for (int32_t i = 0; i < n; ++i) {
        auto p = static_cast<Path_t**>(HObjListEntries(list)[i]);
        unsigned char first[256];
        if (FNthName(p, 0, first) != mgNoErr)
            continue;
        int32_t const depth = FDepth(p);
        // One or two elements qualify, so "<foundvi>" followed by a name other than "*" still sets
        // the index but leaves gFoundVIStar at 0. The first match wins.
        if ((depth != 1 && depth != 2) || PStrCmp(first, kFoundVI) != 0)
            continue;
        gFoundVIPathIndex = i;
        unsigned char last[256];
        if (depth == 2 && FNthName(p, 1, last) == mgNoErr && PStrCmp(last, kStar) == 0)
            gFoundVIStar = 1;
        return;
    }
}

UHandle NewDefaultVISearchPath() {
    UHandle list = NewPathList();
    if (!list)
        return nullptr;
    for (PseudoEntry const& e : kDefaultEntries)
        if (!Append(list, PseudoPath(e)))
            CantInsert(e.name);
    Path_t** res = FEmptyPath(nullptr);
    if (!res || FResDir(res) != mgNoErr || !Append(list, res))
        CantInsert("resource directory");
    return list;
}

MgErr CopyPathList(UHandle from, UHandle* out) {
    if (!from || !out)
        return mgArgErr;
    if (!*out && !(*out = NewPathList()))
        return mFullErr;
    // The target is emptied before the source is read, so from and *out must be different lists.
    EmptyPathList(*out);
    int32_t const n = HObjListData(from)->count;
    for (int32_t i = 0; i < n; ++i) {
        Path_t** p = static_cast<Path_t**>(HObjListEntries(from)[i]);
        // FPathToPath replaces p with a copy, which keeps the two lists from sharing a path. On an
        // error *out keeps the copies made so far.
        if (FPathToPath(&p) != mgNoErr || !Append(*out, p))
            return mFullErr;
    }
    return mgNoErr;
}

void InitVISearchPath() {
    zbConfigRec& def = gZBConfigDefaults;
    zbConfigRec& cur = gZBConfigSettings;
    if (!def.viSearchPath)
        def.viSearchPath = NewDefaultVISearchPath();
    gFoundVIStar = 0;
    gFoundVIPathIndex = -1;
    if (!cur.viSearchPath && !(cur.viSearchPath = NewPathList())) {
        DebugStream(kModule, __LINE__, _rcsid_, kDAbort) << "Could not copy handle.";
        return;
    }
    // Entries from an earlier call are disposed first, so a repeated call does not add to them.
    EmptyPathList(cur.viSearchPath);
    if (CfgGetDefault(kCfgPathList, CfgToken(kVISearchPathToken), cur.viSearchPath) == mgNoErr) {
        FindFoundVIEntry(cur.viSearchPath);
        return;
    }
    if (MgErr err = CopyPathList(def.viSearchPath, &cur.viSearchPath))
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn)
            << "Error " << err << " while initializing VI Search Path list.";
    // Position 1 is where kDefaultEntries has "<foundvi>", counting from 0, and that entry has no
    // star, so gFoundVIStar stays 0. Reordering the table means changing this number.
    gFoundVIPathIndex = 1;
}
