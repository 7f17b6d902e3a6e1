// Reference-counted objects of the type-descriptor core and their holders.
//
// Every interned object (descriptor, attribute, identity) derives from
// TDRefCountedObj and is reached through holders. A holder owns one count on
// the object it points at; the holder whose release takes the count to 0
// deletes the object. Holders are one pointer, copied by value everywhere, and
// their single assignment operation takes no lock and allocates nothing.
#pragma once

#include <atomic>
#include <cstdint>

#include "typedesc/core/refcount/SpareCounts.h"

class AllocTracker;
class TDRefCountedPtr;

class TDRefCountedObj {
public:
    TDRefCountedObj() = default;
    // A copy is a new object: it starts with no holder.
    TDRefCountedObj(TDRefCountedObj const&) {}
    TDRefCountedObj& operator=(TDRefCountedObj const&) { return *this; }
    virtual ~TDRefCountedObj() = default;

    // The number of holders (spare counts left out); a hint while other
    // threads copy or release them.
    uint32_t GetRefCount() const {
        uint32_t const spares = IsHot() ? SpareCounts::Of(this) : 0;
        return m_refCount.load(std::memory_order_acquire) - spares;
    }
    // True once threads keep spare counts of the object; its count then
    // includes them until a purge gives them back.
    bool IsHot() const { return (m_sharing.load(std::memory_order_relaxed) & kHot) != 0; }

private:
    friend class TDRefCountedPtr;
    friend class SpareCountsCounter;
    // kPooled once a dictionary holds the object; kHot once threads were
    // seen to take or drop its counts at the same time, after which they
    // keep spare counts of it (SpareCounts.h).
    enum Sharing : uint8_t { kPooled = 1, kHot = 2 };
    std::atomic<uint32_t> m_refCount{0};
    std::atomic<uint8_t> m_sharing{0};
};

static_assert(std::atomic<uint32_t>::is_always_lock_free, "reference counts must be lock-free");

// The leak tracker every holder reports to; null (the default) when type-leak
// tracking is off.
extern std::atomic<AllocTracker*> gTypeTracker;

// Installs no tracker: type-leak tracking stays off.
void InitTypeLeakTracking();
// Writes the tracker's report of unreleased holders to "zbtypeleaks.txt" and
// disposes of the tracker; nothing without a tracker.
void DumpTypeLeaks();

// The tracker's records, keyed by the holder's address.
void TDRefCountedPtrRecordRelease(AllocTracker* tracker, TDRefCountedPtr const* holder);
void TDRefCountedPtrRecordNew(AllocTracker* tracker, TDRefCountedPtr const* holder);

class TDRefCountedPtr {
public:
    TDRefCountedPtr() = default;
    explicit TDRefCountedPtr(TDRefCountedObj* obj) {
        if (obj)
            Assign(obj);
    }
    TDRefCountedPtr(TDRefCountedPtr const& other) {
        if (other.m_obj)
            Assign(other.m_obj);
    }
    TDRefCountedPtr& operator=(TDRefCountedPtr const& other) {
        Assign(other.m_obj);
        return *this;
    }
    ~TDRefCountedPtr() {
        if (m_obj)
            Assign(nullptr);
    }

    // Points the holder at obj (null allowed), moving one count from the old
    // object to the new one. The new count is raised first, so an object
    // reachable only through the old one stays alive.
    void Assign(TDRefCountedObj* obj) {
        if (m_obj != obj)
            Reassign(obj);
    }

    // Moves the object and the count of other into this empty holder; other
    // is left empty. No count changes hands on the object itself.
    void TakeFrom(TDRefCountedPtr& other) {
        TDRefCountedObj* const obj = other.m_obj;
        if (!obj || &other == this)
            return;
        other.m_obj = nullptr;
        m_obj = obj;
        if (AllocTracker* const tracker = gTypeTracker.load(std::memory_order_relaxed)) {
            TDRefCountedPtrRecordRelease(tracker, &other);
            TDRefCountedPtrRecordNew(tracker, this);
        }
    }

    // Points an empty holder at obj unless obj's last holder has let go of
    // it (it is being deleted, its memory still there); false then.
    bool AssignIfHeld(TDRefCountedObj* obj) {
        uint8_t const sharing = obj->m_sharing.load(std::memory_order_relaxed);
        bool held = false;
        if (sharing & TDRefCountedObj::kHot) {
            held = SpareCounts::TakeIfHeld(obj);
        } else {
            uint32_t count = obj->m_refCount.load(std::memory_order_relaxed);
            for (;;) {
                if (count == 0)
                    return false;
                if (obj->m_refCount.compare_exchange_strong(count, count + 1, std::memory_order_acquire,
                                                            std::memory_order_relaxed)) {
                    held = true;
                    break;
                }
                if (sharing) {
                    MarkHot(obj);
                    held = SpareCounts::TakeIfHeld(obj);
                    break;
                }
            }
        }
        if (!held)
            return false;
        m_obj = obj;
        if (AllocTracker* const tracker = gTypeTracker.load(std::memory_order_relaxed))
            TDRefCountedPtrRecordNew(tracker, this);
        return true;
    }

    // Marks the object as one a dictionary holds.
    void MarkPooled() const {
        if (m_obj)
            m_obj->m_sharing.fetch_or(TDRefCountedObj::kPooled, std::memory_order_relaxed);
    }

