// The data space that the data-space target reads flattened data into: a
// fixed type map of scalars, strings, arrays and partly saved clusters, the
// map of a VI that the execution system's VI services name. The first input
// byte picks the flatten flags.
#pragma once

#include <cstdint>
#include <memory>

#include "ZBDataReaderFuzzSupport.h"
#include "exec/dataspace/DataSpace.h"
#include "exec/sched/ExecVIServices.h"
#include "typedesc/container/TDBlockHandles.h"

// The flags whose versions read differently: the current form, word
// Booleans, the older variants and the older descriptors.
inline constexpr int32_t kDataSpaceFuzzFlags[4] = {0, 0x1, 0x4, 0x200};

// Entry flags of the map.
inline constexpr uint32_t kFuzzWhole = 0x1;
inline constexpr uint32_t kFuzzWholeToo = 0x2000;
inline constexpr uint32_t kFuzzNotSaved = 0x800;
inline constexpr uint32_t kFuzzElement2 = 0x4;
inline constexpr uint32_t kFuzzElement2Too = 0x40;
inline constexpr uint32_t kFuzzElements1To3 = 0x10;
inline constexpr uint32_t kFuzzElement3 = 0x20;
inline constexpr uint32_t kFuzzSkipFirst = 0x200;
inline constexpr uint32_t kFuzzEventNode = 0x100;
inline constexpr uint32_t kFuzzVoid = 0x8;

// The entry of the subVI calls, as the information record names it.
inline constexpr uint32_t kFuzzCallOffsetEntry = 18;

// The entries after the header: (descriptor, flags).
inline std::vector<std::pair<TDR, uint32_t>> const& DataSpaceFuzzEntries() {
    static std::vector<std::pair<TDR, uint32_t>> const entries = [] {
        TDR const parts = FuzzClusterOf({TDRInt32(), TDRString(), FuzzArrayOf({-1}, TDRInt16()), TDRFloat64()});
        TDWBlock info;
        info.SetSize(sizeof(DSInfo));
        TDWBlock node;
        node.SetSize(24);
        TDWBlock smallNode;
        smallNode.SetSize(16);
        TDWRepeatedBlock pairs;
        pairs.SetEltTD(TDRInt32());
        pairs.SetCount(4);
        return std::vector<std::pair<TDR, uint32_t>>{
            {TDR(info), 0},
            {TDRInt32(), kFuzzWhole},
            {TDRFloat64(), kFuzzWholeToo},
            {TDRString(), kFuzzWhole},
            {TDRInt32(), kFuzzWhole | kFuzzNotSaved},
            {TDRString(), kFuzzWhole | kFuzzVoid},
            {FuzzArrayOf({-1}, TDRInt32()), kFuzzWhole},
            {FuzzArrayOf({-1, -1}, TDRString()), kFuzzWhole},
            {TDRBoolean(), kFuzzWhole},
            {parts, kFuzzElement2},
            {parts, kFuzzElement2Too},
            {parts, kFuzzElements1To3},
            {parts, kFuzzElement3},
            {parts, kFuzzElements1To3 | kFuzzSkipFirst},
            {TDRInt32(), kFuzzElement2},
            {TDRInt32(), 0},
            {TDRInt32(), kFuzzWhole},
            {TDR(pairs), kFuzzWhole},
            {TDR(node), kFuzzWhole | kFuzzEventNode},
            {TDR(smallNode), kFuzzWhole | kFuzzEventNode},
        };
    }();
    return entries;
}

inline DSTM* DataSpaceFuzzMap() {
    static std::unique_ptr<DSTM> const map = [] {
        auto m = std::make_unique<DSTM>();
        TDWBlock header;
        header.SetSize(static_cast<uint32_t>(kDataSpaceHeaderSize));
        m->AppendEntry(DSTMEntry(TDR(header), 0));
        for (auto const& [td, flags] : DataSpaceFuzzEntries())
            m->AppendEntry(DSTMEntry(td, flags));
        return m;
    }();
    return map.get();
}

// The VI whose map it is; the VI layer is not needed for it.
inline VirtualInstrument* DataSpaceFuzzVI() {
    static char tag;
    return reinterpret_cast<VirtualInstrument*>(&tag);
}

inline int StartDataSpaceTarget() {
    if (int const failed = StartDataReaderTarget())
        return failed;
    GetExecVIServices().viTypeMap = [](VirtualInstrument const*) { return DataSpaceFuzzMap(); };
    DSTM const* const map = DataSpaceFuzzMap();
    bool const built = map->GetNumEntries() == DataSpaceFuzzEntries().size() + 1 &&
                       map->GetEntry(0).GetTD().DataSizeCore(0) == kDataSpaceHeaderSize &&
                       map->GetEntry(kFuzzCallOffsetEntry).GetTD().IsRepeatedBlock();
    return built ? 0 : 1;
}
