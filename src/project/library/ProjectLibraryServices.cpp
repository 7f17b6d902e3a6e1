#include "project/library/ProjectLibraryServices.h"

#include "exec/sched/ExecCommandServices.h"
#include "project/library/LibraryVIServices.h"
#include "project/library/ProjectItem.h"

void InstallProjectLibraryServices() {
    gExecCommandHooks.onRunningVI.store(ProjectOnRunningVI);
    InstallLibraryVIServices();
}
