/*
 * Holds the version of the data being converted, one per thread, and hooks the conversion routines
 * into the shared descriptor services; InstallTypeMutationServices fills four entries of that
 * table and leaves the others alone.
 */
#include "data/mutation/TypeMutation.h"

#include "data/mutation/RIDoMutation.h"
#include "data/mutation/TypeMutationCore.h"
#include "typedesc/core/descriptor/TDServices.h"

namespace {

thread_local int32_t t_previousVersion = kTypeMutationCurrentVersion;

}  // namespace

int32_t SetPreviousVersion(int32_t version) {
    int32_t const old = t_previousVersion;
    t_previousVersion = version;
    return old;
}

int32_t GetPreviousVersion() {
    return t_previousVersion;
}

void ResetPreviousVersion() {
    t_previousVersion = kTypeMutationCurrentVersion;
}

void InstallTypeMutationServices() {
    TDServices& services = GetTDServices();
    services.setPreviousVersion = SetPreviousVersion;
    services.mutateRIDoBefore80 = MutateRIDoBefore80;
    services.oldFlatTDSizeChange = OldFlatTDSizeChange;
    services.mutateOldFlatTD = MutateOldFlatTD;
}
