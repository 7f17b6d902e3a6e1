// Interning dictionary: one shared object for every distinct value of V.
//
// K is the holder class of V (TDRefCountedPtr.h). Entries are kept in a hash
// table of chains; each entry's holder owns one count, so an object nobody
// else holds has count 1 and is removed by the next purge. Lookups take no
// lock: they walk the table inside a read section (ReadSections.h) and take
// a count only on an object that is still held. Insertions, growth and
// purges hold one mutex; whatever they unlink is freed only once no reader
// can still be walking it. A purge claims an object by taking its count
// from 1 to 0, which no lookup can undo, unlinks it and deletes it after the
// readers have left; destructors it runs come back into the same dictionary
// only to be refused.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "manager/report/DebugStream.h"
#include "manager/report/MgErr.h"
#include "manager/report/ThMutex.h"
#include "typedesc/core/refcount/ReadSections.h"
#include "typedesc/core/refcount/SpareCounts.h"

// What a thread notes of an interned object it will ask for again with the
// same key: the object and the dictionary's generation at the time.
struct DictionaryMemo {
    TDRefCountedObj* obj = nullptr;
    uint32_t generation = 0;
};

// V provides `uint32_t GetHashValue() const` and `IsSameAs(V const&) const`.
template <class K, class V>
class Dictionary {
public:
    Dictionary() {
        ThMutexCreate(&m_mutex, "DictionaryMutex");
        m_table.store(NewTable(kFirstBuckets), std::memory_order_release);
    }
    virtual ~Dictionary() {
        SpareCounts::DrainAll();
        ThMutexAcquire(m_mutex);
        Table* const table = m_table.exchange(nullptr, std::memory_order_seq_cst);
        m_generation.fetch_add(1, std::memory_order_seq_cst);
        SetDeleting(true);
        if (table)
            DeleteTable(table, true);
        m_size.store(0, std::memory_order_relaxed);
        SetDeleting(false);
        ThMutexRelease(m_mutex);
        ThMutexDestroy(m_mutex);
    }
    Dictionary(Dictionary const&) = delete;
    Dictionary& operator=(Dictionary const&) = delete;

    // The interned object equal to key, or a null holder.
    K Find(V const& key) const {
        K found;
        if (Reentered(__LINE__))
            return found;
        ReadSection const reading;
        Table const* const table = m_table.load(std::memory_order_seq_cst);
        if (!table)
            return found;
        uint32_t const hash = key.GetHashValue();
        for (Node const* n = table->Head(hash).load(std::memory_order_seq_cst); n;
             n = n->next.load(std::memory_order_seq_cst)) {
            if (n->hash == hash && (&key == n->holder.get() || key.IsSameAs(*n->holder.get()))) {
                // An object a purge has claimed is gone already; the
                // assignment then copies what else the holder keeps.
                if (found.AssignIfHeld(n->holder.GetObj()))
                    found = n->holder;
                return found;
            }
        }
        return found;
    }

    // For a key that never changes: the object the memo notes, counted,
    // while no purge has deleted objects since it was noted; otherwise what
    // make() gives (the key's check-in), noted in the memo. The noted object
    // was in the table then, and only a purge takes it out, so an unchanged
    // generation read inside a read section means it is still there, or
    // claimed (refused by AssignIfHeld) and not yet deleted.
    template <class Make>
    K FindNoted(DictionaryMemo& memo, Make make) const {
        {
            K found;
            ReadSection const reading;
            if (memo.obj && memo.generation == Generation() &&
                found.AssignIfHeld(memo.obj))
                return found;
        }
        uint32_t const generation = Generation();
        K made = make();
        memo = DictionaryMemo{made.GetObj(), generation};
        return made;
    }

    // Find or add: afterwards the caller's holder points at the interned
    // object, the equal one already present or its own, now entered. 42
    // without an entry table, 1 for a null holder, 2 when the table cannot grow.
    MgErr Add(K& holder) {
        if (!m_table.load(std::memory_order_acquire))
            return bogusError;
        if (!holder)
            return mgArgErr;
        MgErr err = mgNoErr;
        ThMutexAcquire(m_mutex);
        Table* const table = m_table.load(std::memory_order_relaxed);
        if (Reentered(__LINE__) || !table) {
            err = bogusError;
        } else if (Node const* existing = FindLocked(*table, *holder.get())) {
            holder = existing->holder;
        } else {
            err = Insert(table, holder);
        }
        ThMutexRelease(m_mutex);
        return err;
    }

    // Removes every entry whose object only the dictionary holds, once the
    // threads' spare counts are back in the counters; the number of objects
    // deleted. Objects released by the deletions are removed by a later pass.
    size_t Purge() {
        SpareCounts::DrainAll();
        ThMutexAcquire(m_mutex);
        Table* const table = m_table.load(std::memory_order_relaxed);
        size_t deleted = 0;
        if (!Reentered(__LINE__) && table) {
            std::vector<Node*> claimed;
            for (size_t b = 0; b <= table->mask; ++b) {
                std::atomic<Node*>* link = &table->heads[b];
                for (Node* n = link->load(std::memory_order_relaxed); n; n = link->load(std::memory_order_relaxed)) {
                    if (n->holder.ClaimIfSole() && Keep(claimed, n)) {
                        link->store(n->next.load(std::memory_order_relaxed), std::memory_order_seq_cst);
                        m_size.fetch_sub(1, std::memory_order_relaxed);
                    } else {
                        link = &n->next;
                    }
                }
            }
            if (!claimed.empty()) {
                m_generation.fetch_add(1, std::memory_order_seq_cst);
                ReadSections::WaitForReaders();
                SetDeleting(true);
                for (Node* n : claimed) {
                    n->holder.DeleteClaimed();
                    delete n;
                }
                SetDeleting(false);
                deleted = claimed.size();
            }
        }
        ThMutexRelease(m_mutex);
        return deleted;
    }

