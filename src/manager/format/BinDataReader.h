// Typed values read from an input buffer, each converted through an endianizer.
//
// The reader keeps the first error: from then on every read returns a zero
// value, a null handle or zero-filled bytes, so a caller reads a whole
// sequence and checks GetError() once at its end.
#pragma once

#include <cstdint>

#include "manager/memory/InputBuf.h"
#include "manager/numeric/ByteOrder.h"
#include "manager/numeric/Geometry.h"
#include "manager/path/PathManager.h"
#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"

// A long-string count that is negative, or larger than 2 MiB and than what
// the source still holds.
inline constexpr MgErr kBadLStrCount = 116;

class BinDataReader {
public:
    // Neither the buffer nor the endianizer is owned.
    BinDataReader(InputBuf* buffer, Endianizer const& endianizer);

    // Drops bytes up to the next multiple of n bytes read from the buffer's start.
    virtual void Align(uint32_t n);
    virtual InputBuf* GetBuffer();
    // The byte-order converter every value is read through.
    Endianizer const& GetEndianizer() const { return m_endianizer; }
    // The reader's error; while it has none, the buffer's error is taken over.
    virtual MgErr GetError();
    virtual int8_t ReadI8();
    virtual uint8_t ReadU8();
    virtual int16_t ReadI16();
    virtual uint16_t ReadU16();
    virtual int32_t ReadI32();
    virtual uint32_t ReadU32();
    virtual int64_t ReadI64();
    virtual uint64_t ReadU64();
    // A four-character code, first character first in every byte order.
    virtual int32_t Read4Char();
    virtual void ReadPoint(Point* p);
    virtual void ReadRect(Rect* r);
    virtual float ReadF32();
    virtual double ReadF64();
    // An extended value in the endianizer's extended form.
    virtual double ReadFX();
    // The byte as stored.
    virtual uint8_t ReadBool();
    // A flattened path record; null after an error and for the record of no path.
    virtual Path_t** ReadPath();
    // A Pascal string into dst (room for 256 bytes), then the zero bytes that
    // pad its length byte and text to a multiple of align.
    virtual void ReadPStr(unsigned char* dst, uint32_t align);
    // An int32 count and that many bytes in a new handle; an empty string
    // reads as null.
    virtual LStrHandle ReadLStr();
    // n bytes into dst; zero-filled when they cannot be read. A null dst
    // consumes the bytes.
    virtual void ReadBytes(void* dst, uint32_t n);
    virtual void Skip(uint32_t n);
    virtual ~BinDataReader();

    BinDataReader(BinDataReader const&) = delete;
    BinDataReader& operator=(BinDataReader const&) = delete;

    // n bytes of the buffer in place, consumed; null with the error set
    // when they cannot be had (null without one for n = 0).
    uint8_t const* Request(uint32_t n);

protected:

    Endianizer const& m_endianizer;
    MgErr m_error = mgNoErr;
    InputBuf* m_buffer;

private:
    // One value of 4 or 8 bytes through the endianizer's reader for its width;
    // 0 after an error.
    template <typename T>
    T ReadFixed();
};
