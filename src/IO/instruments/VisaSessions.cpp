/*
 * Keeps the records of VISA and IVI refnums in a map beside the refnum registry, under the
 * registry's lock. An open runs through VisaOpenCore, which calls the driver and hands the session
 * to VNewSesnCore, where it enters a record. Lookups go through VFindSesnRecord, which may open a
 * VISA refnum on the way. An open that took the lock itself gives it up around viOpen, so records
 * are looked up again afterwards. VisaClose works the other way round: the record goes first, then
 * the driver session is closed.
 */
#include "IO/instruments/VisaSessions.h"

#include <atomic>
#include <map>
#include <new>
#include <optional>
#include <cstring>
#include <string>
#include <vector>

#include "IO/instruments/GpibUnits.h"
#include "IO/instruments/IviDriver.h"
#include "IO/instruments/OpenSessionFlags.h"
#include "IO/instruments/VisaJobs.h"
#include "IO/instruments/VisaLib.h"
#include "IO/instruments/VisaNames.h"
#include "data/core/FlatTDForms.h"
#include "exec/dataspace/CleanupTable.h"
#include "exec/sync/UnitAccess.h"
#include "manager/memory/MemoryManager.h"
#include "manager/text/StringLStr.h"
#include "objmgr/core/GenericRefObject.h"
#include "objmgr/sessions/GenericSessions.h"
#include "objmgr/sessions/RefObjRegistry.h"
#include "typedesc/refnum/TDIORefnumKinds.h"

namespace {

using RecordMap = std::map<uint32_t, VisaSessionRecord*>;

// Guarded by the registry's lock.
RecordMap& Records() {
    // Created on first use and never deleted, so calls made during static destruction still find
    // the map.
    static RecordMap* const s_records = new RecordMap;
    return *s_records;
}

std::atomic<int32_t> s_tempCounter{0};

// Looks at the map alone and does not ask whether the registry still lists the refnum; callers
// settle that with RefObjFindIndex.
VisaSessionRecord* RecordOf(uint32_t refnum) {
    RecordMap::iterator const it = Records().find(refnum);
    return it == Records().end() ? nullptr : it->second;
}

// Leaves the map entry to the caller. Deleting the record also drops its share of the IVI driver,
// unless VDisposeSesnCore has moved that out beforehand.
void FreeRecord(VisaSessionRecord* rec) {
    DSDisposeHandle(reinterpret_cast<UHandle>(rec->name));
    DSDisposeHandle(rec->eventList);
    if (rec->unit)
        DisposeUnitAccessRec(rec->unit);
    delete rec;
}

void MarkChanged(int32_t kind) {
    ModifyRefNumOpenSesnFlag(kSetOpenSesnFlag, kind == kRefObjIVIKind ? kIVISesnKind : kVisaSesnKind);
}

TDR TypeOfKind(int32_t kind) {
    return kind == kRefObjIVIKind ? TDR(TDRIVIRefnum()) : TDR(TDRVisaRefnum());
}

// The caller owns the copy; null tells that it could not be made.
LStrHandle CopyName(LStrHandle name) {
    LStrHandle copy = nullptr;
    std::string const text = VLStrText(name);
    if (LStrFromPtr(&copy, static_cast<int32_t>(text.size()), text.data()) != mgNoErr)
        return nullptr;
    return copy;
}

// The numbered duplicate of the first refnum of a resource: its object, the
// child count raised and the parent link set. Under the lock.
MgErr MakeDuplicate(uint32_t first, LStrHandle name, uint32_t* duplicate) {
    GenericRefObject* const root = RefObjFindIndex(first);
    if (!root)
        return kViErrorInvObject;
    LStrHandle numbered = nullptr;
    // For "DMM" with "DMM (1)" in use this builds "DMM (2)".
    if (MgErr err = VAppendSesnSuffix(name, VNextChildNumber(name), &numbered))
        return err;
    MgErr const err = RefObjFindOrAdd(numbered, duplicate, TypeOfKind(root->kind), false, false, nullptr);
    // Disposed of before the error check, so that both outcomes free it.
    DSDisposeHandle(reinterpret_cast<UHandle>(numbered));
    if (err)
        return err;
    // VDisposeSesnCore takes this count back when it finds the first refnum in the duplicate
    // record's parent field, which the callers of this function fill in.
    root->secondCount.fetch_add(1);
    if (GenericRefObject* const dup = RefObjFindIndex(*duplicate); dup && dup != root)
        dup->parent = root;
    return mgNoErr;
}

// The record of the refnum, made empty when there is none; under the lock.
VisaSessionRecord* RecordFor(uint32_t refnum, GenericRefObject const* obj) {
    if (VisaSessionRecord* rec = RecordOf(refnum))
        return rec;
    // The braces zero every field: a new record has no session, no flags and parent 0 until a
    // caller fills it.
    auto* const rec = new (std::nothrow) VisaSessionRecord{};
    if (!rec)
        return nullptr;
    rec->kind = obj->kind;
    Records()[refnum] = rec;
    return rec;
}

// What viOpen's session tells of itself: the remote flag and the GPIB board.
struct OpenedFacts {
    int32_t remote = 0;
    uint32_t flags = 0;
    ViStatus status = kViSuccess;
};

// Stops at the first query that fails and passes its status on; facts read before that are kept.
OpenedFacts ReadFacts(ViSession session) {
    OpenedFacts facts;
    char desc[kViDescSize] = {};
    ViStatus status = VisaCall(kViGetAttribute, session, ViAttr{kViAttrRsrcName}, static_cast<void*>(desc));
    if (status < 0) {
        facts.status = status;
        return facts;
    }
    // Ends the text even if the driver filled the whole buffer, since strlen runs over it next.
    desc[kViDescSize - 1] = 0;
    facts.remote = VIsRemoteRsrcName(desc, std::strlen(desc)) ? 1 : 0;
    if (!desc[0])
        return facts;
    uint16_t type = 0;
    status = VisaCall(kViGetAttribute, session, ViAttr{kViAttrIntfType}, static_cast<void*>(&type));
    if (status < 0) {
        facts.status = status;
        return facts;
    }
    if (type != kViIntfGpib && type != kViIntfGpibVxi)
        return facts;
    uint16_t board = 0;
    // A GPIB-VXI interface is reached through a GPIB board, so the board is its parent's number,
    // not its own.
    ViAttr const attr = type == kViIntfGpib ? kViAttrIntfNum : kViAttrIntfParentNum;
    status = VisaCall(kViGetAttribute, session, attr, static_cast<void*>(&board));
    // Board 3 gives flags 0x03000002: the GPIB flag below, the board in the top byte. The mask
    // keeps the low eight bits of the board number.
    if (status < 0)
        facts.status = status;
    else
        facts.flags = kVisaFlagGpib | (static_cast<uint32_t>(board & 0xFF) << 24);
    return facts;
}

MgErr DisposeSesnCallback(uint32_t refnum) {
    return VDisposeSesn(refnum);
}

}  // namespace

