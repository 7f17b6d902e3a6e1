/*
 * Gives the timestamp its carried cluster of four Int32 and reads its values from a stream. Since
 * a descriptor may carry another cluster, HasBuiltLayout decides on each call whether the direct
 * path applies; otherwise the work goes to TDMeasureDataImp.
 */
#include "typedesc/measure/TDTimestamp.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "manager/format/BinDataReader.h"
#include "manager/time/TimeManager.h"
#include "typedesc/core/descriptor/TDDataReader.h"
#include "typedesc/core/descriptor/TDFactory.h"
#include "typedesc/measure/TDCarriedCluster.h"

namespace {

constexpr TDTypeCode kInt32Code = 0x03;
constexpr int32_t kInt32Elts = 4;
// Data of this version or older hold one value whatever the count.
constexpr uint32_t kLastOneValueVersion = 0x07004034;

// ReadData copies sizeof value bytes but steps by kValueSize, so the two must be equal.
static_assert(sizeof(ATime128) == TDTimestampImp::kValueSize);

}  // namespace

TDTimestampImp::TDTimestampImp(TDNameImpPtr const& name, TDTypedefImpPtr const& typedefAttr)
    : TDMeasureDataImp(kTimestampFlavor, name, typedefAttr) {
    SetClusterTD(MakeClusterTD());
}

TDImpPtr TDTimestampImp::NewInstance() const {
    return TDImpPtr(new (std::nothrow) TDTimestampImp(gNullNameImpPtr, gNullTypedefImpPtr));
}

TDImpPtr TDTimestampImp::MakeClusterTD() {
    InvalidateHash();
    // One Int32 descriptor serves as all four elements; this pointer keeps it alive while the raw
    // pointers are in use.
    TDImpPtr const int32 = NewTDForSavedCode(kInt32Code);
    TDImp const* const elt = int32.get();
    return measure::NewCarriedCluster({elt, elt, elt, elt});
}

bool TDTimestampImp::HasBuiltLayout() const {
    TDImp const* const cluster = GetClusterTDImp().get();
    // The count is compared first, because the size is then asked through the pointer without a
    // null test.
    if (measure::CarriedEltCount(cluster) != kInt32Elts || cluster->DataSizeCore(0) != kValueSize)
        return false;
    for (int32_t i = 0; i < kInt32Elts; ++i) {
        TDImp const* const elt = measure::CarriedElt(cluster, i);
        if (!elt || elt->GetTypeCode() != kInt32Code)
            return false;
    }
    return true;
}

int32_t TDTimestampImp::DeflateData(void* data, void* end, int32_t mode) const {
    // Four Int32 hold nothing outside their own bytes, so there is nothing to deflate.
    return HasBuiltLayout() ? 0 : TDMeasureDataImp::DeflateData(data, end, mode);
}

int32_t TDTimestampImp::ReadData(BinDataReader* reader, void* data, int32_t count, int32_t* err) const {
    if (!HasBuiltLayout())
        return TDMeasureDataImp::ReadData(reader, data, count, err);
    if (!reader || !reader->GetBuffer() || !err)
        return 0;
    InputBuf* const buffer = reader->GetBuffer();
    uint32_t const before = buffer->GetBytesRead();
    // An old stream's one value is stored only where the caller has room for it.
    uint32_t const version = ReaderDataVersion(reader);
    // Version 0 is not treated as old. For an old stream, a count of 3 reads and stores one value,
    // and a count of 0 reads one but stores none. For a newer stream, 3 reads and stores three,
    // and a negative count reads none.
    bool const oneValue = version != 0 && version <= kLastOneValueVersion;
    int32_t const values = oneValue ? 1 : std::max(count, 0);
    int32_t const stored = oneValue ? std::min(std::max(count, 0), 1) : values;
    auto* out = static_cast<uint8_t*>(data);
    for (int32_t i = 0; i < values; ++i) {
        MgErr bufferErr = mgNoErr;
        uint8_t const* const bytes = buffer->GetDataPointer(kValueSize, bufferErr, nullptr, 0);
        *err = reader->GetError() ? reader->GetError() : bufferErr;
        // Reading stops at the first failure; values already stored stay, and the bytes consumed
        // are still returned.
        if (*err || !bytes)
            break;
        // With no destination the bytes are still consumed, which keeps the stream in step.
        if (out && i < stored) {
            uint64_t words[2];
            reader->GetEndianizer().Read16ByteVal(bytes, words);
            ATime128 const value(static_cast<int64_t>(words[0]), words[1]);
            // Copying bytewise puts no alignment demand on the destination.
            std::memcpy(out, &value, sizeof value);
            out += kValueSize;
        }
    }
    return static_cast<int32_t>(buffer->GetBytesRead() - before);
}
