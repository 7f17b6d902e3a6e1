/*
 * Makes, counts and frees the records that stand for a waveform or a collection of waveforms, and
 * defines the function tables through which callers reach them. A record's kind decides what the
 * last release frees: the record alone, or the record and its datum. A temporary record lives in
 * its caller's frame and is ended by its own finishing call, not by a release. Records start with
 * a count of 1, and their data pointer is constructed in raw memory, so it must be destroyed by
 * hand before that memory goes away.
 */
#include "data/measure/WaveformObjects.h"

#include <cstring>

#include "data/core/TDParts.h"
#include "data/measure/MDTRegistry.h"
#include "manager/memory/MemoryManager.h"
#include "manager/report/DebugStream.h"
#include "typedesc/measure/TDMeasureHandles.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "data/wdtmgr";

// WDType by flavor; 0 for the flavors not served.
constexpr WDType kWDTypeOfFlavor[] = {
    kWDNone, kWDNone, kWDI16, kWDDBL, kWDNone, kWDSGL, kWDNone, kWDDigitalTable, kWDDigital, kWDNone, kWDEXT,
    kWDU8,   kWDU16,  kWDU32, kWDI8,  kWDI32,  kWDDBL, kWDEXT,  kWDNone,         kWDI64,     kWDU64,
};

ZBCOMDataRec* NewRecord(void const* vtbl, ZBDataPtr const& p, int32_t kind, WDType type) {
    auto* const rec = static_cast<ZBCOMDataRec*>(static_cast<void*>(DSNewPClr(sizeof(ZBCOMDataRec))));
    if (!rec)
        return nullptr;
    rec->vtbl = vtbl;
    rec->refCount = 1;
    // The memory is cleared but holds no constructed object yet, so the pointer is built in place
    // rather than assigned.
    ConstructRecDataPtr(rec, p);
    rec->kind = kind;
    rec->wdType = type;
    return rec;
}

void FreeRecord(ZBCOMDataRec* rec) {
    // Disposing of the block runs no destructor, so the data pointer has to be destroyed first.
    DestroyRecDataPtr(rec);
    DSDisposePtr(reinterpret_cast<UPtr>(rec));
}

}  // namespace

ZBHRESULT MgErrToHResult(MgErr err) {
    if (err == mgNoErr)
        return ZB_S_OK;
    return err == mFullErr ? ZB_E_OUTOFMEMORY : ZB_E_FAIL;
}

WDType WDTypeOfTD(TDR const& td) {
    // An array is judged by its element, so a collection and a single waveform of one flavor get
    // the same type.
    TDR const one = td.IsArray() ? EltOf(td) : td;
    int32_t const flavor = TDRMeasureData(one.GetTDImpPtr(), 1).GetFlavor();
    // The bounds test comes before the lookup; a negative flavor or one past the table's end takes
    // the same reported path as an unserved one.
    WDType const type = flavor >= 0 && flavor < static_cast<int32_t>(std::size(kWDTypeOfFlavor))
                            ? kWDTypeOfFlavor[flavor]
                            : kWDNone;
    if (type == kWDNone)
        DebugStream(kModule, __LINE__, _rcsid_, kDWarnInternal) << "Unsupported waveform flavor " << flavor;
    return type;
}

IWaveform* NewWaveformObject(ZBDataPtr const& p) {
    // The last release frees this record but not the datum behind p, which must therefore outlive
    // the object.
    return NewRecord(&gIWaveVTable, p, kWDOwnsRecord, WDTypeOfTD(p.Type()));
}

IWaves* NewWavesObject(ZBDataPtr const& p) {
    return NewRecord(&gIWavesVTable, p, kWDOwnsRecord, WDTypeOfTD(p.Type()));
}

ZBHRESULT NewOwnedWaveObject(void** out, int32_t flavor, uint8_t array) {
    *out = nullptr;
    TDR const td = array ? MDTArrayTDRFromFlavor(flavor) : MDTTDRFromFlavor(flavor);
    if (td.IsEmpty())
        return ZB_E_FAIL;
    void const* const vtbl = array ? static_cast<void const*>(&gIWavesVTable) : &gIWaveVTable;
    // The record is made first, with a typed pointer but no address, so a failure to make the
    // datum leaves only the record to free.
    ZBCOMDataRec* const rec = NewRecord(vtbl, ZBDataPtr(td, nullptr), kWDOwnsDatum, WDTypeOfTD(td));
    if (!rec)
        return ZB_E_OUTOFMEMORY;
    ZBDataPtr const datum = NewDefaultDatum(td);
    if (!datum.Data()) {
        FreeRecord(rec);
        return ZB_E_OUTOFMEMORY;
    }
    // From here the record owns the datum, and the caller's single reference is what keeps both
    // alive.
    RecDataPtr(rec) = datum;
    *out = rec;
    return ZB_S_OK;
}