// The result points into *storage, which must therefore live as long as the pointer is used.
TDR const* VEntryType(DSTM const* map, int32_t entry, TDR* storage) {
    if (!map || entry < 0)
        return nullptr;
    *storage = DSTMEntryTD(map, entry);
    return storage;
}

MgErr VAppendSesnSuffix(LStrHandle name, int32_t n, LStrHandle* out) {
    std::string const text = VLStrText(name) + " (" + std::to_string(n) + ")";
    *out = nullptr;
    return LStrFromPtr(out, static_cast<int32_t>(text.size()), text.data());
}

// Needs the registry's lock. Marks the numbers in use, then takes the first gap from 1 up: with
// records "DMM", "DMM (1)" and "DMM (3)" holding sessions, 1 and 3 are marked and the answer is 2.
int32_t VNextChildNumber(LStrHandle name) {
    std::string const base = VLStrText(name);
    std::vector<bool> used;
    for (auto const& [refnum, rec] : Records()) {
        std::string const text = VLStrText(rec->name);
        size_t baseLength = 0;
        int32_t n = 0;
        // A number above the count of records is skipped, so that a name like "DMM (2000000000)"
        // does not blow up the vector. The answer stays the same: if one of k records has a number
        // above k, the other k - 1 cannot fill 1 to k.
        if (rec->session && RefObjFindIndex(refnum) && VParseDuplicateName(text.data(), text.size(), &baseLength, &n) &&
            VSameName(text.data(), baseLength, base.data(), base.size()) && n <= static_cast<int32_t>(Records().size())) {
            if (used.size() <= static_cast<size_t>(n))
                used.resize(static_cast<size_t>(n) + 1);
            used[static_cast<size_t>(n)] = true;
        }
    }
    int32_t n = 1;
    while (static_cast<size_t>(n) < used.size() && used[static_cast<size_t>(n)])
        ++n;
    return n;
}

