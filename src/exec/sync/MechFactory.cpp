/*
 * Turns refnums into shared queue and notifier units and runs inserts, fetches, flushes and status
 * queries on them under the unit's lock. A jar maps each refnum to its unit, and a name map lists
 * the refnums of each named unit. Operations on a refnum go through LockedUnit, which uses the
 * thread's cached unit or asks the jar. Locks taken here nest in one order: names, then the unit,
 * then the jar or the sequence lock. A unit lives until its last use reference goes, so it can
 * outlast its refnums, marked destroyed.
 */
#include "exec/sync/MechFactory.h"

#include <atomic>
#include <cstring>
#include <memory>
#include <utility>

#include "exec/dataspace/CleanupTable.h"
#include "exec/sched/LockRank.h"
#include "manager/format/ZBExcept.h"
#include "manager/report/DebugStream.h"
#include "manager/text/StringLStr.h"
#include "manager/time/TimeManager.h"

static const char _rcsid_[] = "";

// InitQueuesAndNotifiers sets these three together or leaves all of them null.
MechFactory* g_QMF = nullptr;
MechFactory* g_NMF = nullptr;
uint32_t* g_NotifierSequenceCounter = nullptr;

namespace {

constexpr char kModule[] = "execsupp/MechFactory";
constexpr char kWrapModule[] = "execsupp/MechFactoryCWrap";
constexpr int32_t kDefaultSlots = 16;

ThMutex NewLock(char const* name, char const* detail, char const* source, int line) {
    ThMutex m = nullptr;
    if (MgErr err = ThMutexCreate(&m, name))
        throw ZBExcept(err, detail, source, line);
    return m;
}

MgErr CopyName(LStrHandle from, LStrHandle* to) {
    if (from && *from)
        return LStrFromPtr(to, (*from)->cnt, (*from)->str);
    return LStrFromPtr(to, 0, "");
}

void FreeName(LStrHandle* name) {
    if (name && *name) {
        DSDisposeHandle(reinterpret_cast<UHandle>(*name));
        *name = nullptr;
    }
}

// The unit each thread last reached through a refnum of each factory, with
// a use reference of its own: an operation on the same refnum again needs
// neither the jar's lock nor a use count of its own. The entry holds while
// the unit lives and has disposed of none of its refnums since.
struct UnitCacheEntry {
    MechFactory const* factory = nullptr;
    MagicCookie_t refnum = 0;
    MechUnit* unit = nullptr;
    // The unit's refnumsGone when the entry was made. Disposing of another refnum of the same unit
    // also makes it differ; the refnum is then looked up afresh.
    uint32_t refnumsGone = 0;
};

struct UnitCache {
    UnitCacheEntry entries[2];  // queues, notifiers
    void Drop() {
        for (UnitCacheEntry& e : entries) {
            MechFactory::ReleaseUnit(&e.unit);
            e = UnitCacheEntry{};
        }
    }
    ~UnitCache() { Drop(); }
};

thread_local UnitCache tUnitCache;

}  // namespace

