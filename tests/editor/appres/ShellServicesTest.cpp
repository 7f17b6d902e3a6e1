// Small services of the shell: data-space statistics, the status file, the
// class factory for external code and the handle-and-offset formatter.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "data/core/ArraySizing.h"
#include "data/core/FlatSize.h"
#include "data/core/TDParts.h"
#include "data/support/DataServicesScope.h"
#include "data/support/DataTestSupport.h"
#include "data/variant/ZbVariant.h"
#include "editor/appres/AppResServices.h"
#include "editor/appres/DSStats.h"
#include "editor/appres/DbgFmtHO.h"
#include "editor/appres/StatusDump.h"
#include "editor/appres/ZBClassInstance.h"
#include "platform/HostRootSandbox.h"
#include "support/CapturedReports.h"
#include "support/ProcessZone.h"
#include "typedesc/TypeDescFamilies.h"

namespace ZB_FILE_LOCAL {

using namespace flat;

// These tests check shell helpers through what they leave behind: counters, files in the sandbox,
// pointers and captured reports. The statistics tests build a type descriptor and matching data by
// hand, then compare the walk's totals with the real handle sizes. The status tests set
// gFirstStatusDump themselves, because it decides whether the next line starts a new file or
// appends. Installed services and factory hooks are process-wide, so the tests that change them
// undo that before they end.
class ShellServicesTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(EnsureProcessZone(), mgNoErr);
        RegisterTypeDescFamilies();
    }

    HostRootSandbox m_root;
    CapturedReports m_reports;
};

// The cluster has two strings but only the first is set. The null second one adds neither a handle
// nor bytes, and the bytes are those of the text handle alone.
TEST_F(ShellServicesTest, StatsCountOnlyHandlesThatAreThere) {
    TDR const td = TD(Cluster({String(), String()}));
    DSHandle const text = NewText("abc");
    Datum d(size_t(td.DataSizeCore(0)));
    d.At(0, text);
    int32_t handles = 0;
    int32_t bytes = 0;
    ShellComputeDSStats(const_cast<void*>(d.Data()), td.DataSizeCore(0), td, &handles, &bytes);
    EXPECT_EQ(handles, 1);
    EXPECT_EQ(bytes, DSGetHandleSize(text));
    DSDisposeHandle(text);
}

