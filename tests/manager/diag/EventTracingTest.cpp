// Event tracing over the platform's event log: the settings, the ring-buffer
// parameters, the flag words and event classes, user events, and reading a
// stopped log back through the exported enumeration.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "manager/config/ConfigAccess.h"
#include "manager/diag/EventTracing.h"
#include "manager/diag/TraceLogParser.h"
#include "manager/memory/MemoryManager.h"
#include "platform/HostRootSandbox.h"
#include "platform/PlatformEventLog.h"
#include "platform/PlatformTasks.h"
#include "support/CapturedReports.h"
#include "support/ProcessZone.h"

namespace ZB_FILE_LOCAL {

// Runs the event logging calls through their cycle: start the manager, enable logging, log user
// events or buffers, stop, then enumerate the stopped log. Stopping must come before reading,
// because the enumeration yields nothing while logging is on. ReadAll copies the enumerated log
// into Entry values, whose codes and words are then compared with what was logged. The class mask,
// the current log, the partition limit and the configuration are shared by the process, so the
// fixture resets them around each test.
struct Entry {
    uint32_t code;
    uint32_t timeHigh;
    uint32_t timeLow;
    int32_t thread;
    std::vector<uint32_t> words;
};

class EventTracingTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(EnsureProcessZone(), mgNoErr);
        taskIdSelf();
        // The mask outlives a test. Without this, classes left on earlier would show up in
        // NothingHappensBeforeInitialisation, which expects a mask of 0 before any start.
        wvEvtClassClear(WV_CLASS_1 | WV_CLASS_2 | WV_CLASS_3);
    }
    void TearDown() override {
        // Runs whatever state the test ended in: never started, still logging, or already shut
        // down. The check of the log list below depends on it having run first.
        UnInitEventLoggingMgr();
        wvEvtClassClear(WV_CLASS_1 | WV_CLASS_2 | WV_CLASS_3);
        EXPECT_EQ(wvCurrentLogListGet(), nullptr);
        if (m_configured)
            CfgUninit();
        // Lifts the limit of 0 that PlatformFailuresAreReportedAndRetriedLater sets, so later
        // tests can allocate from the partition even if that test ends early.
        PlatformPartitionSetLimit(memSysPartId, SIZE_MAX);
    }
    // Settings in the preference file, read by the configuration start.
    void Settings(std::string const& lines) {
        // An ofstream does not create missing directories, so without this step the settings file
        // would silently not be written.
        std::filesystem::create_directories(m_root.Host("/c"));
        // The stream is a temporary, destroyed at the end of this statement. That flushes and
        // closes the file before CfgInit reads it.
        std::ofstream(m_root.Host("/c/ql-rt.ini")) << "[zbrt]\n" << lines;
        std::vector<char const*> args = {"zbrt"};
        ASSERT_EQ(CfgInit(1, const_cast<char**>(args.data())), mgNoErr);
        // Reached only when CfgInit succeeded, since a failed ASSERT returns from this helper.
        // TearDown therefore never uninitialises a configuration that did not start.
        m_configured = true;
    }
    // Needs a current log. The check is an EXPECT because an ASSERT cannot be used in a function
    // that returns a value; after a failed query the caller still gets whatever info holds.
    static rBuffCreateParamsType RingParams() {
        rBuffInfoType info{};
        EXPECT_EQ(rBuffInfoGet(wvLogBufferGet(wvCurrentLogGet()), &info), OK);
        return info.params;
    }
    // Every entry of the stopped log, from the first.
    static std::vector<Entry> ReadAll() {
        std::vector<Entry> entries;
        // Four zero bytes hold just the count word, with no room for data. The enumeration
        // enlarges the handle when an entry needs more.
        UHandle payload = DSNewHClr(4);
        // A restart of 1 rewinds to the first entry, and the 0 of later passes moves on from
        // there. Keeping 1 would return the first entry forever.
        for (int32_t restart = 1;; restart = 0) {
            Entry e{};
            uint32_t count = 0;
            if (!EventLoggingEnumLogEntry(restart, &e.code, &e.timeHigh, &e.timeLow, &e.thread, &count, payload))
                break;
            e.words.resize(count);
            // The words start after the 4-byte count, so three words are copied from bytes 4 to
            // 15. With no words the vector's data pointer may be null, which memcpy must not be
            // given.
            if (count)
                std::memcpy(e.words.data(), *payload + 4, 4 * std::size_t{count});
            entries.push_back(e);
            // Bounds the loop if the enumeration never returns 0: the test fails at entry 10001
            // instead of hanging.
            if (entries.size() > 10000) {
                ADD_FAILURE() << "the enumeration does not end";
                break;
            }
        }
        DSDisposeHandle(payload);
        return entries;
    }
    static std::vector<uint32_t> Codes(std::vector<Entry> const& entries) {
        std::vector<uint32_t> codes;
        for (Entry const& e : entries)
            codes.push_back(e.code);
        return codes;
    }

    HostRootSandbox m_root;
    bool m_configured = false;
};

