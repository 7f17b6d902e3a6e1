// Byte order: the endianizers that convert between flattened bytes and native
// values, and the exported helpers for big-endian fields at any address.
//
// Flattened data is big-endian on every machine. Values in memory are native.
// An extended value is an 8-byte double in memory and 16 bytes (IEEE
// binary128) when flattened; a 16-byte value in memory is two native 64-bit
// words, the more significant first.
#pragma once

#include <bit>
#include <cstdint>

extern "C" {

// Big-endian 16- and 32-bit fields at any alignment.
int32_t GetAWord(void const* p);             // sign-extended
int32_t SetAWord(void* p, int32_t v);        // stores bits 0-15; returns v
int32_t GetALong(void const* p);
int32_t SetALong(void* p, int32_t v);        // returns v

// In-place rearrangements of bytes at any alignment.
void SwapWL(void* p);  // 0 1 2 3 -> 2 3 0 1
void SwapBW(void* p);  // 0 1 -> 1 0
void RevBL(void* p);   // 0 1 2 3 -> 3 2 1 0
void RevBQ(void* p);   // 0 .. 7 -> 7 .. 0

}  // extern "C"

// A stateless converter: reads a value of each width from bytes in its order
// into native memory, and writes a native value into bytes in its order.
// Neither source nor destination needs to be aligned.
class Endianizer {
public:
    virtual ~Endianizer() = default;

    virtual int32_t ReadAWord(void const* src) const = 0;  // sign-extended
    virtual int32_t ReadALong(void const* src) const = 0;
    virtual void Read2ByteVal(void const* src, void* dst) const = 0;
    virtual void Read4ByteVal(void const* src, void* dst) const = 0;
    virtual void Read8ByteVal(void const* src, void* dst) const = 0;
    virtual void ReadExtVal(void const* src, double* dst) const = 0;
    virtual void Read16ByteVal(void const* src, void* dst) const = 0;
    // count values of that width, packed back to back, into count native
    // values: each as the one-value reader reads it (one after the other
    // through it, unless the converter has a faster way).
    virtual void Read2ByteVals(void const* src, void* dst, uint32_t count) const;
    virtual void Read4ByteVals(void const* src, void* dst, uint32_t count) const;
    virtual void Read8ByteVals(void const* src, void* dst, uint32_t count) const;

    virtual void Write2ByteVal(void const* value, void* dst) const = 0;
    virtual void Write4ByteVal(void const* value, void* dst) const = 0;
    virtual void Write8ByteVal(void const* value, void* dst) const = 0;
    virtual void WriteExtVal(double const* value, void* dst) const = 0;
    virtual void Write16ByteVal(void const* value, void* dst) const = 0;

    // Bytes of one extended value in this converter's form.
    virtual uint32_t SizeOfExt() const = 0;
    // True when this converter's order differs from the machine's.
    virtual bool IsSwapping() const = 0;

    // count values of `width` bytes (2, 4 or 8) one after the other, each
    // stored as the write of its width stores it. The values may be the
    // bytes themselves, converted in place, but may not overlap them otherwise.
    virtual void WriteVals(void const* values, void* dst, uint32_t width, uint32_t count) const;

protected:
    Endianizer() = default;
    Endianizer(Endianizer const&) = default;
    Endianizer& operator=(Endianizer const&) = default;
};

enum class ByteOrder { kBig, kLittle };

// A converter for one fixed byte order. Every value is assembled from and
// taken apart into bytes by shifts, so the produced order is the same on
// every machine. Extended values take the 16-byte binary128 form. Runs are
// written without a call per value: a subclass that writes a width its own
// way writes runs of it its own way too.
template <ByteOrder kOrder>
class OrderedEndianizer : public Endianizer {
public:
    int32_t ReadAWord(void const* src) const override;
    int32_t ReadALong(void const* src) const override;
    void Read2ByteVal(void const* src, void* dst) const override;
    void Read4ByteVal(void const* src, void* dst) const override;
    void Read8ByteVal(void const* src, void* dst) const override;
    void ReadExtVal(void const* src, double* dst) const override;
    void Read16ByteVal(void const* src, void* dst) const override;
    void Read2ByteVals(void const* src, void* dst, uint32_t count) const override;
    void Read4ByteVals(void const* src, void* dst, uint32_t count) const override;
    void Read8ByteVals(void const* src, void* dst, uint32_t count) const override;

    void Write2ByteVal(void const* value, void* dst) const override;
    void Write4ByteVal(void const* value, void* dst) const override;
    void Write8ByteVal(void const* value, void* dst) const override;
    void WriteExtVal(double const* value, void* dst) const override;
    void Write16ByteVal(void const* value, void* dst) const override;

    uint32_t SizeOfExt() const override { return 16; }
    bool IsSwapping() const override;
    void WriteVals(void const* values, void* dst, uint32_t width, uint32_t count) const override;
};

extern template class OrderedEndianizer<ByteOrder::kBig>;
extern template class OrderedEndianizer<ByteOrder::kLittle>;

class BigEndianizer final : public OrderedEndianizer<ByteOrder::kBig> {};
class LittleEndianizer final : public OrderedEndianizer<ByteOrder::kLittle> {};

// The converters that flattening, resources and protocols use.
extern BigEndianizer const kBigEndianizer;
extern LittleEndianizer const kLittleEndianizer;

// The machine's own order, for the converters that are defined by it: only
// these depend on the machine; the named orders above never do.
inline constexpr ByteOrder kMachineByteOrder =
    std::endian::native == std::endian::big ? ByteOrder::kBig : ByteOrder::kLittle;
inline constexpr ByteOrder kReverseMachineByteOrder =
    kMachineByteOrder == ByteOrder::kBig ? ByteOrder::kLittle : ByteOrder::kBig;

// The machine's order.
class NonSwappingEndianizer : public OrderedEndianizer<kMachineByteOrder> {};

// The reverse of the machine's order.
class SwappingEndianizer final : public OrderedEndianizer<kReverseMachineByteOrder> {};

// The machine's order, with extended values kept in their 8-byte memory form.
class NativeEndianizer final : public NonSwappingEndianizer {
public:
    void ReadExtVal(void const* src, double* dst) const override;
    void WriteExtVal(double const* value, void* dst) const override;
    uint32_t SizeOfExt() const override { return sizeof(double); }
};
