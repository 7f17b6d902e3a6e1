#include "server/remote/download/RTPlacement.h"

#include <cstring>

#include "manager/path/PathManager.h"
#include "server/vis/app/OpenVIFromBuffer.h"
#include "vi/LinkIdentity.h"

namespace {

// A component that stays in its folder: not empty (the parent in a path),
// not "." or "..", without a separator or a drive.
bool StaysInFolder(unsigned char const* name) {
    int32_t const n = name[0];
    if (n == 0 || (n <= 2 && std::memcmp(name + 1, "..", static_cast<size_t>(n)) == 0))
        return false;
    for (char const c : {'/', '\\', ':'})
        if (std::memchr(name + 1, c, static_cast<size_t>(n)))
            return false;
    return true;
}

class PathHolder {
public:
    PathHolder() : m_p(FEmptyPath(nullptr)) {}
    ~PathHolder() { FDestroyPath(&m_p); }
    PathHolder(PathHolder const&) = delete;
    PathHolder& operator=(PathHolder const&) = delete;
    Path_t** Get() const { return m_p; }

private:
    Path_t** m_p;
};

}  // namespace

MgErr RTTargetPathOfIdentity(LinkIdentity* id) {
    PathHolder target;
    if (!id || id->IsEmpty())
        return mgArgErr;
    if (!target.Get())
        return mFullErr;
    if (MgErr const err = TargetVIFolder(target.Get()))
        return err;
    Path_t** const own = id->GetPath();
    unsigned char name[256];
    if (!own || FIsEmptyPath(own)) {
        unsigned char const* const simple = id->GetSimpleName();
        if (!simple || !StaysInFolder(simple))
            return kPlacementRefusedErr;
        if (MgErr const err = FAppendName(target.Get(), simple))
            return err;
    } else {
        if (!FIsAPath(own) || FIsAPathOfType(own, fUNCPath))
            return kPlacementRefusedErr;
        for (int32_t i = 0, depth = FDepth(own); i < depth; ++i) {
            if (MgErr const err = FNthName(own, i, name))
                return err;
            if (!StaysInFolder(name))
                return kPlacementRefusedErr;
            if (MgErr const err = FAppendName(target.Get(), name))
                return err;
        }
    }
    return id->SetPath(target.Get(), 0, LinkIdentity::kNotArchiveMember);
}
