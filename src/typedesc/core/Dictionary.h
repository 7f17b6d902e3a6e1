// Interning dictionary: one shared object for every distinct value of V.
//
// K is the holder class of V (TDRefCountedPtr.h). Entries are kept by hash in
// insertion order within one hash; each entry's holder owns one count, so an
// object nobody else holds has count 1 and is removed by the next purge. One
// mutex guards the table for each lookup, insertion and purge; objects that a
// purge or the destructor deletes run their destructors under it, which only
// release holders and so never come back into the same dictionary.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <new>

#include "manager/report/DebugStream.h"
#include "manager/report/MgErr.h"
#include "manager/report/ThMutex.h"

// V provides `uint32_t GetHashValue() const` and `IsSameAs(V const&) const`.
template <class K, class V>
class Dictionary {
public:
    Dictionary() {
        ThMutexCreate(&m_mutex, "DictionaryMutex");
        m_entries.reset(new (std::nothrow) Table);
    }
    virtual ~Dictionary() {
        ThMutexAcquire(m_mutex);
        m_deleting = true;
        m_entries.reset();
        m_size.store(0, std::memory_order_relaxed);
        m_deleting = false;
        ThMutexRelease(m_mutex);
        ThMutexDestroy(m_mutex);
    }
    Dictionary(Dictionary const&) = delete;
    Dictionary& operator=(Dictionary const&) = delete;

    // The interned object equal to key, or a null holder.
    K Find(V const& key) const {
        ThMutexAcquire(m_mutex);
        K found = Reentered(__LINE__) ? m_null : FindLocked(key);
        ThMutexRelease(m_mutex);
        return found;
    }

    // The lookup core; the mutex must be held.
    K const& FindLocked(V const& key) const {
        if (!m_entries)
            return m_null;
        auto range = m_entries->equal_range(key.GetHashValue());
        for (auto it = range.first; it != range.second; ++it) {
            if (key.IsSameAs(*it->second.get()))
                return it->second;
        }
        return m_null;
    }

    // Find or add: afterwards the caller's holder points at the interned
    // object, the equal one already present or its own, now entered. 42
    // without an entry table, 1 for a null holder, 2 when the table cannot grow.
    MgErr Add(K& holder) {
        if (!m_entries)
            return bogusError;
        if (!holder)
            return mgArgErr;
        MgErr err = mgNoErr;
        ThMutexAcquire(m_mutex);
        if (Reentered(__LINE__)) {
            err = bogusError;
        } else if (K const& existing = FindLocked(*holder.get())) {
            holder = existing;
        } else {
            try {
                m_entries->emplace(holder->GetHashValue(), holder);
                m_size.fetch_add(1, std::memory_order_relaxed);
            } catch (std::bad_alloc const&) {
                err = mFullErr;
            }
        }
        ThMutexRelease(m_mutex);
        return err;
    }

    // Removes every entry whose object only the dictionary holds. Objects
    // released by the deletions are removed by this pass when the walk has
    // not reached them yet, else by a later one.
    void Purge() {
        if (!m_entries)
            return;
        ThMutexAcquire(m_mutex);
        if (!Reentered(__LINE__)) {
            m_deleting = true;
            for (auto it = m_entries->begin(); it != m_entries->end();) {
                if (it->second.GetObj() && it->second.GetObj()->GetRefCount() == 1) {
                    it = m_entries->erase(it);
                    m_size.fetch_sub(1, std::memory_order_relaxed);
                } else {
                    ++it;
                }
            }
            m_deleting = false;
        }
        ThMutexRelease(m_mutex);
    }

    // The number of entries; read without the mutex, so only a hint.
    int32_t Size() const { return m_size.load(std::memory_order_relaxed); }

private:
    using Table = std::multimap<uint32_t, K>;

    // True, with a report, when a destructor run by this dictionary calls
    // back into it; the mutex is owner-recursive, so only this thread gets here.
    bool Reentered(int line) const {
        if (m_deleting)
            DebugStream("typedesc/Dictionary", line, "", kDWarnInternal)
                << "Dictionary used by a destructor it runs";
        return m_deleting;
    }

    std::unique_ptr<Table> m_entries;
    ThMutex m_mutex = nullptr;
    K m_null;
    std::atomic<int32_t> m_size{0};
    bool m_deleting = false;
};
