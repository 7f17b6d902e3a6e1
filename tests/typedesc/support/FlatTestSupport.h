// Flat descriptors spelled out byte by byte, descriptors read from them
// through the factory, and descriptors written back.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "manager/memory/MemoryManager.h"
#include "typedesc/core/flat/FlatTD.h"
#include "typedesc/core/descriptor/TDFlatForm.h"
#include "typedesc/core/saved/TDSavedTypeList.h"
#include "typedesc/support/AttributeTestSupport.h"

namespace flat {

inline void PutU16(Bytes& b, size_t at, uint32_t v) {
    b[at] = static_cast<uint8_t>(v >> 8);
    b[at + 1] = static_cast<uint8_t>(v);
}

inline void AppendU16(Bytes& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v >> 8));
    b.push_back(static_cast<uint8_t>(v));
}

inline void AppendU32(Bytes& b, uint32_t v) {
    AppendU16(b, v >> 16);
    AppendU16(b, v & 0xFFFF);
}

// A Pascal string padded to even.
inline void AppendPadded(Bytes& b, std::string const& s) {
    b.push_back(static_cast<uint8_t>(s.size()));
    b.insert(b.end(), s.begin(), s.end());
    if ((s.size() + 1) & 1)
        b.push_back(0);
}

// A descriptor of the code with the parts after its header.
inline Bytes Desc(uint8_t code, Bytes const& parts = {}, uint8_t flags = 0) {
    Bytes b;
    b.reserve(kFlatTDHeaderSize + parts.size());
    b.push_back(0);
    b.push_back(0);
    b.push_back(flags);
    b.push_back(code);
    for (uint8_t const p : parts)
        b.push_back(p);
    PutU16(b, 0, static_cast<uint32_t>(b.size()));
    return b;
}

inline Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes b;
    for (Bytes const& p : parts)
        b.insert(b.end(), p.begin(), p.end());
    return b;
}

inline Bytes U16(uint32_t v) {
    Bytes b;
    AppendU16(b, v);
    return b;
}

inline Bytes U32(uint32_t v) {
    Bytes b;
    AppendU32(b, v);
    return b;
}

// The descriptor with a name at its end.
inline Bytes Named(Bytes d, std::string const& name) {
    AppendPadded(d, name);
    d[2] |= kFlatFlagName;
    PutU16(d, 0, static_cast<uint32_t>(d.size()));
    return d;
}

// The descriptor wrapped in a typedef of that value and last name.
inline Bytes Typedef(Bytes const& inner, uint32_t value, std::string const& last) {
    Bytes parts = U32(value);
    AppendPadded(parts, last);
    parts.insert(parts.end(), inner.begin(), inner.end());
    return Desc(kTypedefWrapperCode, parts);
}

inline Bytes Num(uint8_t code) {
    return Desc(code);
}

inline Bytes I32() {
    return Num(0x03);
}

inline Bytes Bool() {
    return Desc(0x21);
}

inline Bytes String(int32_t size = -1) {
    return Desc(0x30, U32(static_cast<uint32_t>(size)));
}

inline Bytes Cluster(std::vector<Bytes> const& elts) {
    Bytes parts = U16(static_cast<uint32_t>(elts.size()));
    for (Bytes const& e : elts)
        parts.insert(parts.end(), e.begin(), e.end());
    return Desc(0x50, parts);
}

inline Bytes Array(std::vector<int32_t> const& dims, Bytes const& elt) {
    Bytes parts = U16(static_cast<uint32_t>(dims.size()));
    for (int32_t d : dims)
        AppendU32(parts, static_cast<uint32_t>(d));
    parts.insert(parts.end(), elt.begin(), elt.end());
    return Desc(0x40, parts);
}

// A refnum of the kind whose identity continues with body.
inline Bytes Refnum(uint16_t kind, Bytes const& body = {}) {
    Bytes parts = U16(kind);
    parts.insert(parts.end(), body.begin(), body.end());
    return Desc(0x70, parts);
}

// Measurement data of the flavor carrying the cluster.
inline Bytes MeasureData(int16_t flavor, Bytes const& cluster) {
    return Desc(0x54, Cat({U16(static_cast<uint16_t>(flavor)), cluster}));
}

// A function signature of the elements, with their connector entries.
inline Bytes Function(std::vector<Bytes> const& elts, uint16_t flags = 0, uint8_t headerFlagByte = 0) {
    Bytes parts = U16(static_cast<uint32_t>(elts.size()));
    AppendU16(parts, flags);
    for (size_t i = 0; i < elts.size(); ++i)
        AppendU16(parts, 0);
    for (Bytes const& e : elts)
        parts.insert(parts.end(), e.begin(), e.end());
    return Desc(kFunctionCode, parts, headerFlagByte);
}

}  // namespace flat

// The checked-in descriptor of the bytes.
inline TDR FromFlat(Bytes const& bytes, uint32_t version = kFlatTDCurrentVersion, uint32_t options = 0) {
    return TDRFromFlatTD(bytes.data(), static_cast<uint32_t>(bytes.size()), options, version);
}

// A private descriptor of the bytes.
inline TDW Private(Bytes bytes, uint32_t version = kFlatTDCurrentVersion) {
    return TDRFromTypeStream(TDIter(bytes.data(), static_cast<uint32_t>(bytes.size())), 0, version);
}

// The flat form of the descriptor; empty when it cannot be written.
inline Bytes FlatOf(TDR const& td, uint32_t options = 0) {
    uint8_t* p = td.NewFlatTD(options);
    if (!p)
        return {};
    Bytes out(p, p + FlatTDSize(TDIter(p, kFlatTDHeaderSize)));
    DSDisposePtr(p);
    return out;
}

// The saved form of the descriptors.
inline Bytes SavedOf(std::vector<TDR> const& tds, std::vector<uint32_t> const& words = {}, int32_t skipEmpty = 0,
                     MgErr* err = nullptr) {
    TMTypeList list;
    for (TDR const& td : tds)
        list.AppendType(td.GetTDImpPtr());
    DSHandle h = nullptr;
    uint32_t const* const w = words.empty() ? nullptr : words.data();
    MgErr const e = FlattenListOfTypes(&list, w, kFlatTDCurrentVersion, &h, nullptr, skipEmpty);
    if (err)
        *err = e;
    Bytes out;
    if (h) {
        out.assign(*h, *h + DSGetHandleSize(h));
        DSDisposeHandle(h);
    }
    return out;
}

// The types of a saved block.
inline MgErr TypesOf(Bytes const& saved, std::vector<TDR>* tds, std::vector<uint32_t>* words = nullptr,
                     uint32_t version = kFlatTDCurrentVersion) {
    DSHandle h = DSNewHandle(static_cast<uint32_t>(saved.size()));
    if (!saved.empty())
        std::copy(saved.begin(), saved.end(), *h);
    TMTypeList list;
    uint32_t* block = nullptr;
    MgErr const err = UnFlattenListOfTypes(version, nullptr, h, &list, words ? &block : nullptr, nullptr);
    DSDisposeHandle(h);
    for (int32_t i = 0; i < list.GetCount(); ++i) {
        tds->push_back(TDR(list.GetType(static_cast<uint32_t>(i)), 1));
        if (words && block)
            words->push_back(block[i]);
    }
    if (block)
        DSDisposePtr(reinterpret_cast<UPtr>(block));
    return err;
}
