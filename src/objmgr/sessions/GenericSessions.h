// Sessions of the generic refnum kinds: one 32-bit session word per refnum,
// owned by an external library that opens, closes and copies it through the
// entry points its kind registered. Refnums are cookies of the refnum-object
// registry, resolved on every use. Library entry points run with the
// registry's lock released; what they produce is stored only while the
// refnum is still live.
#pragma once

#include <cstdint>

#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"
#include "manager/text/ZbString.h"
#include "manager/threads/CookieJar.h"
#include "objmgr/generic/RCGenLibraries.h"
#include "typedesc/core/descriptor/TDHandles.h"
#include "typedesc/refnum/TDOMIdRefnum.h"

class BinDataReader;
class DSTM;
class ZBContext;

inline constexpr MgErr kGMBadRefnumType = 42;

// The user-defined object id of the kind's low 16 bits and the two names;
// null for a name longer than 255 bytes or without memory.
TDROMId GMMakeUDOMId(int32_t kind, char const* kindName, char const* className);
// The user-defined refnum type that carries that id (kind 21 a tag, 29 a
// tag carrying its session data, others plain); null when it cannot be made.
TDR GMMakeUDRefnumType(int32_t kind, char const* kindName, char const* className);
// The object id a refnum type carries; null for another type.
TDROMId GMRefnumTypeId(TDR const& type);

// Registers the session word under the refnum: the record of the name (a
// new unnamed one without a name) or the live refnum in *refnum; the id of
// the type set when the record has none; the refnum in *out when given;
// cleanup GMCloseSesn with the mode (0: the kind record's open option, no
// record giving 1 after the word is stored; -1: none). 1 for a type that is
// no refnum type; 0 and nothing done without name, live refnum and out.
MgErr GMRegisterSesnPrivate(LStrHandle* name, uint32_t session, uint32_t* refnum, uint32_t* out, TDR const& type,
                            int32_t cleanupMode, ZBContext* context);

// The sixteen values of every user-defined registration.
struct UDSessionRegistration {
    LStrHandle name = nullptr;
    uint32_t session = 0;
    LStrHandle kindName = nullptr;
    LStrHandle className = nullptr;
    int32_t kind = 20;
    uint32_t* refnum = nullptr;
    int32_t cleanupMode = 0;
    LStrHandle libraryName = nullptr;
    int32_t callOption = 0;
    LStrHandle openName = nullptr;
    LStrHandle closeName = nullptr;
    LStrHandle saveName = nullptr;
    LStrHandle freeSavedName = nullptr;
    LStrHandle restoreName = nullptr;
    LStrHandle regEventName = nullptr;
    LStrHandle unregEventName = nullptr;
};
// Registers the class of the kind when it has none (never changing an
// existing one), then the session under the refnum of the name. 1 for a
// missing kind name, class name or refnum variable; 42 when the type cannot
// be made; 2 without memory; else as GMRegisterSesnPrivate.
MgErr UDRegisterSesnCore(UDSessionRegistration const& r);
// The class part of a user-defined registration: the generic class of the
// id (its manager of kind 21) unless the class exists. 0; 2 without memory.
MgErr GMRegisterSesnClassInfo(TDROMId const& id, UDSessionRegistration const& r);
// Disposes, forced, of the refnum that holds the session word for the
// user-defined refnum type of the names. 42 when the type cannot be made;
// 1 when no refnum holds the word.
MgErr UDRemoveSesnKindCore(uint32_t session, LStrHandle kindName, LStrHandle className, int32_t kind,
                           bool unregisterCleanup);

// The session word of a live refnum with a session: *session and *found 1.
// Both outputs cleared first; 1 for a null refnum or session output; 0
// otherwise. The lock is taken unless the caller holds it.
MgErr GMLookupSesn(uint32_t refnum, uint32_t* session, int32_t* found, bool lockHeld);
// Clears both outputs; 1 when either is missing; 0 for a null refnum; else
// GMLookupSesn.
MgErr GMCookieToSesn(MagicCookie_t cookie, uint32_t* session, int32_t* found);
// The refnum is live and its session word nonzero.
bool GMSesnIsOpen(uint32_t refnum);

