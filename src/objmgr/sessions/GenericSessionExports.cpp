/*
 * Adapts flat argument lists to the session core. The registration functions pack their arguments
 * into a UDSessionRegistration, add the optional entry point names their signature allows, and end
 * in UDRegisterSesnCore. The removal and lookup functions check or convert arguments and forward
 * to the GM routines, which do the work on the shared refnum records. The routines given a type
 * map and an index first turn the pair into a type. InstallGenericSessionGenCallbacks must run
 * before the callback slots it fills can be used.
 */
#include "objmgr/sessions/GenericSessionExports.h"

#include <cstring>

#include "manager/app/GenCallbackSlots.h"
#include "manager/text/StringLStr.h"
#include "objmgr/core/GenericRefObject.h"
#include "objmgr/generic/GenericSessionCalls.h"
#include "objmgr/sessions/RefObjRegistry.h"
#include "typedesc/core/dstm/DSTM.h"

namespace {

// The kind of the functions that take none. UDRemoveSesn searches under 20 only, so a session
// registered as kind 29 has to be removed through UDRemoveSesnKind with 29.
constexpr int32_t kPlainKind = 20;
// The kind for which GMMakeUDRefnumType builds a TDUserDefinedTagFlattenRefnumImp.
constexpr int32_t kImageKind = 29;
constexpr char kImagePrefix[] = "PICTRAImage";
constexpr char kDaqPrefix[] = "DIDOZ";

// The length is checked first, so that memcmp never reads past a short string: four bytes against
// "DIDOZ" fail without a comparison. The match is case-sensitive, and a text equal to the prefix
// counts.
bool StartsWith(LStrHandle h, char const* prefix) {
    std::size_t const n = std::strlen(prefix);
    return LHStrLen(h) >= static_cast<int32_t>(n) && std::memcmp(LStrBuf(*h), prefix, n) == 0;
}

// Long strings made for a registration, freed with it.
class OwnedNames {
public:
    // Runs after the return expression has been evaluated, so the strings are still there while
    // UDRegisterSesnCore reads them. Slots that were never filled are null and skipped.
    ~OwnedNames() {
        for (LStrHandle h : m_names)
            if (h)
                DSDisposeHandle(reinterpret_cast<UHandle>(h));
    }
    // A new long string of the text into *out; 2 without memory.
    MgErr Make(char const* text, LStrHandle* out) {
        // Each call uses up a slot, even a failing one, and there are three: an object takes at
        // most three calls, as many as UDRegisterSesn makes. The object keeps ownership; *out only
        // borrows the handle.
        LStrHandle& h = m_names[m_count++];
        MgErr const err = LStrFromPtr(&h, static_cast<int32_t>(std::strlen(text)), text);
        *out = h;
        return err;
    }

private:
    LStrHandle m_names[3] = {};
    int m_count = 0;
};

// Fills the fields that all registration functions share and leaves the five optional names to the
// caller.
UDSessionRegistration Basic(LStrHandle name, uint32_t session, LStrHandle kindName, LStrHandle className,
                            int32_t kind, uint32_t* refnum, int32_t cleanupMode, LStrHandle libraryName,
                            int32_t callOption, LStrHandle openName, LStrHandle closeName) {
    UDSessionRegistration r;
    r.name = name;
    r.session = session;
    r.kindName = kindName;
    r.className = className;
    r.kind = kind;
    r.refnum = refnum;
    r.cleanupMode = cleanupMode;
    r.libraryName = libraryName;
    r.callOption = callOption;
    r.openName = openName;
    r.closeName = closeName;
    return r;
}

// The optional names of the registration functions that take them.
struct OptionalNames {
    // WithNames callers fill these by position, and all five have the same type, so a change of
    // order would compile and silently swap entry points.
    LStrHandle save, freeSaved, restore, regEvent, unregEvent;
};

// Works on its own copy of r and overwrites all five optional names; null stands for an entry
// point the library does not offer. The names take effect only if the class is not registered yet,
// since GMRegisterSesnClassInfo leaves an existing class alone.
MgErr WithNames(UDSessionRegistration r, OptionalNames const& n) {
    r.saveName = n.save;
    r.freeSavedName = n.freeSaved;
    r.restoreName = n.restore;
    r.regEventName = n.regEvent;
    r.unregEventName = n.unregEvent;
    return UDRegisterSesnCore(r);
}

// The lookup's error is not passed on, so the callee has to judge the type itself;
// GMRegisterSesnPrivate, for one, answers mgArgErr for anything but a refnum.
TDR TypeAt(DSTM const* map, int32_t index) {
    TDR type;
    MakeTDRFromDSTM(map, static_cast<uint32_t>(index), &type);
    return type;
}

}  // namespace

