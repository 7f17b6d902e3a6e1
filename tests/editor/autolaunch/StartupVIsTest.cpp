// The start-up VIs over the generator's main.vi and sub.vi: the auto-launch
// list opened from its last entry, the top-level VIs run only when none
// failed to load, and the configured start-up VIs opened in order only
// while no start-up application runs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "context/app/HierarchyOpen.h"
#include "context/app/UnknownContext.h"
#include "context/execbehavior/RTProtocol.h"
#include "context/execbehavior/TargetExecBehavior.h"
#include "editor/autolaunch/AutoLaunchVIs.h"
#include "editor/autolaunch/StartupVIs.h"
#include "editor/base/MainEventServices.h"
#include "exec/sched/ExecPosting.h"
#include "exec/sched/ExecVIServices.h"
#include "manager/config/CfgToken.h"
#include "linker/vihooks/VITestSet.h"
#include "linker/vilife/VIPostedOps.h"
#include "panel/load/VILoadFixture.h"
#include "panel/load/VIOpenByPath.h"
#include "support/TestConfig.h"
#include "vi/VIExecServices.h"

namespace ZB_FILE_LOCAL {

using namespace viload;

// Runs AutoLaunchVIs and OpenStartupVIs against main.vi and sub.vi loaded into context A(), with
// the lists to open supplied through m_config. RecordingBehavior stands where VIs would execute:
// it notes each name in m_runs and marks the VI running, so the tests can compare what was started
// and in which order. Reports, the size of the test set and the posted procedures show the rest of
// the outcome. SetUp replaces process-wide hooks and services and TearDown restores them, so a
// hook added to one needs its counterpart in the other.
std::string NameOf(VirtualInstrument const* vi) {
    unsigned char const* name = vi->Identity().GetSimpleName();
    return std::string(reinterpret_cast<char const*>(name + 1), name[0]);
}

// Records the VIs it is asked to run; a run leaves the VI running (state 2).
class RecordingBehavior : public TargetExecBehavior {
public:
    explicit RecordingBehavior(std::vector<std::string>* runs) : m_runs(runs) {}

    MgErr Initialize(ZBContext*, int32_t, int32_t) override { return mgNoErr; }
    MgErr Uninitialize() override { return mgNoErr; }
    MgErr DownloadApp(DownLoadableLinkObj*, unsigned char, IzbContextDownloadNotify*) override { return 53; }
    MgErr CanDoRunCommand(VirtualInstrument*) override { return mgNoErr; }
    // Only the low four bits of the state are replaced, so 0x31 would become 0x32 and the upper
    // bits survive. The state has to change here because code later in the same launch looks at it
    // to leave a running VI alone.
    MgErr DoRunCommand(VirtualInstrument* vi, int32_t, int32_t) override {
        m_runs->push_back(NameOf(vi));
        vi->SetExecState((vi->GetExecState() & ~0xFu) | 2);
        return mgNoErr;
    }
    void DoFreeRunCommand(VirtualInstrument*, unsigned char) override {}
    MgErr DoResetCommand(VirtualInstrument*, unsigned char) override { return mgNoErr; }
    void DoPauseCommand(VirtualInstrument*) override {}
    MgErr ForceCompile(VirtualInstrument*, unsigned char) override { return mgNoErr; }
    MgErr DoFPCloseCommand(VirtualInstrument*) override { return mgNoErr; }
    void Resume(VirtualInstrument*) override {}
    void Reset(DataSpace*, int32_t) override {}
    void Retry(VirtualInstrument*) override {}
    MgErr ResetVI(DataSpace*, int32_t) override { return mgNoErr; }
    FPObserver* GenerateLocalFPObserver(VirtualInstrument*) override { return nullptr; }
    int32_t SupportsZIdavozos() override { return 0; }
    RTProtocol* GetRTProtocol() override { return &protocol; }

