// Interning from many threads: equal identities checked in at once end as one
// object, and the hash of shared identities is read while others compute it.
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "support/TestThreads.h"
#include "typedesc/refnum/TDBasicRIDo.h"
#include "typedesc/support/RefnumTestKinds.h"

namespace ZB_FILE_LOCAL {

TEST(TDOMIdThreadsTest, SixteenThreadsCheckingInEqualIdentitiesEndWithOneObject) {
    constexpr int kThreads = 16;
    constexpr int kRounds = 200;
    std::vector<TDOMIdImp const*> winners(kThreads * kRounds, nullptr);
    std::vector<TDOMIdImpPtr> held(kThreads);
    std::atomic<int> ready{0};
    RunOnThreads(kThreads, [&](int t) {
        ready.fetch_add(1);
        while (ready.load() < kThreads) {
        }
        for (int r = 0; r < kRounds; ++r) {
            // Values shared by all threads in each round, apart from other tests.
            TDOMIdImpPtr const own(new TestRIDoImp(7, static_cast<uint16_t>(0x7000 + r)));
            TDOMIdImpPtr const interned = own->CheckIn();
            winners[static_cast<size_t>(t * kRounds + r)] = interned.get();
            if (r == 0)
                held[static_cast<size_t>(t)] = interned;
            // Reading the hash of the shared object while others may compute theirs.
            EXPECT_EQ(interned->GetHashValue(), 49u + 0x7000u + static_cast<uint32_t>(r));
            EXPECT_EQ(TDRBasicRIDo(5u).GetTDOMIdImpPtr()->GetRIDoKind(), 5);
        }
    });
    for (int r = 0; r < kRounds; ++r) {
        for (int t = 1; t < kThreads; ++t)
            ASSERT_EQ(winners[static_cast<size_t>(t * kRounds + r)], winners[static_cast<size_t>(r)]) << r;
    }
    for (TDOMIdImpPtr const& h : held)
        EXPECT_EQ(h.get(), held[0].get());
}

}  // namespace ZB_FILE_LOCAL
