// Link identities made, copied and released on many threads at once.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "support/PathTestSupport.h"
#include "support/TestThreads.h"
#include "support/ZoneTest.h"
#include "vi/LinkIdentity.h"
#include "vi/LinkIdentityInstance.h"

namespace ZB_FILE_LOCAL {

using LinkIdentityThreadsTest = ZoneTest;

// Each thread keeps making, copying and dropping identities of five shared keys, while the test
// thread holds one of them throughout.
TEST_F(LinkIdentityThreadsTest, ConcurrentCreateAndReleaseKeepOneInstancePerKey) {
    constexpr int kThreads = 8;
    constexpr int kRounds = 2000;
    constexpr int kKeys = 5;
    int32_t const before = LinkIdentity::LIInstance::Count();
    std::vector<std::string> names;
    for (int k = 0; k < kKeys; ++k)
        names.push_back("stress" + std::to_string(k) + ".vi");
    OwnedPath const path = Owned(0, {"c", "stress"});
    // One holder per key keeps some instances alive while others come and go.
    LinkIdentity const held(PName(names[0]), nullptr, path.get(), 2);
    std::atomic<int> mismatches{0};
    RunOnThreads(kThreads, [&](int t) {
        for (int i = 0; i < kRounds; ++i) {
            // Thread t starts at key t % 5 and moves on each round, so thread 3 in round 4 uses
            // key 2. Eight threads on five keys must overlap.
            std::string const& name = names[std::size_t((i + t) % kKeys)];
            LinkIdentity const a(PName(name), nullptr, path.get(), 2);
            LinkIdentity copy = a;
            LinkIdentity const b(PName(name), nullptr, path.get(), 2);
            // While a is alive, a second identity of the same key has to find its instance, and a
            // copy has to share it.
            if (a.Instance() != b.Instance() || copy.Instance() != a.Instance())
                ++mismatches;
            // Assigning an empty identity drops the copy's reference while a and b still hold
            // theirs.
            copy = LinkIdentity();
            if (name == names[0] && a.Instance() != held.Instance())
                ++mismatches;
        }
    });
    EXPECT_EQ(mismatches.load(), 0);
    EXPECT_EQ(held.Instance()->RefCount(), 1);
    // Only the key of held survives; the instances of the other four keys must be gone.
    EXPECT_EQ(LinkIdentity::LIInstance::Count(), before + 1);
}

}  // namespace ZB_FILE_LOCAL