    // Handed out by GetRTProtocol, and public so that a test can read StartupVIsLaunched() from it
    // after the call.
    RTProtocol protocol{0, nullptr};

private:
    std::vector<std::string>* m_runs;
};

class StartupVIsTest : public VILoadTest {
protected:
    void SetUp() override {
        VILoadTest::SetUp();
        Place("main.vi");
        Place("sub.vi");
        m_behavior = new RecordingBehavior(&m_runs);
        // The call gets the address of this local copy, so m_behavior keeps its value whatever is
        // done to holder; the tests still reach the protocol through it.
        TargetExecBehavior* holder = m_behavior;
        A()->SetTargetExecBehavior(&holder, 0);
        m_savedMain = gMyComputerZBContext;
        // OpenStartupVIs takes no context argument; with A() as the main context its VIs land in
        // the test set that the tests count.
        gMyComputerZBContext = A();
        m_savedPost = gExecPostUserProc.load();
        // Posted procedures are recorded and not run, so a purge shows up as an entry in Posted()
        // while the VIs stay in the test set. A lambda stored as a plain function pointer cannot
        // capture, which is why the list is reached through a static function.
        gExecPostUserProc.store([](WPostedProc proc, int32_t, int32_t, intptr_t, intptr_t, intptr_t, intptr_t,
                                   int32_t, WPostedProc) {
            Posted().push_back(proc);
            return MgErr{mgNoErr};
        });
        // The list is static and outlives the fixture, so entries of an earlier test have to go.
        Posted().clear();
        m_savedFolderLoader = GetMainEventServices().loadStartUpFolder;
        // Copied before InstallVIExecServices runs, so that TearDown puts back the table as it was
        // ahead of the installation.
        m_savedExec = GetExecVIServices();
        InstallVIExecServices();
        // Tokens read the keys "token<n>".
        SetCfgTokenKeyProc([](int32_t, PStr) { return int32_t(1); });
    }
    void TearDown() override {
        SetCfgTokenKeyProc(nullptr);
        GetExecVIServices() = m_savedExec;
        GetMainEventServices().loadStartUpFolder = m_savedFolderLoader;
        gExecPostUserProc.store(m_savedPost);
        gMyComputerZBContext = m_savedMain;
        // VIs opened by the code under test are known to no test by pointer, so the whole test set
        // of A() is gathered into m_loaded. This must come before the base TearDown, which would
        // otherwise not hear of them.
        for (VirtualInstrument* vi = TestSetHead(A()); vi; vi = vi->NextInTestSet())
            m_loaded.push_back(vi);
        VILoadTest::TearDown();
    }
    static std::vector<WPostedProc>& Posted() {
        static std::vector<WPostedProc> s_posted;
        return s_posted;
    }
    // Opens main.vi (and so sub.vi) without running it.
    VirtualInstrument* OpenMain() {
        // release() gives up the OwnedPath's hold on the handle before the open call receives its
        // address. The check below is an EXPECT because a fatal assertion needs a function
        // returning void; callers therefore test the result for null themselves.
        OwnedPath owned = EnginePath("/c/v/main.vi");
        Path_t** path = owned.release();
        VirtualInstrument* vi = nullptr;
        EXPECT_EQ(A()->OpenInstrument(&path, &vi, kOpenNeverRun, nullptr), mgNoErr);
        return vi;
    }
    // Searches A()'s test set by simple name and gives the first match, or null when no such VI is
    // loaded.
    VirtualInstrument* Loaded(std::string const& name) const {
        for (VirtualInstrument* vi = TestSetHead(A()); vi; vi = vi->NextInTestSet())
            if (NameOf(vi) == name)
                return vi;
        return nullptr;
    }

