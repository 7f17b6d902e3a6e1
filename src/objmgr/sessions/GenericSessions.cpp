/*
 * Keeps one session word per refnum record in the shared registry and drives the library entry
 * points that open, copy and close such words. Registration finds or adds the record, stores the
 * word in its session block and registers GMCloseSesn as the cleanup. The entry points come from
 * the record of the session's class, so the class has to be registered before a session is opened,
 * copied or closed. The registry's lock guards the records; GMCloseSesn takes the word out under
 * it and calls the library after releasing it. Disposal frees the block without closing the word.
 */
#include "objmgr/sessions/GenericSessions.h"

#include <cstdio>

#include "manager/memory/MemoryManager.h"
#include "manager/report/DebugStream.h"
#include "manager/text/StringLStr.h"
#include "manager/threads/ThreadManager.h"
#include "objmgr/core/GenericRefObject.h"
#include "objmgr/core/ObjMgrServices.h"
#include "objmgr/generic/GenericSessionCalls.h"
#include "objmgr/generic/OMRCGenClassMgr.h"
#include "objmgr/sessions/RTCleanupProcs.h"
#include "objmgr/sessions/RefObjRegistry.h"
#include "typedesc/refnum/TDUserDefinedRIDo.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kFile[] = "objmgr/GenericSessions";

// Stores the word in the record's session block (made when missing) and
// gives the record the id when it has none. Lock held.
MgErr StoreSession(GenericRefObject* obj, uint32_t session, TDROMId const& id) {
    // The block is made once and reused, so storing again overwrites the word without closing the
    // old one.
    if (!obj->session)
        obj->session = reinterpret_cast<uint32_t*>(DSNewPClr(sizeof(uint32_t)));
    if (!obj->session)
        return mFullErr;
    *obj->session = session;
    // A record that has an id keeps it, even when the new session comes with another.
    if (obj->objectId.IsNull())
        obj->objectId = id;
    return mgNoErr;
}

// The cleanup of the refnum in the mode; 0 takes the kind record's open
// option (1 without a record), -1 registers none. Lock held.
MgErr RegisterCleanup(uint32_t refnum, TDROMId const& id, int32_t mode) {
    // Mode 0 cannot be passed on as it stands, since GMDisposeSesnCore uses it to withdraw a
    // cleanup. With a class registered with cleanup mode 2, mode 0 becomes 2 here; a class option
    // of -1 registers nothing.
    if (mode == 0) {
        RCGenSessionInfo const* const record = RCGenKindRecordOf(id);
        if (!record)
            return mgArgErr;
        mode = record->Word(RCGenWord::kOpenOption);
    }
    if (mode != -1)
        RegisterRTCleanupProc(GMCloseSesn, refnum, mode);
    return mgNoErr;
}

// Does not close the word. The pointer is cleared, so a second call does nothing.
void FreeSessionBlock(GenericRefObject* obj) {
    if (obj->session)
        DSDisposePtr(reinterpret_cast<UPtr>(obj->session));
    obj->session = nullptr;
}

// The answer can be out of date as soon as it is given; the callers look the record up again under
// the lock before they touch it.
bool IsLive(uint32_t const* refnum) {
    return refnum && *refnum && RefObjFindIndex(*refnum);
}

// Closes a session word through the kind's close entry point, without the
// registry's lock. The entry point's result, 0 without one.
MgErr CloseWord(RCGenSessionInfo* record, uint32_t word) {
    void* entry = nullptr;
    if (MgErr err = record->GetProc(kRCGenCloseProc, &entry))
        return err;
    return entry ? CallClose(entry, word) : mgNoErr;
}

}  // namespace

// A null id for any type that is not a user-defined refnum.
TDROMId GMRefnumTypeId(TDR const& type) {
    TDRUDRefnum const ud(type.GetTDImpPtr(), 1);
    return ud.IsEmpty() ? TDROMId() : TDROMId(ud.GetRIDo());
}

