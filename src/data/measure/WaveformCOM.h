/* Waveform objects for external code: a record whose first word points at a
 * table of C functions, each taking the object first. Plain C, so that shared
 * libraries and compiled code can include it alone. */
#ifndef ZB_DATA_WAVEFORMCOM_H
#define ZB_DATA_WAVEFORMCOM_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef int32_t ZBHRESULT;
#define ZB_S_OK ((ZBHRESULT)0)
#define ZB_E_FAIL ((ZBHRESULT)0x80004005u)
#define ZB_E_OUTOFMEMORY ((ZBHRESULT)0x8007000Eu)
#define ZB_E_NOTIMPL ((ZBHRESULT)0x80004001u)

/* The waveform type of an object's datum; 0: not served, 1: a collection's
 * own type (only for Waves_Allocate). CSG shares 6, CDB 12. */
typedef int32_t WDType;
enum {
    kWDNone = 0, kWDCollection = 1, kWDSGL = 5, kWDDBL = 6, kWDI8 = 7, kWDI16 = 8, kWDI32 = 9,
    kWDDigital = 10, kWDDigitalTable = 11, kWDEXT = 12, kWDU8 = 13, kWDU16 = 14, kWDU32 = 15,
    kWDI64 = 16, kWDU64 = 17
};

/* Ownership kinds: 2 the record only, 3 a caller's temporary, 4 also the datum. */
enum { kWDOwnsRecord = 2, kWDTemporary = 3, kWDOwnsDatum = 4 };

/* A descriptor handle (one pointer) and the address of the datum. */
typedef struct ZBCOMDataPtr {
    void* td;
    void* data;
} ZBCOMDataPtr;

typedef struct ZBCOMDataRec {
    void const* vtbl;
    uint32_t refCount;
    ZBCOMDataPtr dataPtr;
    int32_t kind;
    WDType wdType;
} ZBCOMDataRec;

/* The engine's absolute time: seconds first, then the 2^-64 fraction. */
typedef struct ZBATime128 {
    int64_t seconds;
    uint64_t fraction;
} ZBATime128;

/* Access modes: bit 0x1000 asks the first version to resize to size. */
typedef int32_t WDAccessModes;
#define ZB_WD_RESIZE_MODE 0x1000

/* First version: DBL and I16 only, t0 as seconds. */
typedef struct WDBuffer {
    double dt;
    double t0;
    WDAccessModes mode;
    int32_t size;
    WDType type;
    void* data;
    int32_t reserved;
    int32_t error;
    struct ZBCOMDataRec* wave;
    int32_t version;
    int32_t reserved2;
    int32_t reserved3;
} WDBuffer;

/* Second version: every analog type and digital data, the full t0. */
typedef struct WDBuffer_v2 {
    ZBATime128 t0;
    double dt;
    int32_t version;
    WDAccessModes mode;
    int32_t rows;
    int32_t columns;
    WDType type;
    void* data;
    int32_t reserved;
    int32_t error;
    struct ZBCOMDataRec* wave;
} WDBuffer_v2;

typedef ZBCOMDataRec IWaveform;
typedef ZBCOMDataRec IWaves;

typedef ZBHRESULT (*ZBQueryInterfaceFn)(ZBCOMDataRec*, void const* iid, void** out);
typedef uint32_t (*ZBRefCountFn)(ZBCOMDataRec*);

/* IWaveform, 22 slots. */
typedef struct IWaveformVtbl {
    ZBQueryInterfaceFn QueryInterface;
    ZBRefCountFn AddRef;
    ZBRefCountFn Release;
    ZBHRESULT (*AllocateSamples)(IWaveform*, int32_t samples);
    ZBHRESULT (*AccessSamples)(IWaveform*, WDAccessModes mode, WDBuffer*);
    ZBHRESULT (*UnaccessSamples)(IWaveform*, WDBuffer*);
    ZBHRESULT (*SetError)(IWaveform*, int32_t code, char* source);
    ZBHRESULT (*GetVersion)(IWaveform*, int32_t* version);
    ZBHRESULT (*HasAttribute)(IWaveform*, char* name);
    ZBHRESULT (*SetAttributeStr)(IWaveform*, char* name, char* value);
    ZBHRESULT (*GetAttributeStr)(IWaveform*, char* name, int32_t bufferSize, char* buffer);
    ZBHRESULT (*SetAttributeI32)(IWaveform*, char* name, int32_t value);
    ZBHRESULT (*GetAttributeI32)(IWaveform*, char* name, int32_t* value);
    ZBHRESULT (*SetAttributeF64)(IWaveform*, char* name, double value);
    ZBHRESULT (*GetAttributeF64)(IWaveform*, char* name, double* value);
    ZBHRESULT (*SetAttributeBool)(IWaveform*, char* name, int32_t value);
    ZBHRESULT (*GetAttributeBool)(IWaveform*, char* name, int32_t* value);
    ZBHRESULT (*AllocateDigitalSamples)(IWaveform*, int32_t rows, int32_t columns, int32_t flags);
    ZBHRESULT (*AccessSamples_v2)(IWaveform*, WDAccessModes mode, WDBuffer_v2*);
    ZBHRESULT (*UnaccessSamples_v2)(IWaveform*, WDBuffer_v2*);
    ZBHRESULT (*SetArrayAttribute)(IWaveform*, char* name, int32_t typeCode, void* values, int32_t count);
    ZBHRESULT (*GetArrayAttribute)(IWaveform*, char* name, int32_t typeCode, void* values, int32_t maxCount,
                                   int32_t* count);
} IWaveformVtbl;

