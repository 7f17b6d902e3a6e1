// The engine side of the waveform objects: the data pointer a record holds,
// the makers, the function tables and the routines behind their slots.
#pragma once

#include <cstdint>
#include <new>

#include "data/dataptr/ZBDataPtr.h"
#include "data/measure/WaveformCOM.h"
#include "manager/report/MgErr.h"

static_assert(sizeof(ZBDataPtr) == sizeof(ZBCOMDataPtr) && alignof(ZBDataPtr) == alignof(ZBCOMDataPtr),
              "a record's data pointer is a descriptor handle and an address");

// The data pointer of a record; engine-made records construct it in place.
inline ZBDataPtr& RecDataPtr(ZBCOMDataRec* rec) {
    return *std::launder(reinterpret_cast<ZBDataPtr*>(&rec->dataPtr));
}
inline void ConstructRecDataPtr(ZBCOMDataRec* rec, ZBDataPtr const& p) {
    ::new (static_cast<void*>(&rec->dataPtr)) ZBDataPtr(p);
}
inline void DestroyRecDataPtr(ZBCOMDataRec* rec) { RecDataPtr(rec).~ZBDataPtr(); }

// 0 gives S_OK, memory full E_OUTOFMEMORY, anything else E_FAIL.
ZBHRESULT MgErrToHResult(MgErr err);
// The waveform type of a descriptor, or of an array's element; 0 (reported)
// for a flavor this interface does not serve.
WDType WDTypeOfTD(TDR const& td);

extern const IWaveformVtbl gIWaveVTable;
extern const IWavesVtbl gIWavesVTable;
extern const IWavesVtbl gIWavesFakeVTable;

// Kind 2 objects over existing data; null when memory is short.
IWaveform* NewWaveformObject(ZBDataPtr const& p);
IWaves* NewWavesObject(ZBDataPtr const& p);
// A kind 4 object owning a fresh default datum of the flavor (array: a
// one-dimensional array of them); null stored on failure.
ZBHRESULT NewOwnedWaveObject(void** out, int32_t flavor, uint8_t array);
// A kind 3 record in the caller's frame over a datum it never owns.
void InitTemporaryWaveRecord(ZBCOMDataRec* rec, ZBDataPtr const& p, WDType type);
void FinishTemporaryWaveRecord(ZBCOMDataRec* rec);

extern "C" {
ZBHRESULT ZBComData_QueryInterface(ZBCOMDataRec* obj, void const* iid, void** out);
uint32_t ZBComData_AddRef(ZBCOMDataRec* obj);
uint32_t ZBComData_Release(ZBCOMDataRec* obj);

ZBHRESULT Waves_Count(IWaves* obj, int32_t* count);
ZBHRESULT Waves_Item(IWaves* obj, int32_t index, IWaveform** item);
ZBHRESULT Waves_Remove(IWaves* obj, int32_t index);
ZBHRESULT Waves_Allocate(IWaves* obj, WDType type, int32_t count, int32_t samples);
ZBHRESULT Waves_RemoveAll(IWaves* obj);
ZBHRESULT Waves_SetError(IWaves* obj, int32_t code, char* source);
ZBHRESULT WavesFake_Count(IWaves* obj, int32_t* count);
ZBHRESULT WavesFake_Item(IWaves* obj, int32_t index, IWaveform** item);
ZBHRESULT WavesFake_Remove(IWaves* obj, int32_t index);
ZBHRESULT WavesFake_Allocate(IWaves* obj, WDType type, int32_t count, int32_t samples);
ZBHRESULT WavesFake_RemoveAll(IWaves* obj);
ZBHRESULT WavesFake_SetError(IWaves* obj, int32_t code, char* source);
ZBHRESULT Wave_SetError(IWaveform* obj, int32_t code, char* source);
ZBHRESULT Wave_GetVersion(IWaveform* obj, int32_t* version);

ZBHRESULT Wave_AllocateSamples(IWaveform* obj, int32_t samples);
ZBHRESULT Wave_AllocateDigitalSamples(IWaveform* obj, int32_t rows, int32_t columns, int32_t flags);
ZBHRESULT Wave_AccessSamples(IWaveform* obj, WDAccessModes mode, WDBuffer* buffer);
ZBHRESULT Wave_UnaccessSamples(IWaveform* obj, WDBuffer* buffer);
ZBHRESULT Wave_AccessSamples_v2(IWaveform* obj, WDAccessModes mode, WDBuffer_v2* buffer);
ZBHRESULT Wave_UnaccessSamples_v2(IWaveform* obj, WDBuffer_v2* buffer);
ZBHRESULT Waves_AccessSamples(IWaves* obj, WDAccessModes mode, int32_t count, WDBuffer* buffers);
ZBHRESULT Waves_UnaccessSamples(IWaves* obj, int32_t count, WDBuffer* buffers);
ZBHRESULT Waves_AccessSamples_v2(IWaves* obj, WDAccessModes mode, int32_t count, WDBuffer_v2* buffers);
ZBHRESULT Waves_UnaccessSamples_v2(IWaves* obj, int32_t count, WDBuffer_v2* buffers);

ZBHRESULT Wave_HasAttribute(IWaveform* obj, char* name);
ZBHRESULT Wave_SetAttributeStr(IWaveform* obj, char* name, char* value);
ZBHRESULT Wave_GetAttributeStr(IWaveform* obj, char* name, int32_t bufferSize, char* buffer);
ZBHRESULT Wave_SetAttributeI32(IWaveform* obj, char* name, int32_t value);
ZBHRESULT Wave_GetAttributeI32(IWaveform* obj, char* name, int32_t* value);
ZBHRESULT Wave_SetAttributeF64(IWaveform* obj, char* name, double value);
ZBHRESULT Wave_GetAttributeF64(IWaveform* obj, char* name, double* value);
ZBHRESULT Wave_SetAttributeBool(IWaveform* obj, char* name, int32_t value);
ZBHRESULT Wave_GetAttributeBool(IWaveform* obj, char* name, int32_t* value);
ZBHRESULT Wave_SetArrayAttribute(IWaveform* obj, char* name, int32_t typeCode, void* values, int32_t count);
ZBHRESULT Wave_GetArrayAttribute(IWaveform* obj, char* name, int32_t typeCode, void* values, int32_t maxCount,
                                 int32_t* count);
}