// With no name and a live refnum the word goes into that record. Otherwise RefObjAddByName
// supplies the record, and its refnum goes to *refnum and *out where these are given.
MgErr GMRegisterSesnPrivate(LStrHandle* name, uint32_t session, uint32_t* refnum, uint32_t* out, TDR const& type,
                            int32_t cleanupMode, ZBContext* context) {
    if (TDRRefnum(type.GetTDImpPtr(), 1).IsEmpty())
        return mgArgErr;
    TDROMId const id = GMRefnumTypeId(type);
    bool const live = IsLive(refnum);
    // Without a name, a live refnum or an output there is nothing to attach the session to: 0 is
    // returned and nothing stored. GMOpenSesnOfType passes neither name nor output and so has to
    // make its record beforehand.
    if ((!name || !*name) && !live && !out)
        return mgNoErr;
    uint32_t target = live ? *refnum : 0;
    MgErr err = mgNoErr;
    if (name || !live) {
        err = RefObjAddByName(name ? *name : nullptr, &target, id, context);
        if (!err && refnum)
            *refnum = target;
    }
    RefObjLock const lock;
    // Looked up afresh, because the record could have gone before the lock was taken.
    GenericRefObject* const obj = err ? nullptr : RefObjFindIndex(target);
    if (!err && !obj)
        err = mgArgErr;
    if (!err)
        err = StoreSession(obj, session, id);
    if (!err && out)
        *out = target;
    // Uses the record's own id, which is not the given one if the record already had a class. *out
    // is set by now, even if this step fails.
    if (!err)
        err = RegisterCleanup(target, obj->objectId, cleanupMode);
    return err;
}

// The class comes first, because cleanup mode 0 needs its kind record. A live refnum whose record
// has the same name is reused; with another name the session moves to the record of the new name.
MgErr UDRegisterSesnCore(UDSessionRegistration const& r) {
    if (!r.kindName || !*r.kindName || !r.className || !*r.className || !r.refnum)
        return mgArgErr;
    std::string const kindName = LStrText(r.kindName);
    std::string const className = LStrText(r.className);
    TDR const type = GMMakeUDRefnumType(r.kind, kindName.c_str(), className.c_str());
    if (type.IsEmpty())
        return kGMBadRefnumType;
    TDROMId const id = GMRefnumTypeId(type);
    if (MgErr err = GMRegisterSesnClassInfo(id, r))
        return err;
    MgErr err = mgNoErr;
    if (IsLive(r.refnum)) {
        LStrHandle current = nullptr;
        {
            RefObjLock const lock;
            if (GenericRefObject const* obj = RefObjFindIndex(*r.refnum); obj && LHStrLen(obj->name))
                err = LStrFromPtr(&current, LHStrLen(obj->name), LStrBuf(*obj->name));
        }
        // If *r.refnum is the record "a" and r.name is "b", the block of "a" is freed without
        // closing its word, and the variable then receives the refnum of "b".
        if (!err && LHStrCmp(current, r.name) != 0) {
            {
                RefObjLock const lock;
                if (GenericRefObject* obj = RefObjFindIndex(*r.refnum))
                    FreeSessionBlock(obj);
            }
            err = RefObjAddByName(r.name, r.refnum, id, nullptr);
        }
        if (current)
            DSDisposeHandle(reinterpret_cast<UHandle>(current));
    } else {
        err = RefObjAddByName(r.name, r.refnum, id, nullptr);
    }
    RefObjLock const lock;
    GenericRefObject* const obj = err ? nullptr : RefObjFindIndex(*r.refnum);
    if (!err && !obj)
        err = mgArgErr;
    if (!err)
        err = StoreSession(obj, r.session, id);
    if (!err)
        err = RegisterCleanup(*r.refnum, id, r.cleanupMode);
    return err;
}

// An unknown refnum is no error: the result is 0 and *found stays 0. A non-null found also tells a
// stored word of 0 from a record without a session.
MgErr GMLookupSesn(uint32_t refnum, uint32_t* session, int32_t* found, bool lockHeld) {
    if (session)
        *session = 0;
    if (found)
        *found = 0;
    if (!refnum || !session)
        return mgArgErr;
    // A caller that already holds the lock says so, and the null mutex stands for taking none.
    ThMutex const mutex = lockHeld ? nullptr : RefObjMutex();
    ThMutexLock const lock(mutex);
    if (GenericRefObject const* obj = RefObjFindIndex(refnum); obj && obj->session) {
        *session = *obj->session;
        if (found)
            *found = 1;
    }
    return mgNoErr;
}

// Stricter than GMLookupSesn about found, which must not be null, but milder about the refnum: 0
// gives no error here and mgArgErr there.
MgErr GMCookieToSesn(MagicCookie_t cookie, uint32_t* session, int32_t* found) {
    if (session)
        *session = 0;
    if (found)
        *found = 0;
    if (!session || !found)
        return mgArgErr;
    return cookie ? GMLookupSesn(cookie, session, found, false) : mgNoErr;
}