/* IWaves and the fake collection, 13 slots each (9 to 12 null in the fake). */
typedef struct IWavesVtbl {
    ZBQueryInterfaceFn QueryInterface;
    ZBRefCountFn AddRef;
    ZBRefCountFn Release;
    ZBHRESULT (*Count)(IWaves*, int32_t* count);
    ZBHRESULT (*Item)(IWaves*, int32_t index, IWaveform** item);
    ZBHRESULT (*Remove)(IWaves*, int32_t index);
    ZBHRESULT (*Allocate)(IWaves*, WDType type, int32_t count, int32_t samples);
    ZBHRESULT (*RemoveAll)(IWaves*);
    ZBHRESULT (*SetError)(IWaves*, int32_t code, char* source);
    ZBHRESULT (*AccessSamples)(IWaves*, WDAccessModes mode, int32_t count, WDBuffer* buffers);
    ZBHRESULT (*UnaccessSamples)(IWaves*, int32_t count, WDBuffer* buffers);
    ZBHRESULT (*AccessSamples_v2)(IWaves*, WDAccessModes mode, int32_t count, WDBuffer_v2* buffers);
    ZBHRESULT (*UnaccessSamples_v2)(IWaves*, int32_t count, WDBuffer_v2* buffers);
} IWavesVtbl;

/* 1 IWaveform, 2 IWaves, 3 the fake collection; null for anything else. */
void const* GetComVTable(int32_t which);
/* Nonzero when the object uses one of the engine's tables. */
uint8_t IsAllocatedbyCurrentRunTime(uint8_t* object);

#ifdef __cplusplus
}
#endif

#if defined(__cplusplus)
#define ZB_WAVEFORMCOM_ASSERT static_assert
#else
#define ZB_WAVEFORMCOM_ASSERT _Static_assert
#endif

/* The layouts of the two builds: 32-bit big-endian target and 64-bit host. */
#if UINTPTR_MAX == 0xFFFFFFFFu
ZB_WAVEFORMCOM_ASSERT(sizeof(ZBCOMDataRec) == 24 && offsetof(ZBCOMDataRec, refCount) == 4 &&
                          offsetof(ZBCOMDataRec, dataPtr) == 8 && offsetof(ZBCOMDataRec, kind) == 16 &&
                          offsetof(ZBCOMDataRec, wdType) == 20,
                      "record layout");
ZB_WAVEFORMCOM_ASSERT(sizeof(WDBuffer) == 56 && offsetof(WDBuffer, mode) == 16 && offsetof(WDBuffer, data) == 28 &&
                          offsetof(WDBuffer, error) == 36 && offsetof(WDBuffer, wave) == 40 &&
                          offsetof(WDBuffer, reserved3) == 52,
                      "buffer layout");
ZB_WAVEFORMCOM_ASSERT(sizeof(WDBuffer_v2) == 64 && offsetof(WDBuffer_v2, dt) == 16 &&
                          offsetof(WDBuffer_v2, type) == 40 && offsetof(WDBuffer_v2, data) == 44 &&
                          offsetof(WDBuffer_v2, error) == 52 && offsetof(WDBuffer_v2, wave) == 56,
                      "second buffer layout");
#else
ZB_WAVEFORMCOM_ASSERT(sizeof(ZBCOMDataRec) == 40 && offsetof(ZBCOMDataRec, refCount) == 8 &&
                          offsetof(ZBCOMDataRec, dataPtr) == 16 && offsetof(ZBCOMDataRec, kind) == 32 &&
                          offsetof(ZBCOMDataRec, wdType) == 36,
                      "record layout");
ZB_WAVEFORMCOM_ASSERT(sizeof(WDBuffer) == 72 && offsetof(WDBuffer, mode) == 16 && offsetof(WDBuffer, data) == 32 &&
                          offsetof(WDBuffer, error) == 44 && offsetof(WDBuffer, wave) == 48 &&
                          offsetof(WDBuffer, reserved3) == 64,
                      "buffer layout");
ZB_WAVEFORMCOM_ASSERT(sizeof(WDBuffer_v2) == 72 && offsetof(WDBuffer_v2, dt) == 16 &&
                          offsetof(WDBuffer_v2, type) == 40 && offsetof(WDBuffer_v2, data) == 48 &&
                          offsetof(WDBuffer_v2, error) == 60 && offsetof(WDBuffer_v2, wave) == 64,
                      "second buffer layout");
#endif

#endif
