// The local execution interface on running execution systems: the run
// command by state, the go rights, retry, resume, continuous runs, resets,
// clone records, the real-time behaviour's local interface, the state
// announcements and the path of the running VI.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "context/execbehavior/ExecBehaviorServices.h"
#include "context/execbehavior/RTExecBehavior.h"
#include "exec/dataspace/CurrentVIPath.h"
#include "exec/kernel/DefaultExecBehavior.h"
#include "exec/sched/ExecCommandServices.h"
#include "exec/sched/ExecSystemNumbers.h"
#include "exec/sched/ExecSystemTables.h"
#include "exec/support/ExecTestSupport.h"
#include "exec/code/ResetList.h"
#include "exec/support/RunVITestSupport.h"
#include "exec/sched/VIExecState.h"
#include "exec/kernel/VIGoRights.h"
#include "exec/code/VIStateAnnouncement.h"
#include "manager/app/WindowManager.h"
#include "manager/path/PathManager.h"
#include "manager/path/PathText.h"
#include "support/VITestSupport.h"

namespace ZB_FILE_LOCAL {

using runvi_test::RunVI;
using runvi_test::TheBodies;

// Puts a hook back as it was at the end of the scope.
template <class Fn>
class SlotScope {
public:
    // The initialiser list reads the old hook before the body stores the new one. Scopes on the
    // same slot can therefore nest, provided they end in the reverse order of their making.
    SlotScope(HookSlot<Fn>& slot, Fn fn) : m_slot(slot), m_saved(slot.load()) { slot.store(fn); }
    ~SlotScope() { m_slot.store(m_saved); }
    // A copy would put the saved hook back a second time, possibly over one that a later scope had
    // installed.
    SlotScope(SlotScope const&) = delete;
    SlotScope& operator=(SlotScope const&) = delete;

private:
    HookSlot<Fn>& m_slot;
    Fn m_saved;
};

// The system a VI of normal priority and the standard class runs on.
int32_t NormalSystem() {
    return SystemForPriorityAndClass(1, kStandardClass);
}

// Gives "none" on a thread without an execution context, so a body entered on the wrong kind of
// thread shows up as a readable mismatch in the log.
std::string SystemOfThread() {
    ExecContext const* const c = GetCurrentEC();
    return c ? std::to_string(c->system) : "none";
}

// The top element logs where it runs, then ends; the VI element logs whether
// it was queued from its start.
void LogsAndEnds(RunVI& vi) {
    vi.Runs([](DSHeader* h, QElement* e) {
        // The top element lives inside the header, so comparing addresses tells the two entries
        // apart. The text is built before Done because it reads the element's shortCount, and
        // nothing touches h or e afterwards.
        std::string const event = e == &h->topElement ? "top runs on " + SystemOfThread()
                                  : std::string("element runs") +
                                        (RelaxedLoad(e->shortCount) == 0 ? " from its start" : "");
        // Logged last: the test may dispose of the data space once it sees it.
        runvi_test::Done(h, e);
        TheBodies().Log(event);
        // Zero gives the kernel loop no address to go on at, so it drops the element.
        return uintptr_t{0};
    });
}

// The behaviour is the last member, so it is built after the service, hook and body scopes and
// destroyed before them.
class DefaultExecBehaviorTest : public ExecSystemsTest {
protected:
    // Bodies run on threads of the execution systems, so a test has to wait for an event and
    // cannot look for it right after the command returns.
    bool Logged(std::string const& event) {
        return WaitFor([&] { return TheBodies().Has(event); });
    }
    // Must stay word for word what LogsAndEnds writes for the top element, as the log is matched
    // by whole events.
    std::string TopRuns() { return "top runs on " + std::to_string(NormalSystem()); }

