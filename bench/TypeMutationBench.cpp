// The rewrite of older descriptors over a corpus of 1,000 descriptors of the
// kinds a VI of version 4.5 carries (clusters of 16-bit Booleans, strings
// without size words, tags, arrays and queues of them): measuring each
// (TypeMutationSizeChange) and applying the rewrite on a copy with room for
// its peak. Locking flat and unlocking a cluster of 100 strings and arrays
// of Float64. Items are descriptors for the rewrite and passes for the locks.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "BenchSupport.h"
#include "data/core/ArraySizing.h"
#include "data/core/TDParts.h"
#include "data/mutation/LockFlat.h"
#include "data/mutation/TypeMutationCore.h"
#include "manager/numeric/ByteOrder.h"
#include "manager/report/NativeBytes.h"
#include "typedesc/TypeDescFamilies.h"
#include "typedesc/core/descriptor/TDFlatForm.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr int32_t kOldVersion = 0x04502000;
constexpr int kCorpusSize = 1000;
constexpr int kLockedElements = 100;

Bytes Desc(uint8_t code, Bytes const& parts = {}) {
    Bytes b = {0, 0, 0, code};
    b.insert(b.end(), parts.begin(), parts.end());
    SetAWord(b.data(), static_cast<int32_t>(b.size()));
    return b;
}

Bytes Word(uint32_t v) {
    return {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
}

Bytes Cluster(std::vector<Bytes> const& elts) {
    Bytes parts = Word(static_cast<uint32_t>(elts.size()));
    for (Bytes const& e : elts)
        parts.insert(parts.end(), e.begin(), e.end());
    return Desc(0x50, parts);
}

Bytes Array(Bytes const& elt) {
    Bytes parts = Word(1);
    parts.insert(parts.end(), {0xFF, 0xFF, 0xFF, 0xFF});
    parts.insert(parts.end(), elt.begin(), elt.end());
    return Desc(0x40, parts);
}

// A descriptor of the old form, varied by i.
Bytes OldDescriptor(int i) {
    Bytes const oldString = Desc(0x30);
    std::vector<Bytes> elts = {Desc(0x20), oldString, Desc(0x03), Desc(0x37)};
    for (int k = 0; k < i % 7; ++k)
        elts.push_back(k % 2 ? Array(oldString) : Desc(0x70, Bytes{0, 18, 0, 4, 0, 0x30}));
    if (i % 3 == 0)
        elts.push_back(Cluster({Desc(0x20), oldString}));
    return Cluster(elts);
}

std::vector<Bytes> const& Corpus() {
    static std::vector<Bytes> const corpus = [] {
        std::vector<Bytes> c;
        for (int i = 0; i < kCorpusSize; ++i)
            c.push_back(OldDescriptor(i));
        return c;
    }();
    return corpus;
}

// Every descriptor of the corpus grows: its strings gain size words.
void BM_TypeMutationSizeChange(benchmark::State& state) {
    std::vector<Bytes> corpus = Corpus();
    bool measured = true;
    for (auto _ : state) {
        for (Bytes& td : corpus) {
            unsigned char* p = td.data();
            int32_t change = 0;
            Keep(change, TypeMutationSizeChange(&p, static_cast<uint32_t>(td.size()), 0, kOldVersion, nullptr, 0));
            measured = measured && change > 0;
        }
    }
    Expect(state, measured, "TypeMutationSizeChange did not measure a descriptor");
    state.SetItemsProcessed(state.iterations() * kCorpusSize);
}
BENCHMARK(BM_TypeMutationSizeChange);

void BM_TypeMutationApply(benchmark::State& state) {
    std::vector<Bytes> const& corpus = Corpus();
    std::vector<int32_t> peaks;
    size_t room = 0;
    for (Bytes const& td : corpus) {
        Bytes copy = td;
        unsigned char* p = copy.data();
        peaks.push_back(TypeMutationSizeChange(&p, static_cast<uint32_t>(copy.size()), 0, kOldVersion, nullptr, 0));
        room = std::max(room, td.size() + static_cast<size_t>(peaks.back()));
    }
    Bytes buffer(room);
    FirstErr err;
    int64_t lastSize = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < corpus.size(); ++i) {
            std::memcpy(buffer.data(), corpus[i].data(), corpus[i].size());
            unsigned char* p = buffer.data();
            unsigned char* end = p + corpus[i].size();
            err.Note("TypeMutationCoreBefore80",
                     TypeMutationCoreBefore80(&p, &end, p + corpus[i].size() + peaks[i], 0, 1, 0, kOldVersion, nullptr,
                                              nullptr, nullptr, 0, 0));
            lastSize = end - p;
        }
    }
    // The last descriptor rewritten, longer, its size word its new size.
    if (err.ExpectNone(state))
        Expect(state,
               lastSize > static_cast<int64_t>(corpus.back().size()) && GetAWord(buffer.data()) == lastSize,
               "TypeMutationCoreBefore80 did not rewrite the descriptor");
    state.SetItemsProcessed(state.iterations() * kCorpusSize);
}
BENCHMARK(BM_TypeMutationApply);

