// The real-time log: positions that only grow, copies after a position,
// bounded texts and capacity, and writers on several threads.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/PlatformRtLog.h"

namespace ZB_FILE_LOCAL {

// Owns one copy of the log for a scope: the constructor takes the entries after *position and
// moves it on, the destructor deletes the list. Copying is off because two owners would delete the
// same list.
struct List {
    explicit List(uint32_t* position) : list(RtLog_listCopy(position)) {}
    ~List() { RtLog_listDelete(list); }
    List(List const&) = delete;
    List& operator=(List const&) = delete;
    RtLogList* list;
};

// Starts each test from a cleared log with one mark entry and m_position at that mark. Tests pass
// a local copy of m_position to List, so the starting point stays known.
class PlatformRtLogTest : public testing::Test {
protected:
    void SetUp() override {
        PlatformRtLogClear();
        RtLog_listLog(0, 0, 0, "mark", nullptr);
        // Copying from position 0 takes in the mark and moves m_position to it, so the next entry
        // gets m_position + 1.
        List const all(&m_position);
    }
    uint32_t m_position = 0;
};

TEST_F(PlatformRtLogTest, ACopyHoldsTheEntriesAfterThePositionAndMovesIt) {
    ASSERT_EQ(RtLog_listLog(2, 1078, 41, "text", "context"), 0);
    ASSERT_EQ(RtLog_listLog(0, 5, 7, nullptr, nullptr), 0);
    uint32_t position = m_position;
    List const copy(&position);
    ASSERT_EQ(RtLog_listMessageCount(copy.list), 2u);
    RtLogMessage m = {};
    ASSERT_EQ(RtLog_listMessage(copy.list, 0, &m), 0);
    EXPECT_EQ(m.words[0], m_position + 1);
    // The arguments come back in another order: 2, 1078, 41 are found in words 3, 2 and 4.
    EXPECT_EQ(m.words[2], 1078u);
    EXPECT_EQ(m.words[3], 2u);
    EXPECT_EQ(m.words[4], 41u);
    uint32_t length = 0;
    char const* text = RtLog_listMessageInfo(copy.list, 0, &length);
    EXPECT_EQ(std::string(text, length), "text");
    text = RtLog_listMessageContext(copy.list, 0, &length);
    EXPECT_EQ(std::string(text, length), "context");
    RtLog_listMessageInfo(copy.list, 1, &length);
    EXPECT_EQ(length, 0u);
    // 7 is the length of "context", the longest text in the copy, not the sum of 11 with "text".
    EXPECT_EQ(RtLog_listStringCount(copy.list), 7u);
    EXPECT_EQ(position, m_position + 2);
    EXPECT_EQ(RtLog_listMessage(copy.list, 2, &m), -1);
    EXPECT_EQ(RtLog_listMessageInfo(copy.list, 2, &length), nullptr);
    List const again(&position);
    EXPECT_EQ(RtLog_listMessageCount(again.list), 0u);
    EXPECT_EQ(position, m_position + 2) << "unchanged without entries";
}

TEST_F(PlatformRtLogTest, TextsAndTheEntryCountAreBounded) {
    std::string const longText(kRtLogTextLimit + 100, 'y');
    // Ten entries too many push out those numbered 0 to 9, so the first one left carries 10. The
    // overlong text goes into the last entry, which is sure to be kept.
    for (uint32_t i = 0; i < kRtLogCapacity + 10; ++i)
        RtLog_listLog(0, int32_t(i), 41, i == kRtLogCapacity + 9 ? longText.c_str() : "", nullptr);
    uint32_t position = m_position;
    List const copy(&position);
    ASSERT_EQ(RtLog_listMessageCount(copy.list), kRtLogCapacity);
    RtLogMessage first = {};
    RtLog_listMessage(copy.list, 0, &first);
    EXPECT_EQ(first.words[2], 10u) << "the oldest went";
    EXPECT_EQ(RtLog_listStringCount(copy.list), kRtLogTextLimit);
}

TEST_F(PlatformRtLogTest, WritersOnSeveralThreadsLoseNoEntry) {
    constexpr int kThreads = 4;
    constexpr int kEach = 500;
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t)
        writers.emplace_back([t] {
            for (int i = 0; i < kEach; ++i)
                RtLog_listLog(1, t, 41, "w", nullptr);
        });
    uint32_t seen = 0;
    uint32_t position = m_position;
    for (std::thread& w : writers) {
        // Copies while writers may still be running; position moves on with each copy, so no entry
        // is counted twice.
        List const part(&position);
        seen += RtLog_listMessageCount(part.list);
        w.join();
    }
    // Picks up what was written after the last copy in the loop. The total of 4 * 500 = 2000 holds
    // only if no entry is pushed out between two copies.
    List const rest(&position);
    seen += RtLog_listMessageCount(rest.list);
    EXPECT_EQ(seen, uint32_t(kThreads * kEach));
    EXPECT_EQ(position, m_position + kThreads * kEach);
}

}  // namespace ZB_FILE_LOCAL