TEST_F(EventTracingTest, NothingHappensBeforeInitialisation) {
    uint32_t subsys = 1, realtime = 1;
    EventLoggingGetFlags(&subsys, &realtime);
    EXPECT_EQ(subsys, 0u);
    EXPECT_EQ(realtime, 0u);
    EventLoggingSetFlags(0x10000, 0);
    EXPECT_EQ(wvEvtClassGet(), 0u);
    // Before the start the size comes back untouched. After it, the same 1000 would be raised to
    // 65536.
    int32_t size = 1000;
    EventLoggingConfigure(0, 1, 1, &size);
    EXPECT_EQ(size, 1000);
    EventLoggingEnable(1);
    EXPECT_EQ(wvEvtLogIsOn(), 0);
    EventLoggingLogUserEvent(5, 0);
    EventLoggingClearLog();
    EventLoggingLogThreadInfo();
    UHandle payload = DSNewHClr(4);
    EXPECT_EQ(EventLoggingEnumLogEntry(1, nullptr, nullptr, nullptr, nullptr, nullptr, payload), 0);
    DSDisposeHandle(payload);
    EXPECT_EQ(LookupThreadIdFromTaskId(taskIdSelf()), -1);
    EXPECT_EQ(wvCurrentLogListGet(), nullptr);
    // Shutting down without a start must be harmless, and TearDown does it a second time.
    UnInitEventLoggingMgr();
}

TEST_F(EventTracingTest, TheDefaultBudgetAllowsSixteenBuffers) {
    // An argument of 1 creates the log at once. With 0 there is none until a setting or
    // EventLoggingConfigure asks for tracing.
    InitEventLoggingMgr(1);
    ASSERT_NE(wvCurrentLogGet(), nullptr);
    rBuffCreateParamsType p = RingParams();
    EXPECT_EQ(p.sourcePartition, memSysPartId);
    EXPECT_EQ(p.minimum, 4);
    EXPECT_EQ(p.maximum, 16);
    EXPECT_EQ(p.buffSize, 16384);
    EXPECT_EQ(p.threshold, 16384);
    EXPECT_EQ(p.errorHandler, &wvRBuffErrorHandler);
    EXPECT_EQ(p.options, 1);
    EXPECT_EQ(wvPartitionGet(), memSysPartId);
    EXPECT_EQ(wvRBuffMgrPriorityDefault, 100);
    EXPECT_EQ(wvMaximumLogs, 5);
    // The size is written back as well as read: 0 goes in, and the size in use comes out, 16
    // buffers of 16384 bytes, which is 0x40000.
    int32_t size = 0;
    EventLoggingConfigure(1, 1, 0, &size);
    EXPECT_EQ(size, 0x40000);
}

