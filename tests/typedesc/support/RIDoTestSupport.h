// Flat identities in the tests: built from bytes, and written back; class
// names of object references made of segments.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "manager/memory/MemoryManager.h"
#include "manager/text/StringCPStr.h"
#include "typedesc/refnum/TDOMIdHandles.h"
#include "typedesc/refnum/TDOMIdKinds.h"
#include "typedesc/support/AttributeTestSupport.h"
#include "typedesc/support/FlatTestSupport.h"

// The private identity of the flat identity, which ends with the bytes.
inline TDOMIdImpPtr FromFlatRIDo(Bytes const& b, uint32_t version = kFlatTDCurrentVersion) {
    return NewRIDoFromFlat(reinterpret_cast<unsigned short const*>(b.data()), b.data() + b.size(), nullptr, version);
}

// The flat form of the identity; empty when it cannot be written.
inline Bytes FlatOfRIDo(TDROMId const& id, uint32_t version) {
    uint8_t* const p = id.NewFlatTD(version);
    if (!p)
        return {};
    Bytes out(p, p + id.GetFlatTDSize(version));
    DSDisposePtr(p);
    return out;
}

// The saved body of the identity (kind first) and, in *err, the writer's
// result.
inline Bytes SavedPartsOfRIDo(TDROMId const& id, MgErr* err = nullptr, uint32_t version = kFlatTDCurrentVersion) {
    HandleOutputBuf buf(0);
    TDDataWriter writer(&buf, version, kBigEndianizer);
    MgErr const e = id.GetTDOMIdImpPtr()->FlattenRIDoPartsForSaving(&writer);
    if (err)
        *err = e;
    return HandleBytes(buf);
}

// The identity of a saved body (kind first).
inline TDOMIdImpPtr RIDoFromSavedParts(Bytes const& parts, uint32_t version = kFlatTDCurrentVersion) {
    MemInputBuf in(parts.data(), static_cast<uint32_t>(parts.size()));
    TDDataReader reader(&in, version, kBigEndianizer);
    return NewRIDoFromReader(&reader);
}

// A class name of the segments (each at most 255 bytes).
inline void SetSegments(CPStrList* list, std::initializer_list<std::string> segments) {
    list->Clear();
    for (std::string const& s : segments) {
        std::string const p = std::string(1, static_cast<char>(s.size())) + s;
        list->Insert(reinterpret_cast<unsigned char const*>(p.data()), -1);
    }
}
