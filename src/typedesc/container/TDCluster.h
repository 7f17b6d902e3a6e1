// The cluster descriptor (code 0x50): a record of element types whose data
// lie one after another in one block, each at an offset aligned for its
// type. The multi container keeps, hashes, compares, clones and saves the
// list; the cluster adds the layout with its cache, the flat body, the
// comparison with other types and the recognisers of a few clusters of
// fixed shape (the error cluster, the chart history, the FPDCO operation
// data). The operations on cluster data walk the elements and hand each its
// part of the datum (TDClusterData.cpp).
#pragma once

#include <cstdint>

#include "typedesc/container/TDClusterCache.h"
#include "typedesc/container/TDContainer.h"

class TDClusterImp final : public TDMultiContainerImp {
public:
    static constexpr TDTypeCode kCode = 0x50;
    static constexpr bool IsOwnCode(TDTypeCode code) { return code == kCode; }

    TDClusterImp(TDNameImpPtr const& name, TDTypedefImpPtr const& typedefAttr)
        : TDMultiContainerImp(name, typedefAttr) {
        m_clusterObject = true;
    }
    // The elements given, shared as they are.
    TDClusterImp(EltList elts, TDNameImpPtr const& name, TDTypedefImpPtr const& typedefAttr)
        : TDMultiContainerImp(std::move(elts), name, typedefAttr) {
        m_clusterObject = true;
    }
    // The cluster of the whole flat descriptor at flat (typedef wrappers
    // included); null unless its code is 0x50, every element lies within its
    // bytes and each can be built (no element is ever left out or null).
    static TDImpPtr NewFromFlat(TDIter flat, uint32_t options, uint32_t version);
    // The common part of the whole flat descriptor, without the elements,
    // which NewFromFlat reads then.
    TDClusterImp(TDIter flat, uint32_t version) : TDMultiContainerImp(flat, version) { m_clusterObject = true; }

    TDTypeCode GetTypeCode() const override { return kCode; }
    TDImpPtr NewInstance() const override;
    // The common answer or-ed with every element's.
    int32_t UnephemeralizeTD(int32_t queryOnly) override;
    // The count at 4 behind the wrappers, the elements' flat forms from 6.
    TDIter MakeFlatTD(TDIter it, int32_t allocate, uint32_t options) const override;

    // Layout: mode 0 is cached, other modes are computed on each call and
    // handed to the elements unchanged. A layout that does not fit 32-bit
    // sizes (an element of a negative size, or too many bytes) has none:
    // its size and the offsets past that point are -1.
    int32_t DataSizeCore(int32_t mode) const override;
    int32_t GetAlignment(int32_t mode) const override;
    // The offset of element i in a datum; 0 for i = 0 and out of range.
    int32_t GetEltOffset(uint32_t i, int32_t mode) const {
        int32_t const* const known = m_cache.KnownOffsets();
        if (mode == 0 && i < static_cast<uint32_t>(known[0]))
            return known[i + 1];
        return EltOffset(i, mode);
    }
    // At least one element, each a defined type for the same argument.
    int32_t DefinedType(int32_t n) const override;
    // 1 when some element's data are not plain bytes.
    int32_t DataShape(ShapeType shape) const override;
    // The datum's size when all of its bytes are plain (DataShape(1) is 0),
    // else -1; read from the layout cache once it holds both.
    int32_t PlainDataSize() const {
        int32_t const known = m_cache.KnownPlainSize();
        if (known != TDClusterCache::kUnknownPlainSize)
            return known;
        return DataShape(1) ? -1 : DataSizeCore(0);
    }

    // 0x100 against another kind, 0x1000 for another element count, else the
    // elements' differences.
    int32_t CmpTD(TDImp const* other, int32_t options) const override;

    // The data operations. A datum starts at an address aligned for the
    // cluster; each element's part lies at its alignment applied to the
    // address after the previous element. A cluster without a layout (size
    // -1) refuses them (1; nothing read, released or shrunk), and so does one
    // with a missing element.
    // Clears the whole block, padding included, unless alreadyCleared.
    MgErr InflateDefData(void* data, int32_t alreadyCleared) const override;
    int32_t DeflateData(void* start, void* end, int32_t dispose) const override;
    int32_t ShrinkData(void* start, void* end, int32_t keep) const override;
    // The elements' flattened forms one after another, datum by datum; the
    // only element of the cluster's size reads all of them at once.
    int32_t ReadData(BinDataReader* reader, void* data, int32_t count, int32_t* err) const override;
    // Plain bytes in one move; option bit 0 writes Booleans in the old 16-bit
    // layout of a private copy of the cluster (2 when it cannot be made).
    MgErr CopyData(void const* src, void* dst, int32_t options, ZBContext* context) const override;
    // Into a cluster of as many elements (option 0x2 leaves array elements
    // alone) or into a one-dimensional array of variable size.
    MgErr CopyDataConvertCore(TDImp const* dst, void const* src, void* dstData, int32_t options) const override;
    MgErr ResetToDefaultData(void* data) const override;

    bool IsClust() const override { return true; }
    // Every element numeric (also for no element).
    bool IsNumericClust() const override;
    bool IsFPDCOOpData() const override;
    bool IsChartHistTD() const override;
    // status, code, source: a Boolean, an Int32 (any integer with
    // anyInteger set) and a string.
    bool IsErrorCluster(int32_t anyInteger) const override;
    int32_t DoesWaveformHaveTimestamp() const override;
    // The elements, counting those of nested clusters.
    int32_t GetTotalEltCount() const;

protected:
    // Every edit of the list clears the layout cache before the list changes.
    void EltsChanging() override;

private:
    // Builds the n elements from offset 6 of the inner descriptor; false when
    // one cannot be built.
    bool ReadFlatElts(TDIter inner, uint32_t options, uint32_t version);

    int32_t ComputeSize(int32_t mode) const;
    int32_t ComputeAlignment(int32_t mode) const;
    // GetEltOffset without the offsets known.
    int32_t EltOffset(uint32_t i, int32_t mode) const;
    // The offset of element count - 1; the offsets of all count elements
    // into out when given.
    int32_t ComputeEltOffsets(int32_t mode, uint32_t count, int32_t* out) const;
    int32_t ComputeShape(ShapeType shape) const;

    TDClusterCache m_cache;
};