TEST_F(EventTracingTest, ASmallSizeIsRaisedToTheMinimumInFourBuffersAndThenFixed) {
    InitEventLoggingMgr(0);
    EXPECT_EQ(wvCurrentLogGet(), nullptr);  // nothing asked for tracing yet
    CapturedReports reports;
    int32_t size = 1000;
    EventLoggingConfigure(0, 1, 0, &size);
    EXPECT_EQ(size, 65536);
    EXPECT_EQ(reports.last().text,
              "User supplied buffer size is below the minimum 65536 bytes.  Rounding up to minimum size.");
    EXPECT_EQ(reports.last().level, kDWarn);
    EXPECT_EQ(RingParams().maximum, 4);

    // A size of 1 << 20 would take 64 buffers, but the log already exists, so the request is
    // ignored and the size in use, 65536, is returned.
    size = 1 << 20;
    EventLoggingConfigure(1, 1, 0, &size);
    EXPECT_EQ(size, 65536);
    EXPECT_EQ(RingParams().maximum, 4);
}

TEST_F(EventTracingTest, FlagWordsSelectTheEventClasses) {
    InitEventLoggingMgr(0);
    struct Case {
        uint32_t subsys, realtime, mask;
    } const cases[] = {
        {0x10000, 0, 7}, {0x40000, 0, 7}, {0, 0x1, 7}, {0, 0x80000000, 7}, {0x380000 | 0x10000, 0, 7},
        {0x80000, 0, 1}, {0x200000, 0, 1}, {0, 0x2, 1}, {0, 0, 0},          {0x400000, 0x4000, 0},
    };
    // The rows share one start, so they also show that a call replaces the earlier mask: 0x80000
    // gives 1 straight after rows that gave 7. A bit such as 0x10000 gives 7 even beside 0x380000,
    // while 0x400000 with 0x4000 selects nothing.
    for (Case const& c : cases) {
        EventLoggingSetFlags(c.subsys, c.realtime);
        EXPECT_EQ(wvEvtClassGet(), c.mask) << std::hex << c.subsys << " " << c.realtime;
    }
    // The words read back are not the words set: 0x80000 with 0 returns 0x3F0000 and 0xF8003FFF.
    EventLoggingSetFlags(0x80000, 0);
    uint32_t subsys = 0, realtime = 0;
    EventLoggingGetFlags(&subsys, &realtime);
    EXPECT_EQ(subsys, 0x3F0000u);
    EXPECT_EQ(realtime, 0xF8003FFFu);
    // Either word may be unwanted; a null pointer for the first is accepted.
    EventLoggingGetFlags(nullptr, &realtime);
    EventLoggingSetFlags(0, 0);
    EventLoggingGetFlags(&subsys, &realtime);
    EXPECT_EQ(subsys, 0u);
    EXPECT_EQ(realtime, 0u);
}

TEST_F(EventTracingTest, SettingsComeFromTheEventLoggingKeys) {
    // The keys must be in place before the manager starts, as it reads them then. 524288 is
    // 0x80000, which selects class mask 1, and 131072 bytes make 8 buffers of 16384.
    Settings(
        "EventLogging.EnableThreadTracing=True\nEventLogging.SubsysFlags=524288\n"
        "EventLogging.BufferSize=131072\n");
    InitEventLoggingMgr(0);
    ASSERT_NE(wvCurrentLogGet(), nullptr);  // thread tracing asked for a buffer
    EXPECT_EQ(RingParams().maximum, 8);
    EXPECT_EQ(wvEvtClassGet(), WV_CLASS_1);
}

TEST_F(EventTracingTest, SixArgumentsLogTheFirstFourWithOneReport) {
    InitEventLoggingMgr(1);
    EventLoggingEnable(1);
    CapturedReports reports;
    // The count says 6, but four words are kept. User event 30 is logged as 0x8000001E, the number
    // with the top bit set, and -4 is stored as 0xFFFFFFFC.
    EventLoggingLogUserEvent(30, 6, 1, 2, 3, -4, 5, 6);
    EXPECT_EQ(reports.count(), 1u);
    EXPECT_EQ(reports.last().text, "EventLoggingLogUserEvent: Too many arguments passed in");
    EXPECT_EQ(reports.last().level, kDWarnInternal);
    EventLoggingEnable(0);

    std::vector<Entry> entries = ReadAll();
    std::vector<Entry> ours;
    for (Entry const& e : entries)
        if (e.code == 0x8000001E)
            ours.push_back(e);
    ASSERT_EQ(ours.size(), 1u);
    EXPECT_EQ(ours[0].words, (std::vector<uint32_t>{1, 2, 3, 0xFFFFFFFC}));
}

