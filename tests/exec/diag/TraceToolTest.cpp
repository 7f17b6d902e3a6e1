// The trace tool in the event-trace log: run events of parallel runs, the
// data-space records logged at disposal and at switch-off, their bytes, the
// single switch-off event, detailed logging and the configuration key that
// keeps a host from changing VI tracing.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "exec/diag/TraceTool.h"
#include "exec/sched/ElementTracing.h"
#include "exec/sched/ExecVIServices.h"
#include "exec/sched/VICodeVIServices.h"
#include "manager/config/ConfigAccess.h"
#include "manager/diag/EventTracing.h"
#include "platform/HostRootSandbox.h"
#include "platform/PlatformDetailedLogging.h"
#include "support/PathTestSupport.h"
#include "support/ProcessZone.h"

namespace ZB_FILE_LOCAL {

constexpr uint32_t kUser = 0x80000000u;

struct Entry {
    uint32_t code;
    std::vector<uint32_t> words;
};

class TraceToolTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(EnsureProcessZone(), mgNoErr);
        m_savedCallees = GetExecVIServices().viCallees;
        m_path = Owned(fAbsPath, {"c", "dir", "abcde"});
        m_header.uniqueId = 0x01020304;
        m_header.ownPriority = 2;
        m_header.priority = 3;
        m_header.execSystem = 4;
        m_header.callerHolds = 1;
        m_header.viPath = m_path.get();
        m_elements[0].ds = &m_header;
        m_elements[0].index = 1;
        m_elements[1].ds = &m_header;
        m_elements[1].index = 3;
    }
    void TearDown() override {
        TraceToolUninit();
        GetExecVIServices().viCallees = m_savedCallees;
        SetVITracingEnabled(0);
        if (m_configured)
            CfgUninit();
    }
    void Settings(std::string const& lines) {
        std::filesystem::create_directories(m_root.Host("/c"));
        std::ofstream(m_root.Host("/c/ql-rt.ini")) << "[zbrt]\n" << lines;
        std::vector<char const*> args = {"zbrt"};
        ASSERT_EQ(CfgInit(1, const_cast<char**>(args.data())), mgNoErr);
        m_configured = true;
    }
    // The trace tool's own events of the stopped log.
    static std::vector<Entry> UserEvents() {
        std::vector<Entry> entries;
        UHandle payload = DSNewHClr(4);
        for (int32_t restart = 1;; restart = 0) {
            uint32_t code = 0;
            uint32_t count = 0;
            if (!EventLoggingEnumLogEntry(restart, &code, nullptr, nullptr, nullptr, &count, payload) ||
                entries.size() > 1000)
                break;
            uint32_t const user = code & ~kUser;
            if ((code & kUser) && (user == kTraceLoggingOffEvent || (user >= 256 && user <= 264))) {
                Entry e{user, std::vector<uint32_t>(count)};
                if (count)
                    std::memcpy(e.words.data(), *payload + 4, 4 * std::size_t{count});
                entries.push_back(e);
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
    // The record's bytes as the log's words read them.
    static std::vector<uint32_t> Words(std::vector<uint8_t> const& bytes) {
        std::vector<uint32_t> words;
        for (size_t i = 0; i + 4 <= bytes.size(); i += 4)
            words.push_back(uint32_t{bytes[i]} << 24 | uint32_t{bytes[i + 1]} << 16 | uint32_t{bytes[i + 2]} << 8 |
                            bytes[i + 3]);
        return words;
    }

    HostRootSandbox m_root;
    bool m_configured = false;
    OwnedPath m_path;
    DSHeader m_header{};
    QElement m_elements[2]{};
    int32_t (*m_savedCallees)(VirtualInstrument const*, VirtualInstrument**, int32_t) = nullptr;
};

TEST_F(TraceToolTest, TwoParallelRunsLogStartsAndStopsByTheRunCount) {
    Settings("EventLogging.EnableVITracing=True\n");
    TraceToolInit();
    TraceToolEnableLogging(1, 0, 0);
    TraceVIRunStart(&m_elements[0]);
    TraceVIRunStart(&m_elements[1]);
    TraceVIRunStop(&m_elements[1]);
    TraceVIRunStop(&m_elements[0]);
    TraceVIRunStart(&m_elements[0]);
    TraceVISubrExit(&m_elements[0]);
    TraceToolEnableLogging(0, 0, 0);
    TraceToolEnableLogging(0, 0, 0);
    std::vector<Entry> const events = UserEvents();
    ASSERT_EQ(Codes(events), (std::vector<uint32_t>{260, 259, 257, 258, 260, 256, 3}));
    EXPECT_EQ(events[0].words, (std::vector<uint32_t>{0x01020304}));
    EXPECT_EQ(events[1].words, (std::vector<uint32_t>{0x01020304, 3}));
    EXPECT_EQ(events[2].words, (std::vector<uint32_t>{0x01020304, 3}));
    EXPECT_EQ(events[3].words, (std::vector<uint32_t>{0x01020304}));
    EXPECT_EQ(m_header.traceRunCount, 0u);
}

TEST_F(TraceToolTest, ADataSpaceRecordHasItsNameInReversedGroupsOfFour) {
    GetExecVIServices().viCallees = [](VirtualInstrument const*, VirtualInstrument** out, int32_t n) {
        if (n > 0)
            out[0] = nullptr;
        return 1;
    };
    int vi = 0;
    m_header.vi = &vi;
    std::vector<uint8_t> const expected = {
        0x01, 0x02, 0x03, 0x04, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0, 1,
        0, 0, 0, 2, 'd', 'c', 'b', 'a', 0, 0, 0, 'e', 0, 0, 0, 1, 0, 0, 0, 0,
    };
    EXPECT_EQ(TraceDataSpaceRecord(&m_header), expected);

    OwnedPath bare = Owned(fRelPath, {"abcd"});
    m_header.viPath = bare.get();
    m_header.vi = nullptr;
    std::vector<uint8_t> const record = TraceDataSpaceRecord(&m_header);
    ASSERT_EQ(record.size(), 32u);
    EXPECT_EQ(std::vector<uint8_t>(record.begin() + 20, record.end()),
              (std::vector<uint8_t>{0, 0, 0, 1, 'd', 'c', 'b', 'a', 0, 0, 0, 0}));
}

// A callee list may hold an empty entry: it is written as id 0 without the
// data-space lookup being asked about no VI.
TEST_F(TraceToolTest, AnEmptyCalleeIsWrittenAsIdZeroWithoutALookup) {
    GetExecVIServices().viCallees = [](VirtualInstrument const*, VirtualInstrument** out, int32_t n) {
        if (n > 0)
            out[0] = nullptr;
        return 1;
    };
    static int s_nullLookups = 0;
    s_nullLookups = 0;
    auto const saved = gVICodeVIHooks.mainDataSpace.load();
    gVICodeVIHooks.mainDataSpace.store([](VirtualInstrument const* vi) -> DataSpace* {
        if (!vi)
            ++s_nullLookups;
        return nullptr;
    });
    int vi = 0;
    m_header.vi = &vi;
    std::vector<uint8_t> const record = TraceDataSpaceRecord(&m_header);
    gVICodeVIHooks.mainDataSpace.store(saved);
    EXPECT_EQ(s_nullLookups, 0);
    ASSERT_EQ(record.size(), 40u);
    EXPECT_EQ(std::vector<uint8_t>(record.end() - 8, record.end()), (std::vector<uint8_t>{0, 0, 0, 1, 0, 0, 0, 0}));
}

TEST_F(TraceToolTest, RecordsAreLoggedAtDisposalAndAtSwitchOffWhileVITracingIsOn) {
    Settings("EventLogging.EnableVITracing=True\n");
    TraceToolInit();
    DSHeader other{};
    other.uniqueId = 77;
    TraceToolAddDataSpaceImpl(&m_header);
    TraceToolAddDataSpaceImpl(&other);
    TraceToolEnableLogging(1, 0, 0);
    TraceToolRemoveDataSpaceImpl(&other);
    TraceToolRemoveDataSpaceImpl(&other);
    TraceToolEnableLogging(0, 0, 0);
    std::vector<Entry> const events = UserEvents();
    ASSERT_EQ(Codes(events), (std::vector<uint32_t>{262, 3, 264}));
    EXPECT_EQ(events[0].words, Words(TraceDataSpaceRecord(&other)));
    EXPECT_EQ(events[2].words, Words(TraceDataSpaceRecord(&m_header)));
}

TEST_F(TraceToolTest, DetailedLoggingPassesItsValuesAndSetsTheFlags) {
    TraceToolInit();
    TraceToolEnableLogging(1, 0, 0);
    uint32_t subsys = 0, realtime = 0;
    struct Case {
        int32_t on;
        uint32_t subsys;
        uint32_t realtime;
    } const cases[] = {{1, 0x110000, 3}, {0, 0x100000, 2}};
    for (Case const& c : cases) {
        EXPECT_EQ(TraceToolEnableDetailedLogging(c.on, 5, 6), 0);
        int32_t level = 0, mask = 0;
        EXPECT_EQ(GetDetailedLogging(&level, &mask), c.on);
        EXPECT_EQ(level, 5);
        EXPECT_EQ(mask, 6);
        EventLoggingGetFlags(&subsys, &realtime);
        EXPECT_EQ(subsys & c.subsys, c.subsys);
    }
    TraceToolEnableLogging(0, 0, 0);
}

TEST_F(TraceToolTest, TheConfigurationKeyKeepsTheHostFromChangingVITracing) {
    Settings("EventLogging.EnableVITracing=False\n");
    TraceToolInit();
    EXPECT_EQ(VITracingEnabled(), 0);
    int32_t size = 0;
    TraceToolConfigure(1, 0, &size);
    EXPECT_EQ(VITracingEnabled(), 0);
}

TEST_F(TraceToolTest, WithoutTheKeyTheHostConfiguresVITracing) {
    Settings("");
    TraceToolInit();
    int32_t size = 0;
    TraceToolConfigure(1, 0, &size);
    EXPECT_EQ(VITracingEnabled(), 1);
    TraceToolConfigure(0, 0, &size);
    EXPECT_EQ(VITracingEnabled(), 0);
}

// Four execution threads add and remove data spaces while the tool shuts
// down and starts again 200 times, then() running after each start.
void RestartWhileDataSpacesComeAndGo(void (*then)()) {
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    std::vector<DSHeader> headers(4);
    for (DSHeader& ds : headers)
        threads.emplace_back([&stop, &ds] {
            while (!stop.load()) {
                TraceToolAddDataSpaceImpl(&ds);
                TraceToolRemoveDataSpaceImpl(&ds);
            }
        });
    for (int round = 0; round < 200; ++round) {
        TraceToolUninit();
        TraceToolInit();
        then();
    }
    stop.store(true);
    for (std::thread& t : threads)
        t.join();
}

TEST_F(TraceToolTest, ExecutionThreadsMayAddAndRemoveDataSpacesWhileTheToolShutsDown) {
    Settings("");
    TraceToolInit();
    RestartWhileDataSpacesComeAndGo([] {});
}

// With VI tracing on, a removal logs its record through the shared buffer:
// the shutdown frees that buffer only once no removal can reach it.
TEST_F(TraceToolTest, RemovalsThatLogTheirRecordsMayRunWhileTheToolShutsDown) {
    Settings("EventLogging.EnableVITracing=True\n");
    TraceToolInit();
    TraceToolEnableLogging(1, 0, 0);
    RestartWhileDataSpacesComeAndGo([] { TraceToolEnableLogging(1, 0, 0); });
    TraceToolEnableLogging(0, 0, 0);
}

}  // namespace ZB_FILE_LOCAL
