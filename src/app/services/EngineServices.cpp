/*
 * Connects the engine's layers by calling one install function per service, then can list the
 * hooks that are still empty. InstallEngineServices works in two passes: first the installers
 * whose outcome is not looked at, then, after the extension nodes, those that fill callback slots
 * and answer an error. UnwiredHooks fills nothing; it joins the names that a fixed list of census
 * functions reports. The two lists are kept by hand and independently, so a new service needs its
 * installer in one and, if it has a hook table of its own, its census in the other.
 */
#include "app/services/EngineServices.h"

#include "IO/IONameServices.h"
#include "IO/instruments/InstrumentServices.h"
#include "context/app/ContextDataServices.h"
#include "context/app/ContextServices.h"
#include "context/dirchain/ShellServices.h"
#include "context/execbehavior/ExecBehaviorServices.h"
#include "data/DataTDServices.h"
#include "data/flatten/RefnumFlattenHooks.h"
#include "data/mutation/TypeMutation.h"
#include "diagram/calls/CallsServices.h"
#include "diagram/fifo/FifoServices.h"
#include "diagram/format/FormatServices.h"
#include "diagram/format/UnitTable.h"
#include "diagram/nodes/DiagramNodeServices.h"
#include "dotnet/DNTypeDescServices.h"
#include "editor/EngineStartup.h"
#include "editor/StartupStepHooks.h"
#include "editor/autolaunch/StartupVIs.h"
#include "editor/base/MainEventServices.h"
#include "editor/shell/DataLogRecords.h"
#include "editor/shell/ShellContextServices.h"
#include "editor/shell/ShellExecServices.h"
#include "editor/shell/ShellPanelHeaps.h"
#include "exec/ExecLayerServices.h"
#include "exec/QueueStatus.h"
#include "exec/entry/EntryPointRefs.h"
#include "exec/sched/ExecVIServices.h"
#include "execsupp/PostedProcSelector.h"
#include "execsupp/errors/ErrorServices.h"
#include "execsupp/events/EventServices.h"
#include "execsupp/fileio/FileIOServices.h"
#include "execsupp/sharewire/SharewireServices.h"
#include "execsupp/values/AbsTimeOps.h"
#include "execsupp/values/RefObjList.h"
#include "linker/LinkerServices.h"
#include "linker/PostedProcWatch.h"
#include "manager/app/GenCallbackSlots.h"
#include "manager/report/DebugStream.h"
#include "objmgr/core/ObjMgrServices.h"
#include "objmgr/core/RIDoClassRelations.h"
#include "objmgr/objectids/ObjectIds.h"
#include "objmgr/sessions/GenericSessions.h"
#include "ole/OleVariant.h"
#include "project/aliases/MachineAliasServices.h"
#include "project/library/ProjectLibraryServices.h"
#include "server/base/AccessListServices.h"
#include "server/base/ZBObjClassIDMap.h"
#include "server/base/ZBObjClassTable.h"
#include "server/cintf/CInterfaceServices.h"
#include "server/net/SocketCoverGenCallbacks.h"
#include "server/remote/RemoteServices.h"
#include "server/remote/commands/RTCommandHooks.h"
#include "server/remote/connections/RTChannels.h"
#include "server/remote/connections/RTConnection.h"
#include "server/remote/hostservices/RTTargetStartup.h"
#include "server/remote/messages/RTBuildHooks.h"
#include "server/tcp/TCPServerServices.h"
#include "server/vis/VIServerStart.h"
#include "server/web/WebServerServices.h"
#include "typedesc/core/descriptor/TDServices.h"
#include "vi/VIDataContextHook.h"
#include "vi/VIExecServices.h"
#include "xstuff/ExtNodeServices.h"

static const char _rcsid_[] = "";

