// The shared entities of the object managers (classes, parent links,
// events, linker managers): a count of 1 owned by the creator, changed
// atomically; the release that brings it to 0 deletes the entity.
#pragma once

#include <atomic>
#include <cstdint>

class IOMRefType {
public:
    IOMRefType() { s_live.fetch_add(1, std::memory_order_relaxed); }
    IOMRefType(IOMRefType const&) = delete;
    IOMRefType& operator=(IOMRefType const&) = delete;

    // The new count.
    virtual int32_t AddRef() { return m_count.fetch_add(1, std::memory_order_relaxed) + 1; }
    // The new count; at 0 the entity is gone.
    virtual int32_t Release() {
        int32_t const left = m_count.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (left == 0)
            delete this;
        return left;
    }
    int32_t RefCount() const { return m_count.load(std::memory_order_relaxed); }

    // The entities alive in the process.
    static int32_t LiveCount() { return s_live.load(std::memory_order_relaxed); }

protected:
    virtual ~IOMRefType() { s_live.fetch_sub(1, std::memory_order_relaxed); }

private:
    std::atomic<int32_t> m_count{1};
    static inline std::atomic<int32_t> s_live{0};
};

// Holds one reference, taken over or added, released at the end.
template <class T>
class OMRefHolder {
public:
    OMRefHolder() = default;
    // Takes over the creator's reference.
    explicit OMRefHolder(T* adopted) : m_p(adopted) {}
    ~OMRefHolder() { Reset(); }
    OMRefHolder(OMRefHolder const&) = delete;
    OMRefHolder& operator=(OMRefHolder const&) = delete;

    static OMRefHolder Shared(T* p) {
        if (p)
            p->AddRef();
        return OMRefHolder(p);
    }
    OMRefHolder(OMRefHolder&& o) noexcept : m_p(o.m_p) { o.m_p = nullptr; }
    OMRefHolder& operator=(OMRefHolder&& o) noexcept {
        if (this != &o) {
            Reset();
            m_p = o.m_p;
            o.m_p = nullptr;
        }
        return *this;
    }

    T* get() const { return m_p; }
    T* operator->() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    void Reset() {
        if (m_p)
            m_p->Release();
        m_p = nullptr;
    }

private:
    T* m_p = nullptr;
};
