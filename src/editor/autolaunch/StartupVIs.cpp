/*
 * Opens the VIs listed for start-up in first-to-last order, and installs this and related
 * functions as services that other code calls through hooks.
 */
#include "editor/autolaunch/StartupVIs.h"

#include "context/app/UnknownContext.h"
#include "context/app/ZBContext.h"
#include "context/execbehavior/RTProtocol.h"
#include "editor/appres/StartupAppSwitch.h"
#include "editor/appres/StatusDump.h"
#include "editor/autolaunch/ConfiguredVIs.h"
#include "editor/base/MainEventServices.h"
#include "exec/dataspace/DataSpace.h"
#include "manager/path/PathManager.h"
#include "panel/load/LoadInstrument.h"
#include "panel/load/VIOpenByPath.h"
#include "vi/VirtualInstrument.h"

namespace {

constexpr char kModule[] = "vi/instr";
// The length byte is 19 for "RTTarget.StartupVIs".
constexpr unsigned char kStartupVIsKey[] = "\x13" "RTTarget.StartupVIs";

}  // namespace

// Gives mgNoErr in every case: a VI that does not open is skipped and the rest are still tried.
MgErr OpenStartupVIs(int32_t flags) {
    if (!IsStartupAppDisabled() || !gMyComputerZBContext)
        return mgNoErr;
    CfgPathList paths(kStartupVIsKey);
    if (!paths.Read())
        return mgNoErr;
    bool opened = false;
    while (Path_t** path = paths.TakeFirst())
        opened = OpenConfiguredVI(gMyComputerZBContext, path, flags, kModule, "Startup VI ") == mgNoErr || opened;
    // The protocol is told only if at least one VI opened.
    if (RTProtocol* const protocol = opened ? gMyComputerZBContext->GetRTProtocol() : nullptr)
        protocol->SetStartupVIsLaunched(true);
    return mgNoErr;
}

ZBContext* GetContextForCommand() {
    return gUnknownZBContext ? *gUnknownZBContext : nullptr;
}

void InstallStartupVIServices() {
    MainEventServices& events = GetMainEventServices();
    events.openStartupVIs = OpenStartupVIs;
    events.getContextForCommand = GetContextForCommand;
    SetStartupVIDebugCheck([](VirtualInstrument* vi) {
        // Looked up at each check, so a finder installed later is still used; without one the
        // answer is false.
        auto const find = GetMainEventServices().rdFindVIConnection;
        DataSpace* ds = nullptr;
        return find && vi->GetLinkObj() && find(vi->GetLinkObj(), &ds) != nullptr;
    });
    SetLoadStatusPrintf(StatusDumpPrintf);
}
