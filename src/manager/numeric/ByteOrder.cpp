/*
 * Moves 2-, 4-, 8- and 16-byte values and extended floats between bytes in a named order and
 * native memory. Single values pass through an integer built or split by shifts, with LoadNative
 * or StoreNative on the memory side; runs go through ConvertRun, which copies or byte-swaps.
 * OrderedEndianizer fixes the order as a template argument, so its methods never test the order at
 * run time. The run methods of the base class Endianizer instead loop over the virtual one-value
 * methods, which lets a subclass change a width in one place. The converters hold no state.
 */
#include "manager/numeric/ByteOrder.h"

#include "manager/numeric/FloatClassify.h"
#include "manager/report/NativeBytes.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <utility>

namespace {

using Byte = unsigned char;
using zb::LoadNative;
using zb::StoreNative;

Byte const* Bytes(void const* p) { return static_cast<Byte const*>(p); }
Byte* Bytes(void* p) { return static_cast<Byte*>(p); }

// Index of the byte that holds bits 8*k .. 8*k+7 of an n-byte value.
template <ByteOrder kOrder>
constexpr std::size_t Place(std::size_t k, std::size_t n) {
    // For n = 4 in big-endian order, k = 0 (the low byte) sits at index 3 and k = 3 at index 0.
    return kOrder == ByteOrder::kBig ? n - 1 - k : k;
}

// Builds the value from its low byte up, so neither the machine's order nor the alignment of src
// matters. Big-endian bytes 12 34 as uint16_t: k = 0 takes b[1] = 0x34, k = 1 takes b[0] = 0x12
// shifted by 8, giving 0x1234.
template <ByteOrder kOrder, typename U>
U Load(void const* src) {
    Byte const* b = Bytes(src);
    U v = 0;
    // The byte is widened to U before the shift. Left as a byte it would promote to int, too
    // narrow for the shifts of up to 56 bits that an 8-byte value needs.
    for (std::size_t k = 0; k < sizeof(U); ++k)
        v = U(v | U(U(b[Place<kOrder>(k, sizeof(U))]) << (8 * k)));
    return v;
}

// U is deduced from the argument, so the type the caller passes decides how many bytes are
// written: the uint16_t cast in SetAWord is what limits it to 2.
template <ByteOrder kOrder, typename U>
void Store(void* dst, U v) {
    Byte* b = Bytes(dst);
    for (std::size_t k = 0; k < sizeof(U); ++k)
        b[Place<kOrder>(k, sizeof(U))] = Byte(v >> (8 * k));
}

// The value is loaded in full before dst is written, so src and dst may be the same bytes.
template <ByteOrder kOrder, typename U>
void ReadInto(void const* src, void* dst) {
    StoreNative(dst, Load<kOrder, U>(src));
}

// Any width other than 2 or 4 falls to the 64-bit swap, so U must be a 2-, 4- or 8-byte unsigned
// type.
template <typename U>
U ByteSwapped(U v) {
    if constexpr (sizeof(U) == 2)
        return U(__builtin_bswap16(v));
    else if constexpr (sizeof(U) == 4)
        return U(__builtin_bswap32(v));
    else
        return U(__builtin_bswap64(v));
}

template <ByteOrder kOrder, typename U>
void WriteFrom(void const* value, void* dst) {
    Store<kOrder>(dst, LoadNative<U>(value));
}

// A run of values of one width between the order's bytes and native memory,
// each as one conversion of it gives, in one pass the compiler can widen:
// copied, each reversed when the order is not the machine's. Source and
// destination may be the same bytes.
template <ByteOrder kOrder, typename U>
void ConvertRun(void const* src, void* dst, uint32_t count) {
    if constexpr (kOrder == kMachineByteOrder) {
        // memcpy must not be given overlapping ranges, so a run converted in place is skipped; its
        // bytes already have the right order.
        if (src != dst)
            std::memcpy(dst, src, std::size_t(count) * sizeof(U));
    } else {
        for (std::size_t i = 0; i < count; ++i) {
            // Going through a local by memcpy allows any alignment, and each value is read in full
            // before its bytes are overwritten, which is what makes src == dst work. With a
            // partial overlap a write could destroy values not yet read.
            U v;
            std::memcpy(&v, Bytes(src) + i * sizeof(U), sizeof v);
            v = ByteSwapped(v);
            std::memcpy(Bytes(dst) + i * sizeof(U), &v, sizeof v);
        }
    }
}

// A 128-bit value as its two 64-bit halves.
struct Wide {
    uint64_t hi;
    uint64_t lo;
};

// The wide value flattened: the more significant half comes first in big-endian
// bytes and last in little-endian bytes.
template <ByteOrder kOrder>
Wide LoadWide(void const* src) {
    std::size_t const hiAt = kOrder == ByteOrder::kBig ? 0 : 8;
    return {Load<kOrder, uint64_t>(Bytes(src) + hiAt), Load<kOrder, uint64_t>(Bytes(src) + (8 - hiAt))};
}

// w is passed by value, so both halves are held before the first byte is written and a wide value
// can be converted in place.
template <ByteOrder kOrder>
void StoreWide(void* dst, Wide w) {
    std::size_t const hiAt = kOrder == ByteOrder::kBig ? 0 : 8;
    Store<kOrder>(Bytes(dst) + hiAt, w.hi);
    Store<kOrder>(Bytes(dst) + (8 - hiAt), w.lo);
}

// The wide value in memory: two native words, the more significant first.
Wide LoadWideNative(void const* src) {
    // The high word sits at offset 0 on little-endian machines too, so there this is not the
    // layout of a native 128-bit integer.
    return {LoadNative<uint64_t>(src), LoadNative<uint64_t>(Bytes(src) + 8)};
}

void StoreWideNative(void* dst, Wide w) {
    StoreNative(dst, w.hi);
    StoreNative(Bytes(dst) + 8, w.lo);
}

// The flattened extended form in big-endian order, from bytes in either order.
template <ByteOrder kOrder>
void LoadFlatExtBig(void const* src, Byte (&big)[kFlatExtSize]) {
    // The reversal is done on a copy, which leaves src untouched.
    std::memcpy(big, src, kFlatExtSize);
    if constexpr (kOrder == ByteOrder::kLittle)
        std::reverse(big, big + kFlatExtSize);
}

}  // namespace

