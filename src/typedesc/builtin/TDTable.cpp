#include "typedesc/builtin/TDTable.h"

#include <new>
#include <type_traits>

#include "manager/report/DebugStream.h"
#include "manager/text/StringCPStr.h"
#include "typedesc/TypeDescFamilies.h"
#include "typedesc/builtin/TDTableBuilders.h"
#include "typedesc/builtin/TDTableDataText.h"
#include "typedesc/builtin/TDTableTesting.h"
#include "typedesc/container/TDArray.h"
#include "typedesc/core/descriptor/FlattenedTypeCache.h"
#include "typedesc/core/descriptor/TDServices.h"

static const char _rcsid_[] = "";

// A slot is the handle itself: one counted pointer, usable in place.
static_assert(std::is_standard_layout_v<TDR>);
static_assert(sizeof(TDR) == sizeof(void*));

TDROMIdConst const gNullRIDo;

namespace {

// Module-private: compiled code never reaches the tables.
TDR* gNewTDTable = nullptr;
TDR* gNewZBEventTDTable = nullptr;
MgErr (*s_initClassIDMap)() = nullptr;
void (*s_disposeClassIDMap)() = nullptr;
int32_t s_failAt = 0;
int32_t s_allocations = 0;
std::string_view s_text;

void CountAllocation() {
    if (s_failAt && ++s_allocations == s_failAt)
        throw std::bad_alloc();
}

TDR BuiltInTDService(int32_t entry) {
    return GetBuiltInTD(entry);
}

MgErr RunBuilders() {
    std::string_view const text = s_text.empty() ? TDTableDataText() : s_text;
    TDTableTarget target;
    target.main = gNewTDTable;
    target.events = gNewZBEventTDTable;
    for (TDTableBuilder const& builder : kTDTableBuilders)
        if (MgErr err = RunTDTableBuilder(builder, text, &target, CountAllocation))
            return err;
    return mgNoErr;
}

MgErr Fail(char const* what, MgErr err) {
    DebugStream("typedesc/TDTable", __LINE__, _rcsid_, kDWarn) << "InitTDTable: " << what << " (" << err << ")";
    DisposeTDTable();
    return err;
}

}  // namespace

MgErr InitTDTable() {
    RegisterTypeDescFamilies();
    DisposeTDTable();
    s_allocations = 0;
    try {
        CountAllocation();
        gNewTDTable = new TDR[kTDTableSize];
        CountAllocation();
        gNewZBEventTDTable = new TDR[kEventTDTableSize];
    } catch (...) {
        DisposeTDTable();
        return mFullErr;
    }
    try {
        if (MgErr err = RunBuilders())
            return Fail("a builder failed", err);
    } catch (std::bad_alloc const&) {
        return Fail("memory ran out in a builder", mFullErr);
    } catch (...) {
        return Fail("a builder failed", mFullErr);
    }
    GetTDServices().builtInTD = BuiltInTDService;
    if (s_initClassIDMap) {
        if (MgErr err = s_initClassIDMap())
            return Fail("the class-id map could not be built", err);
    }
    return mgNoErr;
}

void DisposeTDTable() {
    if (GetTDServices().builtInTD == BuiltInTDService)
        GetTDServices().builtInTD = nullptr;
    // Array deletion releases the slots from the last to the first.
    delete[] gNewTDTable;
    gNewTDTable = nullptr;
    delete[] gNewZBEventTDTable;
    gNewZBEventTDTable = nullptr;
    gRealMatrixName.CopyFrom(gEmptyCPStrList);
    gComplexMatrixName.CopyFrom(gEmptyCPStrList);
    if (s_disposeClassIDMap)
        s_disposeClassIDMap();
    // The interned descriptors and attributes of the entries go with them.
    CollectUnheldTypes();
}

TDR const& GetBuiltInTD(int32_t entry) {
    if (!gNewTDTable || entry < 0 || entry >= kTDTableSize)
        return gNullTD;
    return gNewTDTable[entry];
}

TDR const& GetBuiltInEventTD(int32_t slot) {
    if (!gNewZBEventTDTable || slot < 0 || slot >= kEventTDTableSize)
        return gNullTD;
    return gNewZBEventTDTable[slot];
}

bool IsTDTableAllocated() {
    return gNewTDTable != nullptr;
}

void SetTDTableClassIDMap(MgErr (*init)(), void (*dispose)()) {
    s_initClassIDMap = init;
    s_disposeClassIDMap = dispose;
}

void TDTableInjectAllocFailure(int32_t n) {
    s_failAt = n;
}

void SetTDTableDataText(std::string_view text) {
    s_text = text;
}
