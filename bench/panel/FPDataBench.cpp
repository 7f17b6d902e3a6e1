// Indicator writes of compiled code: WriteDCOTransferData of an int32 and
// the flat fast path, on one thread and on four threads writing objects of
// one data space, beside a copy under a std::mutex with the same flag.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <mutex>

#include "BenchSupport.h"
#include "data/DataTDServices.h"
#include "exec/dataspace/DCOAccess.h"
#include "exec/dataspace/DataSpace.h"
#include "panel/fpdata/FPDCOView.h"
#include "panel/fpdata/FlatTransfer.h"
#include "panel/fpdata/TransferData.h"
#include "typedesc/TypeDescFamilies.h"
#include "typedesc/container/TDBlockHandles.h"
#include "typedesc/numeric/TDIntegerHandles.h"

namespace {

namespace fp = zb::fpdata;

constexpr int32_t kObjects = 4;
// Records a cache line apart, as the standard side's values are.
constexpr int32_t kRecordStride = 128;
constexpr int32_t kBatch = 256;
constexpr int32_t kCopy4 = 3;

TDR Bytes(uint32_t size) {
    TDWRepeatedBlock w;
    w.SetEltTD(TDRUInt8());
    w.SetCount(size);
    return w.CheckIn();
}

// A data space of four int32 indicators that wants panel updates, with no
// panel shown and no update queue: the writes' own cost.
struct BenchDS {
    std::unique_ptr<DSTM> map = std::make_unique<DSTM>();
    DataSpace* ds = nullptr;
    int32_t area = 0;

    BenchDS() {
        EnsureStartUpThread();
        RegisterTypeDescFamilies();
        InstallDataTDServices();
        for (uint32_t size : {uint32_t(kDataSpaceHeaderSize), uint32_t(sizeof(DSInfo)), 4096u})
            if (map->AppendEntry(DSTMEntry(Bytes(size), 0)))
                return;
        MgErr err = mgNoErr;
        ds = DataSpace::CreateDefault(&err, nullptr, 64, 0, map.get());
        if (!ds)
            return;
        area = (static_cast<int32_t>(map->GetEntry(2).GetDataOffset()) + 63) & ~63;
        DSHeader* const h = ds->Header();
        h->dcoCount = kObjects;
        h->dcoTableOffset = area;
        h->panelActivity[0] = 1;
        for (int32_t i = 0; i < kObjects; ++i) {
            auto* const e = reinterpret_cast<DCORecord*>(ds->Data() + area) + i;
            int32_t const rec = area + 512 + i * kRecordStride;
            e->reserved0 = static_cast<uint16_t>(i);
            e->dataOffset = rec;
            e->dataIndex = -1;
            e->eltOffset = 4;
            e->valueOffset = rec + 32;
            e->reserved28 = rec + 48;
            e->copyRoutine = kCopy4;
            SetDCOByte(e, fp::kEntByteCompare, 1);
            if (fp::InitDisposeDCOTransferRec(reinterpret_cast<DCOTransferRecord*>(ds->Data() + rec), 1)) {
                ds = nullptr;
                return;
            }
        }
    }
};

BenchDS* TheDS(benchmark::State& state) {
    static BenchDS* const bench = new BenchDS;
    Expect(state, bench->ds != nullptr, "the data space was not made");
    return bench->ds ? bench : nullptr;
}

// The standard side: a value and its pending flag under a mutex.
struct alignas(64) GuardedValue {
    std::mutex mutex;
    int32_t value = 0;
    uint8_t pending = 0;
};
GuardedValue gGuarded[kObjects];

template <bool kFlat>
void BM_WriteIndicator(benchmark::State& state) {
    BenchDS* const b = TheDS(state);
    if (!b)
        return;
    auto const index = static_cast<uint32_t>(state.thread_index() % kObjects);
    DSHeader* const h = b->ds->Header();
    FirstErr first;
    int32_t v = 0;
    GuardedValue& g = gGuarded[index];
    CompareInBatches(
        state, kBatch,
        [&] {
            int32_t value = ++v;
            if constexpr (kFlat)
                first.Note("WriteFlatTransferData", fp::WriteFlatTransferData(h, index, &value, nullptr, nullptr));
            else
                first.Note("WriteDCOTransferData",
                           fp::WriteDCOTransferData(h, index, &value, fp::kWritePanel, nullptr, nullptr));
        },
        [&] {
            int32_t value = ++v;
            std::lock_guard<std::mutex> lock(g.mutex);
            if (std::memcmp(&value, &g.value, sizeof value) != 0) {
                std::memcpy(&g.value, &value, sizeof value);
                g.pending = 1;
            }
            benchmark::DoNotOptimize(g.value);
        });
    if (!first.ExpectNone(state))
        return;
    // What was timed arrived: the last value is in the transfer value.
    int32_t last = 0;
    fp::ReadDCOTransferData(h, index, &last, fp::kReadAlways, nullptr, nullptr);
    Expect(state, last == v, "the last value written is not in the transfer record");
}

BENCHMARK(BM_WriteIndicator<false>)->Name("FPData/WriteDCOTransferData_int32")->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(BM_WriteIndicator<true>)->Name("FPData/WriteFlatTransferData_int32")->Threads(1)->Threads(4)->UseRealTime();

}  // namespace
