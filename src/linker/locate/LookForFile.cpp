// Look-ups at the expected place only, for callers outside a load.

#include "linker/base/LoadState.h"
#include "linker/linkobj/LinkObj.h"
#include "linker/locate/FileLocator.h"
#include "linker/locate/ResFileLocator.h"
#include "linker/locate/VIByPath.h"
#include "manager/path/PathManager.h"

namespace {

constexpr uint32_t kLibraryType = 0x4C494252;  // 'LIBR'

// The locator's look at the expected place under a load state of its own.
template <class Locator, class... Args>
MgErr LookOnly(LinkIdentity& id, int32_t flags, Args... args) {
    TempLoadState temp(id, flags);
    Locator locator(id, args..., temp.get());
    MgErr const err = locator.LookForFile();
    if (err == mgNoErr)
        id = locator.Identity();
    return err;
}

// The base locator with archive members allowed, in the argument order of
// the others.
class VIFileLocator : public FileLocator {
public:
    VIFileLocator(LinkIdentity const& id, uint32_t type, LoadState* ls) : FileLocator(id, type, ls, 1) {}
};

}  // namespace

MgErr LookForResFile(LinkIdentity& id, uint32_t type, int32_t flags) {
    return LookOnly<ResFileLocator>(id, flags | static_cast<int32_t>(kLoadQuickLookUp), type);
}

MgErr LookForVIFile(LinkIdentity& id) {
    return LookOnly<VIFileLocator>(id, static_cast<int32_t>(kLoadQuickLookUp), kVIFileType);
}

MgErr LookForVIPath(Path_t** path, ZBContext* context) {
    if (!path)
        return mgArgErr;
    LinkIdentity id(path, context, LinkIdentity::kArchiveUnknown);
    if (MgErr err = LookForVIFile(id))
        return err;
    return FPathCpy(path, id.GetPath());
}

LinkObj* FindLinkObjOfType(LinkIdentity const& id, uint32_t type) {
    return LinkObj::FindInBuckets(id, type ? type : kLibraryType);
}
