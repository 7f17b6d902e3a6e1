/*
 * The address of the guarded m_names serves as the key: LockedAccess takes the mutex and returns
 * that address, and UnLock releases the mutex only when it gets the same address back.
 * AutoLockedTagNames wraps the pair for a scope, remembering in m_accessed whether its destructor
 * has a lock to give back.
 */
#include "IO/LockedTagNames.h"

#include "manager/format/ZBExcept.h"
#include "manager/report/DebugStream.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kSource[] = "IO/LockedTagNames";

}  // namespace

TagNames::~TagNames() {
    DisposeTagNames(this);
}

void DisposeTagNames(TagNames* tagNames) {
    if (!tagNames)
        return;
    if (tagNames->names)
        LStrArraySetSize(&tagNames->names, 0);
    if (tagNames->attributes)
        ZbVariantArraySetSize(&tagNames->attributes, 0);
    // The nulls make a second call do nothing, as when ~TagNames runs after an explicit call.
    tagNames->names = nullptr;
    tagNames->attributes = nullptr;
}

LockedTagNames::LockedTagNames() {
    if (MgErr const err = ThMutexCreate(&m_lock, "LockedTagNames"))
        throw ZBExcept(err, "LockedTagNames: the lock could not be made", kSource, __LINE__);
}

LockedTagNames::~LockedTagNames() {
    // Members are destroyed after this body, so m_names frees its arrays once the mutex is already
    // gone.
    Lock();
    UnLock(&m_names);
    ThMutexDestroy(m_lock);
    m_lock = nullptr;
}

void LockedTagNames::Lock() {
    ThMutexAcquire(m_lock);
}

TagNames* LockedTagNames::LockedAccess() {
    Lock();
    return &m_names;
}

void LockedTagNames::UnLock(TagNames* key) {
    if (key != &m_names) {
        DebugStream(kSource, __LINE__, _rcsid_, kDWarnInternal) << "Doesn't have correct key to Unlock";
        return;
    }
    ThMutexRelease(m_lock);
}

AutoLockedTagNames::~AutoLockedTagNames() {
    if (m_guarded) {
        if (m_accessed)
            m_guarded->UnLock(m_key);
        else
            DebugStream(kSource, __LINE__, _rcsid_, kDPrintf) << "Never accessed data!!!";
    }
    m_accessed = false;
}

TagNames* AutoLockedTagNames::TempAccess() {
    // A second call takes no further lock, so the single UnLock in the destructor stays balanced.
    if (m_accessed) {
        DebugStream(kSource, __LINE__, _rcsid_, kDWarnInternal) << "Already Locked!!!";
        return nullptr;
    }
    if (!m_guarded)
        return nullptr;
    m_key = m_guarded->LockedAccess();
    m_accessed = true;
    return m_key;
}