    // Takes the object's count from 1 to 0 when this holder is its only
    // one, after which AssignIfHeld refuses it; false otherwise.
    bool ClaimIfSole() {
        uint32_t one = 1;
        return m_obj && m_obj->m_refCount.compare_exchange_strong(one, 0, std::memory_order_acq_rel,
                                                                  std::memory_order_relaxed);
    }
    // Gives a claimed object its count back.
    void UnclaimSole() { m_obj->m_refCount.store(1, std::memory_order_release); }
    // Deletes the claimed object and empties the holder.
    void DeleteClaimed() {
        TDRefCountedObj* const old = m_obj;
        m_obj = nullptr;
        if (AllocTracker* const tracker = gTypeTracker.load(std::memory_order_relaxed))
            TDRefCountedPtrRecordRelease(tracker, this);
        delete old;
    }
    // For views that never outlive a counted holder of obj: Borrow points an
    // empty holder at obj without taking a count, ForgetBorrowed empties a
    // borrowing holder without giving one back. Neither is tracked.
    void Borrow(TDRefCountedObj* obj) { m_obj = obj; }
    void ForgetBorrowed() { m_obj = nullptr; }
    TDRefCountedObj* GetObj() const { return m_obj; }
    explicit operator bool() const { return m_obj != nullptr; }
    bool operator==(TDRefCountedPtr const& other) const { return m_obj == other.m_obj; }
    bool operator==(std::nullptr_t) const { return m_obj == nullptr; }

protected:
    TDRefCountedObj* m_obj = nullptr;

private:
    // Assign to another object than the one held.
    void Reassign(TDRefCountedObj* obj) {
        TDRefCountedObj* const old = m_obj;
        if (obj)
            Raise(obj);
        m_obj = obj;
        AllocTracker* const tracker = gTypeTracker.load(std::memory_order_relaxed);
        if (old) {
            bool const last = Lower(old);
            if (tracker)
                TDRefCountedPtrRecordRelease(tracker, this);
            if (last)
                delete old;
        }
        if (obj && tracker)
            TDRefCountedPtrRecordNew(tracker, this);
    }

    static void MarkHot(TDRefCountedObj* obj) {
        obj->m_sharing.fetch_or(TDRefCountedObj::kHot, std::memory_order_relaxed);
    }
    // One count more on a held object: on the counter unless the object is
    // hot or found to be so now, else from the thread's spares.
    static void Raise(TDRefCountedObj* obj) {
        uint8_t const sharing = obj->m_sharing.load(std::memory_order_relaxed);
        if (sharing == 0) {
            obj->m_refCount.fetch_add(1, std::memory_order_relaxed);
            return;
        }
        if (!(sharing & TDRefCountedObj::kHot)) {
            uint32_t count = obj->m_refCount.load(std::memory_order_relaxed);
            if (obj->m_refCount.compare_exchange_strong(count, count + 1, std::memory_order_relaxed))
                return;
            MarkHot(obj);
        }
        SpareCounts::Take(obj);
    }
    // One count less: on the counter unless the object is hot, then into
    // the thread's spares; true when it was the last, after which the caller
    // deletes the object (every other holder's last use happens before).
    // Contention is found by Raise alone, so a release is one subtraction.
    static bool Lower(TDRefCountedObj* obj) {
        if (obj->m_sharing.load(std::memory_order_relaxed) & TDRefCountedObj::kHot)
            return SpareCounts::Give(obj);
        uint32_t const before = obj->m_refCount.fetch_sub(1, std::memory_order_release);
        if (before != 1)
            return false;
        (void)obj->m_refCount.load(std::memory_order_acquire);
        return true;
    }
};

// A holder typed for one pointee class T; Base is the holder of T's base class.
template <class T, class Base = TDRefCountedPtr>
class TDTypedPtr : public Base {
public:
    TDTypedPtr() = default;
    TDTypedPtr(T* p) : Base(p) {}
    TDTypedPtr(std::nullptr_t) {}

    T* get() const { return static_cast<T*>(this->m_obj); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
};

class TDImp;
class TDAttributeImp;
class TDNameImp;
class TDTypedefImp;
class TDEnumImp;
class TDUnitsImp;
class TDOMIdImp;
class TDEventRegRIDoInfoImp;
class TDIVISubTypeImp;

using TDImpPtr = TDTypedPtr<TDImp>;
using TDAttributeImpPtr = TDTypedPtr<TDAttributeImp>;
using TDNameImpPtr = TDTypedPtr<TDNameImp, TDAttributeImpPtr>;
using TDTypedefImpPtr = TDTypedPtr<TDTypedefImp, TDAttributeImpPtr>;
using TDEnumImpPtr = TDTypedPtr<TDEnumImp, TDAttributeImpPtr>;
using TDUnitsImpPtr = TDTypedPtr<TDUnitsImp, TDAttributeImpPtr>;
using TDOMIdImpPtr = TDTypedPtr<TDOMIdImp>;
using TDEventRegRIDoInfoImpPtr = TDTypedPtr<TDEventRegRIDoInfoImp>;
using TDIVISubTypeImpPtr = TDTypedPtr<TDIVISubTypeImp>;
