#include "project/library/ProjectLibraryServices.h"

#include <iterator>

#include "diagram/calls/VIServerNodeHooks.h"
#include "exec/sched/ExecCommandServices.h"
#include "manager/app/GenCallbackSlots.h"
#include "project/library/LibraryVIServices.h"
#include "project/library/ProjectItem.h"
#include "project/library/ProjectRefs.h"

namespace {

void InstallProjectRefServices() {
    gIsProjRefClass.store(IsProjRefClass);
    gProjRefRelease.store([](int32_t, uint32_t ref) { return ProjRefRelease(ref); });
    static const GenCallbackSlot kSlots[] = {ZB_GEN_SLOT(816, ProjRefRelease)};
    InstallGenCallbackSlots(kSlots, std::size(kSlots));
}

}  // namespace

void InstallProjectLibraryServices() {
    gExecCommandHooks.onRunningVI.store(ProjectOnRunningVI);
    InstallLibraryVIServices();
    InstallProjectRefServices();
}