// A unit fetched through a refnum and locked for one operation; err is why
// not (1: no unit or destroyed; the factory's context error).
class MechFactory::LockedUnit {
public:
    // Fetches and locks the unit. One cache entry per factory kind lets a thread alternate between
    // a queue and a notifier without evicting either.
    LockedUnit(MechFactory* factory, MagicCookie_t refnum, ZBContext* context, char const* operation) {
        UnitCacheEntry& cached = tUnitCache.entries[factory->IsNotifier() ? 1 : 0];
        if (cached.unit && cached.factory == factory && cached.refnum == refnum) {
            // The entry's own use reference keeps the unit alive while this thread waits for the
            // lock; whether the entry still holds is judged once the lock is held.
            RankedAcquire(cached.unit->lock, LockRank::kMechUnit);
            if (!cached.unit->destroyed && cached.unit->refnumsGone.load() == cached.refnumsGone) {
                unit = cached.unit;
                m_pinned = true;
                Check(factory, context, operation);
                return;
            }
            RankedRelease(cached.unit->lock);
            m_displaced = std::exchange(cached, UnitCacheEntry{}).unit;
        }
        uint32_t gone = 0;
        if (factory->FetchUnit(refnum, &unit, &gone)) {
            err = mgArgErr;
            return;
        }
        RankedAcquire(unit->lock, LockRank::kMechUnit);
        // The member unit stays set on this path, so the destructor gives back the lock and the
        // reference.
        if (unit->destroyed) {
            err = mgArgErr;
            return;
        }
        // The entry's old unit goes once this one's lock is given back.
        if (cached.unit)
            m_displaced = cached.unit;
        // The second reference is the cache's: the one from FetchUnit ends with this object, the
        // other stays until the entry is replaced or dropped.
        unit->useCount.fetch_add(1);
        cached = UnitCacheEntry{factory, refnum, unit, gone};
        Check(factory, context, operation);
    }
    ~LockedUnit() {
        if (unit) {
            // Unlocked before the reference goes, because the last reference deletes the unit the
            // lock belongs to.
            RankedRelease(unit->lock);
            if (!m_pinned)
                ReleaseUnit(&unit);
        }
        ReleaseUnit(&m_displaced);
    }
    LockedUnit(LockedUnit const&) = delete;
    LockedUnit& operator=(LockedUnit const&) = delete;

    // Non-null after construction means the lock is held, even when err is set.
    MechUnit* unit = nullptr;
    MgErr err = mgNoErr;

private:
    void Check(MechFactory* factory, ZBContext* context, char const* operation) {
        if (!context && operation)
            DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "NULL context in MechFactory::" << operation;
        if (context != unit->context && context)
            err = factory->GetCtxtError();
    }

    bool m_pinned = false;  // the unit is the cache's, with its reference
    MechUnit* m_displaced = nullptr;
};

// Stamp 0 stands for none yet: 5 is newer than 0, but 0 is not newer than 5.
bool StampNewer(uint32_t a, uint32_t b) {
    return a != 0 && (b == 0 || MillisecCmp(a, b) > 0);
}

bool MechFactory::NameKey::operator<(NameKey const& o) const {
    // Compared as integers, since < on pointers to unrelated objects has no specified result. The
    // context comes first, so equal names in two contexts are different keys.
    auto const a = reinterpret_cast<uintptr_t>(context), b = reinterpret_cast<uintptr_t>(o.context);
    if (a != b)
        return a < b;
    return name < o.name;
}

MechFactory::NameKey MechFactory::KeyOf(ZBContext* context, LStrHandle name) {
    NameKey key{context, {}};
    if (name && *name && (*name)->cnt > 0)
        key.name.assign(reinterpret_cast<char const*>((*name)->str), static_cast<size_t>((*name)->cnt));
    return key;
}

MechFactory::MechFactory(uint32_t* sequenceCounter) : m_counter(sequenceCounter) {
    if (MgErr err = m_jar.Create())
        throw ZBExcept(err, "Failed create main jar1 in MechFactory.cpp", kWrapModule, 1017);
    // The destructor does not run for a constructor that throws, so what was created is undone
    // here.
    try {
        m_nameLock = NewLock("MechFactory names", "Failed mutex create in constructor in MechFactory.cpp",
                             kWrapModule, 1019);
        m_jarLock = NewLock("MechFactory jar", "Failed mutex create jarLid in constructor in MechFactory.cpp",
                            kWrapModule, 1021);
    } catch (...) {
        ThMutexDestroy(m_nameLock);
        m_jar.Dispose();
        throw;
    }
}

