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
#include "typedesc/builtin/TDTable.h"
#include "typedesc/core/descriptor/TDServices.h"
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

// The descriptor entry of each record, past the built-in table's, whose own
// entries the other managers ask for (the event registration's, for one).
int32_t EntryOf(int32_t record) {
    return kTDTableSize + record;
}

// The engine's services while a benchmark of this file runs, which has the
// built-in table and the records above in their place; the managers are
// made once, in the first run.
TDServices s_engineTD;
ObjMgrServices s_engineOM;
MgErr s_tableErr = mgNoErr;
MgErr s_managersErr = mgNoErr;

void SetUp(benchmark::State const&) {
    EnsureMemoryManager();
    s_engineTD = GetTDServices();
    s_engineOM = GetObjMgrServices();
    s_tableErr = InitTDTable();
    TDServices& td = GetTDServices();
    td.zbObjClassHasInfo = [](uint16_t) { return true; };
    td.builtInTD = [](int32_t entry) {
        return entry >= EntryOf(0) ? TDR(TDRZBObjRefnum(ClassOf(entry - EntryOf(0)))) : GetBuiltInTD(entry);
    };
    ObjMgrServices& om = GetObjMgrServices();
    om.numZBObjs = [] { return kRecords; };
    om.zbObjWord = [](int32_t record, int32_t word) { return word == 0 ? EntryOf(record) : ParentOf(record); };
    om.classIdToObjTableIdx = [](int32_t classId) { return classId - 1000; };
    static std::once_flag once;
    if (!s_tableErr)
        std::call_once(once, [] { s_managersErr = OMInitObjManagers(); });
}

void TearDown(benchmark::State const&) {
    DisposeTDTable();
    GetTDServices() = s_engineTD;
    GetObjMgrServices() = s_engineOM;
}

// False, with the run failed, unless the table and the managers were made.
bool MadeManagers(benchmark::State& state) {
    return ExpectNoErr(state, s_tableErr, "InitTDTable") && ExpectNoErr(state, s_managersErr, "OMInitObjManagers");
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

// Fails the run unless the map lookup found its record.
void ExpectFound(benchmark::State& state, bool found) {
    Expect(state, found, "the map lookup did not find the class");
}

void BM_OMGetClass_vs_UnorderedMap(benchmark::State& state) {
    if (!MadeManagers(state))
        return;
    TDROMId const last(TDRZBObjRIDo(ClassOf(kRecords - 1), TDR()));
    OMClass* cls = nullptr;
    bool found = false;
    CompareInBatches(
        state, kBatch, [&] { Keep(cls, OMGetClass(last, nullptr, nullptr)); },
        [&found] { Keep(found, Map().find(ClassOf(kRecords - 1)) != Map().end()); });
    Expect(state, cls, "OMGetClass did not find the class");
    ExpectFound(state, found);
}
BENCHMARK(BM_OMGetClass_vs_UnorderedMap)->Threads(1)->Threads(8)->UseRealTime()->Setup(SetUp)->Teardown(TearDown);

void BM_RIDoIsParentFiveLevels_vs_UnorderedMap(benchmark::State& state) {
    if (!MadeManagers(state))
        return;
    TDROMId const root(TDRZBObjRIDo(ClassOf(0), TDR()));
    TDROMId const deepest(TDRZBObjRIDo(ClassOf(kLevels - 1), TDR()));
    int32_t isParent = 0;
    bool found = false;
    CompareInBatches(
        state, kBatch, [&] { Keep(isParent, RIDoIsParent(root, deepest)); },
        [&found] { Keep(found, Map().find(ClassOf(kLevels - 1)) != Map().end()); });
    Expect(state, isParent == 1, "RIDoIsParent did not find the root above the fifth level");
    ExpectFound(state, found);
}
BENCHMARK(BM_RIDoIsParentFiveLevels_vs_UnorderedMap)
    ->Threads(1)
    ->Threads(8)
    ->UseRealTime()
    ->Setup(SetUp)
    ->Teardown(TearDown);

}  // namespace
