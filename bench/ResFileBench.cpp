// Resource files: opening a file of 10,000 resources and looking each up by type and id, and
// updating a 10 MB file after one resource changed (the first, the middle or the last in the data
// block). Files live in a temporary host root. "written" is the bytes an update writes.

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchHostRoot.h"
#include "BenchSupport.h"
#include "manager/memory/MemoryFullInfo.h"
#include "manager/memory/MemoryManager.h"
#include "manager/path/PathManager.h"
#include "manager/resfile/ResourceManager.h"
#include "manager/resfile/ZBResFile.h"
#include "manager/resfile/ZBResFileIO.h"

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
    }
    fs::path Host(char const* name) const { return m_root.Host(name); }

private:
    BenchHostRoot const m_root{"zb-rsrc-bench-"};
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

// Writes a file of count resources of size bytes, ids 0 to count - 1; the
// first error.
MgErr MakeFile(char const* name, int32_t count, int32_t size) {
    Path_t** p = PathOf(name);
    ResFile* f = nullptr;
    MgErr err = ResFileFactory::RCreateFile(p, 1, 0, 0, 0);
    if (!err)
        err = ResFileFactory::ROpenFile(p, 0, &f, nullptr, nullptr);
    std::vector<unsigned char> data(static_cast<size_t>(size));
    for (int32_t id = 0; !err && id < count; ++id) {
        data[0] = uint8_t(id);
        err = f->RAddPtr(data.data(), size, kType, id, nullptr);
    }
    if (f) {
        MgErr const closed = f->RCloseFile();
        err = err ? err : closed;
        delete f;
    }
    FDisposePath(p);
    return err;
}

// The file opened into *f (null on failure).
MgErr Open(Path_t** p, int32_t permission, ResFile** f) {
    *f = nullptr;
    return ResFileFactory::ROpenFile(p, permission, f, nullptr, nullptr);
}

// Every resource of the open file by type and id; false unless each was had.
bool GetEach(ResFile* f, FirstErr& err) {
    bool all = true;
    for (int32_t id = 0; id < kManyCount; ++id) {
        Resource* r = nullptr;
        err.Note("RGet", f->RGet(kType, id, &r));
        benchmark::DoNotOptimize(r);
        all = all && r;
    }
    return all;
}

void BM_Open10k(benchmark::State& state) {
    Box();
    if (!ExpectNoErr(state, MakeFile("many.rsrc", kManyCount, 64), "MakeFile"))
        return;
    Path_t** p = PathOf("many.rsrc");
    FirstErr err;
    for (auto _ : state) {
        ResFile* f = nullptr;
        err.Note("ROpenFile", Open(p, 1, &f));
        benchmark::DoNotOptimize(f);
        delete f;
    }
    err.ExpectNone(state);
    FDisposePath(p);
}
BENCHMARK(BM_Open10k)->Unit(benchmark::kMicrosecond);