ViStatus VFindSesnRecord(uint32_t refnum, TDR const* type, VisaSessionRecord** record, bool lock) {
    *record = nullptr;
    if (!refnum)
        return kViErrorInvObject;
    std::optional<RefObjLock> held;
    if (lock)
        held.emplace();
    ViStatus result = kViSuccess;
    if (!RefObjFindIndex(refnum)) {
        // This 1 does not reach the caller: the record stays null, which the last line turns into
        // kViErrorInvObject.
        result = 1;
    } else {
        VisaSessionRecord* rec = RecordOf(refnum);
        // Without a type nothing is opened and a record without a session is returned as it is,
        // which is why VFindOpenSesnRecord and VisaClose test the session themselves.
        if ((!rec || !rec->session) && type) {
            if (type->IsIVIRef()) {
                result = 1;
                rec = nullptr;
            } else {
                // The lock is owner-recursive: if it were kept here, the release inside
                // VisaOpenCore would not free the registry during the driver call.
                held.reset();
                uint32_t opened = 0;
                result = VisaOpenCore(refnum, kVisaImplicitAccessMode, 0, type, &opened, 0, true);
                if (result == kViWarnConfigNotLoaded)
                    result = kViSuccess;
                if (lock)
                    held.emplace();
                // The record is looked up anew, as the open may have made it and other threads may
                // have changed the map while the lock was off.
                rec = result >= 0 && RefObjFindIndex(refnum) ? RecordOf(refnum) : nullptr;
            }
        }
        *record = rec;
    }
    if (result < 0)
        return result;
    return *record ? result : kViErrorInvObject;
}

ViStatus VFindEntrySesnRecord(uint32_t refnum, DSTM const* map, int32_t entry, VisaSessionRecord** record, bool lock) {
    TDR storage;
    return VFindSesnRecord(refnum, VEntryType(map, entry, &storage), record, lock);
}

ViStatus VFindOpenSesnRecord(uint32_t refnum, VisaSessionRecord** record) {
    ViStatus const found = VFindSesnRecord(refnum, nullptr, record, false);
    if (found < 0)
        return found;
    if (!(*record)->session) {
        *record = nullptr;
        return kViErrorInvObject;
    }
    return found;
}

ViStatus VGetSesn(uint32_t refnum, TDR const* type, ViSession* session) {
    *session = 0;
    VisaSessionRecord* rec = nullptr;
    ViStatus const status = VFindSesnRecord(refnum, type, &rec, true);
    if (status < 0)
        return status;
    // The first lookup released its lock on return, so its record may have been freed by now. Only
    // the record found under this lock is read.
    RefObjLock const lock;
    rec = RefObjFindIndex(refnum) ? RecordOf(refnum) : nullptr;
    if (!rec)
        return kViErrorInvObject;
    *session = rec->session;
    return status;
}

