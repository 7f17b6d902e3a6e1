// Descriptors and array handles for the tests of the data operations.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "manager/memory/MemoryManager.h"
#include "support/LiveHandles.h"
#include "typedesc/support/FlatTestSupport.h"

// The checked-in descriptor of the flat bytes; fails the test when none is built.
inline TDR TD(Bytes const& flat) {
    TDR td = FromFlat(flat);
    EXPECT_FALSE(td.IsEmpty());
    return td;
}

// An array handle of dims words followed, at header, by the elements.
template <class T>
DSHandle NewArray(std::vector<int32_t> const& dims, std::vector<T> const& elts, int32_t header) {
    DSHandle h = DSNewHClr(static_cast<uint32_t>(header + elts.size() * sizeof(T)));
    if (!dims.empty())
        std::memcpy(*h, dims.data(), dims.size() * sizeof(int32_t));
    if (!elts.empty())
        std::memcpy(*h + header, elts.data(), elts.size() * sizeof(T));
    return h;
}

// The memory of one datum, built field by field at the offsets given.
class Datum {
public:
    explicit Datum(size_t size) : m_bytes(size, 0) {}
    template <class T>
    Datum& At(size_t offset, T v) {
        std::memcpy(m_bytes.data() + offset, &v, sizeof v);
        return *this;
    }
    Datum& Pad(size_t offset, uint8_t v) {
        m_bytes[offset] = v;
        return *this;
    }
    void const* Data() const { return m_bytes.data(); }

private:
    std::vector<uint8_t> m_bytes;
};

template <class T>
Datum Scalar(T v) {
    return Datum(sizeof(T)).At(0, v);
}

// A long string of the text.
inline DSHandle NewText(char const* text) {
    auto const n = static_cast<int32_t>(std::strlen(text));
    DSHandle h = DSNewHClr(static_cast<uint32_t>(n + 4));
    std::memcpy(*h, &n, sizeof n);
    std::memcpy(*h + 4, text, static_cast<size_t>(n));
    return h;
}

inline int32_t Word(DSHandle h, int32_t i) {
    int32_t v = 0;
    std::memcpy(&v, *h + 4 * i, sizeof v);
    return v;
}