// Open, get every resource by type and id (each is read from the file), close.
void BM_OpenAndGetEach10k(benchmark::State& state) {
    Box();
    if (!ExpectNoErr(state, MakeFile("many.rsrc", kManyCount, 64), "MakeFile"))
        return;
    Path_t** p = PathOf("many.rsrc");
    FirstErr err;
    bool all = true;
    for (auto _ : state) {
        ResFile* f = nullptr;
        err.Note("ROpenFile", Open(p, 1, &f));
        if (f)
            all = GetEach(f, err) && all;
        all = all && f;
        delete f;
    }
    if (err.ExpectNone(state))
        Expect(state, all, "a resource was not had");
    state.counters["per_lookup"] =
        benchmark::Counter(double(kManyCount), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    FDisposePath(p);
}
BENCHMARK(BM_OpenAndGetEach10k)->Unit(benchmark::kMillisecond);

// The same over an image in memory: data is not copied.
void BM_OpenImageAndGetEach10k(benchmark::State& state) {
    Box();
    if (!ExpectNoErr(state, MakeFile("many.rsrc", kManyCount, 64), "MakeFile"))
        return;
    Path_t** p = PathOf("many.rsrc");
    ResFile* f = nullptr;
    FirstErr made;
    made.Note("ROpenFile", Open(p, 1, &f));
    UHandle image = nullptr;
    bool const all = f && GetEach(f, made);
    if (f)
        made.Note("RGetMemFileHandle", f->RGetMemFileHandle(&image));
    delete f;
    FDisposePath(p);
    if (!made.ExpectNone(state) || !Expect(state, all && image, "the image could not be made"))
        return;
    FirstErr err;
    bool each = true;
    for (auto _ : state) {
        UHandle copy = image;
        err.Note("DSHandToHand", DSHandToHand(&copy));
        ResFile* m = nullptr;
        err.Note("ROpenMemFile", ResFileFactory::ROpenMemFile(copy, &m, nullptr, nullptr));
        if (m)
            each = GetEach(m, err) && each;
        each = each && m;
        delete m;
    }
    if (err.ExpectNone(state))
        Expect(state, each, "a resource was not had");
    state.counters["per_lookup"] =
        benchmark::Counter(double(kManyCount), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    DSDisposeHandle(image);
}
BENCHMARK(BM_OpenImageAndGetEach10k)->Unit(benchmark::kMillisecond);

// Lookups in the map of an open file: no data is read.
void BM_ExistsEach10k(benchmark::State& state) {
    Box();
    if (!ExpectNoErr(state, MakeFile("many.rsrc", kManyCount, 64), "MakeFile"))
        return;
    Path_t** p = PathOf("many.rsrc");
    ResFile* f = nullptr;
    if (ExpectNoErr(state, Open(p, 1, &f), "ROpenFile")) {
        FirstErr err;
        bool all = true;
        for (auto _ : state) {
            for (int32_t id = 0; id < kManyCount; ++id) {
                int32_t exists = 0;
                err.Note("RExists", f->RExists(kType, id, &exists));
                all = all && exists;
            }
        }
        if (err.ExpectNone(state))
            Expect(state, all, "RExists did not find every resource");
        state.counters["per_lookup"] = benchmark::Counter(
            double(kManyCount), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    }
    delete f;
    FDisposePath(p);
}
BENCHMARK(BM_ExistsEach10k)->Unit(benchmark::kMicrosecond);

// Update of the 10 MB file after replacing one resource; the file is restored untimed.
void BM_Update10MB(benchmark::State& state) {
    static MgErr const s_made = [] {
        Box();
        return MakeFile("big.rsrc", kBigCount, kBigSize);
    }();
    if (!ExpectNoErr(state, s_made, "MakeFile"))
        return;
    const int32_t which = state.range(0) == 0 ? 0 : state.range(0) == 1 ? kBigCount / 2 : kBigCount - 1;
    Path_t** p = PathOf("work.rsrc");
    std::vector<unsigned char> data(size_t(kBigSize), 0x5A);
    uint64_t written = 0;
    FirstErr err;
    for (auto _ : state) {
        state.PauseTiming();
        fs::copy_file(Box().Host("big.rsrc"), Box().Host("work.rsrc"), fs::copy_options::overwrite_existing);
        ResFile* f = nullptr;
        err.Note("ROpenFile", Open(p, 0, &f));
        if (f)
            err.Note("RReplacePtr", f->RReplacePtr(data.data(), kBigSize, kType, which));
        const uint64_t before = ZBResfileIO::Stats().bytes;
        state.ResumeTiming();
        if (f)
            err.Note("RUpdateFile", f->RUpdateFile());
        state.PauseTiming();
        written += ZBResfileIO::Stats().bytes - before;
        delete f;
        state.ResumeTiming();
    }
    err.ExpectNone(state);
    state.counters["written"] = benchmark::Counter(double(written) / double(state.iterations()));
    FDisposePath(p);
}
BENCHMARK(BM_Update10MB)->ArgName("first0_middle1_last2")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
