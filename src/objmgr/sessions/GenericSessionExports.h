// The exported session functions of the generic refnum kinds and the
// routines compiled code calls through the callback table.
#pragma once

#include <cstdint>

#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"
#include "manager/text/ZbString.h"
#include "objmgr/sessions/GenericSessions.h"

class DSTM;

// The library of the image product that sessions of image kinds name.
inline constexpr char kImageSessionLibrary[] = "zbvision.so";

extern "C" {

MgErr UDRegisterSesn(LStrHandle name, uint32_t session, LStrHandle kindName, LStrHandle className, uint32_t* refnum,
                     int32_t cleanupMode, LStrHandle libraryName, int32_t callOption, LStrHandle openName,
                     LStrHandle closeName);
MgErr UDRegisterSesnKind(LStrHandle name, uint32_t session, LStrHandle kindName, LStrHandle className, int32_t kind,
                         uint32_t* refnum, int32_t cleanupMode, LStrHandle libraryName, int32_t callOption,
                         LStrHandle openName, LStrHandle closeName);
MgErr UDRegisterSesnKind2(LStrHandle name, uint32_t session, LStrHandle kindName, LStrHandle className, int32_t kind,
                          uint32_t* refnum, int32_t cleanupMode, LStrHandle libraryName, int32_t callOption,
                          LStrHandle openName, LStrHandle closeName, LStrHandle regEventName,
                          LStrHandle unregEventName);
MgErr UDRegisterSesnFlatten(LStrHandle name, uint32_t session, LStrHandle kindName, LStrHandle className,
                            int32_t kind, uint32_t* refnum, int32_t cleanupMode, LStrHandle libraryName,
                            int32_t callOption, LStrHandle openName, LStrHandle closeName, LStrHandle saveName,
                            LStrHandle restoreName);
MgErr UDRegisterSesnFlatten2(LStrHandle name, uint32_t session, LStrHandle kindName, LStrHandle className,
                             int32_t kind, uint32_t* refnum, int32_t cleanupMode, LStrHandle libraryName,
                             int32_t callOption, LStrHandle openName, LStrHandle closeName, LStrHandle freeSavedName,
                             LStrHandle restoreName);
MgErr UDRegisterSesnFlattenEvents(LStrHandle name, uint32_t session, LStrHandle kindName, LStrHandle className,
                                  int32_t kind, uint32_t* refnum, int32_t cleanupMode, LStrHandle libraryName,
                                  int32_t callOption, LStrHandle openName, LStrHandle closeName,
                                  LStrHandle freeSavedName, LStrHandle restoreName, LStrHandle regEventName,
                                  LStrHandle unregEventName);
// Disposes of the session of the refnum (a named record stays) and clears
// the variable; 0.
MgErr UDUnregisterSesn(uint32_t* refnum);
MgErr UDRemoveSesn(uint32_t session, LStrHandle kindName, LStrHandle className, int32_t unregisterCleanup);
MgErr UDRemoveSesnKind(uint32_t session, LStrHandle kindName, LStrHandle className, int32_t kind,
                       int32_t unregisterCleanup);
// 1 for a null output (else cleared); 0 for a null variable or refnum.
MgErr UDCookieToSesn(uint32_t const* refnum, uint32_t* session);
// The name comes first: the whole name of the refnum's record into *name.
MgErr UDCookieToName(LStrHandle* name, uint32_t const* refnum);
// 1 for a null variable or refnum, the outputs untouched; else GMCookieToSesn.
MgErr GMHandleToSesn(uint32_t const* refnum, uint32_t* session, int32_t* found);

}  // extern "C"

// The callback-table routines that take their refnum type from the VI's
// data-space type map.
MgErr GMRegisterSesn(LStrHandle* name, uint32_t session, uint32_t* refnum, uint32_t* out, DSTM const* map,
                     int32_t index, int32_t cleanupMode);
MgErr GMOpenSesn(ConstPStr kindName, ConstPStr className, int32_t kind, uint32_t* refnum, DSTM const* map,
                 int32_t index, int32_t byName);
MgErr GMCopyRufnumByVal(DSTM const* map, int32_t index, uint32_t* src, uint32_t* dst);

// Enters the session routines in their slots of the callback table.
MgErr InstallGenericSessionGenCallbacks();
