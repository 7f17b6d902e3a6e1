/*
 * Builds a three-entry map from a function descriptor. The connector words are read out of the
 * function's flat form and decide which parameters keep their type and which become void, while
 * the header cluster depends on the connector count alone. Both clusters are made before the map,
 * and a failure at any step gives up the whole result, so a caller gets either a full map or null.
 */
#include "typedesc/core/dstm/DSTMProxy.h"

#include <new>
#include <vector>

#include "manager/memory/MemoryManager.h"
#include "manager/numeric/ByteOrder.h"
#include "typedesc/core/dstm/DSTMTypes.h"
#include "typedesc/core/flat/FlatTD.h"

namespace {

constexpr uint8_t kVoidCode = 0x00;
constexpr uint8_t kInt32Code = 0x03;
constexpr uint8_t kUInt32Code = 0x07;
// The header cluster's fixed elements.
constexpr uint8_t kHeaderFixedCodes[] = {kUInt32Code, kUInt32Code, kUInt32Code, kUInt32Code,
                                         kInt32Code,  kUInt32Code, kUInt32Code};
constexpr int16_t kHeaderBlockAlignment = 4;
// A flat function: element count at 4, flags at 6, then the connector
// entries, one 16-bit word per element.
constexpr uint32_t kFunctionCountAt = kFlatTDHeaderSize;
constexpr uint32_t kFunctionEntriesAt = kFunctionCountAt + 4;

// The connector entries of the function, read from its flat form; false
// when it has no flat form that holds them.
bool ReadConnectorEntries(TDR const& function, uint32_t count, std::vector<uint16_t>* entries) {
    uint32_t const length = function.GetFlatTDSize(kFlatTDCurrentVersion);
    uint8_t* const flat = function.NewFlatTD(kFlatTDCurrentVersion);
    if (!flat)
        return false;
    // The iterator points into the flat buffer, so the entries must be copied out before that
    // buffer is disposed of. Typedef wrappers are skipped first because the fixed positions count
    // from the function's own descriptor.
    TDIter const d = SkipTypedefWrappers(TDIter(flat, length));
    // The length test comes before the count is read and covers both the count word and all
    // entries; the count must also match the descriptor's, or the entries could not be paired with
    // its elements.
    bool const ok = d && FlatTDCode(d) == kFunctionCode && d.Avail() >= kFunctionEntriesAt + 2 * count &&
                    static_cast<uint32_t>(GetAWord(d.Ptr() + kFunctionCountAt) & 0xFFFF) == count;
    for (uint32_t i = 0; ok && i < count; ++i)
        entries->push_back(static_cast<uint16_t>(GetAWord(d.Ptr() + kFunctionEntriesAt + 2 * i)));
    DSDisposePtr(flat);
    return ok;
}

// The cluster of the connectors that travel in their own slot, void
// placeholders for the others.
TDR MakeParameterClusterTD(TDR const& function) {
    TDImp const* const imp = function.GetTDImpPtr().get();
    uint32_t const count = static_cast<uint32_t>(imp->GetNumElts());
    std::vector<uint16_t> entries;
    std::vector<TDR> params;
    try {
        if (!ReadConnectorEntries(function, count, &entries))
            return TDR();
        TDR const placeholder = MakeDSTMScalarTD(kVoidCode);
        for (uint32_t i = 0; i < count; ++i) {
            uint16_t const entry = entries[i];
            // For example, entry 0x402 names slot 2: connector 2 keeps its type, and connector 5
            // with the same entry becomes a placeholder. Without bit 0x400 the low bits are
            // ignored. With it, a connector past 31 cannot match the 5-bit slot.
            bool const own = !(entry & kProxyConnectorSlotted) || (entry & kProxyConnectorSlotMask) == i;
            // Something is pushed for every connector, so an element's index in the cluster stays
            // the connector's index.
            params.push_back(own ? TDR(TDImpPtr(imp->GetEltTDImpAt(i)), 1) : placeholder);
        }
    } catch (std::bad_alloc const&) {
        return TDR();
    }
    return MakeDSTMClusterTD(params);
}

}  // namespace

MgErr MakeProxyCallerHeaderTD(TDR* out, int32_t connectors) {
    if (!out || connectors < 0)
        return mgArgErr;
    *out = TDR();
    TDR const u32 = MakeDSTMScalarTD(kUInt32Code);
    TDR const i32 = MakeDSTMScalarTD(kInt32Code);
    std::vector<TDR> elts;
    try {
        for (uint8_t code : kHeaderFixedCodes)
            elts.push_back(code == kInt32Code ? i32 : u32);
        // Connector k has elements 7 + 2k and 8 + 2k; two connectors make a cluster of 11
        // elements.
        for (int32_t k = 0; k < connectors; ++k) {
            elts.push_back(u32);
            elts.push_back(i32);
        }
    } catch (std::bad_alloc const&) {
        return mFullErr;
    }
    *out = MakeDSTMClusterTD(elts);
    return out->IsEmpty() ? mFullErr : mgNoErr;
}

std::unique_ptr<DSTM> MakeProxyCallerDSTM(TDR const& function) {
    if (!function.IsFunction())
        return nullptr;
    TDR const params = MakeParameterClusterTD(function);
    TDR header;
    if (params.IsEmpty() || MakeProxyCallerHeaderTD(&header, function.GetTDImpPtr()->GetNumElts()))
        return nullptr;
    TDR const block = MakeDSTMBlockTD(kDataSpaceHeaderSize, kHeaderBlockAlignment);
    std::unique_ptr<DSTM> map(new (std::nothrow) DSTM);
    if (!map || block.IsEmpty())
        return nullptr;
    // The order fixes the indexes: block 0, header cluster 1, parameters 2. The first nonzero
    // error stops the chain, and the partly filled map is released on return.
    if (map->AppendEntry(DSTMEntry(block, 0)) || map->AppendEntry(DSTMEntry(header, 0)) ||
        map->AppendEntry(DSTMEntry(params, kDSTMCallParams)))
        return nullptr;
    return map;
}
