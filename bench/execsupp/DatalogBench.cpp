// A datalog of int32 records beside plain writes of the same bytes: 100,000
// records appended one at a time, then 10,000 seeks to random records, by
// FPWrite and FPSeek beside write and lseek on a file descriptor. Each
// record write reads the header and the record type again, as every
// datalog primitive does.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "BenchHostRoot.h"
#include "BenchSupport.h"
#include "data/DataTDServices.h"
#include "execsupp/fileio/DatalogFormat.h"
#include "execsupp/fileio/FilePosition.h"
#include "execsupp/fileio/FileRefNums.h"
#include "execsupp/fileio/FileWrite.h"
#include "manager/path/PathText.h"
#include "typedesc/TypeDescFamilies.h"
#include "typedesc/numeric/TDIntegerHandles.h"
#include "typedesc/refnum/TDContainerRefnumKinds.h"

namespace {

constexpr int32_t kRecords = 100000;
constexpr int32_t kSeeks = 10000;

double gPlainNs = 0;

BenchHostRoot const& Root() {
    static BenchHostRoot const root{"zb-datalog-bench-"};
    return root;
}

// The records to seek to, the same for both sides.
std::vector<int32_t> const& Targets() {
    static std::vector<int32_t> const targets = [] {
        std::mt19937 random(154);
        std::uniform_int_distribution<int32_t> pick(0, kRecords - 1);
        std::vector<int32_t> v(kSeeks);
        for (int32_t& t : v)
            t = pick(random);
        return v;
    }();
    return targets;
}

void BM_DatalogPlainWrites(benchmark::State& state) {
    std::string const host = Root().Host("plain.bin").string();
    bool ok = true;
    double const ns = NsPerIteration(state, [&] {
        int const fd = ::open(host.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
        for (int32_t i = 0; i < kRecords && fd >= 0; ++i) {
            uint8_t const bytes[4] = {uint8_t(i >> 24), uint8_t(i >> 16), uint8_t(i >> 8), uint8_t(i)};
            ok = ok && ::write(fd, bytes, 4) == 4;
        }
        for (int32_t t : Targets())
            ok = ok && ::lseek(fd, off_t{4} * t, SEEK_SET) == off_t{4} * t;
        ok = ok && fd >= 0 && ::close(fd) == 0;
    });
    if (Expect(state, ok, "a plain write or seek failed"))
        Expect(state, std::filesystem::file_size(host) == 4u * kRecords, "the plain file holds other bytes");
    gPlainNs = ns;
    ReportVsPlain(state, ns, 0, kRecords);
}

void BM_DatalogAppendsAndSeeks(benchmark::State& state) {
    EnsureStartUpThread();
    RegisterTypeDescFamilies();
    InstallDataTDServices();
    FPInitFilePrims();
    Root();
    DSTM map;
    map.AppendEntry(DSTMEntry(TDRInt32(), 0));
    map.AppendEntry(DSTMEntry(TDRDataLogRefnum(TDRInt32()), 0));
    char const text[] = "/c/engine.log";
    Path_t** path = nullptr;
    FTextToPath(text, sizeof text - 1, &path);
    FirstErr first;
    int32_t count = 0;
    double const ns = NsPerIteration(state, [&] {
        // A datalog refnum as external code makes one, outside a running VI.
        File fd = nullptr;
        uint32_t refnum = 0;
        first.Note("FCreateAlways", FCreateAlways(&fd, path, 0600, 0, 0, nullptr));
        first.Note("DatalogCreate", DatalogCreate(fd, TDRInt32()));
        first.Note("FNewRefNum", FNewRefNum(path, fd, &refnum));
        for (int32_t i = 0; i < kRecords; ++i)
            first.Note("FPWrite", FPWrite(refnum, &map, 1, 0, 0, 0, &i, nullptr, 0));
        for (int32_t t : Targets()) {
            int64_t const offset = t;
            int64_t position = 0;
            first.Note("FPSeek", FPSeek(refnum, &map, 1, 0, &offset, &position, 0, 0));
        }
        first.Note("FPEOF", FPEOF(refnum, &map, 1, 0, 0, &count, nullptr));
        FDisposeRefNum(refnum);
        first.Note("FMClose", FMClose(fd));
    });
    if (first.ExpectNone(state))
        Expect(state, count == kRecords, "the datalog holds another number of records");
    FDestroyPath(&path);
    ReportVsPlain(state, ns, gPlainNs, kRecords);
}

}  // namespace

BENCHMARK(BM_DatalogPlainWrites)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DatalogAppendsAndSeeks)->Iterations(3)->Unit(benchmark::kMillisecond);
