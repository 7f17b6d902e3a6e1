// Expected bytes of saved link records, built field by field in the file
// form (big-endian), apart from the records' writers; and writing and
// reading records over exact-size buffers.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "data/flatten/ZBDataReader.h"
#include "data/flatten/ZBDataWriter.h"
#include "linker/records/LinkRefSaveInfo.h"
#include "manager/memory/InputBuf.h"
#include "manager/memory/MemoryManager.h"
#include "manager/memory/OutputBuf.h"
#include "manager/numeric/ByteOrder.h"
#include "manager/path/PathManager.h"
#include "support/ProcessZone.h"
#include "typedesc/TypeDescFamilies.h"
#include "typedesc/core/descriptor/TDFlatForm.h"

using RecordBytes = std::vector<uint8_t>;

// The memory zone and the descriptor kinds, as the engine brings them up.
class SavedRecordTest : public testing::Test {
protected:
    // A failed assertion returns from here, so the descriptor kinds are not registered without a
    // zone.
    void SetUp() override {
        ASSERT_EQ(EnsureProcessZone(), mgNoErr);
        RegisterTypeDescFamilies();
    }
};

// Each call appends to one byte vector and returns the object, so a record reads as a chain in
// file order. Nothing is checked or reordered. Align counts from the start of this object, so a
// part built in a Golden of its own is padded by its own length and not by its place in the whole
// record.
class Golden {
public:
    // Needs at least four characters; the terminating zero is not written.
    Golden& Code(char const* c) { return Raw({uint8_t(c[0]), uint8_t(c[1]), uint8_t(c[2]), uint8_t(c[3])}); }
    Golden& U8(uint8_t v) { return Raw({v}); }
    Golden& U16(uint16_t v) { return Raw({uint8_t(v >> 8), uint8_t(v)}); }
    Golden& U32(uint32_t v) { return Raw({uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)}); }
    Golden& I32(int32_t v) { return U32(uint32_t(v)); }
    // The length goes into one byte, so the string may have at most 255 characters.
    Golden& PStr(std::string const& s) {
        U8(uint8_t(s.size()));
        m_bytes.insert(m_bytes.end(), s.begin(), s.end());
        return *this;
    }
    // One zero byte after an odd 1 + length.
    Golden& PaddedPStr(std::string const& s) {
        PStr(s);
        return s.size() % 2 == 0 ? U8(0) : *this;
    }
    // An int32 count and the bytes.
    Golden& LStr(std::string const& s) {
        I32(int32_t(s.size()));
        m_bytes.insert(m_bytes.end(), s.begin(), s.end());
        return *this;
    }
    Golden& Offsets(std::initializer_list<int32_t> offsets) {
        I32(int32_t(offsets.size()));
        for (int32_t o : offsets)
            I32(o);
        return *this;
    }
    // The names follow the count with no padding between them: {"a"} gives 00 00 00 01 01 61.
    Golden& Names(std::initializer_list<std::string> names) {
        I32(int32_t(names.size()));
        for (std::string const& s : names)
            PStr(s);
        return *this;
    }
    // Adds nothing when the length is already a multiple of n, so it may be called where the
    // padding happens to be empty. n must not be zero.
    Golden& Align(size_t n) {
        while (m_bytes.size() % n)
            m_bytes.push_back(0);
        return *this;
    }
    // Twelve bytes in all. The size word is 0 although four more zero bytes follow, whereas
    // AbsPath with no components would write 4 there.
    Golden& NullPath() { return Code("PTH0").U32(0).U32(0); }
    // An absolute path record of the components.
    Golden& AbsPath(std::initializer_list<std::string> parts) {
        // The size word counts what follows it. For {"c", "a.vi"} the components take 2 + 5 = 7
        // bytes, the size is 11 and the whole record is 19 bytes, an odd length that some layouts
        // pad afterwards.
        uint32_t bytes = 0;
        for (std::string const& s : parts)
            bytes += 1 + uint32_t(s.size());
        Code("PTH0").U32(4 + bytes).U16(0).U16(uint16_t(parts.size()));
        for (std::string const& s : parts)
            PStr(s);
        return *this;
    }
    Golden& Raw(std::initializer_list<uint8_t> b) {
        m_bytes.insert(m_bytes.end(), b);
        return *this;
    }
    RecordBytes const& Bytes() const { return m_bytes; }

