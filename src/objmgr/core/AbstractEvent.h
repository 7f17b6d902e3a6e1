// Fired events: the common record that compiled code reads, the event
// object that several queues may hold at once, and the counted pointer
// they hold it by. The object managers are the lowest layer that fires
// events, so the records live here.
//
// Field widths. On the target every field of EventD is 4 bytes, 48 in
// all, and the built-in event-data cluster (twelve 4-byte elements)
// describes the record itself. Where pointers are wider, the three pointer
// fields (m_heap, m_callback, m_cbarg) are pointer-sized and the record's
// size and offsets come from sizeof and offsetof; every other field stays
// 32 bits. m_ref is 32 bits everywhere: a refnum cookie for user and
// notifier events, and for object-manager events the session number of the
// firing object, where the target stored a pointer to the object's
// reference record. A VI reads the cluster's twelve 32-bit elements: the
// 32-bit fields as they are and the three pointer fields as 0, which is
// what every event built by this engine holds (no panel heaps, no
// callbacks).
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

#include "manager/memory/MemoryManager.h"
#include "manager/report/AtomicCounters.h"

// Event codes: the low 29 bits with a class bit above them.
inline constexpr uint32_t kNotifyEventBit = 0x40000000u;
inline constexpr uint32_t kFilterEventBit = 0x80000000u;
inline constexpr uint32_t kEventCodeMask = 0x1FFFFFFFu;
inline constexpr uint32_t kTimeoutEvent = 0x40000001u;
inline constexpr uint32_t kAppInstanceCloseEvent = 0x4000001Au;
inline constexpr uint32_t kAppInstanceCloseFilterEvent = 0x80000004u;
// User and notifier events share a type; their source is the refnum kind.
inline constexpr uint32_t kUserEventType = 1000;
inline constexpr uint32_t kUserEventSource = 25;

// A filter event's type is negative as a signed 32-bit value.
inline bool IsFilterEvent(uint32_t type) {
    return static_cast<int32_t>(type) < 0;
}

// Dispatch bits: deliver to registrations for any reference; lift the
// application-instance restriction.
inline constexpr uint32_t kDispatchAnyRef = 1u;
inline constexpr uint32_t kDispatchAnyAppInstance = 2u;
// Classes of source-0 events in m_flags.
inline constexpr uint32_t kEventFromApplication = 1u;

struct EventD {
    UHandle m_heap = nullptr;  // the producing object's panel heap
    uint32_t m_uid = 0;
    uint32_t m_unused = 0;
    uint32_t m_flags = 0;
    uint32_t m_dispatch = 0;
    uintptr_t m_callback = 0;
    void* m_cbarg = nullptr;
    uint32_t m_seqNum = 0;
    uint32_t m_eSource = 0;
    uint32_t m_eType = 0;
    uint32_t m_time = 0;  // MilliSecs when fired
    uint32_t m_ref = 0;

    // Reports: nothing should build an empty record.
    EventD();
    // The second argument is not used.
    EventD(UHandle heap, int32_t, uint32_t time, uint32_t source, uint32_t type, int32_t flags);
};
static_assert(sizeof(void*) != 4 || sizeof(EventD) == 48, "the target's record is 48 bytes");
static_assert(offsetof(EventD, m_uid) == sizeof(UHandle));

// One debug line per field.
void PrintEventD(EventD const& record);

class AbstractEvent {
public:
    AbstractEvent() = default;
    AbstractEvent(AbstractEvent const&) = delete;
    AbstractEvent& operator=(AbstractEvent const&) = delete;
    virtual ~AbstractEvent() = default;

    virtual EventD* DataPtr() = 0;
    virtual UHandle GetHeap() const = 0;
    virtual uint32_t GetUID() const = 0;
    virtual void* GetDDO() const = 0;
    virtual uint32_t GetRef() const = 0;
    virtual uint32_t GetEventType() const = 0;
    virtual uint32_t GetEventSource() const = 0;
    virtual uint32_t GetEventFlags() const = 0;
    virtual void Print() const = 0;
    virtual void SetEventSeqNum(uint32_t seq) = 0;
    virtual uint32_t GetEventSeqNum() const = 0;
};