    // Changes whenever a purge deletes objects: an object seen in the table
    // under an unchanged generation has not been deleted since.
    uint32_t Generation() const { return m_generation.load(std::memory_order_seq_cst); }

    // The number of entries; read without the mutex, so only a hint.
    int32_t Size() const { return m_size.load(std::memory_order_relaxed); }

private:
    static constexpr size_t kFirstBuckets = 64;

    struct Node {
        Node(uint32_t h, K const& k) : hash(h), holder(k) {}
        uint32_t hash;
        K holder;
        std::atomic<Node*> next{nullptr};
    };

    struct Table {
        size_t mask;
        std::unique_ptr<std::atomic<Node*>[]> heads;
        std::atomic<Node*>& Head(uint32_t hash) const { return heads[Spread(hash) & mask]; }
    };

    static size_t Spread(uint32_t hash) {
        uint32_t h = hash * 0x9E3779B1u;
        return static_cast<size_t>(h ^ (h >> 15));
    }

    static Table* NewTable(size_t buckets) {
        std::unique_ptr<Table> t(new (std::nothrow) Table{buckets - 1, nullptr});
        if (!t)
            return nullptr;
        t->heads.reset(new (std::nothrow) std::atomic<Node*>[buckets]);
        if (!t->heads)
            return nullptr;
        for (size_t b = 0; b < buckets; ++b)
            t->heads[b].store(nullptr, std::memory_order_relaxed);
        return t.release();
    }

    // Deletes the table and its nodes; their holders release their counts.
    static void DeleteTable(Table* table, bool withNodes) {
        if (withNodes) {
            for (size_t b = 0; b <= table->mask; ++b) {
                for (Node* n = table->heads[b].load(std::memory_order_relaxed); n;) {
                    Node* const next = n->next.load(std::memory_order_relaxed);
                    delete n;
                    n = next;
                }
            }
        }
        delete table;
    }

    static bool Keep(std::vector<Node*>& claimed, Node* n) {
        try {
            claimed.push_back(n);
            return true;
        } catch (std::bad_alloc const&) {
            n->holder.UnclaimSole();
            return false;
        }
    }

    // The entry equal to key; the mutex is held.
    static Node const* FindLocked(Table const& table, V const& key) {
        uint32_t const hash = key.GetHashValue();
        for (Node const* n = table.Head(hash).load(std::memory_order_relaxed); n;
             n = n->next.load(std::memory_order_relaxed))
            if (n->hash == hash && key.IsSameAs(*n->holder.get()))
                return n;
        return nullptr;
    }

    // Enters the holder, growing the table first when it is full; the mutex is held.
    MgErr Insert(Table* table, K const& holder) {
        size_t const size = static_cast<size_t>(m_size.load(std::memory_order_relaxed));
        if (size > table->mask) {
            if (Table* const bigger = Grown(*table)) {
                m_table.store(bigger, std::memory_order_seq_cst);
                ReadSections::WaitForReaders();
                DeleteTable(table, true);
                table = bigger;
            }
        }
        uint32_t const hash = holder->GetHashValue();
        Node* const n = new (std::nothrow) Node(hash, holder);
        if (!n)
            return mFullErr;
        holder.MarkPooled();
        std::atomic<Node*>& head = table->Head(hash);
        n->next.store(head.load(std::memory_order_relaxed), std::memory_order_relaxed);
        head.store(n, std::memory_order_seq_cst);
        m_size.fetch_add(1, std::memory_order_relaxed);
        return mgNoErr;
    }

    // A copy of the table with twice the buckets and new nodes of the same
    // holders; null without memory.
    static Table* Grown(Table const& table) {
        Table* const bigger = NewTable((table.mask + 1) * 2);
        if (!bigger)
            return nullptr;
        for (size_t b = 0; b <= table.mask; ++b) {
            for (Node const* n = table.heads[b].load(std::memory_order_relaxed); n;
                 n = n->next.load(std::memory_order_relaxed)) {
                Node* const copy = new (std::nothrow) Node(n->hash, n->holder);
                if (!copy) {
                    DeleteTable(bigger, true);
                    return nullptr;
                }
                std::atomic<Node*>& head = bigger->Head(n->hash);
                copy->next.store(head.load(std::memory_order_relaxed), std::memory_order_relaxed);
                head.store(copy, std::memory_order_relaxed);
            }
        }
        return bigger;
    }

    void SetDeleting(bool on) {
        t_deleting = on ? this : nullptr;
        m_deleting.store(on, std::memory_order_relaxed);
    }

    // True, with a report, when a destructor run by this dictionary calls
    // back into it; only the thread that runs the destructors gets here.
    bool Reentered(int line) const { return m_deleting.load(std::memory_order_relaxed) && ReenteredHere(line); }
    [[gnu::noinline]] bool ReenteredHere(int line) const {
        bool const inside = t_deleting == this;
        if (inside)
            DebugStream("typedesc/Dictionary", line, "", kDWarnInternal) << "Dictionary used by a destructor it runs";
        return inside;
    }

    // Set while this thread runs the destructors of this dictionary's
    // objects; m_deleting while any thread does.
    static inline thread_local Dictionary const* t_deleting = nullptr;
    std::atomic<bool> m_deleting{false};

    std::atomic<Table*> m_table{nullptr};
    ThMutex m_mutex = nullptr;
    std::atomic<int32_t> m_size{0};
    // Counts the purges that deleted objects (FindNoted).
    std::atomic<uint32_t> m_generation{1};
};