extern "C" {

// Registers under kind 20, except that a kind name starting with "PICTRAImage" moves the session
// to kind 29.
MgErr UDRegisterSesn(LStrHandle name, uint32_t session, LStrHandle kindName, LStrHandle className, uint32_t* refnum,
                     int32_t cleanupMode, LStrHandle libraryName, int32_t callOption, LStrHandle openName,
                     LStrHandle closeName) {
    UDSessionRegistration r = Basic(name, session, kindName, className, kPlainKind, refnum, cleanupMode, libraryName,
                                    callOption, openName, closeName);
    OwnedNames owned;
    if (StartsWith(kindName, kImagePrefix)) {
        r.kind = kImageKind;
        // For image kinds the caller's call option and library name are replaced, not just
        // completed.
        r.callOption = 1;
        // Stops at the first string that cannot be made; owned then frees those made before it.
        if (owned.Make("ZB_ImageDTFlatten", &r.saveName) || owned.Make("ZB_ImageDTUnFlatten", &r.restoreName) ||
            owned.Make(kImageSessionLibrary, &r.libraryName))
            return mFullErr;
    }
    return UDRegisterSesnCore(r);
}

MgErr UDRegisterSesnKind(LStrHandle name, uint32_t session, LStrHandle kindName, LStrHandle className, int32_t kind,
                         uint32_t* refnum, int32_t cleanupMode, LStrHandle libraryName, int32_t callOption,
                         LStrHandle openName, LStrHandle closeName) {
    UDSessionRegistration r = Basic(name, session, kindName, className, kind, refnum, cleanupMode, libraryName,
                                    callOption, openName, closeName);
    OwnedNames owned;
    // The strings are made only for a matching kind name. Other kinds register without event entry
    // points here and need UDRegisterSesnKind2 to name them.
    if (StartsWith(kindName, kDaqPrefix) &&
        (owned.Make("DAQRegisterEvent", &r.regEventName) || owned.Make("DAQUnregisterEvent", &r.unregEventName)))
        return mFullErr;
    return UDRegisterSesnCore(r);
}

// Takes the event names as given, with no special case for any kind name.
MgErr UDRegisterSesnKind2(LStrHandle name, uint32_t session, LStrHandle kindName, LStrHandle className, int32_t kind,
                          uint32_t* refnum, int32_t cleanupMode, LStrHandle libraryName, int32_t callOption,
                          LStrHandle openName, LStrHandle closeName, LStrHandle regEventName,
                          LStrHandle unregEventName) {
    return WithNames(Basic(name, session, kindName, className, kind, refnum, cleanupMode, libraryName, callOption,
                           openName, closeName),
                     {nullptr, nullptr, nullptr, regEventName, unregEventName});
}

MgErr UDRegisterSesnFlatten(LStrHandle name, uint32_t session, LStrHandle kindName, LStrHandle className,
                            int32_t kind, uint32_t* refnum, int32_t cleanupMode, LStrHandle libraryName,
                            int32_t callOption, LStrHandle openName, LStrHandle closeName, LStrHandle saveName,
                            LStrHandle restoreName) {
    return WithNames(Basic(name, session, kindName, className, kind, refnum, cleanupMode, libraryName, callOption,
                           openName, closeName),
                     {saveName, nullptr, restoreName, nullptr, nullptr});
}

// The argument types are those of UDRegisterSesnFlatten, but the next to last name is the
// free-saved entry point instead of the save one.
MgErr UDRegisterSesnFlatten2(LStrHandle name, uint32_t session, LStrHandle kindName, LStrHandle className,
                             int32_t kind, uint32_t* refnum, int32_t cleanupMode, LStrHandle libraryName,
                             int32_t callOption, LStrHandle openName, LStrHandle closeName, LStrHandle freeSavedName,
                             LStrHandle restoreName) {
    return WithNames(Basic(name, session, kindName, className, kind, refnum, cleanupMode, libraryName, callOption,
                           openName, closeName),
                     {nullptr, freeSavedName, restoreName, nullptr, nullptr});
}

// Joins the names of UDRegisterSesnFlatten2 with the event names of UDRegisterSesnKind2.
MgErr UDRegisterSesnFlattenEvents(LStrHandle name, uint32_t session, LStrHandle kindName, LStrHandle className,
                                  int32_t kind, uint32_t* refnum, int32_t cleanupMode, LStrHandle libraryName,
                                  int32_t callOption, LStrHandle openName, LStrHandle closeName,
                                  LStrHandle freeSavedName, LStrHandle restoreName, LStrHandle regEventName,
                                  LStrHandle unregEventName) {
    return WithNames(Basic(name, session, kindName, className, kind, refnum, cleanupMode, libraryName, callOption,
                           openName, closeName),
                     {nullptr, freeSavedName, restoreName, regEventName, unregEventName});
}

// Goes straight to the disposal, so the library's close entry point is not called; the cleanup is
// withdrawn too and cannot close the session later.
MgErr UDUnregisterSesn(uint32_t* refnum) {
    if (refnum) {
        GMDisposeSesnCore(*refnum, true, false);
        *refnum = 0;
    }
    return mgNoErr;
}

MgErr UDRemoveSesn(uint32_t session, LStrHandle kindName, LStrHandle className, int32_t unregisterCleanup) {
    return UDRemoveSesnKind(session, kindName, className, kPlainKind, unregisterCleanup);
}

MgErr UDRemoveSesnKind(uint32_t session, LStrHandle kindName, LStrHandle className, int32_t kind,
                       int32_t unregisterCleanup) {
    // Any nonzero flag withdraws the cleanup.
    return UDRemoveSesnKindCore(session, kindName, className, kind, unregisterCleanup != 0);
}

MgErr UDCookieToSesn(uint32_t const* refnum, uint32_t* session) {
    if (!session)
        return mgArgErr;
    *session = 0;
    if (!refnum || !*refnum)
        return mgNoErr;
    // A refnum without a record or session also gives 0, with *session left at 0.
    return GMLookupSesn(*refnum, session, nullptr, false);
}

MgErr UDCookieToName(LStrHandle* name, uint32_t const* refnum) {
    if (!name || !refnum)
        return mgArgErr;
    // Held until the name is copied, because the handle belongs to the record and could go with
    // it.
    RefObjLock const lock;
    GenericRefObject const* const obj = RefObjFindIndex(*refnum);
    // No record and an unnamed record look the same to the caller: the old string is freed and
    // *name becomes null.
    if (!obj || !LHStrLen(obj->name)) {
        if (*name)
            DSDisposeHandle(reinterpret_cast<UHandle>(*name));
        *name = nullptr;
        return mgNoErr;
    }
    return LStrFromPtr(name, LHStrLen(obj->name), LStrBuf(*obj->name));
}

MgErr GMHandleToSesn(uint32_t const* refnum, uint32_t* session, int32_t* found) {
    if (!refnum || !*refnum)
        return mgArgErr;
    // Refuses a null session or found with mgArgErr as well, after clearing whichever of the two
    // is there.
    return GMCookieToSesn(*refnum, session, found);
}

}  // extern "C"