// A cluster of 50 strings and 50 arrays of Float64, each holding data.
struct LockedCluster {
    TDR td;
    std::vector<uint8_t> datum;
    DSHandle list = nullptr;
    std::vector<int32_t> offsets;
    std::vector<DSHandle> handles;

    LockedCluster() {
        EnsureMemoryManager();
        RegisterTypeDescFamilies();
        std::vector<Bytes> elts;
        for (int i = 0; i < kLockedElements; ++i)
            elts.push_back(i % 2 ? Array(Desc(0x0A)) : Desc(0x30, {0xFF, 0xFF, 0xFF, 0xFF}));
        Bytes const flat = Cluster(elts);
        td = TDRFromFlatTD(flat.data(), static_cast<uint32_t>(flat.size()), 0, 0);
        datum.resize(static_cast<size_t>(td.DataSizeCore(0)));
        int32_t off = 0;
        for (int i = 0; i < kLockedElements; ++i) {
            TDR const elt = EltAt(td, i);
            off = elt.AlignDatumCore(off, 0);
            DSHandle h = DSNewHClr(64);
            zb::StoreNative<int32_t>(*h, 4);
            zb::StoreNative<DSHandle>(datum.data() + off, h);
            offsets.push_back(off);
            handles.push_back(h);
            off += elt.DataSizeCore(0);
        }
        list = DSNewHClr(HandleListSize(kLockedElements));
    }
    ~LockedCluster() {
        td.DeflateData(datum.data(), 1);
        DSDisposeHandle(list);
    }
    int32_t Cursor() const { return zb::LoadNative<int32_t>(*list); }
    // Whether every element holds its own handle again.
    bool Restored() const {
        for (size_t i = 0; i < handles.size(); ++i)
            if (zb::LoadNative<DSHandle>(datum.data() + offsets[i]) != handles[i])
                return false;
        return true;
    }
    // Fails the run unless a pass met every handle (cursor, its count after
    // the last lock) and the last unlock put them all back.
    void ExpectPasses(benchmark::State& state, int32_t cursor) const {
        Expect(state, cursor == kLockedElements, "LockFlatTDR did not record every handle");
        Expect(state, Cursor() == kLockedElements && Restored(), "UnlockUnflatTDR did not restore every handle");
    }
};

void BM_LockFlat(benchmark::State& state) {
    LockedCluster c;
    int32_t locked = 0;
    for (auto _ : state) {
        zb::StoreNative<int32_t>(*c.list, 0);
        LockFlatTDR(c.datum.data(), nullptr, c.td, c.list);
        state.PauseTiming();
        locked = c.Cursor();
        zb::StoreNative<int32_t>(*c.list, 0);
        UnlockUnflatTDR(c.datum.data(), nullptr, c.td, c.list);
        state.ResumeTiming();
    }
    c.ExpectPasses(state, locked);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LockFlat);

void BM_UnlockUnflat(benchmark::State& state) {
    LockedCluster c;
    int32_t locked = 0;
    for (auto _ : state) {
        state.PauseTiming();
        zb::StoreNative<int32_t>(*c.list, 0);
        LockFlatTDR(c.datum.data(), nullptr, c.td, c.list);
        locked = c.Cursor();
        zb::StoreNative<int32_t>(*c.list, 0);
        state.ResumeTiming();
        UnlockUnflatTDR(c.datum.data(), nullptr, c.td, c.list);
    }
    c.ExpectPasses(state, locked);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_UnlockUnflat);

}  // namespace
