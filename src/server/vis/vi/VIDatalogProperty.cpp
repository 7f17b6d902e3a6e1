/*
 * Both entry points get the data-log record through RecordOf, so a VI kind that does not log and a
 * VI without a record are handled alike. A set puts its copy into the record before the check,
 * because the check is handed the VI and not the path.
 */
#include "server/vis/vi/VIDatalogProperty.h"

#include "editor/shell/DataLogRecords.h"
#include "manager/path/PathManager.h"
#include "server/vis/values/PropertyValues.h"
#include "server/vis/vi/VIProperties.h"
#include "vi/VirtualInstrument.h"

namespace {

bool LogsPanel(VirtualInstrument const* vi) {
    switch (vi->GetVIType()) {
        case 2: case 10: case 12: case 13: return vi->IsStandardVI();
        default: return false;
    }
}

// LogsPanel comes first because the cast to StandardVI is valid only when IsStandardVI holds.
DataLogRecHandle RecordOf(VirtualInstrument const* vi) {
    if (!LogsPanel(vi))
        return nullptr;
    auto const h = static_cast<DataLogRecHandle>(static_cast<StandardVI const*>(vi)->GetDatalogRec());
    return h && *h ? h : nullptr;
}

}  // namespace

MgErr GetDatalogPathProperty(VirtualInstrument const* vi, void* data) {
    DataLogRecHandle const rec = RecordOf(vi);
    return StorePathValue(data, rec ? (*rec)->path : nullptr);
}

MgErr SetDatalogPathProperty(VirtualInstrument* vi, Path_t** path) {
    DataLogRecHandle const rec = RecordOf(vi);
    if (!rec)
        return mgArgErr;
    // An equal path skips the check and leaves the VI unmarked.
    if (path && (*rec)->path && FPathCmp(path, (*rec)->path) == 0)
        return mgNoErr;
    Path_t** copy = path;
    if (MgErr err = copy ? FPathToPath(&copy) : ((copy = FNotAPath(nullptr)) ? mgNoErr : mFullErr))
        return err;
    // The old path stays alive until the check passes, so it can be put back; whichever of the two
    // loses is destroyed.
    Path_t** old = (*rec)->path;
    (*rec)->path = copy;
    if (MgErr err = CheckDatalogPath(static_cast<StandardVI*>(vi), 0, 0, 0, 0)) {
        FDestroyPath(&(*rec)->path);
        (*rec)->path = old;
        return err;
    }
    FDestroyPath(&old);
    vi->MarkModified(kVIModifiedDatalogMask);
    return mgNoErr;
}
