// Datalogs of one record type in the host root of a file test: the type
// map of the record type, its datalog refnum type and an array of records,
// and the record primitives over it.
#pragma once

#include <string>

#include "FileIOTestSupport.h"
#include "execsupp/fileio/DatalogFormat.h"
#include "execsupp/fileio/DatalogRecords.h"
#include "execsupp/fileio/FileWrite.h"
#include "typedesc/refnum/TDContainerRefnumKinds.h"

inline Bytes FlatString(std::string const& s) { return Join({BE32(static_cast<int32_t>(s.size())), Text(s)}); }
inline uint32_t GetBE32(Bytes const& b, size_t at) {
    return uint32_t{b[at]} << 24 | uint32_t{b[at + 1]} << 16 | uint32_t{b[at + 2]} << 8 | uint32_t{b[at + 3]};
}

// Map entries: 1 the record type, 2 the datalog refnum, 3 an array of records.
constexpr int32_t kRecordEntry = 1;
constexpr int32_t kRefnumEntry = 2;
constexpr int32_t kArrayEntry = 3;

class DatalogFileTest : public FileIOTest {
protected:
    void Use(TDR const& record, TDR const& array) {
        m_record = record;
        m_map = std::make_unique<TypeMap>(std::vector<TDR>{record, TDRDataLogRefnum(record), array});
    }
    DSTM const* Map() const { return m_map->get(); }

    uint32_t Create(std::string const& path) {
        EnginePath p(path);
        uint32_t refnum = 0;
        EXPECT_EQ(RTFPNewFile(p.get(), 0, nullptr, nullptr, Map(), kRecordEntry, &refnum, 1, 0), mgNoErr);
        return refnum;
    }
    MgErr OpenDatalog(std::string const& path, int16_t access, uint32_t* refnum) {
        EnginePath p(path);
        return RTFPOpen(p.get(), kFPOpenExisting, access, 0, Map(), kRecordEntry, refnum, 0, m_vi.DS());
    }
    // One datum of the entry's type from its flattened bytes.
    MgErr Write(uint32_t refnum, int32_t entry, Bytes const& flat, int64_t* position = nullptr) {
        Datum datum(m_map->get()->GetEntry(static_cast<uint32_t>(entry)).GetTD(), flat);
        return FPWrite(refnum, Map(), kRefnumEntry, 0, 0, entry, datum.get(), position, 0);
    }
    // Records from the record index on (-1: all), as the flattened array.
    MgErr ReadAll(uint32_t refnum, Bytes* flat, int32_t count = -1) {
        Datum out(m_map->get()->GetEntry(kArrayEntry).GetTD());
        FPDatalogBlock const block{refnum, Map(), kRefnumEntry};
        MgErr const err = FPReadDatalog(&block, &count, out.get(), Map(), kArrayEntry, -1, 0, m_vi.DS());
        *flat = out.Flat();
        return err;
    }
    MgErr ReadOne(uint32_t refnum, Bytes* flat) {
        Datum out(m_record);
        FPDatalogBlock const block{refnum, Map(), kRefnumEntry};
        MgErr const err = FPReadDatalog(&block, nullptr, out.get(), Map(), kRecordEntry, -1, 0, m_vi.DS());
        *flat = out.Flat();
        return err;
    }
    MgErr Seek(uint32_t refnum, int16_t mode, int64_t offset, int64_t* position) {
        return FPSeek(refnum, Map(), kRefnumEntry, mode, &offset, position, 0, 0);
    }
    int64_t RecordIndex(uint32_t refnum) {
        int64_t index = -1;
        EXPECT_EQ(FPSeek(refnum, Map(), kRefnumEntry, 2, nullptr, &index, 0, 1), mgNoErr);
        return index;
    }
    int32_t Count(uint32_t refnum) {
        int32_t count = -1;
        EXPECT_EQ(FPEOF(refnum, Map(), kRefnumEntry, 0, 0, &count, nullptr), mgNoErr);
        return count;
    }
    TDR m_record;
    std::unique_ptr<TypeMap> m_map;
    std::string m_path = "/c/dir/log.dat";
};
