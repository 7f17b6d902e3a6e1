// Class lookups of the object managers over 233 built-in classes, a line of
// five levels among them, beside a std::unordered_map lookup in alternating
// batches ("ratio" is engine / standard): OMGetClass of an existing id (the
// last record's) and RIDoIsParent from the root to the fifth level, from 1
// and 8 threads.

#include <benchmark/benchmark.h>

#include <mutex>
#include <unordered_map>
#include <vector>

#include "BenchSupport.h"
#include "objmgr/core/OMInterface.h"
#include "objmgr/core/ObjManagers.h"
#include "objmgr/core/ObjMgrServices.h"
#include "objmgr/core/RIDoClassRelations.h"
#include "typedesc/TypeDescFamilies.h"
#include "typedesc/core/TDServices.h"
#include "typedesc/refnum/TDZBObjRIDo.h"
#include "typedesc/refnum/TDZBObjRefnum.h"

namespace {

constexpr int32_t kRecords = 233;
constexpr int32_t kLevels = 5;
constexpr int kBatch = 256;

uint16_t ClassOf(int32_t record) {
    return static_cast<uint16_t>(1000 + record);
}

// Records 0 to 4 are a line; the others hang below the root.
int32_t ParentOf(int32_t record) {
    return record == 0 ? -1 : record < kLevels ? record - 1 : 0;
}

void SetUp() {
    static std::once_flag once;
    std::call_once(once, [] {
        EnsureMemoryManager();
        RegisterTypeDescFamilies();
        TDServices& td = GetTDServices();
        td.zbObjClassHasInfo = [](uint16_t) { return true; };
        td.builtInTD = [](int32_t entry) { return TDR(TDRZBObjRefnum(ClassOf(entry))); };
        ObjMgrServices& om = GetObjMgrServices();
        om.numZBObjs = [] { return kRecords; };
        om.zbObjWord = [](int32_t record, int32_t word) { return word == 0 ? record : ParentOf(record); };
        om.classIdToObjTableIdx = [](int32_t classId) { return classId - 1000; };
        InstallRIDoClassServices();
        OMInitObjManagers();
    });
}

std::unordered_map<uint32_t, int32_t>& Map() {
    static std::unordered_map<uint32_t, int32_t> s_map = [] {
        std::unordered_map<uint32_t, int32_t> m;
        for (int32_t i = 0; i < kRecords; ++i)
            m.emplace(ClassOf(i), i);
        return m;
    }();
    return s_map;
}

void BM_OMGetClass_vs_UnorderedMap(benchmark::State& state) {
    SetUp();
    TDROMId const last(TDRZBObjRIDo(ClassOf(kRecords - 1), TDR()));
    CompareInBatches(
        state, kBatch, [&last] { benchmark::DoNotOptimize(OMGetClass(last, nullptr, nullptr)); },
        [] { benchmark::DoNotOptimize(Map().find(ClassOf(kRecords - 1))); });
}
BENCHMARK(BM_OMGetClass_vs_UnorderedMap)->Threads(1)->Threads(8)->UseRealTime();

void BM_RIDoIsParentFiveLevels_vs_UnorderedMap(benchmark::State& state) {
    SetUp();
    TDROMId const root(TDRZBObjRIDo(ClassOf(0), TDR()));
    TDROMId const deepest(TDRZBObjRIDo(ClassOf(kLevels - 1), TDR()));
    CompareInBatches(
        state, kBatch, [&] { benchmark::DoNotOptimize(RIDoIsParent(root, deepest)); },
        [] { benchmark::DoNotOptimize(Map().find(ClassOf(kLevels - 1))); });
}
BENCHMARK(BM_RIDoIsParentFiveLevels_vs_UnorderedMap)->Threads(1)->Threads(8)->UseRealTime();

}  // namespace