MechFactory::~MechFactory() {
    // Refnums returns a copy, so the jar may shrink while the loop releases, and its lock is free
    // for ReleaseMech to take.
    for (MagicCookie_t const refnum : Refnums())
        ReleaseRefnum(refnum);
    m_jar.Dispose();
    {
        RankedLock lock(m_nameLock, LockRank::kMechNameMap);
        m_names.clear();
    }
    ThMutexDestroy(m_nameLock);
    ThMutexDestroy(m_jarLock);
    m_counter = nullptr;
}

MechUnit* MechFactory::BuildMechType(ZBContext*, LStrHandle const*, int32_t, int32_t, TDR const&, int32_t) {
    return nullptr;
}

MechUnit* QueueMechFactory::BuildMechType(ZBContext* context, LStrHandle const* name, int32_t initialSlots,
                                          int32_t maximum, TDR const& type, int32_t lossy) {
    return new QueueUnit(context, name, initialSlots, maximum, type, lossy);
}

NotifierMechFactory::NotifierMechFactory(uint32_t* sequenceCounter) : MechFactory(sequenceCounter) {
    m_sequenceLock = NewLock("mIGetToWakeSleepingWaitNodesMutex", "Failed to create mIGetToWakeSleepingWaitNodesMutex",
                             kModule, 102);
    try {
        m_multiLock = NewLock("mIGetToAcquireUnitsMutex", "Failed to create mIGetToAcquireUnitsMutex", kModule, 103);
    } catch (...) {
        ThMutexDestroy(m_sequenceLock);
        throw;
    }
}

NotifierMechFactory::~NotifierMechFactory() {
    ThMutexDestroy(m_sequenceLock);
    ThMutexDestroy(m_multiLock);
    m_sequenceLock = m_multiLock = nullptr;
}

MechUnit* NotifierMechFactory::BuildMechType(ZBContext* context, LStrHandle const* name, int32_t initialSlots,
                                             int32_t maximum, TDR const& type, int32_t lossy) {
    return new NotifierUnit(context, name, initialSlots, maximum, type, lossy);
}

std::vector<MagicCookie_t> MechFactory::Refnums() const {
    CookieArray cookies;
    {
        RankedLock lock(m_jarLock, LockRank::kMechUnitJar);
        m_jar.GetCookies(cookies);
    }
    std::vector<MagicCookie_t> out;
    for (int32_t i = 0; i < cookies.Size(); ++i)
        out.push_back(cookies[i]);
    return out;
}

MgErr MechFactory::FetchUnit(MagicCookie_t refnum, MechUnit** unit, uint32_t* refnumsGone) {
    RankedLock lock(m_jarLock, LockRank::kMechUnitJar);
    MechUnit* found = nullptr;
    if (!refnum || m_jar.GetCookieInfo(refnum, &found) || !found)
        return mgArgErr;
    // Counted while the jar's lock is held, so a release on another thread cannot delete the unit
    // between lookup and count. The caller owes a ReleaseUnit.
    found->useCount.fetch_add(1);
    if (refnumsGone)
        *refnumsGone = found->refnumsGone.load();
    *unit = found;
    return mgNoErr;
}

void MechFactory::ReleaseUnit(MechUnit** unit) {
    if (!*unit)
        return;
    // The last reference deletes the unit; its lists wake what is still parked.
    if ((*unit)->useCount.fetch_sub(1) == 1)
        delete *unit;
    *unit = nullptr;
}

uint32_t MechFactory::NextStamp() {
    std::atomic_ref<uint32_t> counter(*m_counter);
    // fetch_add gives the old value, so a counter at 1 yields stamp 2. After 0xFFFFFFFF the sum
    // wraps to 0, which StampNewer reads as no stamp, so it is skipped.
    uint32_t stamp = counter.fetch_add(1) + 1;
    while (stamp == 0)
        stamp = counter.fetch_add(1) + 1;
    return stamp;
}