// With duplicate 0 an open session is reused. A positive value makes a numbered duplicate of the
// resource's first refnum, a negative one of the refnum given. In both cases, if that refnum holds
// no session, the new session goes to it and no duplicate is made.
ViStatus VisaOpenCore(uint32_t refnum, ViAccessMode mode, uint32_t timeout, TDR const*, uint32_t* refnumOut,
                      int32_t duplicate, bool lock) {
    if (ViStatus const status = VisaEnsureLoaded())
        return status;
    if (!refnum || !refnumOut)
        return mgArgErr;
    std::optional<RefObjLock> held;
    if (lock)
        held.emplace();
    GenericRefObject* obj = RefObjFindIndex(refnum);
    if (!obj)
        return mgArgErr;
    if (!LHStrLen(obj->name))
        return kViErrorInvRsrcName;
    VisaSessionRecord const* rec = RecordOf(refnum);
    bool const open = rec && rec->session;
    if (!duplicate && open) {
        *refnumOut = refnum;
        return kViSuccess;
    }
    uint32_t target = refnum;
    // A duplicate of "DMM (1)" starts from "DMM", so the result is "DMM (2)" and not "DMM (1)
    // (1)".
    if (duplicate > 0 && open && rec->parent) {
        target = rec->parent;
        obj = RefObjFindIndex(target);
        if (!obj || !LHStrLen(obj->name))
            return kViErrorInvRsrcName;
    }
    // The object can be renamed or removed while the lock is off, so the driver call works on a
    // private copy of its name.
    LStrHandle const name = CopyName(obj->name);
    if (!name)
        return mFullErr;
    std::string const text = VLStrText(name);
    // The driver call can block: the registry stays free meanwhile.
    if (lock)
        held.reset();
    ViSession session = 0;
    ViStatus status = VisaCall(kViOpen, gDefaultRMSesn.load(), text.c_str(), mode, timeout, &session);
    OpenedFacts facts;
    if (status >= 0)
        facts = ReadFacts(session);
    if (lock)
        held.emplace();
    if (status >= 0) {
        // The refnum may have vanished or been opened during the driver call, so nothing read
        // before it is relied on here.
        VisaSessionRecord const* now = RefObjFindIndex(target) ? RecordOf(target) : nullptr;
        uint32_t out = target;
        MgErr err = RefObjFindIndex(target) ? mgNoErr : kViErrorInvObject;
        if (!err && now && now->session && !duplicate) {
            // Opened meanwhile by another caller: theirs is the answer.
            VisaCall(kViClose, session);
            *refnumOut = target;
            DSDisposeHandle(reinterpret_cast<UHandle>(name));
            return kViSuccess;
        }
        if (!err && duplicate && now && now->session)
            err = MakeDuplicate(target, name, &out);
        // With a null type the session is filed under the refnum already in out, be it the target
        // or its new duplicate.
        if (!err)
            err = VNewSesnCore(nullptr, session, &out, nullptr, false);
        if (err) {
            // No record holds this session, so it has to be closed here or nothing could reach it
            // again.
            VisaCall(kViClose, session);
            status = err;
        } else {
            VisaSessionRecord* const made = RecordOf(out);
            LStrHandle recorded = nullptr;
            // The record takes the object's name, numbered for a duplicate, because
            // VNextChildNumber reads the numbers in use from the records.
            if (GenericRefObject const* o = RefObjFindIndex(out))
                recorded = CopyName(o->name);
            DSDisposeHandle(reinterpret_cast<UHandle>(made->name));
            made->name = recorded;
            made->remote = facts.remote;
            made->flags |= facts.flags;
            if (out != target)
                made->parent = target;
            *refnumOut = out;
            // An error from reading the facts becomes the result, although the session is recorded
            // and *refnumOut is set by then.
            if (facts.status < 0)
                status = facts.status;
        }
    }
    DSDisposeHandle(reinterpret_cast<UHandle>(name));
    return status;
}

// Has two ways in. With a type, *refnum is output only and the name finds or makes the object;
// without one, *refnum must already name a listed object. Callers that hold the lock pass lock as
// false.
ViStatus VNewSesnCore(LStrHandle name, ViSession session, uint32_t* refnum, TDR const* type, bool lock) {
    // Cleared before the arguments are checked, so a call with a type that fails leaves 0 behind.
    if (refnum && type)
        *refnum = 0;
    if (!refnum || (!type && !*refnum) || !session)
        return mgArgErr;
    std::optional<RefObjLock> held;
    if (lock)
        held.emplace();
    uint32_t target = *refnum;
    if (type) {
        if (MgErr err = RefObjFindOrAdd(name, &target, *type, false, false, nullptr))
            return err;
        VisaSessionRecord const* const rec = RecordOf(target);
        GenericRefObject const* const obj = RefObjFindIndex(target);
        if (rec && rec->session) {
            // An IVI session registered again, by either of its two session words, keeps its
            // refnum. Any other session arriving at an occupied refnum gets a numbered duplicate.
            if (obj && obj->kind == kRefObjIVIKind && (rec->session == session || rec->specificSession == session)) {
                *refnum = target;
                return kViSuccess;
            }
            uint32_t const first = target;
            if (MgErr err = MakeDuplicate(first, name, &target))
                return err;
            if (VisaSessionRecord* const dup = RecordFor(target, RefObjFindIndex(target)))
                dup->parent = first;
        }
    }
    GenericRefObject const* const obj = RefObjFindIndex(target);
    if (!obj)
        return mgArgErr;
    VisaSessionRecord* const rec = RecordFor(target, obj);
    if (!rec)
        return kViErrorInvObject;
    rec->session = session;
    // A mapping belongs to the session it was made with, so none is carried over to the new one.
    rec->mappedAddress = nullptr;
    // The registry holds the session word as well; disposing of the record sets it back to 0.
    RefObjSetSession(target, session);
    MarkChanged(obj->kind);
    if (name) {
        DSDisposeHandle(reinterpret_cast<UHandle>(rec->name));
        rec->name = CopyName(name);
    }
    *refnum = target;
    return kViSuccess;
}

