// Opens arbitrary file contents as a datalog and walks every record. The
// first byte picks the record type (low three bits) and the 4.x form of
// the reads (bit 3); the rest is the file. Each record is read alone and
// all of them at once, the index positions and the count are asked, then
// the file is opened for writing (converted when old), a record appended
// and the datalog cut in half. No read gives more records than the header
// counts, and a walk never reads more records than the file has bytes.
#include <algorithm>
#include <fstream>
#include <vector>

#include "FuzzSandbox.h"
#include "ZBDataReaderFuzzSupport.h"
#include "data/core/DefaultData.h"
#include "execsupp/fileio/DatalogRecords.h"
#include "execsupp/fileio/FileOpen.h"
#include "execsupp/fileio/FilePosition.h"
#include "execsupp/fileio/FileRead.h"
#include "execsupp/fileio/FileRefNums.h"
#include "execsupp/fileio/FileWrite.h"
#include "manager/path/PathText.h"
#include "typedesc/refnum/TDContainerRefnumKinds.h"

namespace {

// Map entries: 0 the record type, 1 its datalog refnum, 2 an array of records.
struct RecordType {
    DSTM map;
};

std::vector<RecordType> const& RecordTypes() {
    static std::vector<RecordType> const types = [] {
        std::vector<TDR> const records = {
            TDRInt32(),  TDRString(), FuzzClusterOf({TDRInt32(), TDRString()}), FuzzArrayOf({-1}, TDRInt16()),
            TDRBoolean(), TDRFloat64(), FuzzArrayOf({-1}, TDRString()),          FuzzClusterOf({TDRBoolean(), TDRInt16()}),
        };
        std::vector<RecordType> out(records.size());
        for (size_t i = 0; i < records.size(); ++i) {
            out[i].map.AppendEntry(DSTMEntry(records[i], 0));
            out[i].map.AppendEntry(DSTMEntry(TDRDataLogRefnum(records[i]), 0));
            out[i].map.AppendEntry(DSTMEntry(FuzzArrayOf({-1}, records[i]), 0));
        }
        return out;
    }();
    return types;
}

// A datum of a type, default at first and freed with the object.
class Datum {
public:
    explicit Datum(TDR const& td) : m_td(td), m_mem((static_cast<size_t>(td.DataSizeCore(0)) + 7) / 8 + 1) {
        m_ok = InflateDefDataTDR(m_td, m_mem.data()) == mgNoErr;
    }
    ~Datum() { DeflateDataTDR(m_td, m_mem.data()); }
    Datum(Datum const&) = delete;
    Datum& operator=(Datum const&) = delete;
    bool Ok() const { return m_ok; }
    void* get() { return m_mem.data(); }

private:
    TDR m_td;
    std::vector<uint64_t> m_mem;
    bool m_ok = false;
};

Path_t** gPath = nullptr;

void Walk(uint32_t refnum, DSTM const& map, int32_t flags, int64_t fileSize) {
    int32_t count = -1;
    Check(FPEOF(refnum, &map, 1, 0, 0, &count, nullptr) == mgNoErr || count == 0);
    FPDatalogBlock const block{refnum, &map, 1};
    TDR const record = map.GetEntry(0).GetTD();
    // One at a time, from record 0, while the records read.
    int64_t position = 0, zero = 0;
    FPSeek(refnum, &map, 1, 0, &zero, &position, 0, 0);
    int64_t const most = std::min<int64_t>(count, fileSize);
    for (int64_t i = 0; i < most; ++i) {
        Datum one(record);
        if (!one.Ok() || FPReadDatalog(&block, nullptr, one.get(), &map, 0, -1, flags, nullptr) != mgNoErr)
            break;
    }
    // All at once.
    FPSeek(refnum, &map, 1, 0, &zero, &position, 0, 0);
    Datum all(map.GetEntry(2).GetTD());
    int32_t read = -1;
    if (all.Ok() && FPReadDatalog(&block, &read, all.get(), &map, 2, -1, flags, nullptr) == mgNoErr)
        Check(read >= 0 && read <= count);
    // Positions through the index.
    for (int64_t at : {int64_t{0}, int64_t{count} / 2, int64_t{count} - 1, int64_t{count} + 3}) {
        position = -1;
        MgErr const err = FPSeek(refnum, &map, 1, 0, &at, &position, 0, 0);
        if (err == mgNoErr || err == 4)
            Check(position >= 0 && position <= count);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (int const failed = StartDataReaderTarget())
        return failed;
    MakeFuzzSandbox("zb-datalog-fuzz", {"c"});
    char const text[] = "/c/fuzz.log";
    FTextToPath(text, sizeof text - 1, &gPath);
    return FPInitFilePrims();
}

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    if (size < 1)
        return 0;
    DSTM const& map = RecordTypes()[data[0] & 7].map;
    int32_t const flags = (data[0] & 8) ? kFPRead4xFormat : 0;
    {
        std::ofstream out(std::filesystem::path(MakeFuzzSandbox("zb-datalog-fuzz", {})) / "c" / "fuzz.log",
                          std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<char const*>(data + 1), static_cast<std::streamsize>(size - 1));
    }
    int64_t const fileSize = static_cast<int64_t>(size - 1);
    uint32_t refnum = 0;
    if (RTFPOpen(gPath, kFPOpenExisting, 1, 0, &map, 0, &refnum, 0, nullptr) == mgNoErr) {
        Walk(refnum, map, flags, fileSize);
        RTFPClose(refnum);
    }
    MgErr err = RTFPOpen(gPath, kFPOpenExisting, 0, 0, &map, 0, &refnum, 0, nullptr);
    if (err == kDatalogMustConvert)
        err = RTFPOpen(gPath, kFPOpenExisting, 0, 0, &map, 0, &refnum, 1, nullptr);
    if (err == mgNoErr) {
        Datum one(map.GetEntry(0).GetTD());
        if (one.Ok())
            FPWrite(refnum, &map, 1, 0, 0, 0, one.get(), nullptr, 0);
        int32_t count = 0;
        FPEOF(refnum, &map, 1, 0, 0, &count, nullptr);
        FPSetNumRecords(refnum, &map, 1, count / 2);
        Walk(refnum, map, flags, fileSize + 4096);
        RTFPClose(refnum);
    }
    Check(FileRefNumsOpen() == 0);
    return 0;
}