MgErr MechFactory::ObtainMech(ZBContext* context, LStrHandle const* name, TDR const& type, bool create,
                              uint8_t* created, MagicCookie_t* refnum, RTCleanupProc release, int32_t maximum,
                              int32_t lossy) {
    if (created)
        *created = 0;
    *refnum = 0;
    MgErr err = mgNoErr;
    MagicCookie_t issued = 0;
    {
        // Held across lookup and creation, so two callers asking for one new name cannot both
        // create a unit.
        RankedLock names(m_nameLock, LockRank::kMechNameMap);
        NameKey const key = KeyOf(context, name ? *name : nullptr);
        // An empty name finds nothing, so with create set it yields a new unnamed unit.
        auto const entry = key.name.empty() ? m_names.end() : m_names.find(key);
        if (entry != m_names.end() && !entry->second.empty()) {
            MechUnit* unit = nullptr;
            if ((err = FetchUnit(entry->second.front(), &unit)))
                return err;
            {
                RankedLock unitLock(unit->lock, LockRank::kMechUnit);
                RankedLock jar(m_jarLock, LockRank::kMechUnitJar);
                if (unit->destroyed)
                    err = mgArgErr;
                else if (type.CmpTD(unit->buffer.Type(), 0) != 0)
                    err = kMechTypeMismatch;
                else if (!(issued = m_jar.NewCookie(unit)))
                    err = mFullErr;
                else {
                    ++unit->refnumCount;
                    entry->second.push_back(issued);
                }
            }
            ReleaseUnit(&unit);
        } else if (!create) {
            err = kMechNoSuchName;
        } else {
            // A maximum of 5 asks for 5 slots at once; without a maximum the unit starts with 16
            // and can grow.
            int32_t const slots = maximum >= 1 ? maximum : kDefaultSlots;
            std::unique_ptr<MechUnit> unit(BuildMechType(context, name, slots, maximum, type, lossy));
            if (!unit)
                return mFullErr;
            {
                RankedLock jar(m_jarLock, LockRank::kMechUnitJar);
                issued = m_jar.NewCookie(unit.get());
            }
            if (!issued)
                throw ZBExcept(mFullErr, "Failed create cookie1 in MechFactory.cpp", kWrapModule, 1199);
            // operator[] makes the entry when it is missing and reuses one whose list ran empty.
            if (unit->name)
                m_names[KeyOf(context, unit->name)].insert(m_names[KeyOf(context, unit->name)].begin(), issued);
            // From now on the refnums hold the unit, and the ReleaseMech that drops the last of
            // them lets go of it.
            unit.release();
            if (created)
                *created = 1;
        }
    }
    if (err)
        return err;
    *refnum = issued;
    if (release)
        RTSetCleanupProc(release, issued, kCleanupOutermostDS);
    return mgNoErr;
}