// Forgets the session but makes no viClose call; VisaClose does that with the session word it
// saved. The refnum's object stays listed, without a session.
ViStatus VDisposeSesnCore(uint32_t refnum, bool lock) {
    // Declared first: a driver's libraries unload after the lock is released.
    std::shared_ptr<IviDriver> driver;
    std::optional<RefObjLock> held;
    if (lock)
        held.emplace();
    GenericRefObject* const obj = RefObjFindIndex(refnum);
    VisaSessionRecord* const rec = obj ? RecordOf(refnum) : nullptr;
    if (!rec)
        return kViErrorInvObject;
    if (rec->parent) {
        // The first refnum may be gone already, and its count is kept from falling below 0.
        if (GenericRefObject* const parent = RefObjFindIndex(rec->parent); parent && parent->secondCount.load() > 0)
            parent->secondCount.fetch_sub(1);
    }
    obj->parent = nullptr;
    driver = std::move(rec->iviDriver);
    // The entry leaves the map before the record is freed, so the map never holds a dangling
    // pointer here.
    Records().erase(refnum);
    FreeRecord(rec);
    RefObjSetSession(refnum, 0);
    MarkChanged(obj->kind);
    return kViSuccess;
}

void VCloseAllSessions() {
    RefObjLock const lock;
    for (auto const& [refnum, rec] : Records()) {
        // IVI records are freed too, but their sessions are not closed through viClose here.
        if (rec->session && rec->kind == kRefObjVisaKind)
            VisaCall(kViClose, rec->session);
        if (RefObjFindIndex(refnum))
            RefObjSetSession(refnum, 0);
        FreeRecord(rec);
    }
    // Cleared only after the loop, as erasing entries inside it would invalidate the iteration.
    Records().clear();
    VDropJobs(0);
}

VisaSessionRecord* VRecordOf(uint32_t refnum) {
    return RefObjFindIndex(refnum) ? RecordOf(refnum) : nullptr;
}

VisaSessionRecord* VRecordFor(uint32_t refnum) {
    GenericRefObject const* const obj = RefObjFindIndex(refnum);
    return obj ? RecordFor(refnum, obj) : nullptr;
}

bool VIsLiveSession(uint32_t refnum) {
    RefObjLock const lock;
    VisaSessionRecord const* const rec = RefObjFindIndex(refnum) ? RecordOf(refnum) : nullptr;
    return rec && (rec->session || rec->specificSession);
}

ViStatus SesnToCookieCore(ViSession session, TDR const& type, uint32_t* refnum, int32_t reg) {
    if (!refnum || !(type.IsVisaRef() || type.IsIVIRef()))
        return mgArgErr;
    RefObjLock const lock;
    // The map is ordered by refnum, so the lowest one wins when several records hold the session.
    for (auto const& [r, rec] : Records()) {
        if ((rec->session == session || rec->specificSession == session) && RefObjFindIndex(r)) {
            *refnum = r;
            return kViSuccess;
        }
    }
    LStrHandle name = nullptr;
    LStrHandle temp = nullptr;
    LStrFromPtr(&temp, 4, "temp");
    // The counter only goes up, so the first names are "temp (0)" and "temp (1)", and a disposed
    // one is not handed out again.
    MgErr err = VAppendSesnSuffix(temp, s_tempCounter.fetch_add(1), &name);
    DSDisposeHandle(reinterpret_cast<UHandle>(temp));
    uint32_t made = 0;
    if (!err)
        err = RefObjFindOrAdd(name, &made, type, false, false, nullptr);
    if (!err)
        err = VNewSesnCore(name, session, &made, nullptr, false);
    DSDisposeHandle(reinterpret_cast<UHandle>(name));
    if (err)
        return err;
    *refnum = made;
    // The cleanup runs VDisposeSesn, which drops the record without a viClose call.
    if (reg)
        RTSetCleanupProc(DisposeSesnCallback, made, 2);
    return kViSuccess;
}

