/*
 * Fills a typed link record from a live VI reference, after warning if that reference disagrees
 * with its refee.
 */
#include "linker/records/VIRefSaveInfo.h"

#include "manager/report/DebugStream.h"

static const char _rcsid_[] = "";

namespace {

// Same name segments (letter case counts), same path, same descriptor.
bool InStep(VIRefSaveSource const& ref) {
    return ref.identity.GetName() == ref.refee->GetName() && FPathEqual(ref.identity.GetPath(), ref.refee->GetPath()) &&
           ref.descriptorsEqual;
}

}  // namespace

MgErr FillVIRefSaveInfo(VIRefSaveSource const& ref, TypedLinkSaveInfo* record) {
    if (!record)
        return mgArgErr;
    if (ref.refee && !InStep(ref))
        DebugStream("linker/linker", __LINE__, _rcsid_, kDWarn) << "out of sync during save";
    // The error is held until the end, so the VI information and descriptor are copied even when
    // the name or path fails.
    MgErr const err = record->SetIdentity(ref.identity, ref.referPath);
    record->m_viInfo = ref.info;
    record->m_descriptor = ref.descriptor;
    return err;
}