MgErr MechFactory::ReleaseMech(ZBContext* context, MagicCookie_t refnum, bool force, TDR const& type, void* output,
                               LStrHandle* nameOut, RTCleanupProc release) {
    // Held to the end, so ObtainMech cannot add a refnum to a unit that is being retired.
    RankedLock names(m_nameLock, LockRank::kMechNameMap);
    MechUnit* unit = nullptr;
    {
        RankedLock jar(m_jarLock, LockRank::kMechUnitJar);
        if (!refnum || m_jar.GetCookieInfo(refnum, &unit) || !unit)
            return mgArgErr;
        if (context && context != unit->context)
            return GetCtxtError();
        // Before the cookie goes, so that no cached entry outlives it.
        unit->refnumsGone.fetch_add(1);
        m_jar.DisposeCookie(refnum);
        if (unit->name) {
            auto const entry = m_names.find(KeyOf(unit->context, unit->name));
            if (entry == m_names.end()) {
                DebugStream(kModule, __LINE__, _rcsid_, kDWarn)
                    << "Name not inserted into map correctly. Linked to wrong copy of nameHP in buildmech?";
            } else if (force) {
                // The decrement below makes this -1, which is why the test for the last refnum is
                // <= 0.
                unit->refnumCount = 0;
                std::vector<MagicCookie_t>& list = entry->second;
                while (!list.empty()) {
                    m_jar.DisposeCookie(list.back());
                    list.pop_back();
                }
            } else {
                std::erase(entry->second, refnum);
            }
        } else if (force) {
            unit->refnumCount = 0;
        }
    }
    MgErr outErr = mgNoErr, nameErr = mgNoErr;
    bool last = false;
    {
        // Taken after the jar's lock is given back, because ObtainMech nests them the other way,
        // unit then jar. Meanwhile the name lock keeps another ReleaseMech from retiring the unit.
        RankedLock unitLock(unit->lock, LockRank::kMechUnit);
        if (release)
            RTSetCleanupProc(release, refnum, kCleanupRemove);
        if (nameOut)
            nameErr = CopyName(unit->name, nameOut);
        --unit->refnumCount;
        last = unit->refnumCount <= 0;
        if (!last) {
            if (output)
                outErr = unit->GetAll(type, output, 1);
        } else {
            if (unit->name)
                m_names.erase(KeyOf(unit->context, unit->name));
            outErr = unit->GetAll(type, output, 0);
            // A thread that fetched the unit earlier and is waiting for its lock finds this flag
            // in LockedUnit and gets mgArgErr.
            unit->destroyed = 1;
            unit->writers.SetReleasedRefnum(refnum);
            unit->readers.SetReleasedRefnum(refnum);
        }
        unit->writers.WakeAll(1, refnum, !last);
        RankedLock sequence(SequenceLock(), LockRank::kNotifierSequence);
        unit->readers.WakeAll(1, refnum, !last);
    }
    // Outside the unit's lock, since this may delete the unit. Threads with a use reference,
    // cached ones included, put the deletion off.
    if (last)
        ReleaseUnit(&unit);
    return outErr ? outErr : nameErr;
}

MgErr MechFactory::ReleaseRefnum(MagicCookie_t refnum) {
    return ReleaseMech(nullptr, refnum, false, TDR(), nullptr, nullptr, nullptr);
}

// The caller holds the unit's lock. Parked readers are offered the datum first; if none takes it,
// it goes into the buffer, which may answer kMechBufferFull.
MgErr MechFactory::InsertLocked(MechUnit* unit, MagicCookie_t refnum, int32_t mode, void* data) {
    uint32_t stamp = 0;
    int32_t taken = 0;
    {
        // One lock spans drawing the stamp and delivering, so notifier stamps reach readers in the
        // order they were drawn.
        RankedLock sequence(SequenceLock(), LockRank::kNotifierSequence);
        stamp = IsNotifier() ? NextStamp() : static_cast<uint32_t>(mode);
        unit->lastStamp = stamp;
        taken = unit->readers.DeliverToReaders(unit->buffer.Type(), data, stamp, refnum);
    }
    // For a queue the stamp is the mode: 2 appends at the back, other values go to the front.
    return taken ? mgNoErr : unit->buffer.Insert(data, stamp == 2);
}

MgErr MechFactory::InsertMech(ZBContext* context, MagicCookie_t refnum, int32_t mode, void* data,
                              RelaunchData* record) {
    // Cleared before any return, so a failure does not leave the 1 of an earlier wait.
    if (record)
        record->mustWait = 0;
    LockedUnit u(this, refnum, context, "InsertMech");
    if (u.err)
        return u.err;
    MechUnit* const unit = u.unit;
    if (!data)
        return unit->buffer.Insert(nullptr, true);
    MgErr const err = InsertLocked(unit, refnum, mode, data);
    if (err != kMechBufferFull)
        return err;
    if (!record) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn)
            << "No rdata implies Notifier. Notifier should never return bufferFull!";
        return mgNoErr;
    }
    record->mustWait = 1;
    record->claimed = 0;
    // Listed under the same lock that found the buffer full, so a fetch cannot make room unnoticed
    // in between. The mgNoErr that follows means parked, not inserted; mustWait tells the two
    // apart.
    unit->writers.Add(record);
    return mgNoErr;
}

