// Type maps of data spaces for the tests: the header entry first, then the
// entries given, laid out by the map.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "data/support/DataServicesScope.h"
#include "exec/dataspace/DataSpace.h"
#include "typedesc/container/TDBlockHandles.h"
#include "typedesc/numeric/TDIntegerHandles.h"
#include "typedesc/support/FlatTestSupport.h"

struct MapEntry {
    TDR td;
    uint32_t flags;
};

inline TDR SizedBlock(uint32_t size) {
    return FromFlat(flat::Desc(0x60, flat::U32(size)));
}

inline TDR RepeatedOf(uint32_t count, TDR const& elt) {
    TDWRepeatedBlock w;
    EXPECT_EQ(w.SetEltTD(elt), mgNoErr);
    EXPECT_EQ(w.SetCount(count), mgNoErr);
    return w.CheckIn();
}

inline std::unique_ptr<DSTM> MapOf(std::vector<MapEntry> const& entries) {
    auto map = std::make_unique<DSTM>();
    EXPECT_EQ(map->AppendEntry(DSTMEntry(SizedBlock(static_cast<uint32_t>(kDataSpaceHeaderSize)), 0)), mgNoErr);
    for (MapEntry const& e : entries)
        EXPECT_EQ(map->AppendEntry(DSTMEntry(e.td, e.flags)), mgNoErr);
    return map;
}

// The datum of entry i.
template <class T>
T& At(DataSpace* ds, uint32_t i) {
    return *reinterpret_cast<T*>(ds->Data() + ds->TypeMap()->GetEntry(i).GetDataOffset());
}

// A data space freed at the end of the scope.
struct DataSpaceDeleter {
    void operator()(DataSpace* ds) const { DataSpace::Free(ds); }
};
using OwnedDataSpace = std::unique_ptr<DataSpace, DataSpaceDeleter>;
