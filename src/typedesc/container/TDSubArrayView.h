// The datum of a sub-array of n dimensions: the address of the view's first
// element (null for an empty view), then one (size, byte stride) pair of
// int32 per dimension, outermost first. It is sizeof(void*) + 8n bytes,
// aligned for a pointer. The element at (i0 ... in-1) lies at the address
// plus the sum of ik * stride k.
#pragma once

#include <cstdint>
#include <cstring>

class SubArrayView {
public:
    SubArrayView(void* datum, int32_t n) : m_datum(static_cast<uint8_t*>(datum)), m_n(n) {}

    static int32_t DatumSize(int32_t n) { return static_cast<int32_t>(sizeof(void*)) + 8 * n; }

    int32_t NumDims() const { return m_n; }
    uint8_t* Data() const {
        uint8_t* p;
        std::memcpy(&p, m_datum, sizeof p);
        return p;
    }
    void SetData(void const* p) const { std::memcpy(m_datum, &p, sizeof p); }
    // The pairs as the counting routines read them.
    int32_t* Pairs() const { return reinterpret_cast<int32_t*>(m_datum + sizeof(void*)); }
    int32_t Size(int32_t i) const { return Pairs()[2 * i]; }
    int32_t Stride(int32_t i) const { return Pairs()[2 * i + 1]; }
    void SetPair(int32_t i, int32_t size, int32_t stride) const {
        Pairs()[2 * i] = size;
        Pairs()[2 * i + 1] = stride;
    }
    // A null address and every pair 0.
    void Clear() const { std::memset(m_datum, 0, static_cast<size_t>(DatumSize(m_n))); }

private:
    uint8_t* m_datum;
    int32_t m_n;
};