// The attempt without parking: a full buffer or an unreachable unit leaves done false with
// mgNoErr, and InsertMech can then park or report the error.
MgErr MechFactory::InsertNow(ZBContext* context, MagicCookie_t refnum, int32_t mode, void* data, bool* done) {
    *done = false;
    if (IsNotifier() || !data)
        return mgNoErr;
    LockedUnit u(this, refnum, context, "InsertMech");
    if (u.err)
        return mgNoErr;
    MgErr const err = InsertLocked(u.unit, refnum, mode, data);
    *done = err != kMechBufferFull;
    return *done ? err : mgNoErr;
}

// An empty queue or a unit error leaves done false, so FetchTop can repeat the request and park or
// report.
MgErr MechFactory::FetchNow(ZBContext* context, MagicCookie_t refnum, void* destination, int32_t copy, bool* done) {
    *done = false;
    if (IsNotifier())
        return mgNoErr;
    LockedUnit u(this, refnum, context, "FetchTopSECURE");
    if (u.err || u.unit->buffer.Count() <= 0)
        return mgNoErr;
    *done = true;
    MgErr const err = u.unit->buffer.Remove(destination, copy);
    u.unit->writers.WakeFirstWriter(refnum);
    return err;
}

MgErr MechFactory::FetchTop(ZBContext* context, MagicCookie_t refnum, void* destination, RelaunchData* record,
                            int32_t ignore, uint32_t* sequence) {
    if (!record) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "RelaunchData cannot be NULL";
        return mgArgErr;
    }
    record->mustWait = 0;
    LockedUnit u(this, refnum, context, "FetchTopSECURE");
    if (u.err)
        return u.err;
    return FetchTopSECURE(u.unit, refnum, destination, record, ignore, sequence);
}

// The caller holds the unit's lock. The return is mgNoErr both for a fetched element and for a
// parked record, and record->mustWait separates them.
MgErr MechFactory::FetchTopSECURE(MechUnit* unit, MagicCookie_t refnum, void* destination, RelaunchData* record,
                                  int32_t ignore, uint32_t* sequence) {
    bool wait = ignore != 0;
    // With lastStamp 7, a *sequence of 7 waits for the next notification and 6 takes the current
    // one.
    if (IsNotifier() && sequence && !StampNewer(unit->lastStamp, *sequence))
        wait = true;
    if (wait) {
        unit->readers.Add(record);
        record->mustWait = 1;
        // Records the stamp the caller is waiting past, so a later call accepts a newer one and
        // not this one.
        if (sequence)
            *sequence = unit->lastStamp;
        return mgNoErr;
    }
    record->mustWait = unit->buffer.Count() <= 0 ? 1 : 0;
    if (record->mustWait) {
        unit->readers.Add(record);
        return mgNoErr;
    }
    MgErr const err = unit->buffer.Remove(destination, record->copy);
    unit->writers.WakeFirstWriter(refnum);
    if (sequence)
        *sequence = unit->lastStamp;
    return err;
}

MgErr MechFactory::FlushMech(ZBContext* context, MagicCookie_t refnum, TDR const& type, void* output) {
    LockedUnit u(this, refnum, context, "FlushMech");
    if (u.err)
        return u.err;
    MgErr const err = u.unit->GetAll(type, output, 0);
    // The buffer was just emptied, so all parked writers are woken and not the first alone.
    u.unit->writers.WakeAll(0, refnum, false);
    return err;
}