namespace {

// The module name given to DebugStream, with the line and _rcsid_, when a callback step reports an
// error.
constexpr char kModule[] = "app/services/EngineServices";

// The units table, which also gives the data layer its count of base units.
void InstallUnitsTableSteps() {
    // The hooks live in the one object GetStartupStepHooks refers to; binding it by reference
    // matters, since a copy would take the assignments and be lost.
    StartupStepHooks& steps = GetStartupStepHooks();
    // Wrapped in a lambda because the hook has to answer an MgErr. The wrapper answers mgNoErr
    // whatever happens in InitUnits, so this step cannot report a failure. It captures nothing,
    // and so can also be stored as a plain function pointer.
    steps.initUnitsTable = [] {
        InitUnits();
        return MgErr{mgNoErr};
    };
    steps.freeUnitsTable = UninitUnits;
}

}  // namespace

// An error in the second list is logged as a warning and the loop goes on, so one step that stops
// early does not keep the later ones from being installed. Nothing is returned: a caller that
// wants to know what is still empty has to ask UnwiredHooks.
void InstallEngineServices() {
    // The functions run in the order listed. A braced list in a range-for needs one common element
    // type, so an installer with another signature does not compile here; those that answer an
    // MgErr belong in the second list.
    for (auto install : {InstallDataTDServices, InstallTypeMutationServices, InstallObjectIdServices,
                         InstallGenericSessionServices, InstallSessionFlattenHook, InstallLinkerServices,
                         InstallShellContextServices, InstallShellExecServices, InstallShellPanelHeaps, InstallCInterfaceServices,
                         InstallQueueStatusServices, InstallRefObjListServices,
                         InstallVIServerServices, InstallTCPServerServices, InstallWebServerServices, InstallContextDataServices,
                         InstallOleTDServices, InstallZBObjClassServices, InstallRIDoClassServices, InstallDotNetTDServices,
                         InstallClassIDMapServices,
                         InstallVIDataContextHook, InstallExecLayerServices, InstallVIExecServices,
                         InstallPostedProcServices, InstallPostedProcWatch, InstallIONameServices,
                         InstallAccessListServices, InstallStartupVIServices, InstallUnitsTableSteps,
                         InstallProjectLibraryServices, InstallMachineAliasServices, InstallDataLogRecords, InstallRemoteServices, InstallEngineStartup})
        install();
    // The extension nodes' prototypes and the tracer's tab hook.
    InstallExtNodeServices();
    InstallExtNodeTracer();
    // Their slots are rows of the one table, which is made before any call.
    // A step stops at the first row the table does not keep, leaving the
    // slots after it to their stand-ins.
    for (auto install : {InstallErrorClusterServices, InstallFileIOServices, InstallSharewireServices,
                         InstallEventServices, InstallAbsTimeGenCallbacks, InstallRefObjGenCallbacks,
                         InstallVIServerGenCallbacks, InstallDiagramFormatServices, InstallDiagramCallsServices,
                         InstallDiagramNodeServices, InstallFIFOServices, InstallInstrumentServices,
                         InstallSocketCoverGenCallbacks})
        if (MgErr const err = install())
            DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "callback slots not all installed: " << err;
}

// Gives the state at the moment of the call, so asking before InstallEngineServices also names
// hooks that it would have filled. An empty result means that none of the censuses listed here
// found a gap; a table without a census in the list goes unnoticed.
HookNames UnwiredHooks() {
    HookNames all;
    // The order of this list is the order of the result: if EmptyHookSlots gives two names and
    // EmptyTDServices one, that one lands at index 2. Each census hands back its own list, which
    // lives until its inner loop ends, so its strings can be moved out instead of copied.
    for (auto census : {EmptyHookSlots, EmptyTDServices, EmptyContextServices, EmptyObjMgrServices,
                        EmptyExecBehaviorServices, EmptyShellServices, EmptyRefnumFlattenHooks,
                        EmptyMainEventServices, EmptyExecVIServices, EmptyStartupStepHooks,
                        EmptyEntryPointRefServices, EmptyRTActionHooks, EmptyRTChannelHooks,
                        EmptyRTCommandHooks, EmptyRTTargetStartupHooks, EmptyRTBuildHooks, EmptyGenCallbackSlots})
        for (std::string& name : census())
            all.push_back(std::move(name));
    return all;
}