// Frees the session of a live refnum: its cleanup registration removed when
// asked, its event registrations undone, its id reset; the record removed
// when forced or unnamed (a named one stays with no session). 0.
MgErr GMDisposeSesnCore(uint32_t refnum, bool unregisterCleanup, bool force);
MgErr GMDisposeSesn(uint32_t refnum);
MgErr GMReleaseSesn(uint32_t refnum);
// GMDisposeSesnCore with the cleanup removed, traced; *refnum 0 when the
// record went. 0.
MgErr GMDisposeSesnPrivate(uint32_t* refnum);
// The cleanup procedure: the library's close (called once, without the
// lock), then the disposal. 0 for a refnum that is not live or has no
// session or id, and without class and manager (reported); else the close's
// result or the error of finding it.
MgErr GMCloseSesn(uint32_t refnum);

// Copies the source's session into the destination through the library's
// copy entry point, closing the session the destination held first. A null
// or sessionless source closes the destination and clears it. 1 for a null
// variable or without class and manager; 0 without a copy entry point.
MgErr GMCopySesnByVal(TDR const& type, uint32_t* src, uint32_t* dst);

// Opens a session through the library's context-open, else open entry point
// and registers it. 1 for a null variable, without class and manager
// (reported), and when the open would call nothing (no entry point, or an
// unnamed open of a class with only an open entry point); 2 for a context
// open without a calling VI's context.
MgErr GMOpenSesnOfType(TDR const& type, ConstPStr kindName, ConstPStr className, int32_t kind, uint32_t* refnum,
                       int32_t byName);

// The generic class of the id unless it exists: the kind's manager made when
// none owns the id. All names NUL-terminated texts or null. The origin says
// who named the library; outside data never widens the folders libraries
// load from.
struct GenClassNames {
    char const* libraryPath = nullptr;
    char const* open = nullptr;
    char const* close = nullptr;
    int32_t cleanupMode = 0;
    char const* save = nullptr;
    char const* restore = nullptr;
    int32_t kind = 21;
    int32_t callOption = 1;
    char const* copy = nullptr;
    char const* info = nullptr;
    char const* regEvent = nullptr;
    char const* unregEvent = nullptr;
    char const* contextOpen = nullptr;
    char const* freeSaved = nullptr;
};
MgErr GMRegisterGenClass(TDROMId const& id, GenClassNames const& names,
                         RCGenLibraryOrigin origin = RCGenLibraryOrigin::kCode);
// 2 for a null id; 0 when the class exists; else GMRegisterGenClass.
MgErr GMRegisterRCGenSessionInfo(ConstPStr kindName, ConstPStr className, char const* libraryPath, char const* open,
                                 char const* close, int32_t cleanupMode, int32_t kind, int32_t callOption,
                                 char const* regEvent, char const* unregEvent, char const* contextOpen);

// One parameter of a library event: a type word (bit 30 a C string, bit 29
// a Pascal string, else a built-in type index), a by-reference word and a
// name or null.
struct GMEventParam {
    int32_t type;
    int32_t byRef;
    char const* name;
};
// The cluster of the parameters; 1 for a null table or output or a type
// index the built-in table lacks, 2 without memory.
MgErr GMBuildEventParamCluster(GMEventParam const* table, int32_t count, TDR* out);
// Declares the event (code & 0x1FFFFFFF) of the class; 0 when it has it
// already; 2 for a null id; 1113 without the class.
MgErr GMAddRCGenEventInfo(int32_t kind, ConstPStr kindName, ConstPStr className, int32_t count,
                          GMEventParam const* table, int32_t code);

// Enters the session look-up and the reading of flattened sessions in the
// descriptor services.
void InstallGenericSessionServices();
// The data writer's flattening of by-reference refnum tags: their sessions.
void InstallSessionFlattenHook();