    DataServicesScope m_services;
    runvi_test::RunHookScope m_hooks;
    runvi_test::BodiesScope m_bodies;
    DefaultExecBehavior m_behavior;
};

// One row of the run table. A null ran means that nothing may run and the VI must stay as it was.
// A null report means that reports are not checked for that row, not that there must be none.
struct RunCase {
    char const* name;
    uint32_t state;
    int16_t type;
    uint32_t instrState;
    uint32_t flags;
    int32_t allowRetry;
    MgErr result;
    char const* ran;     // what ran, or null
    char const* report;  // a report that says why not, or null
};

// A std::string on purpose: comparing it with the row's char pointer compares the text, where two
// pointers would compare addresses.
std::string const kTop = "top";
constexpr char kElement[] = "element runs from its start";

// Each refusal is isolated by varying little around an idle VI of type 2 in state 1. Type 6 alone
// turns 0 into 1035, and instrument state 0x800 alone turns it into 1000. The rows for states 2,
// 4, 6, 8, 9 and 14 allow a retry and are still refused, whereas state 7 goes from 1000 to 0 when
// a retry is allowed.
RunCase const kRunCases[] = {
    {"NotExecutable", 0, 2, 0, 0, 0, 1003, nullptr, nullptr},
    {"Idle1Runs", 1, 2, 0, 0, 0, 0, "top", nullptr},
    {"Idle5Runs", 5, 2, 0, 0, 0, 0, "top", nullptr},
    {"Idle13Runs", 13, 2, 0, 0, 0, 0, "top", nullptr},
    {"IdleOfATypeThatDoesNotRunAlone", 1, 6, 0, 0, 0, 1035, nullptr, nullptr},
    {"PausedIsRetriedWhenAllowed", 7, 2, 0, 0, 1, 0, kElement, nullptr},
    {"PausedIsRefusedWithoutRetry", 7, 2, 0, 0, 0, 1000, nullptr, nullptr},
    {"Running2", 2, 2, 0, 0, 1, 1000, nullptr, " can not be run. eState=0x2"},
    {"Refused4", 4, 2, 0, 0, 1, 1000, nullptr, " can not be run. eState=0x4"},
    {"Running6", 6, 2, 0, 0, 1, 1000, nullptr, " can not be run. eState=0x6"},
    {"Refused8", 8, 2, 0, 0, 1, 1000, nullptr, " can not be run. eState=0x8"},
    {"Refused9", 9, 2, 0, 0, 1, 1000, nullptr, " can not be run. eState=0x9"},
    {"Running14", 14, 2, 0, 0, 1, 1000, nullptr, " can not be run. eState=0xe"},
    {"InstrumentState0x400000", 1, 2, 0x400000, 0, 0, 1000, nullptr, nullptr},
    {"InstrumentState0x800", 1, 2, 0x800, 0, 0, 1000, nullptr, nullptr},
    {"SubroutineVI", 1, 2, 0, 0x20000, 0, 1035, nullptr, nullptr},
    {"UnknownState", 3, 2, 0, 0, 1, 1000, nullptr, " unknown eState=0x3"},
};

class RunCommandTable : public DefaultExecBehaviorTest, public testing::WithParamInterface<RunCase> {};

TEST_P(RunCommandTable, DoRunCommandByState) {
    RunCase const& c = GetParam();
    RunVI vi(c.type, c.state);
    // Both words are set before the command because either can refuse a VI whose execution state
    // is idle.
    vi.VI()->SetVIInstrState(c.instrState);
    vi.VI()->SetVIFlags(c.flags);
    LogsAndEnds(vi);
    EXPECT_EQ(m_behavior.DoRunCommand(vi.VI(), 0, c.allowRetry), c.result);
    if (c.report) {
        EXPECT_TRUE(m_reports.contains(std::string("DoRunCommand: r.vi") + c.report));
    }
    if (!c.ran) {
        // With nothing to wait for, a short sleep gives a wrongly queued element time to reach the
        // log before it is checked for being empty.
        WSleep(20);
        EXPECT_TRUE(TheBodies().Events().empty());
        // A refusal must leave no trace: the state is the one the row began with and no
        // reservation is held.
        EXPECT_EQ(vi.State(), c.state);
        EXPECT_EQ(vi.H()->reservationCount, 0);
        return;
    }
    if (c.ran == kTop) {
        ASSERT_TRUE(Logged(TopRuns()));
        // The expected state is derived from the starting one, so a single check serves the idle
        // states 1, 5 and 13. Starting from 1 it is 2, as the continuous run test below also
        // finds.
        EXPECT_EQ(vi.State(), RunningState(c.state));
        EXPECT_EQ(vi.H()->reservationCount, 1) << "the tree is reserved for the run";
    } else {
        ASSERT_TRUE(Logged(c.ran));
        // The code is asked by message for the element to retry before that element can run, so
        // the message has to be the first event.
        EXPECT_EQ(TheBodies().Events().front(), "retry message");
        EXPECT_EQ(vi.State(), kExecStateRetry);
    }
}

// The row's name becomes part of the test's name, which googletest limits to letters, digits and
// underscores, and it must be unique.
INSTANTIATE_TEST_SUITE_P(States, RunCommandTable, testing::ValuesIn(kRunCases),
                         [](testing::TestParamInfo<RunCase> const& info) { return info.param.name; });

TEST_F(DefaultExecBehaviorTest, TheRealTimeBehaviourPassesItsRunToTheExecutionSystem) {
    ExecBehaviorServices& services = GetExecBehaviorServices();
    // The factory is saved before the install and put back as soon as the object exists, so other
    // tests find the slot as it was.
    auto const saved = services.newDefaultExecBehavior;
    InstallDefaultExecBehavior();
    auto* const rt = new RTEmbExecBehavior;
    services.newDefaultExecBehavior = saved;
    EXPECT_NE(dynamic_cast<DefaultExecBehavior*>(rt->GetLocalBehavior()), nullptr);

    RunVI vi;
    LogsAndEnds(vi);
    EXPECT_EQ(rt->CanDoRunCommand(vi.VI()), mgNoErr);
    // The command goes in through the real-time behaviour, yet the log must read exactly as for a
    // direct run on DefaultExecBehavior.
    EXPECT_EQ(rt->DoRunCommand(vi.VI(), 0, 0), mgNoErr);
    ASSERT_TRUE(Logged(TopRuns()));
    EXPECT_EQ(rt->SupportsZIdavozos(), 1);
    delete rt;
}

TEST_F(DefaultExecBehaviorTest, GoTakesPriorityAndClassFromTheVIAndQueuesTheTopElement) {
    RunVI vi;
    // Set on the VI before Go and looked for in the header afterwards: 3 must arrive in both
    // ownPriority and priority, and the body must log the system worked out from 3.
    vi.VI()->SetPriority(3);
    vi.VI()->SetPrefExecSystem(kStandardClass);
    LogsAndEnds(vi);
    ASSERT_EQ(m_behavior.Go(vi.DS()), mgNoErr);
    ASSERT_TRUE(Logged("top runs on " + std::to_string(SystemForPriorityAndClass(3, kStandardClass))));
    EXPECT_EQ(vi.H()->ownPriority, 3);
    EXPECT_EQ(vi.H()->priority, 3);
    EXPECT_EQ(vi.H()->execClass, kStandardClass);
    EXPECT_EQ(vi.Top()->callSite, vi.H()->paramTable);
    EXPECT_EQ(vi.H()->reservationCount, 1);
    // The VI's current data space is the one handed to Go here. The test with two VIs below covers
    // the mismatch.
    EXPECT_FALSE(m_reports.contains("curDS!=ds!!"));
}

TEST_F(DefaultExecBehaviorTest, GoRightsRefuseRunningStatesUnreadyCodeAndAMissingParameterTable) {
    // The arguments are type, then state: an ordinary type 2 VI that is already in running state
    // 6.
    RunVI running(2, 6);
    EXPECT_EQ(m_behavior.Go(running.DS()), 1000);
    EXPECT_TRUE(m_reports.contains("LocalGoRights: r.vi can not be run. eState=0x6"));

    RunVI uncompiled;
    uncompiled.H()->paramTable = nullptr;
    EXPECT_EQ(m_behavior.Go(uncompiled.DS()), 1000);
    EXPECT_TRUE(m_reports.contains("r.vi was trying to execute when it had not been compiled correctly"));
    EXPECT_EQ(m_reports.last().level, kDWarn);

    // Static because the hook is a plain function pointer and its lambda can't capture. Starting
    // at -1, a value of 1 also proves that the hook was called.
    static int32_t s_flag = -1;
    // The unary plus turns the lambda into a function pointer, without which the template argument
    // could not be deduced alike from the slot and the function.
    SlotScope check(gExecCommandHooks.checkVITreeCode, +[](VirtualInstrument*, int32_t flag) {
        s_flag = flag;
        return int32_t{1};
    });
    RunVI unready;
    // The hook's answer of 1 comes back from Go unchanged as the error.
    EXPECT_EQ(m_behavior.Go(unready.DS()), 1);
    EXPECT_EQ(s_flag, 1) << "type 2 is checked as a tree that runs on its own";
    // Each of the three is refused by a different check, and none of them may leave a reservation
    // or a started top element behind.
    for (RunVI* vi : {&running, &uncompiled, &unready}) {
        EXPECT_EQ(vi->H()->reservationCount, 0);
        EXPECT_EQ(vi->Top()->state, 0);
    }
    EXPECT_EQ(uncompiled.State(), 1u);
    WSleep(20);
    EXPECT_TRUE(TheBodies().Events().empty());
}

TEST_F(DefaultExecBehaviorTest, GoOnAnotherThanTheCurrentDataSpaceIsReported) {
    RunVI vi, other;
    // The VI now names the other VI's data space as its current one, while Go is still given its
    // own. The mismatch is reported but does not stop the run.
    vi.VI()->SetDataBlock(other.DS());
    LogsAndEnds(vi);
    EXPECT_EQ(m_behavior.Go(vi.DS()), mgNoErr);
    EXPECT_TRUE(m_reports.contains("curDS!=ds!!"));
    ASSERT_TRUE(Logged(TopRuns()));
}

TEST_F(DefaultExecBehaviorTest, ResumeQueuesTheElementFromItsStartAndNullIsReported) {
    RunVI vi(2, 7);
    LogsAndEnds(vi);
    m_behavior.Resume(vi.VI());
    ASSERT_TRUE(Logged(kElement));
    // Resume and retry both enter the element from its start, so the state is what tells them
    // apart: retry leaves kExecStateRetry in the table test above.
    EXPECT_EQ(vi.State(), kExecStateResume);

    RunVI empty(2, 7);
    // Without this entry the code has no element to hand back. The call must report that and
    // return, with nothing to queue.
    empty.Table().resume = nullptr;
    m_behavior.Resume(empty.VI());
    EXPECT_TRUE(m_reports.contains("CodeResumeMsg returned NULL"));
    empty.Table().retry = nullptr;
    m_behavior.Retry(empty.VI());
    EXPECT_TRUE(m_reports.contains("CodeRetryMsg returned NULL"));
}

TEST_F(DefaultExecBehaviorTest, FreeRunStartsAnIdleVIAndTogglesARunningOne) {
    RunVI vi;
    LogsAndEnds(vi);
    m_behavior.DoFreeRunCommand(vi.VI(), 0);
    ASSERT_TRUE(Logged(TopRuns()));
    EXPECT_TRUE(VIRunsContinuously(vi.VI()));
    // The body has already ended, but the state is still 2. That is why the next two calls only
    // switch the mark off and on again and start nothing.
    EXPECT_EQ(vi.State(), 2u);
    m_behavior.DoFreeRunCommand(vi.VI(), 0);
    EXPECT_FALSE(VIRunsContinuously(vi.VI()));
    m_behavior.DoFreeRunCommand(vi.VI(), 0);
    EXPECT_TRUE(VIRunsContinuously(vi.VI()));
    EXPECT_EQ(TheBodies().Events().size(), 1u) << "a running VI is not started again";

    // State 0 can't be run, so the command must not leave the VI marked as continuous when the
    // start is refused.
    RunVI bad(2, 0);
    m_behavior.DoFreeRunCommand(bad.VI(), 0);
    EXPECT_FALSE(VIRunsContinuously(bad.VI()));
}

TEST_F(DefaultExecBehaviorTest, PauseRefreshesAPausedPanelAndPausesAnyOther) {
    static std::vector<std::string> s_calls;
    // The vector is static so that the hooks can reach it, and so it would keep its entries if the
    // test were repeated in one process.
    s_calls.clear();
    SlotScope pause(gExecCommandHooks.viPause, +[](VirtualInstrument*) { s_calls.push_back("pause"); });
    SlotScope refresh(gExecCommandHooks.viUpdatePanelAfterReset,
                      +[](VirtualInstrument*) { s_calls.push_back("refresh"); });
    RunVI vi(2, 2);
    m_behavior.DoPauseCommand(vi.VI());
    // The same running state 2 with the pause bit added, so the second command differs from the
    // first in nothing but being paused.
    vi.VI()->SetExecState(2 | kExecStatePauseBit);
    m_behavior.DoPauseCommand(vi.VI());
    EXPECT_EQ(s_calls, (std::vector<std::string>{"pause", "refresh"}));
}

// What a reset tells the panel and the host afterwards.
std::vector<std::string> gAfterReset;

// Answers yes to both questions, whether the panel needs an update and whether the VI is valid, so
// that the two notifications can get through and be logged in order.
class AfterResetHooks {
public:
    AfterResetHooks()
        : m_needs(gExecCommandHooks.panelNeedsUpdateAfterReset, +[](VirtualInstrument*) { return true; }),
          m_refresh(gExecCommandHooks.viUpdatePanelAfterReset,
                    +[](VirtualInstrument*) { gAfterReset.push_back("panel refreshed"); }),
          m_valid(gExecCommandHooks.isValidVI, +[](VirtualInstrument*) { return true; }),
          m_report(gExecCommandHooks.reportResetToHost,
                   +[](VirtualInstrument*, DataSpace*) { gAfterReset.push_back("host told"); }) {
        gAfterReset.clear();
    }

private:
    // The template arguments are spelled out because they can't be deduced for a data member.
    SlotScope<bool (*)(VirtualInstrument*)> m_needs;
    SlotScope<void (*)(VirtualInstrument*)> m_refresh;
    SlotScope<bool (*)(VirtualInstrument*)> m_valid;
    SlotScope<void (*)(VirtualInstrument*, DataSpace*)> m_report;
};

TEST_F(DefaultExecBehaviorTest, ResetOfAnIdleVIOrAnIdleTopElementSendsNoResetMessage) {
    AfterResetHooks after;
    RunVI idle(2, 5);
    m_behavior.Reset(idle.DS(), 1);
    // State 2 counts as running, but the top element was never started, so there is nothing to
    // send a message to. ResetVI tells the two apart below: 1000 for the idle VI, no error for
    // this one.
    RunVI idleTop(2, 2);
    m_behavior.Reset(idleTop.DS(), 1);
    EXPECT_TRUE(TheBodies().Events().empty());
    EXPECT_FALSE(m_reports.contains("unexpected eState in reset"));

    RunVI odd(2, 3);
    m_behavior.Reset(odd.DS(), 0);
    EXPECT_TRUE(m_reports.contains("unexpected eState in reset"));
    EXPECT_TRUE(TheBodies().Events().empty());

    EXPECT_EQ(m_behavior.ResetVI(idle.DS(), 0), 1000) << "nothing runs";
    EXPECT_EQ(m_behavior.ResetVI(idleTop.DS(), 0), mgNoErr);
    EXPECT_TRUE(gAfterReset.empty()) << "nothing was reset";
}

TEST_F(DefaultExecBehaviorTest, ResetWithWaitPumpsUntilTheResetListIsEmpty) {
    RunVI vi;
    // Runs until it sees its abort flag, then leaves as the abort path does.
    vi.Runs([](DSHeader* h, QElement* e) {
        // The body is entered again and again until the abort, so it logs this once and not on
        // each pass.
        if (!TheBodies().Has("running"))
            TheBodies().Log("running");
        if (RelaxedLoad(e->abort) == 0) {
            std::this_thread::yield();
            // Returning an address and not zero keeps the element alive, and the kernel enters it
            // again there.
            return runvi_test::ContinueAddress();
        }
        {
            // Both fields are cleared under the data space's rights, so whoever holds those rights
            // never sees the abort flag gone while the element still counts as running.
            DSRightsHold lock(h);
            RelaxedStore(e->abort, uint8_t{0});
            RelaxedStore(e->state, uint8_t{0});
        }
        TheBodies().Log("aborted");
        return uintptr_t{0};
    });
    ASSERT_EQ(m_behavior.DoRunCommand(vi.VI(), 0, 0), mgNoErr);
    // The reset must find the element running; an idle top element would get no reset message, as
    // the test above shows.
    ASSERT_TRUE(Logged("running"));
    AfterResetHooks after;
    // The second argument asks for the wait, so the notifications can be checked straight away,
    // without polling.
    m_behavior.Reset(vi.DS(), 1);
    EXPECT_EQ(gAfterReset, (std::vector<std::string>{"panel refreshed", "host told"}));
    EXPECT_TRUE(TheBodies().Has("reset message"));
    EXPECT_TRUE(Logged("aborted"));
    EXPECT_FALSE(ResetInProgress());
    EXPECT_EQ(vi.Top()->abort, 0);
    EXPECT_EQ(vi.Top()->state, 0);
}

// A clone record as the VI server keeps it.
struct CloneRecord {
    VirtualInstrument* vi;
    bool running;
};
CloneRecord* gRecord = nullptr;

TEST_F(DefaultExecBehaviorTest, AClonesDataSpaceRunsThroughItsCloneRecord) {
    RunVI vi;
    CloneRecord record{vi.VI(), true};
    gRecord = &record;
    // Returns the one record for whatever data space is asked about. It is reached through a
    // global because the lambda can't capture.
    SlotScope find(gExecCommandHooks.cloneRecord, +[](DataSpace*) { return static_cast<void*>(gRecord); });
    SlotScope owner(gExecCommandHooks.cloneRecordVI,
                    +[](void* r) { return static_cast<CloneRecord*>(r)->vi; });
    SlotScope running(gExecCommandHooks.cloneRunsTopLevel,
                      +[](void* r) { return static_cast<CloneRecord*>(r)->running; });
    SlotScope mark(gExecCommandHooks.setCloneRunsTopLevel,
                   +[](void* r, bool on) { static_cast<CloneRecord*>(r)->running = on; });

    // The record starts out as running, which refuses the command although the VI itself is idle.
    EXPECT_EQ(m_behavior.DoRunCommand(vi.VI(), 0, 0), 1000);
    EXPECT_TRUE(m_reports.contains("DoRunCommand: r.vi can not be run. This target VI is already active"));

    record.running = false;
    // The clone is now free, but type 6 does not run alone. The run is refused with 1035, and the
    // record must read as not running afterwards.
    vi.VI()->SetVIType(6);
    EXPECT_EQ(m_behavior.DoRunCommand(vi.VI(), 0, 0), 1035);
    EXPECT_FALSE(record.running) << "a refused clone is not left marked active";

    vi.VI()->SetVIType(2);
    EXPECT_EQ(m_behavior.DoRunCommand(vi.VI(), 0, 0), mgNoErr);
    EXPECT_TRUE(record.running);
    EXPECT_EQ(RunClone(nullptr, vi.DS()), 1026);
    // The record lives on this stack frame, so the global must not go on pointing at it after the
    // test.
    gRecord = nullptr;
}

TEST_F(DefaultExecBehaviorTest, StateAnnouncementsArePostedOffTheUserInterfaceSystem) {
    static std::vector<int32_t> s_applied;
    s_applied.clear();
    SlotScope apply(gExecCommandHooks.applyVIState,
                    +[](VirtualInstrument*, int32_t state, DataSpace*) { s_applied.push_back(state); });
    RunVI vi;
    // No thread runs on this context; it only gives the announcement a caller on system 3, away
    // from the user interface.
    ExecContext other{};
    other.system = 3;
    AnnounceVIState(&other, vi.VI(), kVIStateRunning, vi.DS());
    // The mark is set within the call itself, while applying the state is left to the posted
    // message.
    EXPECT_EQ(vi.H()->runningMark, 1);
    ASSERT_EQ(codeproc_test::PostedMessages(), (std::vector<int32_t>{kExecMsgVIState}));
    codeproc_test::Posted const& p = codeproc_test::Hooks().posts.front();
    EXPECT_EQ(p.a[0], reinterpret_cast<intptr_t>(vi.VI()));
    EXPECT_EQ(p.a[1], reinterpret_cast<intptr_t>(vi.DS()));
    EXPECT_EQ(p.a[2], kVIStateRunning);
    EXPECT_TRUE(s_applied.empty());

    // On the user-interface context the state is applied directly, so the number of posts stays at
    // 1.
    AnnounceVIState(UIExecContext(), vi.VI(), kVIStateIdle, vi.DS());
    EXPECT_EQ(vi.H()->runningMark, 0);
    EXPECT_EQ(codeproc_test::Hooks().posts.size(), 1u);
    EXPECT_EQ(s_applied, (std::vector<int32_t>{kVIStateIdle}));
    AnnounceVIState(&other, vi.VI(), 2, vi.DS());
    EXPECT_EQ(codeproc_test::Hooks().posts.size(), 1u) << "only the running and idle states";
}

TEST_F(DefaultExecBehaviorTest, TheCurrentVIPathIsThatOfTheVIOnTheThread) {
    // The text is a sentinel: with no VI on this thread the call returns 1 and must not write, not
    // even a terminator.
    char buffer[8] = "xyz";
    EXPECT_EQ(GetCurrentExecutingVIPath(buffer, sizeof buffer), 1);
    EXPECT_STREQ(buffer, "xyz") << "untouched off a VI thread";

    Path_t** path = nullptr;
    // 15 is the length of the text without its terminator.
    ASSERT_EQ(FTextToPath("/c/apps/main.vi", 15, &path), mgNoErr);
    std::unique_ptr<VirtualInstrument> const source = NewTestVI(runvi_test::kRunVIName, nullptr, path);
    RunVI vi;
    vi.VI()->SetVIFlags3(kVIFlag3Clone);
    // The path belongs to the source VI, so the answer can only be right if the call follows this
    // link from the clone.
    vi.VI()->SetCloneSource(source.get());
    static char s_text[64];
    // Six bytes hold five characters and the terminator, so "/c/apps/main.vi" is cut to "/c/ap".
    static char s_short[6];
    static MgErr s_err = -1;
    vi.Runs([](DSHeader* h, QElement* e) {
        // Asked from inside the body, since the answer depends on the VI running on the calling
        // thread. The results go into statics, which the test reads only after "asked" is logged.
        s_err = GetCurrentExecutingVIPath(s_text, sizeof s_text);
        GetCurrentExecutingVIPath(s_short, sizeof s_short);
        runvi_test::Done(h, e);
        TheBodies().Log("asked");
        return uintptr_t{0};
    });
    ASSERT_EQ(m_behavior.DoRunCommand(vi.VI(), 0, 0), mgNoErr);
    ASSERT_TRUE(Logged("asked"));
    EXPECT_EQ(s_err, mgNoErr);
    EXPECT_STREQ(s_text, "/c/apps/main.vi") << "a clone answers with the VI it was cloned from";
    EXPECT_STREQ(s_short, "/c/ap") << "cut to the buffer";
    FDisposePath(path);
}

}  // namespace ZB_FILE_LOCAL
