/*
 * Registers the diagram routines with the start-up steps, the descriptor services, the linker and
 * the callback slots, so that those callers reach them through pointers. The hooks are set first;
 * the result is that of the slot installation alone, so an error from it leaves the hooks in
 * place.
 */
#include "diagram/nodes/DiagramNodeServices.h"

#include "diagram/nodes/AutomationNodes.h"
#include "diagram/nodes/CodeGenSettings.h"
#include "diagram/nodes/ScriptNode.h"
#include "diagram/nodes/ScriptServer.h"
#include "editor/StartupStepHooks.h"
#include "editor/base/MainEventServices.h"
#include "linker/refs/DSToScriptLinkRef.h"
#include "manager/app/GenCallbackSlots.h"
#include "typedesc/core/descriptor/TDServices.h"
#include "vi/VIDebugCapable.h"

MgErr InstallDiagramNodeServices() {
    StartupStepHooks& steps = GetStartupStepHooks();
    steps.initAutomationRefnumJar = InitAutomation;
    steps.disposeAutomationRefnumJar = DisposeAutomation;
    GetMainEventServices().setUpCodeGenSettings = InitCompile;
    InstallAutoRIDoServices();
    GetTDServices().codeGenAlignMode = GetCodeGenAlignMode;
    gReentrantDebugSetting.store(CodeGenReentrantDebugSetting);
    gLinkerScriptHooks.loadScriptLinkObj.store(LoadScriptLinkObj);
    // Each row ties a slot number to the routine that fills it; the count passed below follows the
    // array's size.
    static const GenCallbackSlot kSlots[] = {
        ZB_GEN_SLOT(627, ScriptNodeExec), ZB_GEN_SLOT(628, ScriptNodeCleanup), ZB_GEN_SLOT(629, ScriptNodeInitServer),
        ZB_GEN_SLOT(656, AutoOpen),    ZB_GEN_SLOT(657, AutoClose),   ZB_GEN_SLOT(672, AutoPropGet),
        ZB_GEN_SLOT(673, AutoPropSet), ZB_GEN_SLOT(684, AutoInvoke),
    };
    return InstallGenCallbackSlots(kSlots, sizeof kSlots / sizeof kSlots[0]);
}
