// A list of I/O names with their attributes, and the lock that hands it out
// only against a key: whoever locked it is the only one who can unlock it.
#pragma once

#include "IO/NameProvider.h"
#include "manager/report/ThMutex.h"

struct TagNames {
    TagNames() = default;
    virtual ~TagNames();
    TagNames(TagNames const&) = delete;
    TagNames& operator=(TagNames const&) = delete;

    LStrArrayHandle names = nullptr;
    ZbVariantArrayHandle attributes = nullptr;
};

// Frees both arrays and nulls them.
void DisposeTagNames(TagNames* tagNames);

class LockedTagNames {
public:
    // Throws ZBExcept with the error when the lock cannot be made.
    LockedTagNames();
    // Waits until no holder has access, then frees the lock and the names.
    virtual ~LockedTagNames();
    LockedTagNames(LockedTagNames const&) = delete;
    LockedTagNames& operator=(LockedTagNames const&) = delete;

    // Locks and answers the key, through which the names are read and
    // changed. The lock is owner-recursive: unlock as often as locked.
    virtual TagNames* LockedAccess();
    // Releases the lock for the key LockedAccess gave; any other key is
    // reported and leaves the lock held.
    virtual void UnLock(TagNames* key);
    virtual void Lock();

private:
    TagNames m_names;
    ThMutex m_lock = nullptr;
};

// Takes the access of a LockedTagNames at most once and gives it back when
// it goes out of scope.
class AutoLockedTagNames {
public:
    explicit AutoLockedTagNames(LockedTagNames* guarded) : m_guarded(guarded) {}
    virtual ~AutoLockedTagNames();
    AutoLockedTagNames(AutoLockedTagNames const&) = delete;
    AutoLockedTagNames& operator=(AutoLockedTagNames const&) = delete;

    // The key on the first call; null without a guarded list and, reported,
    // on any later call.
    virtual TagNames* TempAccess();

private:
    LockedTagNames* m_guarded;
    bool m_accessed = false;
    TagNames* m_key = nullptr;
};
