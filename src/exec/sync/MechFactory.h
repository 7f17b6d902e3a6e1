// The factories of queues and notifiers: each owns every unit of its kind,
// hands out refnums (cookies of its jar), finds named units by context and
// name, and runs the operations on units under their locks.
//
// Lock order: relaunch record, name map, (multi-acquire), unit, unit jar;
// inside a unit the sequence lock, a wait-node list, a woken record.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "exec/sync/MechUnit.h"
#include "manager/threads/CookieJar.h"
#include "objmgr/sessions/RTCleanupProcs.h"

class ZBContext;

inline constexpr MgErr kQueueCtxtErr = 1491;
inline constexpr MgErr kNotifierCtxtErr = 1492;
inline constexpr MgErr kMechTypeMismatch = 1094;
inline constexpr MgErr kMechNoSuchName = 1100;
inline constexpr MgErr kMechNoWait = 1170;

// Stamp a is newer than b, wrap-safe. 0 is never a stamp: it stands for
// nothing seen, older than every stamp.
bool StampNewer(uint32_t a, uint32_t b);

class MechFactory {
public:
    // Throws ZBExcept when the jar or a lock cannot be made.
    explicit MechFactory(uint32_t* sequenceCounter);
    virtual MechUnit* BuildMechType(ZBContext* context, LStrHandle const* name, int32_t initialSlots, int32_t maximum,
                                    TDR const& type, int32_t lossy);
    virtual MgErr GetCtxtError() const = 0;
    virtual ~MechFactory();
    MechFactory(MechFactory const&) = delete;
    MechFactory& operator=(MechFactory const&) = delete;

    bool IsNotifier() const { return m_counter != nullptr; }
    // The notifier factory's locks; null for the queue factory.
    virtual ThMutex SequenceLock() const { return nullptr; }
    virtual ThMutex MultiAcquireLock() const { return nullptr; }

    // 0 with a use reference taken, 1 when the refnum names no unit; with
    // refnumsGone, the unit's count of disposed refnums at the look-up.
    MgErr FetchUnit(MagicCookie_t refnum, MechUnit** unit, uint32_t* refnumsGone = nullptr);
    // Gives a use reference back (none when *unit is null); the last one
    // deletes the unit. Clears *unit.
    static void ReleaseUnit(MechUnit** unit);

    // May throw ZBExcept (memory); the entry points catch it.
    MgErr ObtainMech(ZBContext* context, LStrHandle const* name, TDR const& type, bool create, uint8_t* created,
                     MagicCookie_t* refnum, RTCleanupProc release, int32_t maximum, int32_t lossy);
    MgErr ReleaseMech(ZBContext* context, MagicCookie_t refnum, bool force, TDR const& type, void* output,
                      LStrHandle* nameOut, RTCleanupProc release);
    MgErr ReleaseRefnum(MagicCookie_t refnum);

    MgErr InsertMech(ZBContext* context, MagicCookie_t refnum, int32_t mode, void* data, RelaunchData* record);
    MgErr FetchTop(ZBContext* context, MagicCookie_t refnum, void* destination, RelaunchData* record,
                   int32_t ignore, uint32_t* sequence);
    // A queue's insert or fetch done at once under the unit's lock alone, or
    // not at all: *done stays false (and nothing changed) when the caller
    // would have to park, on a notifier, or when the refnum fails.
    MgErr InsertNow(ZBContext* context, MagicCookie_t refnum, int32_t mode, void* data, bool* done);
    MgErr FetchNow(ZBContext* context, MagicCookie_t refnum, void* destination, int32_t copy, bool* done);
    // On a locked unit: the datum to a parked reader, else into the buffer;
    // kMechBufferFull when neither takes it.
    MgErr InsertLocked(MechUnit* unit, MagicCookie_t refnum, int32_t mode, void* data);
    // The body of FetchTop on a locked unit.
    MgErr FetchTopSECURE(MechUnit* unit, MagicCookie_t refnum, void* destination, RelaunchData* record,
                         int32_t ignore, uint32_t* sequence);
    MgErr FlushMech(ZBContext* context, MagicCookie_t refnum, TDR const& type, void* output);
    MgErr GetStatusOfMech(ZBContext* context, MagicCookie_t refnum, LStrHandle* name, int32_t* readers,
                          int32_t* writers, int32_t* count, int32_t* maximum, TDR const& type, void* output,
                          int32_t all);
    MgErr TimeOutReader(MagicCookie_t refnum, MagicCookie_t occurrence);
    MgErr TimeOutWriter(MagicCookie_t refnum, MagicCookie_t occurrence);
    // The record out of the unit's readers without waking it.
    MgErr WithdrawReader(MagicCookie_t refnum, MagicCookie_t occurrence);

    // Live refnums of the jar.
    std::vector<MagicCookie_t> Refnums() const;

private:
    struct NameKey {
        ZBContext* context;
        std::string name;
        bool operator<(NameKey const& o) const;
    };
    static NameKey KeyOf(ZBContext* context, LStrHandle name);
    // A unit fetched and locked for one operation; err tells why not.
    class LockedUnit;
    MgErr TimeOut(MagicCookie_t refnum, MagicCookie_t occurrence, bool readers);
    uint32_t NextStamp();

    ThMutex m_jarLock = nullptr;
    CookieJar<MechUnit*> m_jar;
    uint32_t* m_counter;
    std::map<NameKey, std::vector<MagicCookie_t>> m_names;
    ThMutex m_nameLock = nullptr;
};

class QueueMechFactory final : public MechFactory {
public:
    QueueMechFactory() : MechFactory(nullptr) {}
    MechUnit* BuildMechType(ZBContext* context, LStrHandle const* name, int32_t initialSlots, int32_t maximum,
                            TDR const& type, int32_t lossy) override;
    MgErr GetCtxtError() const override { return kQueueCtxtErr; }
};

class NotifierMechFactory final : public MechFactory {
public:
    explicit NotifierMechFactory(uint32_t* sequenceCounter);
    ~NotifierMechFactory() override;
    MechUnit* BuildMechType(ZBContext* context, LStrHandle const* name, int32_t initialSlots, int32_t maximum,
                            TDR const& type, int32_t lossy) override;
    MgErr GetCtxtError() const override { return kNotifierCtxtErr; }
    ThMutex SequenceLock() const override { return m_sequenceLock; }
    ThMutex MultiAcquireLock() const override { return m_multiLock; }

private:
    ThMutex m_sequenceLock = nullptr;  // "mIGetToWakeSleepingWaitNodesMutex"
    ThMutex m_multiLock = nullptr;     // "mIGetToAcquireUnitsMutex"
};

extern MechFactory* g_QMF;
extern MechFactory* g_NMF;
extern uint32_t* g_NotifierSequenceCounter;

extern "C" {

// First in the start-up sequence and last in the shutdown sequence.
MgErr InitQueuesAndNotifiers(void);
void UninitQueuesAndNotifiers(void);

}  // extern "C"