// Data without handles counts at its own size: two longs give 2 * 4 = 8 bytes and no handle. A
// null array or string counts nothing, not even the room for its pointer.
TEST_F(ShellServicesTest, StatsOfFlatDataAndEmptyArrays) {
    struct Case {
        char const* name;
        Bytes flat;
        int32_t handles;
        int32_t bytes;
    } const cases[] = {
        {"two longs", Cluster({I32(), I32()}), 0, 8},
        {"null array", Array({-1}, String()), 0, 0},
        {"null string", String(), 0, 0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        TDR const td = TD(c.flat);
        Datum d(size_t(td.DataSizeCore(0)) + 8);
        int32_t handles = 0;
        int32_t bytes = 0;
        ShellComputeDSStats(const_cast<void*>(d.Data()), td.DataSizeCore(0), td, &handles, &bytes);
        EXPECT_EQ(handles, c.handles);
        EXPECT_EQ(bytes, c.bytes);
    }
}

// The array handle counts as well as the strings in it: the array, "x" and "yz" make 3. The null
// element adds no handle, though its slot is part of the array handle's size.
TEST_F(ShellServicesTest, StatsWalkIntoArraysOfStrings) {
    TDR const td = TD(Array({-1}, String()));
    DSHandle const a = NewText("x");
    DSHandle const b = NewText("yz");
    TDR const elt = EltOf(td);
    std::vector<DSHandle> elts{a, nullptr, b};
    DSHandle const array = NewArray({3}, elts, ArrayHeaderSize(elt, 1));
    int32_t handles = 0;
    int32_t bytes = 0;
    ShellComputeDSStats(const_cast<DSHandle*>(&array), td.DataSizeCore(0), td, &handles, &bytes);
    EXPECT_EQ(handles, 3);
    EXPECT_EQ(bytes, DSGetHandleSize(array) + DSGetHandleSize(a) + DSGetHandleSize(b));
    for (DSHandle h : {a, b, array})
        DSDisposeHandle(h);
}

TEST_F(ShellServicesTest, NoOutsWalkNothingAndNullDataIsReported) {
    TDR const td = TD(I32());
    int32_t v = 7;
    // With neither counter wanted the call returns quietly, without a report.
    ShellComputeDSStats(&v, 4, td, nullptr, nullptr);
    EXPECT_EQ(m_reports.count(), 0u);
    DSStatsAcc acc;
    // The inner walk reports null data and leaves the counters at zero, so the caller can still
    // read them.
    CalcDSStats(&acc, nullptr, td);
    EXPECT_TRUE(m_reports.contains("CalcDSStats: p = NULL!"));
    EXPECT_EQ(acc.handles, 0);
}

TEST_F(ShellServicesTest, TheInstalledStatsAreTheWalk) {
    // Once installed, the general ComputeDSStats gives the same totals as the direct walk: one
    // handle with its size. The services are taken out again before the checks, so later tests
    // start without them.
    InstallAppResServices();
    TDR const td = TD(String());
    DSHandle const text = NewText("abcd");
    int32_t handles = 0;
    int32_t bytes = 0;
    ComputeDSStats(const_cast<DSHandle*>(&text), td.DataSizeCore(0), td, &handles, &bytes);
    UninstallAppResServices();
    EXPECT_EQ(handles, 1);
    EXPECT_EQ(bytes, DSGetHandleSize(text));
    DSDisposeHandle(text);
}

TEST_F(ShellServicesTest, AVariantCountsItsDatum) {
    DataServicesScope services;
    ASSERT_EQ(InitZbVariants(), mgNoErr);
    TDR const td = TD(String());
    DSHandle const text = NewText("abcdef");
    ZbVariant* const v = NewZbVariant();
    ASSERT_NE(v, nullptr);
    ASSERT_EQ(v->SetContents(&text, td, 0, 0, 0), mgNoErr);
    int32_t alone = 0;
    int32_t aloneBytes = 0;
    // This first count, taken without the services, is the baseline for what the variant reports
    // by itself. With the services in place its string must add exactly one handle and at least
    // the size of that string.
    v->CalcStats(&alone, &aloneBytes);
    InstallAppResServices();
    int32_t handles = 0;
    int32_t bytes = 0;
    v->CalcStats(&handles, &bytes);
    UninstallAppResServices();
    EXPECT_EQ(handles, alone + 1);
    EXPECT_GE(bytes, aloneBytes + DSGetHandleSize(text));
    // The variant has to go before the variant support is shut down.
    v->Release();
    DSDisposeHandle(text);
    UnInitZbVariants();
}

TEST_F(ShellServicesTest, TheStatusFileRotatesOnceThenAppends) {
    std::filesystem::create_directories(m_root.Host("/c/tmp"));
    {
        std::ofstream old(m_root.Host("/c/tmp/ZBStatus.txt"));
        old << "earlier run\n";
    }
    // The value 1 makes the next line move an existing file to the ".bk" name. The first call must
    // also clear it: otherwise the second call would rotate again and the backup would hold "first
    // 1" instead of the earlier run.
    gFirstStatusDump = 1;
    StatusDumpPrintf("first %d", 1);
    StatusDumpPrintf("second %s", "line");
    EXPECT_EQ(m_root.Read("/c/tmp/ZBStatus.txt.bk"), "earlier run\n");
    // Neither format ends in a newline, so the line end comes from the status writer.
    EXPECT_EQ(m_root.Read("/c/tmp/ZBStatus.txt"), "first 1\nsecond line\n");
    EXPECT_TRUE(m_reports.contains("second line"));
}

TEST_F(ShellServicesTest, LongStatusLinesAreCut) {
    std::filesystem::create_directories(m_root.Host("/c/tmp"));
    gFirstStatusDump = 1;
    std::string const longText(3000, 'q');
    StatusDumpPrintf("%s", longText.c_str());
    std::string const got = m_root.Read("/c/tmp/ZBStatus.txt");
    ASSERT_FALSE(got.empty());
    // A cut line may hold at most kStatusLineMax characters plus the newline, so its size stays
    // below the limit plus 2. The newline must survive the cut, or the next line would run on from
    // this one.
    EXPECT_LT(got.size(), size_t(kStatusLineMax) + 2);
    EXPECT_EQ(got.back(), '\n');
}

TEST_F(ShellServicesTest, ALinkAtTheStatusPathIsNotFollowed) {
    std::filesystem::create_directories(m_root.Host("/c/tmp"));
    std::filesystem::path const target = m_root.Host("/c/victim.txt");
    {
        std::ofstream victim(target);
        victim << "keep";
    }
    std::filesystem::create_symlink(target, m_root.Host("/c/tmp/ZBStatus.txt"));
    // The value 0 selects plain appending, where opening the path would lead through the link to
    // the other file.
    gFirstStatusDump = 0;
    StatusDumpPrintf("appended");
    EXPECT_EQ(m_root.Read("/c/victim.txt"), "keep");
    // The first line moves the link aside and starts a plain file.
    gFirstStatusDump = 1;
    StatusDumpPrintf("fresh");
    // Moving the link aside must rename the link itself and leave its target untouched.
    EXPECT_EQ(m_root.Read("/c/victim.txt"), "keep");
    EXPECT_FALSE(std::filesystem::is_symlink(m_root.Host("/c/tmp/ZBStatus.txt")));
    EXPECT_EQ(m_root.Read("/c/tmp/ZBStatus.txt"), "fresh\n");
}

// Unknown numbers, negative ones included, give null and not an error, so a caller has to test the
// pointer.
TEST_F(ShellServicesTest, OnlyKnownClassesAreMade) {
    for (int32_t n : {0, 5, 6, 7, 9, 100, -1}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(CreateZBClassInstance(n), nullptr);
    }
}

TEST_F(ShellServicesTest, DataConnectionClassesWaitForTheirOwner) {
    ZBClassInstanceHooks& hooks = gZBClassInstanceHooks;
    // The order here matters: the hooks are put back by index at the end of the test.
    void* (*const kept[])() = {hooks.asyncSocket.load(), hooks.userSessionManager.load(), hooks.threadProvider.load()};
    hooks.asyncSocket.store(nullptr);
    hooks.userSessionManager.store(nullptr);
    hooks.threadProvider.store(nullptr);
    // These three numbers are served by hooks, and an empty hook gives null instead of being
    // called.
    for (int32_t n : {1, 2, 8})
        EXPECT_EQ(CreateZBClassInstance(n), nullptr) << n;
    // The variable holds its own address, which gives a unique non-null pointer without making an
    // object. Being static, it can be used by the lambda without a capture, so the lambda converts
    // to the plain function pointer the hook stores.
    static void* s_made = &s_made;
    hooks.userSessionManager.store([] { return s_made; });
    EXPECT_EQ(CreateZBClassInstance(2), s_made);
    hooks.asyncSocket.store(kept[0]);
    hooks.userSessionManager.store(kept[1]);
    hooks.threadProvider.store(kept[2]);
}

TEST_F(ShellServicesTest, TheLogFileFlag) {
    gLogFileSaved = 0;
    LogFileHasBeenSaved();
    EXPECT_EQ(gLogFileSaved, 1);
}

TEST_F(ShellServicesTest, HandleAndOffsetText) {
    // The stream is a temporary that ends with this statement, so its text is complete when the
    // last report is read. The block further down does the same for a named stream.
    DebugStream("t", 1, "", kDPrintf) << DbgFmtHO(nullptr, 0x1F);
    std::string const text = m_reports.last().text;
    // Finding the prefix at position 0 means that the text starts with it. What follows the
    // handle's "0x" is left open, while the offset is fixed as lower-case hex: 0xABC must appear
    // as "0xabc".
    EXPECT_EQ(text.rfind("{h=0x", 0), 0u) << text;
    EXPECT_NE(text.find(",o=0x1f}"), std::string::npos) << text;
    {
        DebugStream s("t", 1, "", kDPrintf);
        s << HandleOffset{nullptr, 0xABC};
    }
    EXPECT_NE(m_reports.last().text.find(",o=0xabc}"), std::string::npos);
}

}  // namespace ZB_FILE_LOCAL
