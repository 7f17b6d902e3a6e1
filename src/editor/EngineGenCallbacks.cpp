/*
 * Runs the layers' installers in a fixed order, so that compiled code finds its routines in the
 * callback table. The first failure ends the run with its code; later installers are not called,
 * and nothing here undoes the earlier ones.
 */
#include "editor/EngineGenCallbacks.h"

#include "data/DataTDServices.h"
#include "dotnet/DotNetEntryPoints.h"
#include "editor/events/ModuleEntry.h"
#include "exec/ExecGenCallbacks.h"
#include "exec/extfunc/ExtFuncGenCallbacks.h"
#include "objmgr/sessions/GenericSessionExports.h"
#include "objmgr/sessions/UDClassProcs.h"
#include "ole/OleConversions.h"
#include "panel/fpdata/FPDataServices.h"
#include "panel/load/PanelGenCallbacks.h"
#include "variable/VariableGenCallbacks.h"

// The braced list deduces a single element type, so an installer added to it must also take no
// arguments and return MgErr.
MgErr InstallEngineGenCallbacks() {
    // The execution system's first: the others' routines go into its table.
    for (auto install : {InstallExecGenCallbacks, InstallExtFuncGenCallbacks, InstallDataGenCallbacks,
                         InstallDotNetGenCallbacks, InstallUDClassGenCallbacks, InstallGenericSessionGenCallbacks,
                         InstallOleGenCallbacks, InstallShellGenCallbacks,
                         InstallPanelGenCallbacks, InstallFPDataGenCallbacks, InstallVariableGenCallbacks})
        if (MgErr err = install())
            return err;
    return mgNoErr;
}