TEST_F(EventTracingTest, EnablingTwiceLogsTheStartOnce) {
    InitEventLoggingMgr(1);
    EventLoggingEnable(1);
    // If the second call were not ignored, 0x80000002 would appear twice in the codes below;
    // likewise a second stop must not add another end entry.
    EventLoggingEnable(1);
    EventLoggingLogUserEvent(9, 1, 77);
    EventLoggingEnable(0);
    EventLoggingEnable(0);
    EXPECT_EQ(Codes(ReadAll()), (std::vector<uint32_t>{0x80000002, 0x80000009, kTraceLoggingOff}));
}

TEST_F(EventTracingTest, ATraceReadsBackWithTasksTimesAndTheEnd) {
    InitEventLoggingMgr(1);
    EventLoggingEnable(1);
    // 514 is 0x202, so the entry's code reads back as 0x80000202.
    EventLoggingLogUserEvent(514, 2, 0x01020304, 7);
    uint8_t bytes[6] = {'a', 'b', 'c', 'd', 'e', 'f'};
    EventLoggingLogUserBuffer(7, sizeof bytes, bytes);
    EventLoggingLogUserBuffer(8, 4, nullptr);  // nothing without bytes
    EventLoggingEnable(0);

    UHandle payload = DSNewHClr(4);
    // A null payload handle is refused with 0 rather than dereferenced.
    EXPECT_EQ(EventLoggingEnumLogEntry(0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
    std::vector<Entry> entries = ReadAll();
    DSDisposeHandle(payload);
    ASSERT_EQ(Codes(entries), (std::vector<uint32_t>{0x80000002, 0x80000202, 0x80000007, kTraceLoggingOff}));

    int32_t self = LookupThreadIdFromTaskId(taskIdSelf());
    EXPECT_GE(self, 0);
    EXPECT_GT(LookupThreadIdFromTaskId(kTraceIdleTaskId), self);
    for (Entry const& e : entries)
        EXPECT_EQ(e.thread, self);
    EXPECT_EQ(entries[1].words, (std::vector<uint32_t>{0x01020304, 7}));
    // Bytes are packed into words with the first byte highest, and the last word is filled with
    // zeros: "abcd" gives 0x61626364 and "ef" gives 0x65660000.
    EXPECT_EQ(entries[2].words, (std::vector<uint32_t>{0x61626364, 0x65660000}));
    // The first entry carries the moment logging stopped; the others their own times, in order.
    EXPECT_GE(entries[0].timeLow, entries[3].timeLow);
    EXPECT_LE(entries[1].timeLow, entries[2].timeLow);
    EXPECT_LE(entries[2].timeLow, entries[3].timeLow);
}

TEST_F(EventTracingTest, NoEnumerationWhileLoggingIsOn) {
    InitEventLoggingMgr(1);
    EventLoggingEnable(1);
    UHandle payload = DSNewHClr(4);
    uint32_t code = 0;
    // The refused call must leave code alone, so it is still 0. The same call succeeds once
    // logging has stopped.
    EXPECT_EQ(EventLoggingEnumLogEntry(1, &code, nullptr, nullptr, nullptr, nullptr, payload), 0);
    EXPECT_EQ(code, 0u);
    EventLoggingEnable(0);
    EXPECT_EQ(EventLoggingEnumLogEntry(1, &code, nullptr, nullptr, nullptr, nullptr, payload), 1);
    EXPECT_EQ(code, 0x80000002u);
    DSDisposeHandle(payload);
}

TEST_F(EventTracingTest, APayloadHandleWithALargerCountKeepsIt) {
    InitEventLoggingMgr(1);
    EventLoggingEnable(1);
    EventLoggingLogUserEvent(5, 3, 11, 12, 13);
    EventLoggingEnable(0);

    // 44 bytes are the count word and room for ten words, so the count of 10 written next is
    // truthful. The entry has three words, so the handle keeps its 10 and the real number comes
    // back through count alone.
    UHandle payload = DSNewHClr(44);
    int32_t ten = 10;
    std::memcpy(*payload, &ten, 4);
    uint32_t code = 0, count = 0;
    ASSERT_EQ(EventLoggingEnumLogEntry(1, &code, nullptr, nullptr, nullptr, &count, payload), 1);
    ASSERT_EQ(EventLoggingEnumLogEntry(0, &code, nullptr, nullptr, nullptr, &count, payload), 1);
    EXPECT_EQ(code, 0x80000005u);
    EXPECT_EQ(count, 3u);
    int32_t kept = 0;
    std::memcpy(&kept, *payload, 4);
    EXPECT_EQ(kept, 10);
    uint32_t words[3];
    std::memcpy(words, *payload + 4, sizeof words);
    EXPECT_EQ(words[0], 11u);
    EXPECT_EQ(words[2], 13u);

    // A count word that claims more than the handle holds is not believed.
    UHandle small = DSNewHClr(8);
    // Eight bytes hold the count and one word, whereas 100 words would need 404. The handle is
    // therefore resized to 4 + 3 * 4 = 16 bytes and its count is rewritten as 3.
    int32_t lie = 100;
    std::memcpy(*small, &lie, 4);
    ASSERT_EQ(EventLoggingEnumLogEntry(1, &code, nullptr, nullptr, nullptr, &count, small), 1);
    ASSERT_EQ(EventLoggingEnumLogEntry(0, &code, nullptr, nullptr, nullptr, &count, small), 1);
    EXPECT_EQ(DSGetHandleSize(small), 16);
    std::memcpy(&kept, *small, 4);
    EXPECT_EQ(kept, 3);
    DSDisposeHandle(small);
    DSDisposeHandle(payload);
}

TEST_F(EventTracingTest, TheThreadInformationRecordIsLoggedWhileThreadTracingIsAsked) {
    InitEventLoggingMgr(0);
    // Thread tracing alone is enough to create the log, and a null size pointer is allowed.
    EventLoggingConfigure(0, 0, 1, nullptr);
    EventLoggingEnable(1);
    EventLoggingLogThreadInfo();
    EventLoggingEnable(0);
    std::vector<Entry> entries = ReadAll();
    ASSERT_EQ(Codes(entries), (std::vector<uint32_t>{0x80000002, kTraceThreadInfo, kTraceLoggingOff}));
    // The record rebuilt from the task table: one 12-byte head and name per task.
    std::vector<uint32_t> const& record = entries[1].words;
    int32_t self = LookupThreadIdFromTaskId(taskIdSelf());
    std::size_t pos = 0;
    int32_t index = 0;
    // The first head word is the task's index and the third its name length in bytes, with the
    // name padded to whole words. A length of 5 takes 2 words, so pos advances by 5. A name
    // running past the record leaves pos beyond its size, which the check after the loop catches.
    while (pos + 3 <= record.size()) {
        EXPECT_EQ(static_cast<int32_t>(record[pos]), index);
        uint32_t length = record[pos + 2];
        pos += 3 + (length + 3) / 4;
        ++index;
    }
    EXPECT_EQ(pos, record.size());
    EXPECT_GT(index, self);
}

TEST_F(EventTracingTest, TurningTracingOffStopsLoggingAndClearsTheLog) {
    InitEventLoggingMgr(1);
    EventLoggingEnable(1);
    EventLoggingLogUserEvent(5, 0);
    CapturedReports reports;
    // Withdrawing the request stops logging without EventLoggingEnable(0). The report count is
    // checked before ReadAll, since parsing the empty log raises a report of its own.
    EventLoggingConfigure(1, 0, 0, nullptr);
    EXPECT_EQ(wvEvtLogIsOn(), 0);
    EXPECT_EQ(reports.count(), 0u);
    // The fresh log holds nothing: the zeros read as the end of the trace.
    EXPECT_EQ(Codes(ReadAll()), (std::vector<uint32_t>{kTraceThreadInfo, kTraceEndOfTrace}));
    EXPECT_TRUE(reports.contains("Tracetool Parser: Unexpected end of tracetool log encountered."));
}

TEST_F(EventTracingTest, PlatformFailuresAreReportedAndRetriedLater) {
    InitEventLoggingMgr(0);
    // With a limit of 0 the partition cannot supply a ring buffer, so creating the log fails and
    // the current log stays null.
    PlatformPartitionSetLimit(memSysPartId, 0);
    CapturedReports reports;
    EventLoggingConfigure(0, 1, 0, nullptr);
    EXPECT_TRUE(reports.contains("Out of memory - Failed to recreate ring buffer"));
    EXPECT_TRUE(reports.contains("VxWorksAllocateLogBuffer: Failed to create wvLog"));
    EXPECT_EQ(wvCurrentLogGet(), nullptr);
    UHandle payload = DSNewHClr(4);
    EXPECT_EQ(EventLoggingEnumLogEntry(1, nullptr, nullptr, nullptr, nullptr, nullptr, payload), 0);
    EXPECT_TRUE(reports.contains("Tracetool Parser: Null Ring Buffer!"));

    PlatformPartitionSetLimit(memSysPartId, SIZE_MAX);
    reports.clear();
    // There is no log to delete, which is reported, yet the call goes on to create one. That makes
    // clearing a way to recover once memory is available.
    EventLoggingClearLog();
    EXPECT_TRUE(reports.contains("VxWorksClearLogBuffer: Error deleting wvLog"));
    EXPECT_NE(wvCurrentLogGet(), nullptr);
    EventLoggingEnable(1);
    EventLoggingEnable(0);
    EXPECT_EQ(EventLoggingEnumLogEntry(1, nullptr, nullptr, nullptr, nullptr, nullptr, payload), 1);
    DSDisposeHandle(payload);
}

TEST_F(EventTracingTest, LoggingInstrumentsTheObjectClassesAndRestartsWithANewEnumeration) {
    InitEventLoggingMgr(1);
    EventLoggingEnable(1);
    for (int32_t c : {1, 2, 6, 18})
        EXPECT_EQ(PlatformObjInstGet(c), 1) << c;
    EventLoggingLogUserEvent(5, 0);
    EventLoggingEnable(0);
    for (int32_t c : {1, 2, 6, 18})
        EXPECT_EQ(PlatformObjInstGet(c), 0) << c;
    // Reading does not consume the log: the restart inside ReadAll rewinds it, so both passes see
    // the same entries.
    std::vector<Entry> first = ReadAll();
    std::vector<Entry> again = ReadAll();
    // An ASSERT, because the loop below indexes both vectors by the size of the first.
    ASSERT_EQ(Codes(first), Codes(again));
    for (std::size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i].timeHigh, again[i].timeHigh);
        EXPECT_EQ(first[i].thread, again[i].thread);
    }
}

TEST_F(EventTracingTest, ShutdownAndAFreshStart) {
    InitEventLoggingMgr(1);
    EventLoggingEnable(1);
    // Shutdown comes while logging is still on and must stop it itself. Enabling afterwards has no
    // effect until the manager is started again.
    UnInitEventLoggingMgr();
    EXPECT_EQ(wvEvtLogIsOn(), 0);
    EXPECT_EQ(wvCurrentLogListGet(), nullptr);
    EventLoggingEnable(1);
    EXPECT_EQ(wvEvtLogIsOn(), 0);

    InitEventLoggingMgr(1);
    int32_t size = 200000;
    EventLoggingConfigure(1, 1, 0, &size);
    EXPECT_EQ(size, 0x40000);  // the buffer of the fresh start fixed the size
    EventLoggingEnable(1);
    EXPECT_EQ(wvEvtLogIsOn(), 1);
    EventLoggingEnable(0);
}

}  // namespace ZB_FILE_LOCAL
