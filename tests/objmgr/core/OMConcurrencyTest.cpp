// Threads that build classes of new ids on their first lookup, fire events
// and read ancestors while another registers a manager and adds classes.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "manager/memory/MemoryManager.h"
#include "objmgr/core/OMFixedClassMgrs.h"
#include "objmgr/support/ObjMgrTestSupport.h"
#include "typedesc/refnum/TDUserDefinedRIDo.h"
#include "typedesc/support/FlatTestSupport.h"

namespace ZB_FILE_LOCAL {

using flat::Function;
using flat::I32;

constexpr int kLookupThreads = 8;
constexpr int kIds = 24;

class LateMgr final : public OMKindClassMgr {
public:
    LateMgr() : OMKindClassMgr(29, 97) {}
};

// Counts the events fired by all lookup threads, so it has to be atomic. It outlives a test run,
// hence the reset at the start of the test.
std::atomic<int> s_fired{0};
MgErr CountFire(OMEvent*, uint32_t, TDROMId const&, void*) {
    s_fired.fetch_add(1);
    return mgNoErr;
}

LStrHandle NewLStr(std::string const& s) {
    // The block holds the count and the characters alone, with no terminating zero, so its length
    // must be taken from cnt.
    auto h = reinterpret_cast<LStrHandle>(DSNewHandle(static_cast<uint32_t>(sizeof(int32_t) + s.size())));
    (*h)->cnt = static_cast<int32_t>(s.size());
    std::memcpy((*h)->str, s.data(), s.size());
    return h;
}

class OMConcurrencyTest : public ObjMgrTest {};

TEST_F(OMConcurrencyTest, EachClassIsBuiltOnceWhileManagersAndClassesAreAdded) {
    // The pointer is kept to read the number of builds and classes at the end, and the manager is
    // not deleted here.
    auto* building = new BuildingUDClassMgr(true);
    ASSERT_EQ(OMAddManager(building), mgNoErr);
    GetObjMgrServices().fireEvent = CountFire;
    s_fired = 0;
    std::vector<TDROMId> ids;
    std::vector<LStrHandle> names;
    for (int i = 0; i < kIds; ++i) {
        std::string const cls = "C" + std::to_string(i);
        ids.emplace_back(TDRUserDefinedRIDo(21, "Kind", cls.c_str()));
        names.push_back(NewLStr(cls));
    }
    LStrHandle const kind = NewLStr("Kind");
    TDROMId const strictVI = ZBId(2, FromFlat(Function({I32()})));
    std::atomic<int> createdCount{0};
    std::atomic<int> failures{0};
    // Holds every thread until all have been created, so that the first lookups really overlap.
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kLookupThreads; ++t) {
        // The thread number is copied because the loop goes on changing t. Everything else is used
        // by reference, which the joins below allow.
        threads.emplace_back([&, t] {
            while (!go.load())
                std::this_thread::yield();
            for (int i = 0; i < kIds; ++i) {
                // Each thread begins at a different id and still visits all 24: thread 1 starts at
                // 5 and thread 7 at 35 % 24 = 11.
                int const k = (i + t * 5) % kIds;
                int32_t created = 0;
                if (!OMGetClass(ids[k], nullptr, &created))
                    failures.fetch_add(1);
                // Only the lookup that built the class adds 1, so the sum over all threads shows
                // whether a class was built twice.
                createdCount.fetch_add(created);
                if (OMEventFired2(9, 21, kind, names[k], 1, nullptr) != mgNoErr)
                    failures.fetch_add(1);
                std::vector<TDROMId> ancestors;
                if (OMGetAncestorIds(ZBId(123), &ancestors) != mgNoErr || ancestors.size() != 4)
                    failures.fetch_add(1);
                if (!RIDoIsParent(ZBId(30), ZBId(123)))
                    failures.fetch_add(1);
                if (!OMGetClass(strictVI, nullptr, nullptr))
                    failures.fetch_add(1);
            }
        });
    }
    threads.emplace_back([&] {
        while (!go.load())
            std::this_thread::yield();
        // Adds a manager to the list while the other threads are searching it.
        if (OMAddManager(new LateMgr) != mgNoErr)
            failures.fetch_add(1);
        for (int i = 0; i < kIds; ++i) {
            std::string const n = "V" + std::to_string(i);
            if (OMAddClass(VisaId(n.c_str()), U(n.c_str()), U(n.c_str()), U(n.c_str())) != mgNoErr)
                failures.fetch_add(1);
            // V0 is the parent of all the others and skips the link to itself, which would be
            // refused.
            if (i > 0)
                OMAddParent(VisaId(n.c_str()), VisaId("V0"), 0);
        }
    });
    go = true;
    // The counters and name handles are final only after the last join, so the checks and the
    // disposal wait for it.
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(building->builds.load(), kIds) << "each class built once";
    EXPECT_EQ(createdCount.load(), kIds) << "one lookup per id saw it built";
    EXPECT_EQ(building->ClassCount(), kIds);
    // 8 threads fire once for each of 24 ids, 192 events in all.
    EXPECT_EQ(s_fired.load(), kLookupThreads * kIds);
    EXPECT_EQ(OMGetMgrByKind(14)->ClassCount(), kIds);
    EXPECT_NE(OMGetMgrByKind(29), nullptr);
    for (LStrHandle h : names)
        DSDisposeHandle(reinterpret_cast<UHandle>(h));
    DSDisposeHandle(reinterpret_cast<UHandle>(kind));
}

}  // namespace ZB_FILE_LOCAL
