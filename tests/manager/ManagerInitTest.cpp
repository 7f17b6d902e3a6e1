// Tests of the manager initialisation. The whole start and stop of the base
// layer runs in a child process, so the other tests keep their managers.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "manager/ManagerInit.h"
#include "manager/app/EventQueue.h"
#include "manager/app/WindowManager.h"
#include "manager/config/ConfigAccess.h"
#include "manager/memory/MemoryManager.h"
#include "manager/threads/OccurrenceManager.h"
#include "manager/threads/ThreadManager.h"
#include "platform/HostRootSandbox.h"
#include "support/CapturedReports.h"
#include "support/PathTestSupport.h"
#include "support/WindowTestSupport.h"

namespace ZB_FILE_LOCAL {

// The checks run in a child process, whose gtest failures would not reach the parent. They are
// counted here instead and turned into the exit code.
int gFailures = 0;

// Goes on after a failure, so one run prints each condition that did not hold.
void Check(bool ok, char const* what) {
    if (!ok) {
        std::fprintf(stderr, "failed: %s\n", what);
        ++gFailures;
    }
}

#define CHECK(cond) Check((cond), #cond)

// The start and stop of the managers that exist, as zbrt runs them.
void StartAndStop() {
    HostRootSandbox root;
    // The options file has to be written before the managers start: its CheckHighWaterMarks=yes is
    // expected in gCheckHighWaterMarks further down.
    std::filesystem::create_directories(root.Host("/c"));
    std::ofstream(root.Host("/c/other.ini")) << "[zbrt]\nCheckHighWaterMarks=yes\n";
    std::vector<char const*> args = {"zbrt", "-pref", "/c/other.ini"};

    CHECK(MGInitBase(nullptr) == mgNoErr);
    CHECK(MGInitInst().IsInitialized());
    CHECK(MemManagerIsInitialized());
    CHECK(MGInitBase(nullptr) == mgNoErr);  // nothing new

    int32_t started = 0;
    CHECK(MGInitManagers(3, const_cast<char**>(args.data()), &started, nullptr) == mgNoErr);
    // Set to -1 or 0 beforehand it would prove nothing either way, so it starts at 0 and must come
    // back as 1.
    CHECK(started == 1);
    // Three samples which must equal entries 2, 27 and 46 of the defaults that the DefaultSettings
    // test lists in full.
    CHECK(gMGConfigSettings[2] == 0xB3B3B3 && gMGConfigSettings[27] == 100 && gMGConfigSettings[46] == 100);
    CHECK(CfgGlobalAccess() != nullptr);
    CHECK(std::string(CfgGlobalAccess()->PrefFilePath()) == "/c/other.ini");
    CHECK(gCheckHighWaterMarks.load());
    // Switched off by hand, so that the remaining steps run without the check that the options
    // file turned on.
    gCheckHighWaterMarks = false;
    CHECK(ThIsStartUpThread());
    WEvent up{};
    // Addressed to the application window.
    CHECK(WGetNextEvent(&up) && up.what == kWEvManagersUp && up.who == reinterpret_cast<intptr_t>(WAppWindow()));
    // The start leaves exactly one event in the queue.
    CHECK(!WGetNextEvent(&up));
    Occurrence occ = AllocOccur();
    CHECK(occ != 0);
    DeallocOccur(occ);

    // MGInitBase ran twice and MGInitManagers once, yet this one call must bring the whole layer
    // down.
    MGUninitManagers();
    CHECK(!MGInitInst().IsInitialized());
    CHECK(!MemManagerIsInitialized());
    CHECK(CfgGlobalAccess() == nullptr);
    MGUninitManagers();  // the memory manager is down: nothing happens

    // The layer comes up again, and a null started flag is not written.
    CHECK(MGInitManagers(1, const_cast<char**>(args.data()), nullptr, nullptr) == mgNoErr);
    // The argument count of 1 hides "-pref" and its value, although they are still in args, so the
    // path falls back to the default.
    CHECK(std::string(CfgGlobalAccess()->PrefFilePath()) == kCfgDefaultPrefFile);
    MGUninitManagers();
    CHECK(!MGInitInst().IsInitialized());
}

// The DeathTest suffix makes gtest run this suite ahead of the ordinary ones.
TEST(MgInitDeathTest, ManagersStartAndStopInOrder) {
    // The empty pattern matches whatever the child prints, so only the exit code decides. _Exit
    // skips static destructors and exit handlers, which is why stderr is flushed before it.
    EXPECT_EXIT(
        {
            StartAndStop();
            std::fflush(stderr);
            std::_Exit(gFailures == 0 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST(MgInit, CommandLineArguments) {
    EXPECT_EQ(IsNArgument("-n"), 1);
    EXPECT_EQ(IsNArgument("/n"), 1);
    // The n switch is matched by case and in full, while the lang switch below ignores case.
    EXPECT_EQ(IsNArgument("-N"), 0);
    EXPECT_EQ(IsNArgument("-nx"), 0);
    EXPECT_EQ(IsNArgument(nullptr), 0);
    for (char const* arg : {"-lang", "/lang", "-LANG", "/Lang"})
        EXPECT_EQ(IsLangArgument(arg), 1) << arg;
    // The cast gives the list elements one type; a bare nullptr would stop the type of the braced
    // list from being deduced.
    for (char const* arg : {"lang", "-langs", "", static_cast<char const*>(nullptr)})
        EXPECT_EQ(IsLangArgument(arg), 0);
}

TEST(MgInit, DefaultSettings) {
    int32_t const expected[kMGConfigSettingsCount] = {
        0, 0, 0xB3B3B3, 0, 0xFFFFFF, 0, 0xFFFFFF, 0, 0, 0, 0, 0, 0, 1, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0,
        0, 1, 1, 100, 1, 1, 1, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 1, 1, 1, 0, 1, 100, 1,
    };
    for (int i = 0; i < kMGConfigSettingsCount; ++i)
        EXPECT_EQ(gMGConfigDefaults[i], expected[i]) << i;
}

TEST(MgInit, ClientCount) {
    MGInitRecord record;
    ASSERT_EQ(record.CreateLock(), mgNoErr);
    EXPECT_EQ(record.AddClient(), 1);
    EXPECT_EQ(record.AddClient(), 2);
    EXPECT_EQ(record.RemoveClient(), 1);
    // Returns the count held and leaves zero: two added and one removed give 1 here, then
    // Clients() gives 0.
    EXPECT_EQ(record.TakeClients(), 1);
    EXPECT_EQ(record.Clients(), 0);
    record.DestroyLock();
}

using OpenArgTest = WindowFixture;

TEST_F(OpenArgTest, AnArgumentIsPostedAsAnOpenDocumentEventWithItsPath) {
    // The flags 1 and -3 both give modifier 8, so the sign and size of a non-zero flag do not
    // matter.
    struct Case {
        int32_t flag;
        intptr_t modifier;
    } const cases[] = {{0, 0}, {1, 8}, {-3, 8}};
    for (Case const& c : cases) {
        ASSERT_EQ(mgNoErr, PostOpenArgAsPath("/c/ql-rt/startup/Main.vi", c.flag));
        WEvent e{};
        ASSERT_TRUE(WGetNextEvent(&e));
        EXPECT_EQ(kWEvOpenDocument, e.what);
        EXPECT_EQ(reinterpret_cast<intptr_t>(WAppWindow()), e.who);
        EXPECT_EQ(c.modifier, e.data[1]) << c.flag;
        auto path = reinterpret_cast<Path_t**>(e.data[0]);
        EXPECT_EQ("/c/ql-rt/startup/Main.vi", Text(path));
        // The event hands the path over to its receiver, here the test, which must destroy it.
        FDestroyPath(&path);
    }
}

TEST_F(OpenArgTest, ATextThatIsNoPathIsReportedAndNothingIsPosted) {
    std::string many;
    // The <= makes one component more than the limit, the shortest text of this form that must
    // fail.
    for (int i = 0; i <= kMaxPathComponents; ++i)
        many += "a/";
    struct Case {
        char const* arg;
        char const* report;
    } const cases[] = {
        {many.c_str(), "couldn't convert arg \"a/a/a/"},
        {nullptr, "couldn't convert arg \"\" to file path"},
    };
    for (Case const& c : cases) {
        CapturedReports reports;
        EXPECT_EQ(mgArgErr, PostOpenArgAsPath(c.arg, 1));
        // A result of 0 means that the report starts with the expected text; the long argument is
        // compared by its beginning only.
        EXPECT_EQ(0u, reports.last().text.find(c.report)) << reports.last().text;
        EXPECT_EQ(kDPrintf, reports.last().level);
        WEvent e{};
        EXPECT_FALSE(WGetNextEvent(&e));
    }
}

TEST_F(OpenArgTest, WithoutAQueueThePathIsNotKept) {
    // With the queue set up for 0 the event cannot be posted and mFullErr comes back. The call at
    // the end sets up a queue again, so that the test does not leave this state behind.
    WEventQueueInit(0);
    EXPECT_EQ(mFullErr, PostOpenArgAsPath("/c/x.vi", 0));
    ASSERT_EQ(mgNoErr, WEventQueueInit(1));
}

}  // namespace ZB_FILE_LOCAL