extern "C" {

ViStatus VisaOpen(uint32_t refnum, ViAccessMode mode, uint32_t timeout, DSTM const* map, int32_t entry,
                  uint32_t* refnumOut, int32_t duplicate) {
    TDR storage;
    return VisaOpenCore(refnum, mode, timeout, VEntryType(map, entry, &storage), refnumOut, duplicate, true);
}

// A refnum without a session gives the warning kViWarnNullObject, not an error, so closing twice
// does no harm to the caller's error chain.
ViStatus VisaClose(uint32_t refnum) {
    if (ViStatus const status = VisaEnsureLoaded())
        return status;
    ViSession session = 0;
    bool eventContext = false;
    {
        RefObjLock const lock;
        VisaSessionRecord* rec = nullptr;
        if (VFindSesnRecord(refnum, nullptr, &rec, false) < 0 || !rec->session)
            return kViWarnNullObject;
        // Saved first, because the dispose below frees the record.
        session = rec->session;
        eventContext = (rec->flags & kVisaFlagEventContext) != 0;
        VDisposeSesnCore(refnum, false);
        if (eventContext)
            RefObjRemove(refnum);
    }
    // Called with this function's lock released, since the driver can block. The record is gone by
    // now, so no other thread can pick up the session while it closes.
    ViStatus const status = VisaCall(kViClose, session);
    VDropJobs(session);
    return status;
}

ViStatus VNewSesn(LStrHandle name, ViSession session, uint32_t* refnumOut, DSTM const* map, int32_t entry) {
    TDR storage;
    TDR const* type = VEntryType(map, entry, &storage);
    TDR const visa = TDRVisaRefnum();
    // A missing entry type stands for a VISA refnum, so this call always goes by name.
    return VNewSesnCore(name, session, refnumOut, type ? type : &visa, true);
}

ViStatus VDisposeSesn(uint32_t refnum) {
    return VDisposeSesnCore(refnum, true);
}

ViStatus VCookieToSesn(uint32_t refnum, ViSession* session) {
    if (session)
        *session = 0;
    // Refnum 0 is no error as long as there is somewhere to store the session, which is then 0.
    if (!refnum)
        return session ? mgNoErr : mgArgErr;
    if (!session)
        return mgArgErr;
    RefObjLock const lock;
    GenericRefObject const* const obj = RefObjFindIndex(refnum);
    // User-defined refnums have their sessions in the generic store, not in the records here.
    if (obj && obj->kind == kRefObjUserKind) {
        int32_t found = 0;
        return GMCookieToSesn(refnum, session, &found);
    }
    VisaSessionRecord* rec = nullptr;
    // Success implies that obj is not null, as both lookups run under the same lock. An IVI record
    // with useSpecific set then answers with its specific session.
    ViStatus const status = VFindSesnRecord(refnum, nullptr, &rec, false);
    if (status < 0)
        return status;
    *session = obj->kind == kRefObjIVIKind && rec->useSpecific ? rec->specificSession : rec->session;
    return status;
}

ViStatus SesnToCookieDSTM(ViSession session, DSTM const* map, int32_t entry, uint32_t* refnumOut) {
    return SesnToCookieCore(session, DSTMEntryTD(map, entry), refnumOut, 1);
}

// Asks for a record, not a session: a record just made by VRecordFor gives 1 here, while
// VIsLiveSession says false.
int32_t VIsSesnOpen(uint32_t refnum) {
    RefObjLock const lock;
    return RefObjFindIndex(refnum) && RecordOf(refnum) ? 1 : 0;
}

MgErr VGetAllOpenSessions(UHandle list) {
    if (!list)
        return mgArgErr;
    RefObjLock const lock;
    std::vector<uint32_t> open;
    for (auto const& [refnum, rec] : Records())
        if (rec->session && RefObjFindIndex(refnum))
            open.push_back(refnum);
    // Two open refnums take 4 + 2 * 4 = 12 bytes; none leaves 4 bytes with a count of 0.
    uint32_t const size = static_cast<uint32_t>(sizeof(int32_t) + open.size() * sizeof(uint32_t));
    if (MgErr err = DSSetHandleSize(list, size))
        return err;
    // Dereferenced only after the resize, which can move the handle's block.
    auto* const words = reinterpret_cast<uint32_t*>(*list);
    words[0] = static_cast<uint32_t>(open.size());
    for (size_t i = 0; i < open.size(); ++i)
        words[i + 1] = open[i];
    return mgNoErr;
}

}  // extern "C"
