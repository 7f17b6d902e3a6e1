// A record's name and path from a link identity: an absolute path is
// stored as a pseudo path when it lies in a folder of the pseudo-path
// table, else relative to the base (the referring file's path).

#include "context/app/ZBContext.h"
#include "context/dirchain/DirChain.h"
#include "context/dirchain/ShellServices.h"
#include "context/target/ZBTarget.h"
#include "linker/records/ExtFuncLinkSaveInfo.h"
#include "linker/records/LinkRefSaveInfo.h"
#include "vi/LinkIdentity.h"

namespace {

// The library directory chain of the target of the identity's context.
DirChain const* LibChainOf(LinkIdentity const& id) {
    ZBContext* const context = id.GetContext();
    ZBTarget* const target = context ? context->GetZBTarget() : nullptr;
    return target ? target->TargetLibChain() : nullptr;
}

// FEncodePseudoPath with kind mask 1: a leading folder replaced by its
// marker; otherwise, when base shares at least its first element with the
// path, the path made relative to base; otherwise the path is kept.
bool EncodeSavedPath(Path_t** path, Path_t** base, DirChain const* chain) {
    if (auto const encode = GetShellServices().encodePseudoPath) {
        Path_t** marked = FEmptyPath(nullptr);
        if (!marked)
            return false;
        MgErr const err = encode(path, marked, 1, chain);
        bool const matched = !err && FIsAPath(marked) && !FIsEmptyPath(marked) && !FPathEqual(marked, path);
        if (matched && FPathCpy(path, marked) != mgNoErr) {
            FDestroyPath(&marked);
            return false;
        }
        FDestroyPath(&marked);
        if (matched)
            return true;
    }
    if (!base || !FIsAbsPath(base))
        return true;
    Path_t** rel = FEmptyPath(nullptr);
    if (!rel)
        return false;
    bool ok = FRelPath(base, path, rel) == mgNoErr;
    // The relative path climbs out of every element of base but the shared ones.
    int32_t const shared = (FDepth(base) + FDepth(path) - FDepth(rel)) / 2;
    if (ok && shared > 0)
        ok = FPathCpy(path, rel) == mgNoErr;
    FDestroyPath(&rel);
    return ok;
}

}  // namespace

MgErr LinkRefSaveInfo::SetIdentity(LinkIdentity const& id, Path_t** base) {
    if (MgErr const err = m_name.CopyFrom(id.GetName()))
        return err;
    FDestroyPath(&m_path);
    Path_t** const path = id.GetPath();
    if (!path)
        return mgNoErr;
    m_path = path;
    if (MgErr const err = FPathToPath(&m_path)) {
        m_path = nullptr;
        return err;
    }
    if (FIsAbsPath(m_path) && !EncodeSavedPath(m_path, base, LibChainOf(id))) {
        FDestroyPath(&m_path);
        return mFullErr;
    }
    return mgNoErr;
}

MgErr ExtFuncLinkSaveInfo::SetIdentityFromLinkerName(LinkIdentity const& id, Path_t** base) {
    if (MgErr const err = SetIdentity(id, base))
        return err;
    return SetFromLinkerName(id.GetName());
}
