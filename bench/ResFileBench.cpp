// Resource files: opening a file of 10,000 resources and looking each up by type and id, and
// updating a 10 MB file after one resource changed (the first, the middle or the last in the data
// block). Files live in a temporary host root. "written" is the bytes an update writes.

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "manager/memory/MemoryFullInfo.h"
#include "manager/memory/MemoryManager.h"
#include "manager/path/PathManager.h"
#include "manager/resfile/ResourceManager.h"
#include "manager/resfile/ZBResFile.h"
#include "manager/resfile/ZBResFileIO.h"
#include "platform/PlatformFiles.h"

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kType = 0x42454E43;  // "BENC"
constexpr int32_t kManyCount = 10000;
constexpr int32_t kBigCount = 2560;
constexpr int32_t kBigSize = 4096;  // 2560 records of 4 KB: 10 MB of data

class Sandbox {
public:
    Sandbox() {
        EnsureMemoryManager();
        InitResourceManager();
        m_root = fs::temp_directory_path() / ("zb-rsrc-bench-" + std::to_string(std::random_device()()));
        fs::create_directories(m_root / "c");
        PlatformSetHostRoot(m_root.c_str());
    }
    ~Sandbox() {
        PlatformSetHostRoot(nullptr);
        std::error_code ec;
        fs::remove_all(m_root, ec);
    }
    fs::path Host(char const* name) const { return m_root / "c" / name; }

private:
    fs::path m_root;
};

Sandbox& Box() {
    static Sandbox s_box;
    return s_box;
}

Path_t** PathOf(char const* name) {
    unsigned char c[] = {1, 'c'};
    unsigned char n[256];
    n[0] = uint8_t(std::strlen(name));
    std::memcpy(n + 1, name, n[0]);
    return FMakePath(nullptr, fAbsPath, c, n, nullptr);
}

// Writes a file of count resources of size bytes, ids 0 to count - 1.
void MakeFile(char const* name, int32_t count, int32_t size) {
    Path_t** p = PathOf(name);
    ResFileFactory::RCreateFile(p, 1, 0, 0, 0);
    ResFile* f = nullptr;
    ResFileFactory::ROpenFile(p, 0, &f, nullptr, nullptr);
    std::vector<unsigned char> data(static_cast<size_t>(size));
    for (int32_t id = 0; id < count; ++id) {
        data[0] = uint8_t(id);
        f->RAddPtr(data.data(), size, kType, id, nullptr);
    }
    f->RCloseFile();
    delete f;
    FDisposePath(p);
}

ResFile* Open(Path_t** p, int32_t permission) {
    ResFile* f = nullptr;
    if (ResFileFactory::ROpenFile(p, permission, &f, nullptr, nullptr) != mgNoErr)
        return nullptr;
    return f;
}

void BM_Open10k(benchmark::State& state) {
    Box();
    MakeFile("many.rsrc", kManyCount, 64);
    Path_t** p = PathOf("many.rsrc");
    for (auto _ : state) {
        ResFile* f = Open(p, 1);
        benchmark::DoNotOptimize(f);
        delete f;
    }
    FDisposePath(p);
}
BENCHMARK(BM_Open10k)->Unit(benchmark::kMicrosecond);

// Open, get every resource by type and id (each is read from the file), close.
void BM_OpenAndGetEach10k(benchmark::State& state) {
    Box();
    MakeFile("many.rsrc", kManyCount, 64);
    Path_t** p = PathOf("many.rsrc");
    for (auto _ : state) {
        ResFile* f = Open(p, 1);
        for (int32_t id = 0; id < kManyCount; ++id) {
            Resource* r = nullptr;
            f->RGet(kType, id, &r);
            benchmark::DoNotOptimize(r);
        }
        delete f;
    }
    state.counters["per_lookup"] =
        benchmark::Counter(double(kManyCount), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    FDisposePath(p);
}
BENCHMARK(BM_OpenAndGetEach10k)->Unit(benchmark::kMillisecond);

// The same over an image in memory: data is not copied.
void BM_OpenImageAndGetEach10k(benchmark::State& state) {
    Box();
    MakeFile("many.rsrc", kManyCount, 64);
    Path_t** p = PathOf("many.rsrc");
    ResFile* f = Open(p, 1);
    for (int32_t id = 0; id < kManyCount; ++id) {
        Resource* r = nullptr;
        f->RGet(kType, id, &r);
    }
    UHandle image = nullptr;
    f->RGetMemFileHandle(&image);
    delete f;
    for (auto _ : state) {
        UHandle copy = image;
        DSHandToHand(&copy);
        ResFile* m = nullptr;
        ResFileFactory::ROpenMemFile(copy, &m, nullptr, nullptr);
        for (int32_t id = 0; id < kManyCount; ++id) {
            Resource* r = nullptr;
            m->RGet(kType, id, &r);
            benchmark::DoNotOptimize(r);
        }
        delete m;
    }
    state.counters["per_lookup"] =
        benchmark::Counter(double(kManyCount), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    DSDisposeHandle(image);
    FDisposePath(p);
}
BENCHMARK(BM_OpenImageAndGetEach10k)->Unit(benchmark::kMillisecond);

// Lookups in the map of an open file: no data is read.
void BM_ExistsEach10k(benchmark::State& state) {
    Box();
    MakeFile("many.rsrc", kManyCount, 64);
    Path_t** p = PathOf("many.rsrc");
    ResFile* f = Open(p, 1);
    for (auto _ : state) {
        for (int32_t id = 0; id < kManyCount; ++id) {
            int32_t exists = 0;
            f->RExists(kType, id, &exists);
            benchmark::DoNotOptimize(exists);
        }
    }
    state.counters["per_lookup"] =
        benchmark::Counter(double(kManyCount), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    delete f;
    FDisposePath(p);
}
BENCHMARK(BM_ExistsEach10k)->Unit(benchmark::kMicrosecond);

// Update of the 10 MB file after replacing one resource; the file is restored untimed.
void BM_Update10MB(benchmark::State& state) {
    static bool s_made = false;
    if (!s_made) {
        Box();
        MakeFile("big.rsrc", kBigCount, kBigSize);
        s_made = true;
    }
    const int32_t which = state.range(0) == 0 ? 0 : state.range(0) == 1 ? kBigCount / 2 : kBigCount - 1;
    Path_t** p = PathOf("work.rsrc");
    std::vector<unsigned char> data(size_t(kBigSize), 0x5A);
    uint64_t written = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fs::copy_file(Box().Host("big.rsrc"), Box().Host("work.rsrc"), fs::copy_options::overwrite_existing);
        ResFile* f = Open(p, 0);
        f->RReplacePtr(data.data(), kBigSize, kType, which);
        const uint64_t before = ZBResfileIO::Stats().bytes;
        state.ResumeTiming();
        f->RUpdateFile();
        state.PauseTiming();
        written += ZBResfileIO::Stats().bytes - before;
        delete f;
        state.ResumeTiming();
    }
    state.counters["written"] = benchmark::Counter(double(written) / double(state.iterations()));
    FDisposePath(p);
}
BENCHMARK(BM_Update10MB)->ArgName("first0_middle1_last2")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