// A word of 0 counts as closed, so this is already false while GMCloseSesn waits for the library.
bool GMSesnIsOpen(uint32_t refnum) {
    RefObjLock const lock;
    GenericRefObject const* const obj = RefObjFindIndex(refnum);
    return obj && obj->session && *obj->session != 0;
}

// Empties the record without calling the library's close entry point. A named record stays,
// without session or id, ready for another registration; force removes it as well.
MgErr GMDisposeSesnCore(uint32_t refnum, bool unregisterCleanup, bool force) {
    RefObjLock const lock;
    GenericRefObject* const obj = RefObjFindIndex(refnum);
    if (!obj)
        return mgNoErr;
    if (unregisterCleanup)
        RegisterRTCleanupProc(GMCloseSesn, refnum, 0);
    // Has to come before the block and the id are dropped, since the hook is given the record as
    // it stands.
    if (auto const release = GetObjMgrServices().releaseSessionEvents)
        release(obj);
    FreeSessionBlock(obj);
    // Cleared so that the next StoreSession can give a surviving record another class.
    obj->objectId = TDROMId();
    if (force || RefObjNameIsUnnamed(obj->name))
        RefObjRemove(refnum);
    return mgNoErr;
}

MgErr GMDisposeSesn(uint32_t refnum) {
    return GMDisposeSesnCore(refnum, true, false);
}

// Differs from GMDisposeSesn only in leaving the cleanup registered.
MgErr GMReleaseSesn(uint32_t refnum) {
    return GMDisposeSesnCore(refnum, false, false);
}

MgErr GMDisposeSesnPrivate(uint32_t* refnum) {
    uint32_t const cookie = refnum ? *refnum : 0;
    uint32_t session = 0;
    int32_t found = 0;
    GMLookupSesn(cookie, &session, &found, false);
    // A 32-bit value takes at most eight hex digits and the terminator, so 16 bytes are enough.
    char hex[2][16];
    std::snprintf(hex[0], sizeof hex[0], "%x", static_cast<unsigned>(cookie));
    std::snprintf(hex[1], sizeof hex[1], "%x", static_cast<unsigned>(session));
    DebugStream(kFile, __LINE__, _rcsid_, kDPrintf)
        << "Got into GMDisposeSesnPrivate.  refObjIn = 0x" << hex[0] << ".  session = 0x" << hex[1];
    // Held across the disposal and the lookup after it, so that both see the same record.
    // GMDisposeSesnCore takes the lock again inside, so it must allow nesting.
    RefObjLock const lock;
    if (!RefObjFindIndex(cookie))
        return mgNoErr;
    GMDisposeSesnCore(cookie, true, false);
    // Only a record that is really gone clears the variable; the refnum of a named one stays
    // valid.
    if (!RefObjFindIndex(cookie)) {
        DebugStream(kFile, __LINE__, _rcsid_, kDPrintf)
            << "Released refObjIn.  " << static_cast<int>(RefObjListCount(kRefObjGenericList)) << " elements remain";
        *refnum = 0;
    }
    return mgNoErr;
}

// Also runs as the registered cleanup. Nothing to close, or no kind record to close it with, gives
// 0 and leaves the record alone.
MgErr GMCloseSesn(uint32_t refnum) {
    RCGenSessionInfo* record = nullptr;
    uint32_t word = 0;
    {
        RefObjLock const lock;
        GenericRefObject* const obj = RefObjFindIndex(refnum);
        if (!obj || !obj->session || obj->objectId.IsNull())
            return mgNoErr;
        record = RCGenKindRecordOf(obj->objectId);
        if (!record) {
            DebugStream(kFile, __LINE__, _rcsid_, kDWarn) << "There is not enough information to close the session";
            return mgNoErr;
        }
        // Taken out of the record, so that only this call closes it.
        word = *obj->session;
        *obj->session = 0;
    }
    // A word of 0 was taken by an earlier call or never set: the library is not called, but the
    // record is still disposed of.
    MgErr const err = word ? CloseWord(record, word) : mgNoErr;
    // Runs even if the close failed, so a failed close cannot be repeated through the refnum.
    GMDisposeSesnCore(refnum, false, false);
    return err;
}

