#include "editor/shell/ShellPanelHeaps.h"

#include "editor/vistate/VIExecStates.h"
#include "panel/load/PanelObjVisibility.h"

void InstallShellPanelHeaps() {
    SetPanelHeapWalker([](UHandle, PanelHeapVisit, void*) {});
    gPanelObjOwner.store([](UHandle, int32_t) { return int32_t{0}; });
}