void InitTemporaryWaveRecord(ZBCOMDataRec* rec, ZBDataPtr const& p, WDType type) {
    // Clearing must come before the pointer is constructed, or it would wipe it.
    std::memset(static_cast<void*>(rec), 0, sizeof *rec);
    rec->vtbl = &gIWaveVTable;
    rec->refCount = 1;
    ConstructRecDataPtr(rec, p);
    rec->kind = kWDTemporary;
    rec->wdType = type;
}

// Pairs with InitTemporaryWaveRecord and frees no record memory, since that belongs to the
// caller's frame.
void FinishTemporaryWaveRecord(ZBCOMDataRec* rec) { DestroyRecDataPtr(rec); }

extern "C" {

// Refuses every request and leaves out untouched. Its address also serves as the mark that
// IsAllocatedbyCurrentRunTime looks for.
ZBHRESULT ZBComData_QueryInterface(ZBCOMDataRec*, void const*, void**) { return ZB_E_FAIL; }

// The result is the count before the increment, so the first call on a new object returns 1.
uint32_t ZBComData_AddRef(ZBCOMDataRec* obj) { return obj->refCount++; }

uint32_t ZBComData_Release(ZBCOMDataRec* obj) {
    // Kept in a local because the record may be gone by the time it is returned. With a count of
    // 2, the first release returns 2 and the second returns 1 and frees.
    uint32_t const before = obj->refCount;
    obj->refCount = before - 1;
    // A temporary record ends up here at any count: its storage is not on the heap, so it must not
    // reach FreeRecord.
    if (obj->kind != kWDOwnsRecord && obj->kind != kWDOwnsDatum) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "Too many releases called.";
        return before;
    }
    if (obj->refCount != 0)
        return before;
    // The datum goes first, because FreeRecord destroys the pointer that leads to it.
    if (obj->kind == kWDOwnsDatum)
        DisposeDefaultDatum(&RecDataPtr(obj));
    FreeRecord(obj);
    return before;
}

void const* GetComVTable(int32_t which) {
    switch (which) {
    case 1: return &gIWaveVTable;
    case 2: return &gIWavesVTable;
    case 3: return &gIWavesFakeVTable;
    default:
        DebugStream(kModule, __LINE__, _rcsid_, kDWarnInternal) << "Bad waveform table " << which;
        return nullptr;
    }
}

uint8_t IsAllocatedbyCurrentRunTime(uint8_t* object) {
    static ZBQueryInterfaceFn const QIvtblAddr[2] = {gIWaveVTable.QueryInterface, gIWavesVTable.QueryInterface};
    if (!object)
        return 0;
    auto const* const rec = reinterpret_cast<ZBCOMDataRec const*>(object);
    // Reads the table's first slot, so QueryInterface must stay first in both table types. The
    // fake collection table shares that function and is recognised too.
    auto const* const slot0 = static_cast<ZBQueryInterfaceFn const*>(rec->vtbl);
    return slot0 && (*slot0 == QIvtblAddr[0] || *slot0 == QIvtblAddr[1]) ? 1 : 0;
}

}  // extern "C"

// Entries are matched by position, so their order must follow the slots of the table type; callers
// reach the routines through these slots.
const IWaveformVtbl gIWaveVTable = {
    ZBComData_QueryInterface, ZBComData_AddRef,        ZBComData_Release,       Wave_AllocateSamples,
    Wave_AccessSamples,       Wave_UnaccessSamples,    Wave_SetError,           Wave_GetVersion,
    Wave_HasAttribute,        Wave_SetAttributeStr,    Wave_GetAttributeStr,    Wave_SetAttributeI32,
    Wave_GetAttributeI32,     Wave_SetAttributeF64,    Wave_GetAttributeF64,    Wave_SetAttributeBool,
    Wave_GetAttributeBool,    Wave_AllocateDigitalSamples, Wave_AccessSamples_v2, Wave_UnaccessSamples_v2,
    Wave_SetArrayAttribute,   Wave_GetArrayAttribute,
};

const IWavesVtbl gIWavesVTable = {
    ZBComData_QueryInterface, ZBComData_AddRef,       ZBComData_Release,      Waves_Count,
    Waves_Item,               Waves_Remove,           Waves_Allocate,         Waves_RemoveAll,
    Waves_SetError,           Waves_AccessSamples,    Waves_UnaccessSamples,  Waves_AccessSamples_v2,
    Waves_UnaccessSamples_v2,
};

// The last four slots, which hold sample access in gIWavesVTable, are null here and must not be
// called.
const IWavesVtbl gIWavesFakeVTable = {
    ZBComData_QueryInterface, ZBComData_AddRef, ZBComData_Release, WavesFake_Count,
    WavesFake_Item,           WavesFake_Remove, WavesFake_Allocate, WavesFake_RemoveAll,
    WavesFake_SetError,       nullptr,          nullptr,          nullptr,
    nullptr,
};
