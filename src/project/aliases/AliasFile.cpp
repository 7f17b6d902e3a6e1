#include "project/aliases/AliasFile.h"

#include "context/app/ZBContext.h"
#include "manager/config/CfgValue.h"
#include "manager/config/ConfigAccess.h"
#include "manager/files/FileManager.h"
#include "manager/files/SpecialFolders.h"

namespace {

constexpr uint32_t kAliasesBesideDefaultDir = 0x10;
constexpr unsigned char kAliasFilePathKey[] = "\x0D" "AliasFilePath";
constexpr unsigned char kAliasesSuffix[] = "\x08" ".aliases";

// Destroys the path it holds.
struct PathHold {
    ~PathHold() {
        if (p)
            FDestroyPath(&p);
    }
    Path_t** p = nullptr;
};

}  // namespace

MgErr MakeAliasFilePath(Path_t** base, Path_t** out) {
    unsigned char name[256] = {};
    FNamePtr(base, name);
    unsigned char replaced[256] = {};
    PStrReplaceExtension(name, kAliasesSuffix, replaced);
    if (MgErr const err = FDirName(base, out))
        return err;
    return FAppendName(out, replaced);
}

MgErr GetAliasFilePath(ZBContext* context, Path_t** out) {
    PathHold candidate, folder;
    candidate.p = FEmptyPath(nullptr);
    folder.p = FEmptyPath(nullptr);
    if (!candidate.p || !folder.p)
        return mFullErr;
    MgErr read = 20;
    if (context)
        read = context->CfgGetDefault(kCfgPath, kAliasFilePathKey, &candidate.p);
    if (read == 20) {
        if (context && (context->StateFlags() & kAliasesBesideDefaultDir))
            context->GetDefaultDirPath(&folder.p);
        if (!folder.p || MakeAliasFilePath(folder.p, candidate.p) != mgNoErr || FExists(candidate.p) != 1)
            FEmptyPath(candidate.p);
    }
    if (FIsEmptyPath(candidate.p) && folder.p) {
        if (FAppFilePath(folder.p) == mgNoErr)
            if (MgErr const err = MakeAliasFilePath(folder.p, candidate.p))
                return err;
    }
    return FPathCpy(out, candidate.p);
}
