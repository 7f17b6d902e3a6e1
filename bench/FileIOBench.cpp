// The file primitives beside the standard library over the same data:
// FPWriteBinary of a 64 MB int32 array beside fwrite of its memory, and
// FPReadText of a 64 MB text file by lines beside std::getline.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchHostRoot.h"
#include "BenchSupport.h"
#include "data/DataTDServices.h"
#include "data/core/DefaultData.h"
#include "data/core/ArraySizing.h"
#include "data/core/TDQueries.h"
#include "execsupp/fileio/FilePosition.h"
#include "execsupp/fileio/FileRead.h"
#include "execsupp/fileio/FileRefNums.h"
#include "execsupp/fileio/FileWrite.h"
#include "manager/path/PathText.h"
#include "typedesc/TypeDescFamilies.h"
#include "typedesc/container/TDArrayHandles.h"
#include "typedesc/numeric/TDIntegerHandles.h"
#include "typedesc/string/TDStringHandles.h"

namespace fs = std::filesystem;

namespace {

constexpr int32_t kInts = 16 * 1024 * 1024;  // 64 MB of int32
constexpr int32_t kLineLength = 63;          // and a line feed
constexpr int32_t kLines = 1024 * 1024;      // 64 MB of text

// Each plain benchmark leaves its time here for the engine benchmark that follows it; the value
// stays 0 when the plain one has not run.
double gFwriteNs = 0;
double gGetlineNs = 0;

class Files {
public:
    // m_root is initialised before this body runs, so Host can already name the files written
    // here.
    Files() {
        EnsureStartUpThread();
        RegisterTypeDescFamilies();
        InstallDataTDServices();
        FPInitFilePrims();
        std::string line(kLineLength, 'x');
        line.push_back('\n');
        // Leaves an empty file for Open to find; the temporary stream closes it at the end of the
        // statement.
        std::ofstream(Host("engine.bin"), std::ios::binary).flush();
        std::ofstream text(Host("text"), std::ios::binary);
        for (int32_t i = 0; i < kLines; ++i)
            text << line;
    }
    fs::path Host(char const* name) const { return m_root.Host(name); }
    // A refnum of the engine file, opened for reading and writing.
    uint32_t Open(char const* name) {
        std::string const text = std::string("/c/") + name;
        Path_t** path = nullptr;
        FTextToPath(text.c_str(), static_cast<int32_t>(text.size()), &path);
        File fd = nullptr;
        uint32_t refnum = 0;
        if (FMOpen(&fd, path, 0, 2) == mgNoErr)
            FNewRefNum(path, fd, &refnum);
        // The path is needed by both FMOpen and FNewRefNum, so it is destroyed only here, whether
        // or not the open succeeded.
        FDestroyPath(&path);
        return refnum;
    }
    // The descriptor has to be fetched while the refnum still leads to it; only then is the refnum
    // disposed and the file closed through the saved descriptor.
    static void Close(uint32_t refnum) {
        File fd = nullptr;
        FRefNumToFD(refnum, &fd);
        FDisposeRefNum(refnum);
        FMClose(fd);
    }

private:
    BenchHostRoot const m_root{"zb-fileio-bench-"};
};

Files& TheFiles() {
    // Built on the first call and shared by the benchmarks. Each calls this before its timing
    // starts, so writing the files is not measured.
    static Files files;
    return files;
}

std::vector<int32_t> const& Ints() {
    static std::vector<int32_t> const ints = [] {
        std::vector<int32_t> v(kInts);
        // The largest value is 16,777,215 * 7 = 117,440,505, which fits an int32_t.
        for (int32_t i = 0; i < kInts; ++i)
            v[static_cast<size_t>(i)] = i * 7;
        return v;
    }();
    return ints;
}

void BM_FwriteInts(benchmark::State& state) {
    Files& files = TheFiles();
    std::vector<int32_t> const& ints = Ints();
    size_t written = 0;
    double const ns = NsPerIteration(state, [&] {
        // Mode "wb" empties the file on each pass, so it does not grow. Opening and closing are
        // timed here as they are in the engine's benchmark.
        std::FILE* f = std::fopen(files.Host("plain.bin").c_str(), "wb");
        Keep(written, f ? std::fwrite(ints.data(), sizeof(int32_t), ints.size(), f) : 0);
        if (f)
            std::fclose(f);
    });
    Expect(state, written == ints.size(), "fwrite wrote less than the array");
    gFwriteNs = ns;
    ReportVsPlain(state, ns, 0, 1);
}

void BM_FPWriteBinaryInts(benchmark::State& state) {
    Files& files = TheFiles();
    TDR const td = TDRArray(TDWArray(1, TDRInt32()));
    DSTM map;
    map.AppendEntry(DSTMEntry(td, 0));
    std::vector<int32_t> const& ints = Ints();
    DSHandle h = nullptr;
    SetArraySizeAndDim(TDRInt32(), &h, kInts);
    // The elements start after the array header, whose size depends on the element type and the
    // number of dimensions. The array must be sized first, so that the copy has room.
    std::memcpy(*h + ArrayHeaderSize(TDRInt32(), 1), ints.data(), ints.size() * sizeof(int32_t));
    FirstErr first;
    double const ns = NsPerIteration(state, [&] {
        uint32_t const refnum = files.Open("engine.bin");
        // The machine's own order: the array is written from memory.
        first.Note("FPWriteBinary", FPWriteBinary(refnum, 0, &h, &map, 0, nullptr, 0, 1));
        FPEOF(refnum, nullptr, 0, 2, 1, nullptr, nullptr);
        Files::Close(refnum);
    });
    // The size must be exactly 67,108,864 bytes, so an element count written ahead of the data
    // would fail this check.
    if (first.ExpectNone(state))
        Expect(state, fs::file_size(files.Host("engine.bin")) == ints.size() * sizeof(int32_t),
               "the file does not hold the array");
    DSDisposeHandle(h);
    ReportVsPlain(state, ns, gFwriteNs, 1);
}

void BM_GetlineText(benchmark::State& state) {
    Files& files = TheFiles();
    size_t lines = 0;
    double const ns = NsPerIteration(state, [&] {
        std::ifstream in(files.Host("text"), std::ios::binary);
        std::vector<std::string> all;
        // getline strips the line feed, and the one that ends the file yields no extra empty line,
        // so the count is exactly kLines.
        for (std::string line; std::getline(in, line);)
            all.push_back(line);
        Keep(lines, all.size());
    });
    Expect(state, lines == kLines, "getline read another number of lines");
    gGetlineNs = ns;
    ReportVsPlain(state, ns, 0, 1);
}

void BM_FPReadTextLines(benchmark::State& state) {
    Files& files = TheFiles();
    TDR const td = TDRArray(TDWArray(1, TDRString()));
    DSTM map;
    map.AppendEntry(DSTMEntry(td, 0));
    FirstErr first;
    int32_t lines = 0;
    double const ns = NsPerIteration(state, [&] {
        uint32_t const refnum = files.Open("text");
        DSHandle out = nullptr;
        // count and position are passed by address, so each pass makes them anew instead of
        // starting from what the previous call left in them.
        int32_t count = -1;
        FPTextPosition position{refnum, 2, 0};
        first.Note("FPReadText",
                   FPReadText(refnum, 0, &position, &count, 1, 0, &out, &map, 0, -1, nullptr, 0, nullptr));
        // The count must be read before the array is freed. Freeing falls within the timing, as
        // the destruction of the vector does in the getline benchmark.
        Keep(lines, ArrayHandleEltCount(out, 1));
        DeflateDataTDR(td, &out);
        Files::Close(refnum);
    });
    if (first.ExpectNone(state))
        Expect(state, lines == kLines, "FPReadText read another number of lines");
    ReportVsPlain(state, ns, gGetlineNs, 1);
}

}  // namespace

// Benchmarks run in the order they are registered, so each plain one stands before the engine one
// that uses its time.
BENCHMARK(BM_FwriteInts)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FPWriteBinaryInts)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetlineText)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FPReadTextLines)->Iterations(3)->Unit(benchmark::kMillisecond);
