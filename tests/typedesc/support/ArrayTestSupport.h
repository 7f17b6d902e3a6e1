// Arrays built for the tests through their handles, and their data blocks.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "manager/memory/MemoryManager.h"
#include "typedesc/container/TDContainers.h"
#include "typedesc/support/ContainerTestSupport.h"

// A private descriptor of the array kind of W (an array by default) with the
// declared values and the element.
template <class W = TDWArray>
W PrivateArray(std::vector<int32_t> const& dims, TDR const& elt) {
    W w(static_cast<int32_t>(dims.size()), elt);
    for (size_t i = 0; i < dims.size(); ++i)
        w.SetDimSize(static_cast<uint32_t>(i), dims[i]);
    return w;
}

// The interned array of the declared values and the element.
inline TDRArray ArrayOf(std::vector<int32_t> const& dims, TDR const& elt) {
    return TDRArray(PrivateArray(dims, elt));
}

// The interned view type of the declared values and the element.
inline TDRSubArray SubArrayOf(std::vector<int32_t> const& dims, TDR const& elt) {
    return TDRSubArray(PrivateArray<TDWSubArray>(dims, elt));
}

inline TDArrayImp* ArrayImp(TDR const& td) {
    return dynamic_cast<TDArrayImp*>(td.GetTDImpPtr().get());
}

constexpr int32_t Fixed(int32_t n) {
    return static_cast<int32_t>(0x80000000u | static_cast<uint32_t>(n));
}

// The native int32 sizes at the start of the block.
inline std::vector<int32_t> SizesOf(DSHandle h, int32_t n) {
    std::vector<int32_t> out(static_cast<size_t>(n));
    if (h)
        std::memcpy(out.data(), *h, 4 * out.size());
    return out;
}

// The int32 values of the block from offset at.
inline std::vector<int32_t> Int32sOf(DSHandle h, int32_t at) {
    std::vector<int32_t> out;
    if (!h)
        return out;
    int32_t const size = DSGetHandleSize(h);
    for (int32_t off = at; off + 4 <= size; off += 4) {
        int32_t v;
        std::memcpy(&v, *h + off, 4);
        out.push_back(v);
    }
    return out;
}

// A variable array block of n sizes and Int32 elements.
inline DSHandle Int32Block(std::vector<int32_t> const& sizes, std::vector<int32_t> const& elts) {
    DSHandle h = DSNewHClr(static_cast<uint32_t>(4 * (sizes.size() + elts.size())));
    std::memcpy(*h, sizes.data(), 4 * sizes.size());
    if (!elts.empty())
        std::memcpy(*h + 4 * sizes.size(), elts.data(), 4 * elts.size());
    return h;
}

// One array datum of the type, released at the end.
class ArrayDatum {
public:
    explicit ArrayDatum(TDR const& type, DSHandle h = nullptr) : m_type(type), m_h(h) {}
    ~ArrayDatum() { m_type.DeflateData(&m_h, reinterpret_cast<uint8_t*>(&m_h) + sizeof m_h, 1); }
    ArrayDatum(ArrayDatum const&) = delete;
    ArrayDatum& operator=(ArrayDatum const&) = delete;
    DSHandle* operator&() { return &m_h; }
    DSHandle get() const { return m_h; }
    int32_t Size() const { return m_h ? DSGetHandleSize(m_h) : -1; }

private:
    TDR m_type;
    DSHandle m_h;
};

// A view datum of n dimensions, aligned for its pointer, filled with one byte.
struct ViewDatum {
    explicit ViewDatum(int32_t n, uint8_t fill = 0)
        : words(static_cast<size_t>(SubArrayView::DatumSize(n)) / sizeof(void*)), dims(n) {
        std::memset(words.data(), fill, words.size() * sizeof(void*));
    }
    void* get() { return words.data(); }
    SubArrayView view() { return SubArrayView(words.data(), dims); }
    // The (size, stride) pairs.
    std::vector<int32_t> Pairs() {
        int32_t const* p = view().Pairs();
        return std::vector<int32_t>(p, p + 2 * dims);
    }
    std::vector<void*> words;
    int32_t dims;
};
