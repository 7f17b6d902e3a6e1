// Reads arbitrary bytes with the typed binary reader: the input's first
// bytes choose the byte order and a sequence of reads, the rest is the data.
// Integers read back and written again must give the bytes they came from;
// after the first error nothing more is consumed and every read gives zero.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "FuzzSupport.h"
#include "manager/format/BinDataReader.h"
#include "manager/format/BinDataWriter.h"
#include "manager/memory/MemoryFullInfo.h"
#include "manager/memory/MemoryManager.h"

namespace {

struct Reading {
    BinDataReader& reader;
    MemInputBuf& in;
    Endianizer const& order;
    uint8_t const* data;
};

template <typename T>
void ReadInteger(Reading& r, T (BinDataReader::*read)(), uint32_t (BinDataWriter::*write)(T)) {
    uint32_t const at = r.in.GetBytesRead();
    T const value = (r.reader.*read)();
    if (r.reader.GetError() != mgNoErr) {
        Check(value == 0);
        return;
    }
    uint8_t image[sizeof(T)];
    StaticOutputBuf out(image, sizeof image);
    BinDataWriter w(&out, r.order);
    Check((w.*write)(value) == sizeof(T));
    Check(std::memcmp(image, r.data + at, sizeof(T)) == 0);
}

void ReadOne(Reading& r, uint8_t op) {
    BinDataReader& reader = r.reader;
    uint32_t const arg = op >> 4;
    switch (op & 0x0F) {
    // The argument picks the signed, unsigned or Boolean form.
    case 0:
        if (arg & 1)
            ReadInteger<int8_t>(r, &BinDataReader::ReadI8, &BinDataWriter::WriteI8);
        else if (arg & 2)
            ReadInteger<uint8_t>(r, &BinDataReader::ReadBool, &BinDataWriter::WriteBool);
        else
            ReadInteger<uint8_t>(r, &BinDataReader::ReadU8, &BinDataWriter::WriteU8);
        break;
    case 1:
        if (arg & 1)
            ReadInteger<uint16_t>(r, &BinDataReader::ReadU16, &BinDataWriter::WriteU16);
        else
            ReadInteger<int16_t>(r, &BinDataReader::ReadI16, &BinDataWriter::WriteI16);
        break;
    case 2:
        if (arg & 1)
            ReadInteger<int32_t>(r, &BinDataReader::ReadI32, &BinDataWriter::WriteI32);
        else
            ReadInteger<uint32_t>(r, &BinDataReader::ReadU32, &BinDataWriter::WriteU32);
        break;
    case 3:
        if (arg & 1)
            ReadInteger<uint64_t>(r, &BinDataReader::ReadU64, &BinDataWriter::WriteU64);
        else
            ReadInteger<int64_t>(r, &BinDataReader::ReadI64, &BinDataWriter::WriteI64);
        break;
    case 4: ReadInteger<int32_t>(r, &BinDataReader::Read4Char, &BinDataWriter::Write4Char); break;
    case 5:
        reader.ReadF32();
        reader.ReadF64();
        reader.ReadFX();
        break;
    case 6: {
        Rect rect;
        reader.ReadRect(&rect);
        Point point;
        reader.ReadPoint(&point);
        break;
    }
    case 7: {
        unsigned char s[256];
        reader.ReadPStr(s, 1 + (arg & 3));
        break;
    }
    case 8: {
        int64_t const left = int64_t(r.in.GetSize()) - int64_t(r.in.GetBytesRead()) - 4;
        if (LStrHandle s = reader.ReadLStr()) {
            // Only small counts are tried without asking how much remains.
            Check((*s)->cnt > 0 && ((*s)->cnt <= 0x200000 || (*s)->cnt <= left));
            DSDisposeHandle(reinterpret_cast<UHandle>(s));
        }
        break;
    }
    case 9:
        if (Path_t** p = reader.ReadPath())
            FDisposePath(p);
        break;
    case 10: reader.Align(1 + (arg & 7)); break;
    case 11: reader.Skip(arg & 7); break;
    default: {
        uint8_t bytes[16];
        reader.ReadBytes(bytes, arg);
        if (reader.GetError() != mgNoErr)
            for (uint32_t i = 0; i < arg; ++i)
                Check(bytes[i] == 0);
        break;
    }
    }
}

}  // namespace

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    if (!MemManagerIsInitialized()) {
        MMInitMemFullInfo();
        MemManagerInit(MMSetMemFullInfo);
    }
    if (size < 2)
        return 0;
    size_t const ops = data[1] % 24;
    if (size < 2 + ops)
        return 0;
    Endianizer const& order = data[0] & 1 ? static_cast<Endianizer const&>(kLittleEndianizer) : kBigEndianizer;
    uint8_t const* const body = data + 2 + ops;
    MemInputBuf in(body, uint32_t(size - 2 - ops));
    BinDataReader reader(&in, order);
    Reading r{reader, in, order, body};
    for (size_t i = 0; i < ops; ++i) {
        bool const failed = reader.GetError() != mgNoErr;
        uint32_t const at = in.GetBytesRead();
        ReadOne(r, data[2 + i]);
        if (failed)
            Check(in.GetBytesRead() == at);
        if (reader.GetError() != mgNoErr) {
            Check(reader.ReadI32() == 0);
            Check(reader.ReadLStr() == nullptr);
            Check(reader.ReadPath() == nullptr);
        }
    }
    return 0;
}
