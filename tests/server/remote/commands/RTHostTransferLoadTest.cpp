// A bounded load: one host transfers 200 files of 1 KB to 1 MB and fetches
// the error log 50 times while four writers, standing in for VIs, log 1000
// entries. Every file arrives byte-equal below the root and the fetches
// together carry every entry exactly once.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <set>
#include <thread>

#include "context/execbehavior/RTOpCodes.h"
#include "platform/HostRootSandbox.h"
#include "platform/PlatformRtLog.h"
#include "server/remote/RTCommandTestSupport.h"
#include "server/remote/RTHostFileTestSupport.h"
#include "server/remote/hostservices/RTErrorLog.h"

namespace ZB_FILE_LOCAL {

using namespace rthost;
namespace fs = std::filesystem;

constexpr int kFiles = 200;
constexpr int kFetches = 50;
constexpr int kWriters = 4;
constexpr int kEntriesEach = 250;

class RTHostTransferLoadTest : public RTCommandFixture {
protected:
    void SetUp() override {
        RTCommandFixture::SetUp();
        fs::create_directories(m_root.Host("/c"));
        PlatformRtLogClear();
        m_config.SetBoolean("RTTarget.AuthRequired", false);
        Connect();
        Codes(Fetch());
    }

    Bytes Fetch() {
        auto const got = Exchange(Request(kOpGetEZBErrors));
        return got.size() == 1 ? got[0].tail : Bytes{};
    }

    // The codes of the entries in an error log tail.
    static std::vector<int32_t> Codes(Bytes const& tail) {
        std::vector<int32_t> codes;
        if (tail.size() < 4)
            return codes;
        uint32_t const n = WordAt(tail, 0);
        size_t at = 4;
        for (uint32_t i = 0; i < n && at + 36 <= tail.size(); ++i) {
            codes.push_back(int32_t(WordAt(tail, at + 24)));
            at += 28;
            at += 4 + WordAt(tail, at);
            at += 4 + WordAt(tail, at);
        }
        return codes;
    }

    static std::string Content(int i) {
        size_t const size = size_t(1024 * std::pow(1024.0, double(i) / (kFiles - 1)));
        std::string s(size, '\0');
        for (size_t k = 0; k < size; ++k)
            s[k] = char((k * 131 + size_t(i)) & 0xFF);
        return s;
    }

    HostRootSandbox m_root;
};

TEST_F(RTHostTransferLoadTest, FilesArriveWholeAndEveryEntryIsFetchedOnce) {
    auto const start = std::chrono::steady_clock::now();
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w)
        writers.emplace_back([w] {
            for (int i = 0; i < kEntriesEach; ++i) {
                RTLogEvent(0, w * kEntriesEach + i, "load");
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        });
    std::multiset<int32_t> fetched;
    for (int i = 0; i < kFiles; ++i) {
        std::string const path = "/c/load/" + std::to_string(i % 7) + "/f" + std::to_string(i);
        Bytes tail = FlatPath(path);
        std::string const data = Content(i);
        tail.insert(tail.end(), data.begin(), data.end());
        auto const got = Exchange(Request(kOpkOpTransferFile), tail);
        ASSERT_EQ(got.size(), 1u);
        ASSERT_EQ(got[0].header.error, 0) << path;
        if (i % (kFiles / kFetches) == 0)
            for (int32_t code : Codes(Fetch()))
                fetched.insert(code);
    }
    for (std::thread& w : writers)
        w.join();
    for (int32_t code : Codes(Fetch()))
        fetched.insert(code);
    EXPECT_EQ(fetched.size(), size_t(kWriters * kEntriesEach));
    for (int32_t code = 0; code < kWriters * kEntriesEach; ++code)
        EXPECT_EQ(fetched.count(code), 1u) << code;
    for (int i = 0; i < kFiles; ++i)
        ASSERT_EQ(m_root.Read("/c/load/" + std::to_string(i % 7) + "/f" + std::to_string(i)), Content(i)) << i;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(120));
}

}  // namespace ZB_FILE_LOCAL