MgErr GMRegisterSesn(LStrHandle* name, uint32_t session, uint32_t* refnum, uint32_t* out, DSTM const* map,
                     int32_t index, int32_t cleanupMode) {
    return GMRegisterSesnPrivate(name, session, refnum, out, TypeAt(map, index), cleanupMode, nullptr);
}

// The names and the kind choose the class whose library opens the session; the type from the map
// is the one it is registered with.
MgErr GMOpenSesn(ConstPStr kindName, ConstPStr className, int32_t kind, uint32_t* refnum, DSTM const* map,
                 int32_t index, int32_t byName) {
    return GMOpenSesnOfType(TypeAt(map, index), kindName, className, kind, refnum, byName);
}

MgErr GMCopyRufnumByVal(DSTM const* map, int32_t index, uint32_t* src, uint32_t* dst) {
    return GMCopySesnByVal(TypeAt(map, index), src, dst);
}

MgErr InstallGenericSessionGenCallbacks() {
    // Each number must be the slot that compiled code calls for that routine, and each routine's
    // signature must match those calls, since nothing here checks either.
    static const GenCallbackSlot kSlots[] = {
        ZB_GEN_SLOT(368, GMCopyRufnumByVal),      ZB_GEN_SLOT(739, GMCookieToSesn),
        ZB_GEN_SLOT(740, GMRegisterSesn),         ZB_GEN_SLOT(741, GMDisposeSesn),
        ZB_GEN_SLOT(744, GMRegisterRCGenSessionInfo), ZB_GEN_SLOT(745, GMOpenSesn),
        ZB_GEN_SLOT(746, GMAddRCGenEventInfo),    ZB_GEN_SLOT(829, GMDisposeSesnPrivate),
    };
    return InstallGenCallbackSlots(kSlots, sizeof kSlots / sizeof kSlots[0]);
}