// An event holding one record of T, which starts with its EventD.
template <class T>
class Event : public AbstractEvent {
public:
    explicit Event(T const& record) : m_rec(record) {}
    // The record built in place from its constructor's arguments.
    template <class... Args>
    explicit Event(std::in_place_t, Args&&... args) : m_rec(static_cast<Args&&>(args)...) {}

    EventD* DataPtr() override { return &m_rec; }
    UHandle GetHeap() const override { return m_rec.m_heap; }
    uint32_t GetUID() const override { return m_rec.m_uid; }
    void* GetDDO() const override { return nullptr; }
    uint32_t GetRef() const override { return m_rec.m_ref; }
    uint32_t GetEventType() const override { return m_rec.m_eType; }
    uint32_t GetEventSource() const override { return m_rec.m_eSource; }
    uint32_t GetEventFlags() const override { return m_rec.m_flags; }
    void Print() const override { PrintEventD(m_rec); }
    void SetEventSeqNum(uint32_t seq) override { m_rec.m_seqNum = seq; }
    uint32_t GetEventSeqNum() const override { return m_rec.m_seqNum; }

    T& Record() { return m_rec; }
    T const& Record() const { return m_rec; }

protected:
    T m_rec;
};

// Reports, at the fatal level, a dereferenced empty pointer.
void ReportEmptyRefCountedPtr();

class RefCountedBase {
public:
    virtual ~RefCountedBase() = default;
    // The new count.
    int32_t Acquire() { return AtomicIncrement(&m_count); }
    int32_t Drop() { return AtomicDecrement(&m_count); }

private:
    int32_t m_count = 1;
};

// A shared pointer whose holder keeps an atomic count: copies share the
// holder, and the release that takes the count to 0 deletes the holder and
// with it the pointee.
template <class T>
class RefCountedPtr {
public:
    class CountHolder : public RefCountedBase {
    public:
        explicit CountHolder(T* p) : m_p(p) {}
        T* m_p;
    };

    RefCountedPtr() = default;
    // Adopts p; without memory for the holder p is deleted and the pointer
    // stays empty.
    explicit RefCountedPtr(T* p) {
        if (!p)
            return;
        m_holder = new (std::nothrow) AdoptingHolder(p);
        if (!m_holder)
            delete p;
    }
    // A U built from the arguments in one block with its count; empty
    // without memory.
    template <class U, class... Args>
    static RefCountedPtr Make(Args&&... args) {
        RefCountedPtr made;
        made.m_holder = new (std::nothrow) EmbeddingHolder<U>(static_cast<Args&&>(args)...);
        return made;
    }
    RefCountedPtr(RefCountedPtr const& other) : m_holder(other.m_holder) {
        if (m_holder)
            m_holder->Acquire();
    }
    RefCountedPtr(RefCountedPtr&& other) noexcept : m_holder(other.m_holder) { other.m_holder = nullptr; }
    RefCountedPtr& operator=(RefCountedPtr other) noexcept {
        CountHolder* const mine = m_holder;
        m_holder = other.m_holder;
        other.m_holder = mine;
        return *this;
    }
    ~RefCountedPtr() { Reset(); }

    void Reset() {
        if (m_holder && m_holder->Drop() == 0)
            delete m_holder;
        m_holder = nullptr;
    }
    T* Get() const { return m_holder ? m_holder->m_p : nullptr; }
    T* operator->() const {
        T* const p = Get();
        if (!p)
            ReportEmptyRefCountedPtr();
        return p;
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const { return Get() != nullptr; }

private:
    class AdoptingHolder final : public CountHolder {
    public:
        explicit AdoptingHolder(T* p) : CountHolder(p) {}
        ~AdoptingHolder() override { delete this->m_p; }
    };
    template <class U>
    class EmbeddingHolder final : public CountHolder {
    public:
        template <class... Args>
        explicit EmbeddingHolder(Args&&... args) : CountHolder(&m_object), m_object(static_cast<Args&&>(args)...) {}
        U m_object;
    };

    CountHolder* m_holder = nullptr;
};

using EventPtr = RefCountedPtr<AbstractEvent>;