extern "C" {

// The step through int16_t extends the sign: bytes FF FE load as 0xFFFE and return as -2, where
// the bare uint16_t would return 65534.
int32_t GetAWord(void const* p) { return int16_t(Load<ByteOrder::kBig, uint16_t>(p)); }

// Returns v whole, not the stored part: v = 0x12345 stores 23 45 and returns 0x12345.
int32_t SetAWord(void* p, int32_t v) {
    Store<ByteOrder::kBig>(p, uint16_t(v));
    return v;
}

int32_t GetALong(void const* p) { return int32_t(Load<ByteOrder::kBig, uint32_t>(p)); }

int32_t SetALong(void* p, int32_t v) {
    Store<ByteOrder::kBig>(p, uint32_t(v));
    return v;
}

// Exchanges the two 16-bit halves and keeps the order inside each; a second call restores the
// original.
void SwapWL(void* p) {
    Byte* b = Bytes(p);
    std::swap(b[0], b[2]);
    std::swap(b[1], b[3]);
}

void SwapBW(void* p) { std::reverse(Bytes(p), Bytes(p) + 2); }

void RevBL(void* p) { std::reverse(Bytes(p), Bytes(p) + 4); }

void RevBQ(void* p) { std::reverse(Bytes(p), Bytes(p) + 8); }

}  // extern "C"

template <ByteOrder kOrder>
int32_t OrderedEndianizer<kOrder>::ReadAWord(void const* src) const {
    return int16_t(Load<kOrder, uint16_t>(src));
}

template <ByteOrder kOrder>
int32_t OrderedEndianizer<kOrder>::ReadALong(void const* src) const {
    return int32_t(Load<kOrder, uint32_t>(src));
}

template <ByteOrder kOrder>
void OrderedEndianizer<kOrder>::Read2ByteVal(void const* src, void* dst) const {
    ReadInto<kOrder, uint16_t>(src, dst);
}

template <ByteOrder kOrder>
void OrderedEndianizer<kOrder>::Read4ByteVal(void const* src, void* dst) const {
    ReadInto<kOrder, uint32_t>(src, dst);
}

template <ByteOrder kOrder>
void OrderedEndianizer<kOrder>::Read8ByteVal(void const* src, void* dst) const {
    ReadInto<kOrder, uint64_t>(src, dst);
}

template <ByteOrder kOrder>
void OrderedEndianizer<kOrder>::ReadExtVal(void const* src, double* dst) const {
    Byte big[kFlatExtSize];
    LoadFlatExtBig<kOrder>(src, big);
    double value;
    FlatExtToDouble(big, &value);
    StoreNative(dst, value);
}

template <ByteOrder kOrder>
void OrderedEndianizer<kOrder>::Read16ByteVal(void const* src, void* dst) const {
    StoreWideNative(dst, LoadWide<kOrder>(src));
}

template <ByteOrder kOrder>
void OrderedEndianizer<kOrder>::Read2ByteVals(void const* src, void* dst, uint32_t count) const {
    ConvertRun<kOrder, uint16_t>(src, dst, count);
}

template <ByteOrder kOrder>
void OrderedEndianizer<kOrder>::Read4ByteVals(void const* src, void* dst, uint32_t count) const {
    ConvertRun<kOrder, uint32_t>(src, dst, count);
}

