/*
 * Holds a per-thread version number for the data being converted, and registers its setter and the
 * identity mutation with the descriptor services as function pointers.
 */
#include "data/TypeMutation.h"

#include "manager/report/DebugStream.h"
#include "typedesc/core/TDServices.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "data/typemutation";

// One value per thread, so a conversion that sets its version and later restores it cannot disturb
// a conversion running on another thread.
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

MgErr MutateOM(unsigned char** flat, uint32_t* size, ZBContext*) {
    if (!flat || !size)
        return mgArgErr;
    if (!*flat || !*size)
        return mgNoErr;
    DebugStream(kModule, __LINE__, _rcsid_, kDWarn)
        << "No new rido was built, yet no error was reported in MutateRIDoBefore80";
    return bogusError;
}

void InstallTypeMutationServices() {
    TDServices& services = GetTDServices();
    services.setPreviousVersion = SetPreviousVersion;
    services.mutateOM = MutateOM;
}
