// The cached hash of a descriptor that several threads look up at once: each
// reads the whole hash, never a part of one being computed, and the cache
// takes no lock.
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "support/TestThreads.h"
#include "typedesc/support/FlatTestSupport.h"

namespace ZB_FILE_LOCAL {

using namespace flat;

TEST(TDHashThreadsTest, ThreadsHashingFreshDescriptorsAtOnceAgree) {
    constexpr int kThreads = 8;
    constexpr int kCopies = 64;
    Bytes const kinds[] = {
        MeasureData(6, Cluster({I32(), I32(), I32(), I32()})),
        String(12),
        Desc(0x37, Cat({U32(0xFFFFFFFF), U16(2)})),
        Cluster({I32(), Named(String(), "s")}),
        Array({-1}, Bool()),
        Function({I32(), String()}),
        Num(0x0A),
    };
    std::vector<TDW> fresh;
    std::vector<uint32_t> expected;
    for (Bytes const& flat : kinds) {
        uint32_t const hash = Private(flat).GetTDImpPtr()->GetHashValue();
        for (int i = 0; i < kCopies; ++i) {
            fresh.push_back(Private(flat));
            ASSERT_FALSE(fresh.back().IsEmpty());
            expected.push_back(hash);
        }
    }
    std::atomic<int> ready{0};
    std::vector<int> wrong(kThreads, 0);
    RunOnThreads(kThreads, [&](int t) {
        ready.fetch_add(1);
        WaitFor([&] { return ready.load() == kThreads; }, std::chrono::seconds(10), nullptr,
                std::chrono::microseconds(0));
        for (size_t i = 0; i < fresh.size(); ++i) {
            size_t const at = (i + static_cast<size_t>(t) * 7) % fresh.size();
            if (fresh[at].GetTDImpPtr()->GetHashValue() != expected[at])
                ++wrong[static_cast<size_t>(t)];
        }
    });
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(wrong[static_cast<size_t>(t)], 0) << t;
}

}  // namespace ZB_FILE_LOCAL