    TestConfig m_config;
    std::vector<std::string> m_runs;
    RecordingBehavior* m_behavior = nullptr;
    // This and the saved members after it hold the process-wide values found by SetUp, for
    // TearDown to write back.
    ZBContext* m_savedMain = nullptr;
    ExecPostUserProcFn m_savedPost = nullptr;
    void (*m_savedFolderLoader)(ZBContext*, Path_t**) = nullptr;
    ExecVIServices m_savedExec;
};

TEST_F(StartupVIsTest, AutoLaunchOpensFromTheLastEntryAndSkipsRelativePaths) {
    // Taken from the end, the entries are main.vi, the relative path, then sub.vi, which is the
    // reverse of the written order.
    m_config.SetPString("AutoLaunchVIs", "/c/v/sub.vi;v/relative.vi;/c/v/main.vi");
    AutoLaunchVIs(A());
    // main first, which loads sub; sub is run by its own entry with flags 12,
    // and main, running already, is not started again.
    EXPECT_EQ(m_runs, (std::vector<std::string>{"main.vi", "sub.vi"}));
    EXPECT_TRUE(m_reports.contains("AutoLaunch VI "));
    EXPECT_TRUE(m_reports.contains("v/relative.vi has a bad path type")) << "reported by its path";
    // sub.vi is both loaded by main.vi and named in the list but counts once, and the relative
    // entry adds nothing: 2, not 3.
    EXPECT_EQ(TestSetCount(A()), 2);
    EXPECT_TRUE(Posted().empty());
}

// The VIs of the list that did not open, in the order they were tried,
// each with its path and error; the next launch starts a new record.
TEST_F(StartupVIsTest, TheVIsThatDidNotOpenAreRecordedWithTheirErrors) {
    m_config.SetPString("AutoLaunchVIs", "/c/v/missing.vi;v/relative.vi;/c/v/main.vi");
    AutoLaunchVIs(A());
    std::vector<AutoLaunchFailure> const failures = AutoLaunchFailures();
    ASSERT_EQ(failures.size(), 2u);
    // The list is tried backwards, so the relative path, second in the text, fails before
    // missing.vi, which is first.
    EXPECT_EQ(failures[0].path, "v/relative.vi");
    EXPECT_EQ(failures[0].err, mgArgErr);
    EXPECT_EQ(failures[1].path, "/c/v/missing.vi");
    EXPECT_NE(failures[1].err, mgNoErr);
    EXPECT_EQ(m_runs, std::vector<std::string>{"main.vi"}) << "the others still run";
    // main.vi alone opens without error, so an empty record shows that the two earlier failures
    // were dropped and not kept beside the new result.
    m_config.SetPString("AutoLaunchVIs", "/c/v/main.vi");
    AutoLaunchVIs(A());
    EXPECT_TRUE(AutoLaunchFailures().empty());
}

TEST_F(StartupVIsTest, OnlyTopLevelVIsThatRunWhenOpenedAreStarted) {
    VirtualInstrument* const main = OpenMain();
    ASSERT_NE(main, nullptr);
    VirtualInstrument* const sub = Loaded("sub.vi");
    ASSERT_NE(sub, nullptr);
    ASSERT_EQ(sub->Callers().Size(), 1) << "main calls sub";
    // With this flag set, having a caller is the one thing left that keeps sub.vi from being
    // started. Without it the test would pass even if callers were ignored.
    sub->SetVIFlags(sub->GetVIFlags() | kVIRunWhenOpened);
    struct Case {
        char const* what;
        uint32_t mainState;
        std::vector<std::string> runs;
    } const cases[] = {
        {"main idle", 1, {"main.vi"}},
        {"main running", 2, {}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        m_runs.clear();
        // The state is written for each case because the recorded run of the first one leaves
        // main.vi at 2. sub.vi is set to idle, 1, so that being busy cannot explain why it is not
        // started.
        main->SetExecState((main->GetExecState() & ~0xFu) | c.mainState);
        sub->SetExecState((sub->GetExecState() & ~0xFu) | 1);
        AutoLaunchVIs(A());
        EXPECT_EQ(m_runs, c.runs) << "sub is called by main and never started here";
    }
}

TEST_F(StartupVIsTest, ATopLevelVIThatFailedToLoadStopsEveryRunAndPurges) {
    VirtualInstrument* const main = OpenMain();
    ASSERT_NE(main, nullptr);
    // Clearing the low four bits gives state 0, which the launch treats as a VI that failed to
    // load; the file itself opened without error.
    main->SetExecState(main->GetExecState() & ~0xFu);
    AutoLaunchVIs(A());
    EXPECT_TRUE(m_runs.empty());
    EXPECT_TRUE(m_reports.contains("Error in Loading ")) << "named by its qualified name";
    EXPECT_TRUE(m_reports.contains("main.vi"));
    // The purge is posted and not done within the call, and the stub only notes it, so main.vi and
    // sub.vi are still there for TearDown to collect.
    EXPECT_EQ(Posted(), (std::vector<WPostedProc>{PurgeTestSetProc}));
}

TEST_F(StartupVIsTest, TheStartUpFolderGoesToTheFolderLoader) {
    // Static because the loader is a plain function pointer and its lambda cannot capture; both
    // are reset in case the test is repeated in one process.
    static ZBContext* s_context;
    static std::string s_folder;
    s_context = nullptr;
    s_folder.clear();
    GetMainEventServices().loadStartUpFolder = [](ZBContext* context, Path_t** folder) {
        s_context = context;
        LStr** text = nullptr;
        FPathToDSString(folder, &text);
        // The string handle carries a count and is read by it, not up to a terminating zero. The
        // handle belongs to the lambda and is disposed of once the text is copied.
        s_folder.assign(reinterpret_cast<char const*>((*text)->str), size_t((*text)->cnt));
        DSDisposeHandle(reinterpret_cast<UHandle>(text));
    };
    AutoLaunchVIs(A());
    EXPECT_EQ(s_context, nullptr) << "without the key nothing is loaded";
    m_config.SetPath("ZBRTStartUpFolder", "/c/startup");
    AutoLaunchVIs(A());
    EXPECT_EQ(s_context, A());
    EXPECT_EQ(s_folder, "/c/startup");
}

TEST_F(StartupVIsTest, StartupVIsOpenInOrderOnlyWithoutAStartupApplication) {
    // Unlike the auto-launch list, this one is opened from its first entry, so sub.vi runs before
    // main.vi.
    m_config.SetPString("RTTarget.StartupVIs", "/c/v/sub.vi;v/relative.vi;/c/v/main.vi");
    struct Case {
        char const* what;
        bool appEnabled;
        std::vector<std::string> runs;
    } const cases[] = {
        {"start-up application enabled", true, {}},
        {"start-up application disabled", false, {"sub.vi", "main.vi"}},
    };
    // The enabled case has to come first: it expects an empty test set, and the VIs opened by the
    // disabled case stay loaded, which would make the count 2.
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        // This key takes effect through the key procedure that SetUp installs.
        m_config.SetBoolean("token243", c.appEnabled);
        m_reports.clear();
        m_runs.clear();
        // The result is mgNoErr in both cases: a relative path in the list is reported and passed
        // over without failing the call.
        EXPECT_EQ(OpenStartupVIs(kOpenRun), mgNoErr);
        EXPECT_EQ(m_runs, c.runs);
        EXPECT_EQ(TestSetCount(A()), c.appEnabled ? 0 : 2);
        EXPECT_EQ(m_reports.contains("Startup VI v/relative.vi has a bad path type"), !c.appEnabled);
        EXPECT_EQ(m_behavior->protocol.StartupVIsLaunched(), !c.appEnabled);
    }
}

TEST_F(StartupVIsTest, InstalledServicesAndTheCommandContext) {
    // The whole table is saved because the installation writes other entries than
    // loadStartUpFolder, the only one TearDown restores.
    MainEventServices saved = GetMainEventServices();
    InstallStartupVIServices();
    EXPECT_EQ(GetMainEventServices().openStartupVIs, &OpenStartupVIs);
    ZBContext* unknown = B();
    ZBContext** const savedUnknown = gUnknownZBContext;
    // The global points at this local variable, so it must be put back before the test returns.
    gUnknownZBContext = &unknown;
    EXPECT_EQ(GetMainEventServices().getContextForCommand(), B());
    gUnknownZBContext = savedUnknown;
    GetMainEventServices() = saved;
}

}  // namespace ZB_FILE_LOCAL
