#include "linker/refs/LinkerRefTypes.h"

#include "linker/registry/LinkRefRegistry.h"
#include "linker/records/ExtFuncLinkSaveInfo.h"
#include "linker/records/TypedLinkSaveInfo.h"
#include "linker/refs/DroppedFileRefs.h"
#include "linker/refs/ExtLibObj.h"
#include "linker/refs/EIOSaveInfo.h"
#include "linker/refs/FileLinkSaveInfo.h"
#include "linker/refs/VIToFileLinkRef.h"
#include "manager/report/FourCharCode.h"

namespace {

// A kind whose references are not built yet but whose saved record is.
constexpr LinkRefReg RecordOnly(uint32_t code, LinkRefSaveInfoReadProc reader) {
    return LinkRefReg(code, UnFlattenKindNotBuilt, reader);
}

constexpr LinkRefReg kRefTypes[] = {
    // Data space to data space, external function, code interface node,
    // script, call-by-reference target and static VI.
    RecordOnly(FourCharCode("DSDS"), OffsetLinkSaveInfo::Read),
    RecordOnly(FourCharCode("DSEF"), ExtFuncLinkSaveInfo::Read),
    RecordOnly(FourCharCode("DSCN"), DSToCINLinkSaveInfo::Read),
    RecordOnly(FourCharCode("DSSC"), OffsetLinkSaveInfo::Read),
    RecordOnly(FourCharCode("DSCB"), OffsetLinkSaveInfo::Read),
    RecordOnly(FourCharCode("DSSV"), OffsetLinkSaveInfo::Read),
    // VI to subVI, program return, polymorphic VI, 'ZBCC' objects, static
    // VI and VI named by its linkage name.
    RecordOnly(FourCharCode("VIVI"), TypedLinkSaveInfo::Read),
    RecordOnly(FourCharCode("VIPR"), TypedLinkSaveInfo::Read),
    RecordOnly(FourCharCode("VIPV"), TypedLinkSaveInfo::Read),
    RecordOnly(FourCharCode("VICC"), TypedLinkSaveInfo::Read),
    RecordOnly(FourCharCode("CCCC"), TypedLinkSaveInfo::Read),
    RecordOnly(FourCharCode("BSVR"), StaticLinkSaveInfo::Read),
    KindNotBuilt(FourCharCode("VTVN")),
    // Files and file paths; heap objects and extension nodes share one
    // reader; the local-configuration container items.
    LinkRefReg(kLinkRefVIToFile, VIToFileLinkRef::UnFlatten, BaseToFileSaveInfo::Read),
    LinkRefReg(kLinkRefVIToFileNoWarn, VIToFileNoWarnLinkRef::UnFlatten, BaseToFileSaveInfo::Read),
    LinkRefReg(FourCharCode("VIXF"), VIToFilePathLinkRef_UnFlatten, FileLinkSaveInfo::Read),
    LinkRefReg(FourCharCode("HOXF"), HeapToFilePathLinkRef_UnFlatten, OffsetFileLinkSaveInfo::Read),
    LinkRefReg(FourCharCode("XNFP"), HeapToFilePathLinkRef_UnFlatten, OffsetFileLinkSaveInfo::Read),
    LinkRefReg(kLinkRefVIToEIO, EIOLinkRefCommon_UnFlatten, EIOCItemSaveInfo::Read),
    // ActiveX type libraries, .NET assemblies, extension-control and
    // extension-node interfaces, project libraries.
    KindNotBuilt(FourCharCode("AXVT")),
    KindNotBuilt(FourCharCode("DNVA")),
    KindNotBuilt(FourCharCode("VIXC")),
    KindNotBuilt(FourCharCode("VIXN")),
    RecordOnly(FourCharCode("VILB"), BasicLinkSaveInfo::Read),
};

}  // namespace

void RegisterLinkerRefTypes() {
    static bool s_registered = false;
    if (s_registered)
        return;
    s_registered = true;
    for (LinkRefReg const& reg : kRefTypes)
        reg.Register();
    InstallExtLibHooks();
}
