/* The engine's C interface for external code: the two function tables, the
 * application and VI server operations, the walkers of VI parameter data and
 * the one-call VI runs. Any thread may call it. A reference travels as the
 * value of an opaque pointer-sized word holding its 32-bit cookie; 0 names
 * no reference (the local application where an application is asked for).
 * Every function returns an error code (0 for none) unless told otherwise;
 * errText is null or a buffer of at least 256 bytes that receives a
 * NUL-terminated text. Plain C, so that external code can include it. */
#ifndef ZB_SERVER_CINTF_ZBCINTERFACE_H
#define ZB_SERVER_CINTF_ZBCINTERFACE_H

#include <stdint.h>

#ifdef __cplusplus
#include "context/app/AppRefCookies.h"
#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"
struct Path_t;
extern "C" {
#else
typedef int32_t MgErr;
typedef uint32_t ZBAppReference_t;
typedef uint32_t VIReference_t;
typedef struct LStr LStr;
typedef struct Path_t Path_t;
#endif

/* The table words: version, then 65 function addresses (0: absent). */
#define ZB_CINT_TABLE_WORDS 66
#define ZB_CINT_TABLE_VERSION 21
#define ZB_CINT_OLD_TABLE_VERSION 17

/* One terminal of a VI reference's call parameter table: the address of its
 * datum and its flags (ZB_VIPARAM_NOT_SUPPLIED or 0). */
typedef struct VIParam {
    void* data;
    uint32_t flags;
} VIParam;
#define ZB_VIPARAM_NOT_SUPPLIED 0x80000000u

/* Scalar kinds of GetScalarTypeFromTypeDesc. */
enum {
    kZBScalarInt8, kZBScalarUInt8, kZBScalarInt16, kZBScalarUInt16, kZBScalarInt32, kZBScalarUInt32,
    kZBScalarInt64, kZBScalarUInt64, kZBScalarFloatExt, kZBScalarFloat64, kZBScalarFloat32,
    kZBScalarComplex64, kZBScalarComplex128, kZBScalarComplexExt, kZBScalarBoolean, kZBScalarOther
};

uintptr_t const* GetCInterfaceFunctionTable(void);
uintptr_t const* GetCIntVIServerFuncs(void);
MgErr InitCIntToVIServer(void);
void UnInitCIntToVIServer(void);

/* References. */
MgErr OpenAppRef(unsigned char* machineName, int port, int timeout, ZBAppReference_t** appRef,
                 unsigned char* errText);
MgErr OpenVIRefByName(ZBAppReference_t* appRef, const unsigned char* name, LStr** pw, int options,
                      VIReference_t** viRef, VIParam** params, void** td, unsigned char* errText);
MgErr OpenVIRefByPath(ZBAppReference_t* appRef, const unsigned char* name, LStr** pw, int options,
                      VIReference_t** viRef, VIParam** params, void** td, unsigned char* errText);
MgErr OpenVIRefTDP(ZBAppReference_t* appRef, const unsigned char* name, LStr** pw, int options,
                   VIReference_t** viRef, VIParam** params, void** td, unsigned char* errText);
MgErr OpenVIRefTypeDesc(ZBAppReference_t* appRef, const unsigned char* name, LStr** pw, int options,
                        VIReference_t** viRef, VIParam** params, void** td, unsigned char* errText);
MgErr SetParamTableFlags(VIReference_t* viRef);
MgErr ReserveVIForCallTDP(VIReference_t* viRef, VIParam** params, void** td, unsigned char* errText);
MgErr ReserveVIForCallTypeDesc(VIReference_t* viRef, VIParam** params, void** td, unsigned char* errText);
MgErr UnReserveVI(VIReference_t* viRef, unsigned char* errText);
MgErr ZBCallEx(VIReference_t* viRef, int flags, void* ec, unsigned char* errText);
MgErr CloseAppRef(ZBAppReference_t** appRef);
MgErr CloseVIRef(VIReference_t** viRef);
void* GetEntryPointECWrapper(void);

/* Properties and methods. */
void* GetAppPropertyTDP(ZBAppReference_t* ref, int propId);
void* GetAppPropertyTypeDesc(ZBAppReference_t* ref, int propId);
void* GetVIPropertyTDP(VIReference_t* ref, int propId);
void* GetVIPropertyTypeDesc(VIReference_t* ref, int propId);
void* GetAppMethParamTDP(ZBAppReference_t* ref, int methId, int paramIdx);
void* GetAppMethParamTypeDesc(ZBAppReference_t* ref, int methId, int paramIdx);
void* GetVIMethParamTDP(VIReference_t* ref, int methId, int paramIdx);
void* GetVIMethParamTypeDesc(VIReference_t* ref, int methId, int paramIdx);
MgErr ZBGetAppProperty(ZBAppReference_t* ref, int propId, void* value, unsigned char* errText);
MgErr ZBSetAppProperty(ZBAppReference_t* ref, int propId, void* value, unsigned char* errText);
MgErr ZBGetVIProperty(VIReference_t* ref, int propId, void* value, unsigned char* errText);
MgErr ZBSetVIProperty(VIReference_t* ref, int propId, void* value, unsigned char* errText);
MgErr AppInvokeMeth(ZBAppReference_t* ref, int methId, int nParams, void** params, unsigned char* errText);
MgErr VIInvokeMeth(VIReference_t* ref, int methId, int nParams, void** params, unsigned char* errText);
MgErr GetErrorString(int err, unsigned char* text);
MgErr FileInArchiveWrapper(Path_t** path, const unsigned char* name, int* result);

/* Walkers of parameter data: flat descriptors (TDP) and live ones (TypeDesc). */
void* TDPNFromCPTM(const void* td, unsigned char n);
void* TypeDescNFromCPTM(const void* td, unsigned char n);
unsigned char** ZBAllocateArrayTDP(const void* td, int n);
unsigned char** ZBAllocateArrayTypeDesc(const void* td, int n);
MgErr ZBResizeArrayTDP(const void* td, int n, unsigned char*** handle);
MgErr ZBResizeArrayTypeDesc(const void* td, int n, unsigned char*** handle);
unsigned char* ZBArrayFirstEltTDP(void** td, unsigned char* data, int* eltSize);
unsigned char* ZBArrayNextEltTDP(const void* td, unsigned char* elt, int eltSize);
unsigned char* ZBArrayFirstEltTypeDesc(void** td, unsigned char* data, int* eltSize);
unsigned char* ZBArrayNextEltTypeDesc(const void* td, unsigned char* elt, int eltSize);
unsigned char* ZBArrayGetNthElt(const void* td, unsigned char* data, int n, void** eltTD);
unsigned char* ZBAllocateClusterTDP(const void* td, int* size);
unsigned char* ZBAllocateClusterTypeDesc(const void* td, int* size);
MgErr ZBDisposeCluster(unsigned char* data);
void* ZBClustGetFirstEltTDP(void* td);
unsigned char* ZBClustNextEltTDP(void** td, unsigned char* elt);
void* ZBClustGetFirstEltTypeDesc(void* td);
unsigned char* ZBClustNextEltTypeDesc(void** td, unsigned char* elt);
unsigned char* ZBClustGetNthElt(const void* td, unsigned char* data, int n, void** eltTD);
MgErr DeflateDataWrapperTDP(const void* td, unsigned char* data);
MgErr DeflateDataWrapperTypeDesc(const void* td, unsigned char* data);
int GetScalarTypeFromTypeDesc(const void* td);

/* Session names, session numbers and refnum cookies. */
MgErr TSCookieToName(LStr** name, uint32_t cookie);
MgErr TSNameToCookie(LStr** name, void* td, uint32_t* out);
MgErr TSNameToCookieTypeDesc(LStr** name, void* td, uint32_t* out);
MgErr TSSesnToCookie(unsigned int sesn, void* td, uint32_t* out);
MgErr TSSesnToCookieTypeDesc(unsigned int sesn, void* td, uint32_t* out);
MgErr TSCookieToSesn(uint32_t* cookie, unsigned int* sesn, void* td);
MgErr TSCookieToSesnTypeDesc(uint32_t* cookie, unsigned int* sesn, void* td);
MgErr TSCleanCookieTDP(uint32_t* cookie, void* td);
MgErr TSCleanCookieTypeDesc(uint32_t* cookie, void* td);

/* Automation objects and built-library data: not served on this target (53). */
MgErr ConvertToZBAutoRefnumTDP(const void* td, void* unknown, uint32_t* cookie);
MgErr ConvertToZBAutoRefnumTypeDesc(const void* td, void* unknown, uint32_t* cookie);
MgErr ConvertToAXDispatchPtrTDP(const void* td, uint32_t cookie, void** dispatch);
MgErr ConvertToAXDispatchPtrTypeDesc(const void* td, uint32_t cookie, void** dispatch);
MgErr OleFreeInterfaceFromCookieWrapper(uint32_t cookie);
MgErr BldDllConvertToZBDataWrapperTDP(const void* td, void* from, void* to);
MgErr BldDllConvertToZBDataWrapperTypeDesc(const void* td, void* from, void* to);
MgErr BldDllConvertToAXVariantWrapperTDP(const void* td, void* from, void* to);
MgErr BldDllConvertToAXVariantWrapperTypeDesc(const void* td, void* from, void* to);
MgErr BldDllConvertZBDataToQLCOMWrapperTDP(const void* td, void* from, void* to);
MgErr BldDllConvertZBDataToQLCOMWrapperTypeDesc(const void* td, void* from, void* to);
MgErr BldDllConvertQLCOMToZBDataWrapperTDP(const void* td, void* from, void* to);
MgErr BldDllConvertQLCOMToZBDataWrapperTypeDesc(const void* td, void* from, void* to);

/* One-call VI runs: after the fixed arguments, nIn and nOut, then for every
 * input and then every output three arguments: the terminal's name as a
 * Pascal string, its type (a flat descriptor's address, or a built-in type's
 * index as an unsigned 32-bit value) and the address of the datum. */
MgErr CallInstrument(Path_t** path, int ignored, int nIn, int nOut, ...);
MgErr CallInstrumentOpt(Path_t** path, int ignored, int rootLoop, int nIn, int nOut, ...);
MgErr CallInstrumentByPath(Path_t** path, int ignored, int nIn, int nOut, ...);
MgErr CallInstrumentEx(ZBAppReference_t* app, Path_t** path, int ignored, int nIn, int nOut, ...);
MgErr CallInstrumentByRef(VIReference_t* vi, int ignored, int nIn, int nOut, ...);
MgErr CallInstrumentByPathMode0(Path_t** path, int ignored, int nIn, int nOut, ...);
MgErr CallInstrumentExMode0(ZBAppReference_t* app, Path_t** path, int ignored, int nIn, int nOut, ...);
MgErr CallInstrumentByRefMode0(VIReference_t* vi, int ignored, int nIn, int nOut, ...);
MgErr CallInstrumentReserved(VIReference_t* vi, int nIn, int nOut, ...);
MgErr CallInstrumentReservedRef(VIReference_t* vi, int mode, int nIn, int nOut, ...);
MgErr CallInstrumentWithFlatTypesByRef(VIReference_t* vi, int mode, int nIn, int nOut, ...);

#ifdef __cplusplus
}
#endif

#endif