template <ByteOrder kOrder>
void OrderedEndianizer<kOrder>::Read8ByteVals(void const* src, void* dst, uint32_t count) const {
    ConvertRun<kOrder, uint64_t>(src, dst, count);
}

template <ByteOrder kOrder>
void OrderedEndianizer<kOrder>::Write2ByteVal(void const* value, void* dst) const {
    WriteFrom<kOrder, uint16_t>(value, dst);
}

template <ByteOrder kOrder>
void OrderedEndianizer<kOrder>::Write4ByteVal(void const* value, void* dst) const {
    WriteFrom<kOrder, uint32_t>(value, dst);
}

template <ByteOrder kOrder>
void OrderedEndianizer<kOrder>::Write8ByteVal(void const* value, void* dst) const {
    WriteFrom<kOrder, uint64_t>(value, dst);
}

template <ByteOrder kOrder>
void OrderedEndianizer<kOrder>::WriteExtVal(double const* value, void* dst) const {
    // The local gives DoubleToFlatExt an aligned double, whatever the alignment of value.
    double const v = LoadNative<double>(value);
    DoubleToFlatExt(&v, dst);
    // dst holds the big-endian form at this point and is reversed where it lies.
    if constexpr (kOrder == ByteOrder::kLittle)
        std::reverse(Bytes(dst), Bytes(dst) + kFlatExtSize);
}

template <ByteOrder kOrder>
void OrderedEndianizer<kOrder>::Write16ByteVal(void const* value, void* dst) const {
    StoreWide<kOrder>(dst, LoadWideNative(value));
}

template <ByteOrder kOrder>
bool OrderedEndianizer<kOrder>::IsSwapping() const {
    return kOrder != kMachineByteOrder;
}

// Copying and reversing bytes are their own inverses, so writing uses the same ConvertRun as
// reading. A width other than 2, 4 or 8 matches no case and writes nothing.
template <ByteOrder kOrder>
void OrderedEndianizer<kOrder>::WriteVals(void const* values, void* dst, uint32_t width, uint32_t count) const {
    switch (width) {
    case 2:
        return ConvertRun<kOrder, uint16_t>(values, dst, count);
    case 4:
        return ConvertRun<kOrder, uint32_t>(values, dst, count);
    case 8:
        return ConvertRun<kOrder, uint64_t>(values, dst, count);
    }
}

// One value after the other through the converter's own writes, so that a
// converter that writes a width its own way writes runs of it the same way.
void Endianizer::Read2ByteVals(void const* src, void* dst, uint32_t count) const {
    // The index is widened before the multiplication: in 32 bits, index 0x80000000 times 2 would
    // wrap to 0.
    for (uint32_t i = 0; i < count; ++i)
        Read2ByteVal(Bytes(src) + size_t(i) * 2, Bytes(dst) + size_t(i) * 2);
}

void Endianizer::Read4ByteVals(void const* src, void* dst, uint32_t count) const {
    for (uint32_t i = 0; i < count; ++i)
        Read4ByteVal(Bytes(src) + size_t(i) * 4, Bytes(dst) + size_t(i) * 4);
}

void Endianizer::Read8ByteVals(void const* src, void* dst, uint32_t count) const {
    for (uint32_t i = 0; i < count; ++i)
        Read8ByteVal(Bytes(src) + size_t(i) * 8, Bytes(dst) + size_t(i) * 8);
}

void Endianizer::WriteVals(void const* values, void* dst, uint32_t width, uint32_t count) const {
    // The width is resolved once, before the loop. A pointer to a virtual member still dispatches
    // on the object, so the loop reaches the override of the actual converter.
    void (Endianizer::*write)(void const*, void*) const = width == 2   ? &Endianizer::Write2ByteVal
                                                          : width == 4 ? &Endianizer::Write4ByteVal
                                                          : width == 8 ? &Endianizer::Write8ByteVal
                                                                       : nullptr;
    if (!write)
        return;
    for (uint32_t i = 0; i < count; ++i)
        (this->*write)(Bytes(values) + size_t(i) * width, Bytes(dst) + size_t(i) * width);
}

// The header declares these two instances extern and the member bodies are defined only here, so
// other sources link against them. The machine's order and its reverse are these same two orders
// and need no instance of their own.
template class OrderedEndianizer<ByteOrder::kBig>;
template class OrderedEndianizer<ByteOrder::kLittle>;

// Keeps the 8-byte form, in step with this class's SizeOfExt. src and dst may be unaligned but
// must not overlap, as memcpy requires.
void NativeEndianizer::ReadExtVal(void const* src, double* dst) const {
    std::memcpy(dst, src, sizeof *dst);
}

void NativeEndianizer::WriteExtVal(double const* value, void* dst) const {
    std::memcpy(dst, value, sizeof *value);
}

// constinit demands initialization at compile time, so static constructors in other sources can
// already use both converters.
constinit BigEndianizer const kBigEndianizer{};
constinit LittleEndianizer const kLittleEndianizer{};