MgErr GMCopySesnByVal(TDR const& type, uint32_t* src, uint32_t* dst) {
    if (!src || !dst)
        return mgArgErr;
    uint32_t srcWord = 0;
    int32_t found = 0;
    if (*src)
        GMLookupSesn(*src, &srcWord, &found, false);
    // Copying an empty source empties the destination: its session is closed and its refnum set to
    // 0.
    if (!*src || !found) {
        GMCloseSesn(*dst);
        *dst = 0;
        return mgNoErr;
    }
    TDROMId const id = GMRefnumTypeId(type);
    RCGenSessionInfo* const record = RCGenKindRecordOf(id);
    if (!record)
        return mgArgErr;
    void* copy = nullptr;
    if (MgErr err = record->GetProc(kRCGenCopyProc, &copy))
        return err;
    if (!copy)
        return mgNoErr;
    // A destination without a record gets an unnamed one, so that there is somewhere to store the
    // copy.
    if (!IsLive(dst)) {
        if (MgErr err = RefObjAddByName(nullptr, dst, id, nullptr))
            return err;
    }
    // The session the destination held is closed before it is replaced.
    uint32_t old = 0;
    RCGenSessionInfo* oldRecord = nullptr;
    {
        RefObjLock const lock;
        if (GenericRefObject* obj = RefObjFindIndex(*dst); obj && obj->session && *obj->session) {
            old = *obj->session;
            *obj->session = 0;
            // The old session may belong to another class than the copy, so it is closed through
            // its own record's class; the given type serves only if that record has no id.
            oldRecord = RCGenKindRecordOf(obj->objectId.IsNull() ? id : obj->objectId);
        }
    }
    if (old && oldRecord)
        CloseWord(oldRecord, old);
    uint32_t fresh = 0;
    if (MgErr err = CallCopy(copy, srcWord, &fresh))
        return err;
    RefObjLock const lock;
    GenericRefObject* const obj = RefObjFindIndex(*dst);
    if (!obj) {
        // The destination went while the library copied: nothing keeps the copy.
        CloseWord(record, fresh);
        return mgArgErr;
    }
    return StoreSession(obj, fresh, id);
}

// The names and the kind select the entry points, while type is what the session is registered
// with.
MgErr GMOpenSesnOfType(TDR const& type, ConstPStr kindName, ConstPStr className, int32_t kind, uint32_t* refnum,
                       int32_t byName) {
    TDROMId const id = GMMakeUDOMId(kind, PStrText(kindName).c_str(), PStrText(className).c_str());
    if (!refnum)
        return mgArgErr;
    bool const live = IsLive(refnum);
    RCGenSessionInfo* const record = RCGenKindRecordOf(id);
    if (!record) {
        DebugStream(kFile, __LINE__, _rcsid_, kDWarnInternal) << "There is not enough information to open a session";
        return mgArgErr;
    }
    void* contextOpen = nullptr;
    void* open = nullptr;
    MgErr err = record->GetProc(kRCGenContextOpenProc, &contextOpen);
    // A context open entry point takes precedence; the plain one is looked up only when there is
    // none.
    if (!err && !contextOpen)
        err = record->GetProc(kRCGenOpenProc, &open);
    if (err)
        return err;
    // No calling VI's context reaches this layer yet, so a context open has
    // no application to hand over.
    if (contextOpen)
        return mFullErr;
    // Nothing would be opened: no entry point, or an unnamed open of a
    // class that opens only by name.
    if (!open || !byName)
        return mgArgErr;
    LStrHandle nameCopy = nullptr;
    if (!live) {
        err = RefObjAddByName(nullptr, refnum, id, nullptr);
    } else {
        RefObjLock const lock;
        // A live record's name is handed to the library. It goes as a copy, because the lock is
        // released before the call and the library gets the address of the handle.
        if (GenericRefObject const* obj = RefObjFindIndex(*refnum); obj && LHStrLen(obj->name))
            err = LStrFromPtr(&nameCopy, LHStrLen(obj->name), LStrBuf(*obj->name));
    }
    uint32_t session = 0;
    if (!err)
        err = CallOpen(open, &nameCopy, &session);
    if (nameCopy)
        DSDisposeHandle(reinterpret_cast<UHandle>(nameCopy));
    if (!err) {
        // Passes no name, so the word goes into the record already in *refnum. The cleanup follows
        // the option the class was registered with.
        err = GMRegisterSesnPrivate(nullptr, session, refnum, nullptr, type, record->Word(RCGenWord::kOpenOption),
                                    nullptr);
        // A session the registry could not take is closed again.
        if (err)
            CloseWord(record, session);
    }
    // Nor does a failed open leave the record it made.
    if (err && !live && *refnum) {
        RefObjRemove(*refnum);
        *refnum = 0;
    }
    return err;
}

