// The two function tables external code calls through: one row per slot,
// the current generation's function and the first generation's (the same
// one, its flat-descriptor twin, or none).
#include <array>
#include <cstddef>

#include "editor/appres/ZBClassInstance.h"
#include "editor/clients/ZBClients.h"
#include "exec/kernel/EntryPointContexts.h"
#include "manager/memory/MemoryManager.h"
#include "manager/numeric/NumConvert.h"
#include "manager/path/PathManager.h"
#include "manager/path/PathText.h"
#include "manager/text/StringLStr.h"
#include "server/cintf/ZBCInterface.h"
#include "server/vis/refs/AppRefs.h"

namespace {

template <class F>
uintptr_t Address(F* f) {
    return reinterpret_cast<uintptr_t>(f);
}

struct Slot {
    uintptr_t current;
    uintptr_t first;
};

#define ZB_SAME(f) Slot{Address(f), Address(f)}
#define ZB_TWINS(current, first) Slot{Address(current), Address(first)}
#define ZB_CURRENT_ONLY(f) Slot{Address(f), 0}

// Slots 1 to 65, in table order.
std::array<Slot, ZB_CINT_TABLE_WORDS - 1> const kSlots = {{
    ZB_SAME(InitZBClient),
    ZB_SAME(UninitZBClient),
    ZB_SAME(WaitZBClientReady),
    ZB_SAME(OpenAppRef),
    ZB_TWINS(OpenVIRefTypeDesc, OpenVIRefTDP),
    ZB_SAME(SetParamTableFlags),
    ZB_TWINS(ReserveVIForCallTypeDesc, ReserveVIForCallTDP),
    ZB_SAME(UnReserveVI),
    ZB_SAME(ZBCallEx),
    ZB_SAME(CloseAppRef),
    ZB_SAME(CloseVIRef),
    ZB_SAME(GetEntryPointECWrapper),
    ZB_SAME(ReleaseEntryPointEC),
    ZB_TWINS(GetAppPropertyTypeDesc, GetAppPropertyTDP),
    ZB_TWINS(GetVIPropertyTypeDesc, GetVIPropertyTDP),
    ZB_TWINS(GetAppMethParamTypeDesc, GetAppMethParamTDP),
    ZB_TWINS(GetVIMethParamTypeDesc, GetVIMethParamTDP),
    ZB_SAME(ZBGetAppProperty),
    ZB_SAME(ZBGetVIProperty),
    ZB_SAME(ZBSetAppProperty),
    ZB_SAME(ZBSetVIProperty),
    ZB_SAME(AppInvokeMeth),
    ZB_SAME(VIInvokeMeth),
    ZB_TWINS(TypeDescNFromCPTM, TDPNFromCPTM),
    ZB_SAME(CreateZBClassInstance),
    ZB_TWINS(ZBAllocateArrayTypeDesc, ZBAllocateArrayTDP),
    ZB_TWINS(ZBResizeArrayTypeDesc, ZBResizeArrayTDP),
    ZB_TWINS(ZBArrayFirstEltTypeDesc, ZBArrayFirstEltTDP),
    ZB_TWINS(ZBArrayNextEltTypeDesc, ZBArrayNextEltTDP),
    ZB_TWINS(ZBAllocateClusterTypeDesc, ZBAllocateClusterTDP),
    ZB_SAME(ZBDisposeCluster),
    ZB_TWINS(ZBClustGetFirstEltTypeDesc, ZBClustGetFirstEltTDP),
    ZB_TWINS(ZBClustNextEltTypeDesc, ZBClustNextEltTDP),
    ZB_SAME(LStrFromPtr),
    ZB_SAME(FTextToPath),
    ZB_SAME(FSetPathType),
    ZB_SAME(FPathToDSString),
    ZB_SAME(FIsAPath),
    ZB_SAME(GetErrorString),
    ZB_SAME(FileInArchiveWrapper),
    ZB_SAME(DSNewHClr),
    ZB_SAME(DSSetHandleSizeOrNewHandle),
    ZB_SAME(DSDisposeHandle),
    ZB_SAME(FDestroyPath),
    ZB_SAME(MoveBlock),
    ZB_TWINS(DeflateDataWrapperTypeDesc, DeflateDataWrapperTDP),
    ZB_TWINS(ConvertToZBAutoRefnumTypeDesc, ConvertToZBAutoRefnumTDP),
    ZB_TWINS(ConvertToAXDispatchPtrTypeDesc, ConvertToAXDispatchPtrTDP),
    ZB_SAME(OleFreeInterfaceFromCookieWrapper),
    ZB_SAME(ConvertNum),
    ZB_TWINS(BldDllConvertToZBDataWrapperTypeDesc, BldDllConvertToZBDataWrapperTDP),
    ZB_TWINS(BldDllConvertToAXVariantWrapperTypeDesc, BldDllConvertToAXVariantWrapperTDP),
    ZB_TWINS(BldDllConvertZBDataToQLCOMWrapperTypeDesc, BldDllConvertZBDataToQLCOMWrapperTDP),
    ZB_TWINS(BldDllConvertQLCOMToZBDataWrapperTypeDesc, BldDllConvertQLCOMToZBDataWrapperTDP),
    ZB_SAME(TSCookieToName),
    ZB_TWINS(TSNameToCookieTypeDesc, TSNameToCookie),
    ZB_TWINS(TSSesnToCookieTypeDesc, TSSesnToCookie),
    ZB_TWINS(TSCookieToSesnTypeDesc, TSCookieToSesn),
    ZB_TWINS(TSCleanCookieTypeDesc, TSCleanCookieTDP),
    ZB_CURRENT_ONLY(ZBAppGetAppServices),
    ZB_CURRENT_ONLY(ZBArrayGetNthElt),
    ZB_CURRENT_ONLY(ZBClustGetNthElt),
    ZB_CURRENT_ONLY(GetScalarTypeFromTypeDesc),
    ZB_CURRENT_ONLY(OpenVIRefByName),
    ZB_CURRENT_ONLY(OpenVIRefByPath),
}};

#undef ZB_SAME
#undef ZB_TWINS
#undef ZB_CURRENT_ONLY

using Table = std::array<uintptr_t, ZB_CINT_TABLE_WORDS>;

template <uintptr_t Slot::*Column>
Table MakeTable(uintptr_t version) {
    Table table{};
    table[0] = version;
    for (size_t i = 0; i < kSlots.size(); ++i)
        table[i + 1] = kSlots[i].*Column;
    return table;
}

}  // namespace

extern "C" {

uintptr_t const* GetCInterfaceFunctionTable(void) {
    static Table const table = MakeTable<&Slot::current>(ZB_CINT_TABLE_VERSION);
    return table.data();
}

uintptr_t const* GetCIntVIServerFuncs(void) {
    static Table const table = MakeTable<&Slot::first>(ZB_CINT_OLD_TABLE_VERSION);
    return table.data();
}

}  // extern "C"
