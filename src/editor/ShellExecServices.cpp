#include "editor/ShellExecServices.h"

#include "editor/EventPosting.h"
#include "exec/core/ExecPosting.h"

void InstallShellExecServices() {
    gExecPostZBMessage.store(WPostZBMessage);
    gExecPostUserProc.store(WPostUserProc);
}
