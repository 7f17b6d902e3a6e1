/*
 * Connects the four-character code of each reference kind in its table with two functions: one
 * that unflattens the reference and one that reads its saved record. RegisterLinkerRefTypes
 * installs the hooks and then hands the rows to the registry on the first call. Streams holding
 * these kinds can be decoded through the registry only after that call.
 */
#include "linker/refs/LinkerRefTypes.h"

#include "linker/registry/LinkRefRegistry.h"
#include "linker/records/ExtFuncLinkSaveInfo.h"
#include "linker/records/TypedLinkSaveInfo.h"
#include "linker/refs/DroppedFileRefs.h"
#include "linker/refs/DSToCINLinkRef.h"
#include "linker/refs/DSToCallByRefLinkRef.h"
#include "linker/refs/DSToDSLinkRef.h"
#include "linker/refs/DSToExtFuncLinkRef.h"
#include "linker/refs/DSToScriptLinkRef.h"
#include "linker/refs/ExtLibObj.h"
#include "linker/refs/EIOSaveInfo.h"
#include "linker/refs/FileLinkSaveInfo.h"
#include "linker/refs/GILinkSaveInfo.h"
#include "linker/refs/ResourceLinkSaveInfo.h"
#include "linker/refs/ResourceLinks.h"
#include "linker/refs/VIToFileLinkRef.h"
#include "linker/refs/VIToVILinkRef.h"
#include "linker/refs/VIToVINamedLinkRef.h"
#include "linker/refs/VIToVISigSaveInfo.h"
#include "manager/report/FourCharCode.h"

namespace {

// Each row gives the code, the reference's unflatten function and the record's reader. Both
// functions of a row have to agree on the layout in the stream: for the .NET row,
// DotNetVIToAsmRef::UnFlatten and DNLinkSaveInfo::Read both work with a DNLinkSaveInfo. Several
// codes may share a function, as the two interface kinds share GILinkSaveInfo::Read, which is why
// readers are passed the type code. A changed code would no longer match the records already saved
// under it.
constexpr LinkRefReg kRefTypes[] = {
    // Data space to data space, external function, code interface node,
    // script, call-by-reference target and static VI.
    LinkRefReg(kLinkRefDSToDS, DSToDSLinkRef::UnFlatten, OffsetLinkSaveInfo::Read),
    LinkRefReg(kLinkRefDSToExtFunc, DSToExtFuncLinkRef::UnFlatten, ExtFuncLinkSaveInfo::Read),
    LinkRefReg(kLinkRefDSToCIN, DSToCINLinkRef::UnFlatten, DSToCINLinkSaveInfo::Read),
    LinkRefReg(kLinkRefDSToScript, DSToScriptLinkRef::UnFlatten, OffsetLinkSaveInfo::Read),
    LinkRefReg(kLinkRefDSToCallByRef, DSToCallByRefLinkRef::UnFlatten, OffsetLinkSaveInfo::Read),
    LinkRefReg(kLinkRefDSToStaticVI, DSToStaticVILinkRef::UnFlatten, OffsetLinkSaveInfo::Read),
    // VI to subVI, program return, polymorphic VI, 'ZBCC' objects, static
    // VI and VI named by its linkage name.
    LinkRefReg(FourCharCode("VIVI"), VIToVILinkRefUnFlatten, TypedLinkSaveInfo::Read),
    LinkRefReg(FourCharCode("VIPR"), VIToProgRetLinkRefUnFlatten, TypedLinkSaveInfo::Read),
    LinkRefReg(FourCharCode("VIPV"), VIToPolyLinkRefUnFlatten, TypedLinkSaveInfo::Read),
    LinkRefReg(FourCharCode("VICC"), VIToCCLinkRefUnFlatten, TypedLinkSaveInfo::Read),
    LinkRefReg(FourCharCode("CCCC"), CCToCCLinkRefUnFlatten, TypedLinkSaveInfo::Read),
    LinkRefReg(kLinkRefStaticVI, VIToStaticVILinkRef::UnFlatten, StaticLinkSaveInfo::Read),
    LinkRefReg(kLinkRefVIToVINamed, VIToVINamedLinkRef::UnFlatten, VIToVISigSaveInfo::Read),
    // Files and file paths; heap objects and extension nodes share one
    // reader; the local-configuration container items.
    LinkRefReg(kLinkRefVIToFile, VIToFileLinkRef::UnFlatten, BaseToFileSaveInfo::Read),
    LinkRefReg(kLinkRefVIToFileNoWarn, VIToFileNoWarnLinkRef::UnFlatten, BaseToFileSaveInfo::Read),
    LinkRefReg(FourCharCode("VIXF"), VIToFilePathLinkRef_UnFlatten, FileLinkSaveInfo::Read),
    LinkRefReg(FourCharCode("HOXF"), HeapToFilePathLinkRef_UnFlatten, OffsetFileLinkSaveInfo::Read),
    LinkRefReg(FourCharCode("XNFP"), HeapToFilePathLinkRef_UnFlatten, OffsetFileLinkSaveInfo::Read),
    LinkRefReg(kLinkRefVIToEIO, EIOLinkRefCommon_UnFlatten, EIOCItemSaveInfo::Read),
    // ActiveX type libraries, .NET assemblies, extension-control and
    // extension-node interfaces. The project libraries register theirs.
    LinkRefReg(kLinkRefActiveXVIToTypeLib, ActiveXVIToTypeLibRef::UnFlatten, AXLinkSaveInfo::Read),
    LinkRefReg(kLinkRefDotNetVIToAsm, DotNetVIToAsmRef::UnFlatten, DNLinkSaveInfo::Read),
    LinkRefReg(kLinkRefVIToXCtlInterface, VIToXCtlInterfaceRef::UnFlatten, GILinkSaveInfo::Read),
    LinkRefReg(kLinkRefVIToZIdevInterface, VIToZIdevInterfaceRef::UnFlatten, GILinkSaveInfo::Read),
};

}  // namespace

void RegisterLinkerRefTypes() {
    // The hooks are set ahead of the s_registered test, so a later call puts them back even though
    // it registers nothing.
    gDataSpaceRefSavedCode.store(LinkRefCompatMap::RefeeKindForCode);
    InstallExtLibHooks();
    static bool s_registered = false;
    if (s_registered)
        return;
    // Set before the loop, so a nested call made during registration would return early instead of
    // registering the rows a second time.
    s_registered = true;
    // Rows are registered in table order, by reference; the table has static storage, so its rows
    // stay valid for the whole run.
    for (LinkRefReg const& reg : kRefTypes)
        reg.Register();
}
