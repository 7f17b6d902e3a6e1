// Typed values written into an output buffer, each converted through an
// endianizer.
//
// Every write returns the bytes the value occupies, also over a buffer that
// only counts, so a first pass over a PreflightOutputBuf measures exactly what
// a second pass writes. The writer keeps the first error: from then on writes
// store nothing and return 0.
#pragma once

#include <cstdint>
#include <type_traits>

#include "manager/memory/OutputBuf.h"
#include "manager/numeric/ByteOrder.h"
#include "manager/numeric/Geometry.h"
#include "manager/path/PathManager.h"
#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"

class BinDataWriter {
public:
    // Neither the buffer nor the endianizer is owned.
    BinDataWriter(OutputBuf* buffer, Endianizer const& endianizer);

    // The writer's error; while it has none, the buffer's error is taken over.
    virtual MgErr GetError();
    virtual OutputBuf* GetBuffer();
    // Returns the previous buffer.
    virtual OutputBuf* SetBuffer(OutputBuf* buffer);
    // Zero bytes up to the next multiple of n bytes written to the buffer.
    virtual uint32_t Align(uint32_t n);
    virtual uint32_t WriteI8(int8_t v);
    virtual uint32_t WriteU8(uint8_t v);
    virtual uint32_t WriteI16(int16_t v);
    virtual uint32_t WriteU16(uint16_t v);
    virtual uint32_t WriteI32(int32_t v);
    virtual uint32_t WriteU32(uint32_t v);
    virtual uint32_t WriteI64(int64_t v);
    virtual uint32_t WriteU64(uint64_t v);
    // A four-character code, first character first in every byte order.
    virtual uint32_t Write4Char(int32_t code);
    virtual uint32_t WritePoint(Point const* p);
    virtual uint32_t WriteRect(Rect const* r);
    virtual uint32_t WriteF32(float v);
    virtual uint32_t WriteF64(double v);
    // An extended value in the endianizer's extended form.
    virtual uint32_t WriteFX(double v);
    // The byte as given.
    virtual uint32_t WriteBool(uint8_t v);
    // A flattened path record.
    virtual uint32_t WritePath(Path_t** p);
    // The length byte and the text, then zero bytes up to a multiple of align;
    // a null string writes nothing.
    virtual uint32_t WritePStr(unsigned char const* s, uint32_t align);
    // An int32 count and the bytes; a null string is written as the empty one.
    virtual uint32_t WriteLStr(LStr const* s);
    virtual uint32_t WriteBytes(void const* p, uint32_t n);
    virtual ~BinDataWriter();

    // count values of a type of 2, 4 or 8 bytes, stored as one write of that
    // type each stores it (this class's, not a subclass's), through one
    // buffer request and one conversion of the whole run; returns their bytes.
    // Null values with a nonzero count, or a run of more than 4 GB, are 1.
    template <typename T>
    uint32_t WriteRun(T const* values, uint32_t count) {
        static_assert(std::is_arithmetic_v<T> && (sizeof(T) == 2 || sizeof(T) == 4 || sizeof(T) == 8));
        return WriteVals(values, sizeof(T), count);
    }

    BinDataWriter(BinDataWriter const&) = delete;
    BinDataWriter& operator=(BinDataWriter const&) = delete;

protected:
    // Room for n bytes: null with the error set, or null without one when the
    // buffer only counts. Requests nothing after an error.
    uint8_t* Request(uint32_t n);

    Endianizer const& m_endianizer;
    MgErr m_error = mgNoErr;
    OutputBuf* m_buffer;

private:
    // One value of 2, 4 or 8 bytes through the endianizer's writer for its width.
    template <typename T>
    uint32_t WriteFixed(T v);
    uint32_t WriteVals(void const* values, uint32_t width, uint32_t count);
    template <typename Store>
    uint32_t WriteFrom(void const* src, uint64_t n, Store store);
};