private:
    RecordBytes m_bytes;
};

// The descriptor of flat bytes, the descriptor kinds registered first.
inline TDR FlatTD(std::initializer_list<uint8_t> flat) {
    RegisterTypeDescFamilies();
    std::vector<uint8_t> const bytes(flat);
    TDR td = TDRFromFlatTD(bytes.data(), uint32_t(bytes.size()), 0, 0);
    // An ASSERT cannot be used in a function that returns a value, so after this failure the
    // caller still gets the empty descriptor.
    EXPECT_FALSE(td.IsEmpty());
    return td;
}

// Makes a new path on each call. The caller has to destroy it or put it in a record's m_path.
inline Path_t** AbsPath(std::initializer_list<char const*> parts) {
    Path_t** p = FEmptyPath(nullptr);
    for (char const* s : parts)
        FAppendCStrName(p, s);
    return p;
}

// Replaces the record's names. Each C string is turned into a Pascal string in a 256-byte buffer,
// which limits a name to 255 characters; Insert at -1 appends, so the order is kept.
inline void SetNames(LinkRefSaveInfo& r, std::initializer_list<char const*> names) {
    r.m_name.Clear();
    for (char const* s : names) {
        unsigned char p[256];
        p[0] = uint8_t(std::char_traits<char>::length(s));
        std::char_traits<char>::copy(reinterpret_cast<char*>(p + 1), s, p[0]);
        r.m_name.Insert(p, -1);
    }
}

// Undoes SetNames: the length byte sets how much is copied, so no terminator is needed.
inline std::vector<std::string> Names(LinkRefSaveInfo const& r) {
    std::vector<std::string> out;
    for (int32_t i = 0; i < r.m_name.Count(); ++i)
        out.emplace_back(reinterpret_cast<char const*>(r.m_name.Get(i) + 1), r.m_name.Get(i)[0]);
    return out;
}

// The record's Flatten at the version; the writer's error fails the test.
inline RecordBytes Flattened(LinkRefSaveInfo const& r, uint32_t version) {
    HandleOutputBuf out(0);
    // The byte order is named outright, so the bytes are the same on a host of either order.
    ZBDataWriter writer(&out, version, 0, kBigEndianizer);
    EXPECT_EQ(r.Flatten(&writer), mgNoErr);
    DSHandle const h = out.GetHandle(false);
    return h ? RecordBytes(*h, *h + DSGetHandleSize(h)) : RecordBytes();
}

// The outcome of a reader over a copy of exactly the bytes after the code.
struct ReadOutcome {
    std::unique_ptr<LinkRefSaveInfo> record;
    MgErr err = mgNoErr;
    uint32_t consumed = 0;
};

// Runs a record reader the way a stream would reach it: the code is already consumed and handed
// over as an argument. The result owns the record, which is null when the reader refuses the
// bytes.
inline ReadOutcome ReadRecord(LinkRefSaveInfo* (*read)(MgErr*, uint32_t, ZBDataReader*), RecordBytes const& bytes,
                              uint32_t version) {
    ReadOutcome o;
    // Without a whole code there is nothing to pass to the reader, so this ends as an argument
    // error with no record and zero bytes consumed.
    if (bytes.size() < 4) {
        o.err = mgArgErr;
        return o;
    }
    uint32_t const code = uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
    // A heap block of exactly this size, so that a memory checker can notice a read even one byte
    // past the end.
    std::unique_ptr<uint8_t[]> const copy(new uint8_t[bytes.size()]);
    std::copy(bytes.begin(), bytes.end(), copy.get());
    MemInputBuf input(copy.get(), uint32_t(bytes.size()));
    ZBDataReader reader(&input, version, nullptr, 0, kBigEndianizer);
    // Steps over the four code bytes, since the readers start at the field after them. They still
    // count in consumed, which is why tests compare it with the whole record's length.
    reader.ReadU32();
    o.record.reset(read(&o.err, code, &reader));
    o.consumed = input.GetBytesRead();
    if (o.record) {
        EXPECT_EQ(o.record->m_typeCode, code);
    }
    return o;
}

template <class Record>
Record* As(ReadOutcome const& o) {
    // Null both when there is no record and when it is of another class. The pointer is good only
    // as long as the outcome that owns the record.
    return dynamic_cast<Record*>(o.record.get());
}