MgErr MechFactory::GetStatusOfMech(ZBContext* context, MagicCookie_t refnum, LStrHandle* name, int32_t* readers,
                                   int32_t* writers, int32_t* count, int32_t* maximum, TDR const& type,
                                   void* output, int32_t all) {
    // Results gather in locals with the failure values preset, and are stored after the lock is
    // given back.
    int32_t r = 0, w = 0, c = 0, m = -1;
    MgErr err = mgNoErr;
    {
        LockedUnit u(this, refnum, context, "GetStatusOfMech");
        err = u.err;
        if (!err) {
            MechUnit* const unit = u.unit;
            if (name)
                err = CopyName(unit->name, name);
            r = unit->readers.Count();
            w = unit->writers.Count();
            c = unit->buffer.Count();
            m = unit->buffer.Maximum();
            if (!err && output)
                err = all ? unit->GetAll(type, output, 1) : type.ResetToDefaultData(output);
        }
    }
    if (err) {
        // An error found late, such as a failed copy, must not leave counts or a name behind.
        r = w = c = 0;
        m = -1;
        FreeName(name);
    }
    for (auto [out, value] : {std::pair{readers, r}, {writers, w}, {count, c}, {maximum, m}})
        if (out)
            *out = value;
    return err;
}

MgErr MechFactory::TimeOut(MagicCookie_t refnum, MagicCookie_t occurrence, bool readers) {
    // The two nulls skip the context check and the null-context warning.
    LockedUnit u(this, refnum, nullptr, nullptr);
    if (u.err)
        return u.err;
    (readers ? u.unit->readers : u.unit->writers).TimeOut(occurrence, refnum);
    return mgNoErr;
}

MgErr MechFactory::TimeOutReader(MagicCookie_t refnum, MagicCookie_t occurrence) {
    return TimeOut(refnum, occurrence, true);
}

MgErr MechFactory::TimeOutWriter(MagicCookie_t refnum, MagicCookie_t occurrence) {
    return TimeOut(refnum, occurrence, false);
}

MgErr MechFactory::WithdrawReader(MagicCookie_t refnum, MagicCookie_t occurrence) {
    LockedUnit u(this, refnum, nullptr, nullptr);
    // Tests the unit and not err, because a destroyed unit is still locked here and its list can
    // still hold the record.
    if (u.unit)
        u.unit->readers.Withdraw(occurrence);
    return u.err;
}

extern "C" MgErr InitQueuesAndNotifiers(void) {
    if (g_QMF || g_NMF || g_NotifierSequenceCounter) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "initializing twice???";
        return mgNoErr;
    }
    auto* const counter = new (std::nothrow) uint32_t(1);
    MechFactory* notifiers = nullptr;
    MechFactory* queues = nullptr;
    // nothrow turns a failed allocation into null, but a constructor can still throw ZBExcept. If
    // the queue factory does, notifiers is already set and gets deleted below.
    try {
        if (counter) {
            notifiers = new (std::nothrow) NotifierMechFactory(counter);
            queues = new (std::nothrow) QueueMechFactory();
        }
    } catch (ZBExcept const& e) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << e.what();
    }
    if (!counter || !notifiers || !queues) {
        // Deleting null does nothing, so one path serves each partial failure. The factories go
        // before the counter the notifier factory points at.
        delete queues;
        delete notifiers;
        delete counter;
        return mFullErr;
    }
    g_NotifierSequenceCounter = counter;
    g_NMF = notifiers;
    g_QMF = queues;
    return mgNoErr;
}

extern "C" void UninitQueuesAndNotifiers(void) {
    DebugStream(kModule, __LINE__, _rcsid_, kDPrintf) << "Queue And Notifier Uninit";
    // The calling thread's units go with the factories; an execution
    // thread's go when it ends.
    tUnitCache.Drop();
    // The counter goes last because the notifier factory keeps a pointer to it.
    delete g_QMF;
    g_QMF = nullptr;
    delete g_NMF;
    g_NMF = nullptr;
    delete g_NotifierSequenceCounter;
    g_NotifierSequenceCounter = nullptr;
}
