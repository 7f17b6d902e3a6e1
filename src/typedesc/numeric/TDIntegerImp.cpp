/*
 * Reads flattened integers in two passes: the whole run is converted into the destination, then
 * values of an enumeration are limited there to its items. Single bytes without an enumeration
 * need neither pass and go to the base class.
 */
#include "typedesc/numeric/TDIntegerImp.h"

#include "typedesc/core/flat/TDDataBlock.h"

namespace {

// count values from their flattened bytes, in the converter's order, into dst.
template <class Value>
void ReadValues(Endianizer const& order, uint8_t const* src, void* dst, uint32_t count) {
    if constexpr (sizeof(Value) == 1)
        std::memcpy(dst, src, count);
    else if constexpr (sizeof(Value) == 2)
        order.Read2ByteVals(src, dst, count);
    else if constexpr (sizeof(Value) == 4)
        order.Read4ByteVals(src, dst, count);
    else
        order.Read8ByteVals(src, dst, count);
}

// Values of an enumeration of m items at or past m become the last item: all
// ones without items.
template <class Value>
void ClampToItems(void* data, uint32_t count, uint32_t m) {
    auto* at = static_cast<uint8_t*>(data);
    // With 3 items a 7 becomes 2. With none, m - 1 wraps round and the cast keeps its low bits,
    // 0xFF for 8 bits, while every value passes the test below.
    auto const last = static_cast<Value>(m - 1);
    for (uint32_t i = 0; i < count; ++i, at += sizeof(Value)) {
        Value v;
        // Copied through a local, so the data need not be aligned for Value.
        std::memcpy(&v, at, sizeof v);
        if (v >= m)
            std::memcpy(at, &last, sizeof last);
    }
}

}  // namespace

// Flattened integers are packed and unaligned.
template <class Value>
int32_t TDIntegerImp<Value>::ReadData(BinDataReader* reader, void* data, int32_t count, int32_t* err) const {
    TDEnumImp const* items = nullptr;
    if constexpr (kEnum)
        items = GetEnumImpPtr().get();
    if (sizeof(Value) == 1 && !items)
        return TDImp::ReadData(reader, data, count, err);
    TDDataBlock const block(reader, data, count, err, sizeof(Value), sizeof(Value));
    // Without a source nothing is stored, yet the block still reports what it consumed.
    if (uint8_t const* const src = block.Source()) {
        auto const n = static_cast<uint32_t>(count);
        ReadValues<Value>(reader->GetEndianizer(), src, data, n);
        if constexpr (kEnum) {
            // Runs after the conversion, because the comparison needs values in native order.
            if (items)
                ClampToItems<Value>(data, n, static_cast<uint32_t>(items->GetNumItems()));
        }
    }
    return block.Consumed();
}

// These match the extern declarations of the header; a new width needs both.
template class TDIntegerImp<int8_t>;
template class TDIntegerImp<int16_t>;
template class TDIntegerImp<int32_t>;
template class TDIntegerImp<int64_t>;
template class TDIntegerImp<uint8_t>;
template class TDIntegerImp<uint16_t>;
template class TDIntegerImp<uint32_t>;
template class TDIntegerImp<uint64_t>;
