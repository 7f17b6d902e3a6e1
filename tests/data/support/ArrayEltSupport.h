// Array elements for the tests of the array operations: flat elements of
// any size whose bytes carry an element number, or strings whose text
// does, built into array handles and read back as numbers (-1 for an
// element of zero bytes or an empty string).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "DataTestSupport.h"
#include "data/core/ArraySizing.h"
#include "data/core/DefaultData.h"
#include "manager/memory/MemoryManager.h"
#include "typedesc/core/dstm/DSTM.h"

// One element type: its flat descriptor, and the descriptor of arrays of it.
class EltKind {
public:
    // Flat elements of 1, 2, 4, 8, 12 or 16 bytes; 0 for strings.
    explicit EltKind(int32_t size) : m_strings(size == 0), m_elt(TD(EltFlat(size))) {
        m_esz = m_elt.DataSizeCore(0);
    }

    TDR const& Elt() const { return m_elt; }
    int32_t Size() const { return m_esz; }
    bool Strings() const { return m_strings; }
    TDR ArrayOf(int32_t dims) const { return TD(flat::Array(std::vector<int32_t>(static_cast<size_t>(dims), -1), EltFlat())); }
    int32_t Header(int32_t dims) const { return ArrayHeaderSize(m_elt, dims); }
    std::string Name() const { return m_strings ? "strings" : std::to_string(m_esz) + "-byte elements"; }

    // The element of that number at p (-1: zero bytes, no string).
    void Put(uint8_t* p, int32_t id) const {
        if (m_strings) {
            DSHandle h = id < 0 ? nullptr : NewText(("s" + std::to_string(id)).c_str());
            std::memcpy(p, &h, sizeof h);
            return;
        }
        uint32_t const v = id < 0 ? 0 : static_cast<uint32_t>(Canon(id)) + 1;
        for (int32_t b = 0; b < m_esz; ++b)
            p[b] = b < 4 ? static_cast<uint8_t>(v >> (8 * b)) : static_cast<uint8_t>(v ? (v + b) | 1 : 0);
    }
    // The number an element keeps: the bytes of small elements hold only so many.
    int32_t Canon(int32_t id) const {
        if (id < 0 || m_strings)
            return id;
        return m_esz == 1 ? id % 255 : m_esz == 2 ? id % 65535 : id;
    }
    // The number of the element at p; -2 for bytes no element has.
    int32_t Get(uint8_t const* p) const {
        if (m_strings) {
            DSHandle h;
            std::memcpy(&h, p, sizeof h);
            if (!h || Word(h, 0) == 0)
                return -1;
            std::string const text(reinterpret_cast<char const*>(*h + 4), static_cast<size_t>(Word(h, 0)));
            return text[0] == 's' ? std::stoi(text.substr(1)) : -2;
        }
        uint32_t v = 0;
        for (int32_t b = 0; b < m_esz && b < 4; ++b)
            v |= static_cast<uint32_t>(p[b]) << (8 * b);
        for (int32_t b = 4; b < m_esz; ++b)
            if (p[b] != static_cast<uint8_t>(v ? (v + b) | 1 : 0))
                return -2;
        return static_cast<int32_t>(v) - 1;
    }

    // An array handle of the sizes holding the numbered elements.
    DSHandle Build(std::vector<int32_t> const& dims, std::vector<int32_t> const& ids) const {
        auto const nd = static_cast<int32_t>(dims.size());
        int32_t const header = Header(nd);
        DSHandle h = DSNewHClr(static_cast<uint32_t>(header + ids.size() * static_cast<size_t>(m_esz)));
        std::memcpy(*h, dims.data(), dims.size() * sizeof(int32_t));
        for (size_t i = 0; i < ids.size(); ++i)
            Put(*h + header + i * static_cast<size_t>(m_esz), ids[i]);
        return h;
    }
    // The sizes, then the element numbers, of the array; empty for null.
    std::vector<int32_t> Read(DSHandle h, int32_t dims) const {
        std::vector<int32_t> out;
        if (!h)
            return out;
        for (int32_t i = 0; i < dims; ++i)
            out.push_back(Word(h, i));
        int32_t const n = NArrayElts(dims, reinterpret_cast<int32_t const*>(*h));
        for (int32_t i = 0; i < n; ++i)
            out.push_back(Get(*h + Header(dims) + static_cast<ptrdiff_t>(i) * m_esz));
        return out;
    }
    // Frees the array with the strings it holds.
    void Dispose(DSHandle h, int32_t dims) const {
        if (h)
            DeflateDataTDR(ArrayOf(dims), &h);
    }

private:
    Bytes EltFlat() const { return EltFlat(m_strings ? 0 : m_esz); }
    static Bytes EltFlat(int32_t size) {
        using namespace flat;
        switch (size) {
        case 0: return String();
        case 1: return Num(0x05);
        case 2: return Num(0x06);
        case 4: return I32();
        case 8: return Num(0x0A);
        case 12: return Cluster({I32(), I32(), I32()});
        default: return Num(0x0D);
        }
    }

    bool m_strings;
    TDR m_elt;
    int32_t m_esz = 0;
};

// A data-space type map of the descriptors, in order.
class TypeMap {
public:
    explicit TypeMap(std::vector<TDR> const& tds) {
        for (TDR const& td : tds)
            EXPECT_EQ(m_map.AppendEntry(DSTMEntry(td, 0)), mgNoErr);
    }
    DSTM const* Map() const { return &m_map; }

private:
    DSTM m_map;
};
