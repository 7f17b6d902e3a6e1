// The internal debug commands: the registry, the help listing, the mirror of
// the debug output, the memory counters, the bounds on names and the run on
// the user-interface thread.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "context/dirchain/ShellServices.h"
#include "context/target/ZBTarget.h"
#include "data/core/NumericBuiltInTDs.h"
#include "data/support/DataServicesScope.h"
#include "data/variant/ZbVariant.h"
#include "editor/EngineStartup.h"
#include "editor/StartupSteps.h"
#include "editor/base/AppInfo.h"
#include "editor/debug/DebugCommands.h"
#include "editor/events/ModuleEntry.h"
#include "editor/shell/ShellContextServices.h"
#include "manager/diag/ReportHandler.h"
#include "manager/memory/MemoryManager.h"
#include "manager/text/StringLStr.h"
#include "manager/threads/ThreadManager.h"
#include "platform/HostRootSandbox.h"
#include "support/CapturedReports.h"
#include "support/TestConfig.h"
#include "typedesc/builtin/TDTable.h"
#include "typedesc/support/EngineTDServices.h"

namespace ZB_FILE_LOCAL {

// Runs debug commands by name and checks the error code, the result variant and the global state
// each run leaves. A name is looked up in the registry without regard to case, and a clone of the
// registered prototype does the work, with an optional parameter variant in and a result variant
// out. Each fixture test has a registry of its own, while counters, mirror, debug keys and debug
// switches are process-wide and are saved and put back. The last test starts an engine in a child
// process, because it needs a user-interface thread that another thread can call.
constexpr char kList[] =
    "Command List:\n"
    "?\nClear Mem Counters\nDoHeapCheckAction\nDS Heap Check\nDump Mem Counters\nGetDPrintfMirror\nHelp\n"
    "SetDPrintfMirrorState\nTest Aliases\nToggle DPrintfs\nToggle Memory Debugging\nToggle NConnInfo\n"
    "\nFor help on an individual command, wire a string up to the 'Params' input containing the name of the "
    "command you want help on.\n";

// The members are constructed in the order declared, before SetUp, and destroyed after TearDown.
// Data services, descriptor services, configuration and report capture are therefore in place
// whenever the type table or the registry is set up or taken down.
class DebugCommandsTest : public testing::Test {
protected:
    void SetUp() override {
        // The type table comes before the registry and goes after it. If either assertion fails,
        // the test's body is skipped.
        ASSERT_EQ(InitTDTable(), mgNoErr);
        ASSERT_EQ(IntCmds::Initialize(&m_cmds), mgNoErr);
    }
    void TearDown() override {
        // The result goes first, while the type table its descriptor belongs to still exists. It
        // is still null when no command has stored a result.
        ZbVariantDestroy(m_result);
        IntCmds::Uninitialize(&m_cmds);
        DisposeTDTable();
    }

    // Results go into m_result, which carries over from one Run to the next, so a check sees the
    // latest result. The final 0 is the caller's number, which an action reads as m_caller.
    MgErr Run(char const* name, ZbVariant* param = nullptr) { return ExecuteNamedAction(&m_cmds, name, param, &m_result, 0); }
    // Makes an int32 parameter. The caller owns the variant and frees it with ZbVariantDestroy, as
    // with Text.
    static ZbVariant* Int(int32_t n) {
        ZbVariant* v = nullptr;
        EXPECT_EQ(SetZbVariantData(&n, NumericBuiltInTD(0x03), &v), mgNoErr);
        return v;
    }
    static ZbVariant* Text(std::string const& s) {
        LStrHandle h = nullptr;
        EXPECT_EQ(LStrFromPtr(&h, static_cast<int32_t>(s.size()), s.data()), mgNoErr);
        ZbVariant* v = nullptr;
        EXPECT_EQ(SetZbVariantData(&h, GetBuiltInTD(15), &v), mgNoErr);
        // The variant has its own copy of the string by now, so this handle is freed here.
        DSDisposeHandle(reinterpret_cast<UHandle>(h));
        return v;
    }
    // Copies the string out of the result into a handle of its own and frees that handle, so
    // m_result is left as it was and can be read again.
    std::string ResultText() const {
        LStrHandle h = nullptr;
        EXPECT_EQ(GetZbVariantData(m_result, &h, GetBuiltInTD(15)), mgNoErr);
        // A null handle is how an empty string may arrive, so it is read as "" and not followed.
        std::string s = h ? std::string(reinterpret_cast<char const*>(LStrBuf(*h)), static_cast<size_t>(LHStrLen(h)))
                          : std::string();
        DSDisposeHandle(reinterpret_cast<UHandle>(h));
        return s;
    }

    DataServicesScope m_data;
    EngineTDServices m_services;
    TestConfig m_config;
    CapturedReports m_reports;
    IntCmds m_cmds;
    ZbVariant* m_result = nullptr;
};

TEST_F(DebugCommandsTest, HelpListsTheCommandsByNameIgnoringCaseWhateverTheCase) {
    ZbVariant* const empty = Text("");
    for (char const* name : {"Help", "help", "HELP", "?"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Run(name), mgNoErr);
        EXPECT_EQ(ResultText(), kList);
        // An empty string as parameter counts as none and gives the full list, not help on a
        // command with an empty name.
        EXPECT_EQ(Run(name, empty), mgNoErr);
        EXPECT_EQ(ResultText(), kList);
    }
    ZbVariantDestroy(empty);
    // Help has nowhere to put its text without a result pointer, so that is an argument error.
    EXPECT_EQ(ExecuteNamedAction(&m_cmds, "Help", nullptr, nullptr, 0), mgArgErr);
}

// A name registered later takes its place in the order of the names.
TEST_F(DebugCommandsTest, ARegisteredNameIsListedInItsPlace) {
    struct Nothing final : CmdAction {
        MgErr DoAction(ZbVariant*, ZbVariant**) override { return mgNoErr; }
        CmdAction* Clone() const override { return new Nothing(*this); }
    };
    // The prototype is a temporary that ends with this statement; the registry keeps a clone of
    // it.
    ASSERT_EQ(RegisterAction(&m_cmds, "dumb", Nothing()), mgNoErr);
    ASSERT_EQ(RegisterAction(&m_cmds, "Aardvark", Nothing()), mgNoErr);
    std::vector<std::string> names;
    for (ActionsMap::Element const& e : *m_cmds.m_map)
        names.push_back(e.name);
    // The order ignores case: "dumb" comes after "DS Heap Check" and before "Dump Mem Counters",
    // because b precedes p in the fourth letter. By character codes it would stand last, after
    // "Toggle NConnInfo".
    EXPECT_EQ(names, (std::vector<std::string>{"?", "Aardvark", "Clear Mem Counters", "DoHeapCheckAction",
                                               "DS Heap Check", "dumb", "Dump Mem Counters", "GetDPrintfMirror",
                                               "Help", "SetDPrintfMirrorState", "Test Aliases", "Toggle DPrintfs",
                                               "Toggle Memory Debugging", "Toggle NConnInfo"}));
    // Found although it was registered as "dumb". Nothing does not override Help, so the text is
    // the base class's.
    ZbVariant* param = Text("DUMB");
    EXPECT_EQ(Run("Help", param), mgNoErr);
    EXPECT_EQ(ResultText(), "No help available for this command\n");
    ZbVariantDestroy(param);
}

TEST_F(DebugCommandsTest, HelpOnEachCommandGivesItsText) {
    struct Case {
        char const* name;
        char const* text;
    } const cases[] = {
        {"Clear Mem Counters", "Clears the internal memory counters in memory\nParams: connect to constant\nOutput: ignore\n"},
        {"Toggle DPrintfs",
         "simulates pressing the key to toggle DPrintfs to the output window\nParams: connect to constant\nOutput: "
         "ignore\n"},
        {"SetDPrintfMirrorState",
         "Enables, disables, or clears the gDPrintf mirror\nParams: connect to integer\n0-Turn mirroring off\n1-Turn "
         "mirroring on\n2-Clear mirror\nOutput: ignore\n"},
        {"Test Aliases", "Tests machine aliases only in debug buildParams:\nOutput: Result of the Test: Zero Success\n"},
        {"?", "Prints out the list of commands\nParams: connect to constant\nOutput: Variant containing string with the "
              "help information\n"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        ZbVariant* param = Text(c.name);
        EXPECT_EQ(Run("help", param), mgNoErr);
        // Help adds one line break after the command's own text.
        EXPECT_EQ(ResultText(), std::string(c.text) + "\n");
        ZbVariantDestroy(param);
    }
}

TEST_F(DebugCommandsTest, HelpOnOneCommandPrintsItsTextWithLineBreaks) {
    ZbVariant* param = Text("DS Heap Check");
    EXPECT_EQ(Run("Help", param), mgNoErr);
    EXPECT_EQ(ResultText(),
              "simulates pressing the key to start an DSHeapCheck\nParams: connect to constant\nOutput: ignore\n\n");
    ZbVariantDestroy(param);
    param = Text("No Such Command");
    EXPECT_EQ(Run("Help", param), mgNoErr);
    EXPECT_EQ(ResultText(), std::string("Command Not Found\n") + kList);
    ZbVariantDestroy(param);
    // A name of 255 characters has to end in the same answer as a short unknown one.
    param = Text(std::string(255, 'x'));
    EXPECT_EQ(Run("Help", param), mgNoErr);
    EXPECT_EQ(ResultText(), std::string("Command Not Found\n") + kList);
    ZbVariantDestroy(param);
}

// A registered command's help is text: its percent signs are no conversions.
TEST_F(DebugCommandsTest, HelpPrintsTheTextOfARegisteredCommandAsItIs) {
    struct Percent final : CmdAction {
        MgErr DoAction(ZbVariant*, ZbVariant**) override { return mgNoErr; }
        CmdAction* Clone() const override { return new Percent(*this); }
        // The doubled backslash puts a backslash and an n into the text. Help prints that pair as
        // a line break, while %s and %d have to come out unchanged.
        char const* Help() const override { return "100% of %s and %d\\nParams: none"; }
    };
    ASSERT_EQ(RegisterAction(&m_cmds, "Percent", Percent()), mgNoErr);
    ZbVariant* param = Text("percent");
    EXPECT_EQ(Run("Help", param), mgNoErr);
    EXPECT_EQ(ResultText(), "100% of %s and %d\nParams: none\n");
    ZbVariantDestroy(param);
}

TEST_F(DebugCommandsTest, AnUnknownNameRunsTheNullActionAndLeavesTheResult) {
    EXPECT_EQ(Run("No Such Command"), mgNotSupported);
    EXPECT_EQ(m_result, nullptr);
    // A missing name is an argument error and does not reach the null action as an unknown name
    // does.
    EXPECT_EQ(Run(nullptr), mgArgErr);
    // This command is in the list and has a help text, yet running it here gives the same code as
    // an unknown name.
    EXPECT_EQ(Run("Test Aliases"), mgNotSupported);
}

TEST_F(DebugCommandsTest, DumpMemCountersGivesFourInt32) {
    // Four different values, so that a counter in the wrong place of the result would show.
    uint32_t const counters[4] = {5, 6, 7, 8};
    uint32_t saved[4];
    MemGetCounters(saved);
    MemSetCounters(counters);
    EXPECT_EQ(Run("Dump Mem Counters"), mgNoErr);
    ASSERT_NE(m_result, nullptr);
    int32_t values[4] = {};
    TDR const& type = m_result->GetType();
    ASSERT_EQ(type.GetTypeCode(), 0x50);
    // Compares descriptor pointers: the result must carry the built-in type itself, not an equal
    // copy of it.
    EXPECT_TRUE(type.GetTDImpPtr() == GetBuiltInTD(766).GetTDImpPtr());
    EXPECT_EQ(m_result->GetContents(values, type, 0, 0), mgNoErr);
    EXPECT_EQ(values[0], 5);
    EXPECT_EQ(values[3], 8);
    EXPECT_EQ(ExecuteNamedAction(&m_cmds, "Dump Mem Counters", nullptr, nullptr, 0), mgArgErr);
    EXPECT_EQ(Run("Clear Mem Counters"), mgNoErr);
    uint32_t cleared[4];
    // The cleared values are read before the saved counters are written back, as the restore would
    // overwrite them.
    MemGetCounters(cleared);
    MemSetCounters(saved);
    // The combined value is 0 only if all four counters are 0.
    EXPECT_EQ(cleared[0] | cleared[1] | cleared[2] | cleared[3], 0u);
}

TEST_F(DebugCommandsTest, TheMirrorCollectsTheDebugOutputUntilSwitchedOff) {
    DPrintfMirror* const saved = gDPrintfMirror;
    int32_t const debugging = gDebugging.load();
    // Without a mirror object the two commands fail differently: setting the state gives mgArgErr,
    // reading gives mFullErr.
    gDPrintfMirror = nullptr;
    ZbVariant* on = Int(1);
    EXPECT_EQ(Run("SetDPrintfMirrorState", on), mgArgErr);
    EXPECT_EQ(Run("GetDPrintfMirror"), mFullErr);
    DPrintfMirror mirror;
    // The global now points at a local object, so it has to be put back before this function ends.
    gDPrintfMirror = &mirror;
    gDebugging.store(0);
    ZbVariant* off = Int(0);
    ZbVariant* clear = Int(2);
    ZbVariant* bad = Int(3);
    // States run from 0 to 2. A 3 is refused before anything changes, so the mirror stays off and
    // gDebugging stays 0.
    EXPECT_EQ(Run("SetDPrintfMirrorState", bad), mgArgErr);
    EXPECT_FALSE(mirror.IsEnabled());
    EXPECT_EQ(gDebugging.load(), 0);
    EXPECT_EQ(Run("SetDPrintfMirrorState", on), mgNoErr);
    // Switching the mirror on also switches the debug output on.
    EXPECT_EQ(gDebugging.load(), 1);
    DBPrintf("first line");
    EXPECT_EQ(Run("GetDPrintfMirror"), mgNoErr);
    // The state change is itself a line in the mirror, ahead of the output collected after it.
    EXPECT_EQ(ResultText(), "gDPrintf Mirroring On\nfirst line\n");
    EXPECT_EQ(ExecuteNamedAction(&m_cmds, "GetDPrintfMirror", nullptr, nullptr, 0), mgArgErr);
    EXPECT_EQ(Run("SetDPrintfMirrorState", clear), mgNoErr);
    EXPECT_EQ(Run("GetDPrintfMirror"), mgNoErr);
    // Clearing removes the "Mirroring On" line as well, so that line is stored text and not a
    // heading added on reading.
    EXPECT_EQ(ResultText(), "");
    EXPECT_EQ(Run("SetDPrintfMirrorState", off), mgNoErr);
    DBPrintf("not kept");
    EXPECT_EQ(Run("GetDPrintfMirror"), mgNoErr);
    // Switching off still leaves its own line, but the output printed afterwards is not collected.
    EXPECT_EQ(ResultText(), "gDPrintf Mirroring Off\n");
    // Without a parameter the state is 0.
    EXPECT_EQ(Run("SetDPrintfMirrorState", clear), mgNoErr);
    // Switched on first, so that the run without a parameter has something to switch off.
    EXPECT_EQ(Run("SetDPrintfMirrorState", on), mgNoErr);
    EXPECT_EQ(Run("SetDPrintfMirrorState"), mgNoErr);
    EXPECT_FALSE(mirror.IsEnabled());
    for (ZbVariant* v : {on, off, clear, bad})
        ZbVariantDestroy(v);
    gDPrintfMirror = saved;
    gDebugging.store(debugging);
}

TEST_F(DebugCommandsTest, KeyCommandsSetTheDebugKeysOnlyForTheirAction) {
    int32_t const keys = gDebugKeys.load();
    bool const memDebug = gMemoryDebugger.load();
    int32_t const debugging = gDebugging.load();
    // With no debug key set beforehand, any key that a command failed to take back shows as a
    // value other than 0.
    gDebugKeys.store(0);
    for (char const* name : {"Toggle DPrintfs", "Toggle Memory Debugging", "DS Heap Check", "Toggle NConnInfo"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Run(name), mgNoErr);
        EXPECT_EQ(gDebugKeys.load(), 0);
    }
    // The loop ran each toggle once, so both switches now differ from the values saved above.
    EXPECT_NE(gMemoryDebugger.load(), memDebug);
    EXPECT_NE(gDebugging.load(), debugging);
    EXPECT_TRUE(m_reports.contains("Toggling connection manager debug callbacks to "));
    // The expected text depends on the state at the start: a debugger that was on is reported as
    // turned off.
    EXPECT_TRUE(m_reports.contains(memDebug ? "turning memory checking off" : "turning memory checking on"));
    // The second run turns this switch back. Its state is not among the values saved above, so
    // they could not restore it.
    EXPECT_EQ(Run("Toggle NConnInfo"), mgNoErr);
    EXPECT_EQ(Run("DoHeapCheckAction"), mgNoErr);
    // The heap check ran after the toggles and has to leave the memory debugger as the loop left
    // it.
    EXPECT_EQ(gMemoryDebugger.load(), !memDebug);
    gMemoryDebugger.store(memDebug);
    gDebugging.store(debugging);
    gDebugKeys.store(keys);
}

// A prototype that counts its copies, to see what the registry keeps.
struct Counted final : CmdAction {
    static inline int live = 0;
    explicit Counted(int id) : m_id(id) { ++live; }
    // Clone makes its copies through this constructor. Without the increment here the destructors
    // would count live below its true value.
    Counted(Counted const& o) : CmdAction(o), m_id(o.m_id) { ++live; }
    ~Counted() override { --live; }
    // Puts prototype and caller into one number: id 2 run with caller 3 gives 2 + 100 * 3 = 302.
    MgErr DoAction(ZbVariant*, ZbVariant**) override { return m_id + 100 * m_caller; }
    CmdAction* Clone() const override { return new Counted(*this); }
    int m_id;
};

TEST_F(DebugCommandsTest, ASecondPrototypeReplacesTheFirstAndEachRunWorksOnAClone) {
    int const before = Counted::live;
    EXPECT_EQ(RegisterAction(&m_cmds, "Mine", Counted(1)), mgNoErr);
    EXPECT_EQ(RegisterAction(&m_cmds, "MINE", Counted(2)), mgNoErr);
    // Both temporaries are gone and the second clone has replaced the first, so one object more
    // than before is alive.
    EXPECT_EQ(Counted::live, before + 1);
    EXPECT_EQ(ExecuteNamedAction(&m_cmds, "mine", nullptr, &m_result, 3), 302);
    // The clone that did the run is destroyed by the time the call returns; only the registry's
    // prototype remains.
    EXPECT_EQ(Counted::live, before + 1);
    ASSERT_NE(m_cmds.m_map->find("MINE"), m_cmds.m_map->end());
    // The second registration replaces the action but keeps the first spelling of the name.
    EXPECT_STREQ(m_cmds.m_map->find("MINE")->name, "Mine");
    UnregisterAction(m_cmds.m_map, "mInE");
    EXPECT_EQ(Counted::live, before);
    EXPECT_EQ(Run("Mine"), mgNotSupported);
    // A null name shows only in the report; the return value is still mgNoErr.
    EXPECT_EQ(RegisterAction(&m_cmds, nullptr, Counted(1)), mgNoErr);
    EXPECT_TRUE(m_reports.contains("Name is null"));
    UnregisterAction(m_cmds.m_map, nullptr);
    EXPECT_TRUE(m_reports.contains("Unregsiter action name is null"));
    GetNamedAction(m_cmds.m_map, nullptr, nullptr);
    EXPECT_TRUE(m_reports.contains("GetNamedAction. inName or inHolder is NULL"));
}

// Through the engine: the target's command call and a command called from
// another thread, in a child process with the engine running.
std::string gWhere;

struct Where final : CmdAction {
    MgErr DoAction(ZbVariant*, ZbVariant**) override {
        // Written on the thread that runs the action and read by the calling thread after its call
        // has returned, so the two do not overlap.
        gWhere = ThIsStartUpThread() ? "user-interface thread" : "other thread";
        return mgNoErr;
    }
    CmdAction* Clone() const override { return new Where(*this); }
};

// Answers each start-up step with success and does nothing, so the engine comes up without the
// steps' work. NoUninitStep does the same for the way down.
MgErr NoStep(int32_t, InitAppStep const&) {
    return mgNoErr;
}
void NoUninitStep(int32_t, UnInitAppStep const&) {}

// The body of the child process. The started hook registers the command and starts a thread, which
// calls it, prints the outcome and asks for the shutdown that lets the run return. The thread is
// detached so that the hook returns and the loop can go on to run the command.
[[noreturn]] void RunFromAnotherThread() {
    int32_t result = -1;
    {
        // Lives in an inner scope because std::exit does not destroy locals; the sandbox is gone
        // before the process ends.
        HostRootSandbox box;
        SetStartupStepRunners(NoStep, NoUninitStep);
        InstallEngineStartup();
        InstallShellContextServices();
        EmbeddedAppRunOptions options;
        options.started = [] {
            RegisterAction(&gZBCmds, "Where", Where());
            std::thread([] {
                MgErr const err = GetShellServices().executeNamedAction("where", nullptr, nullptr, 0);
                // Printed before the shutdown is requested, as the process may end soon after that
                // and take this thread with it.
                std::fprintf(stderr, "ran %d on the %s.\n", static_cast<int>(err), gWhere.c_str());
                ZBShutDown(nullptr);
            }).detach();
        };
        result = EmbeddedAppRunWith(kEngineAppFile, options);
    }
    std::exit(result);
}

TEST(DebugCommandThreadTest, ACommandFromAnotherThreadRunsOnTheUserInterfaceThread) {
    // The "threadsafe" style runs the test program anew for the child, while "fast" only forks;
    // setting ZB_EMULATED chooses the fork.
    GTEST_FLAG_SET(death_test_style, std::getenv("ZB_EMULATED") ? "fast" : "threadsafe");
    // Both parts have to hold: exit status 0 and the line on stderr. The 0 after "ran" is the
    // command's own error code, and the pattern is a regular expression, hence the escaped full
    // stop.
    EXPECT_EXIT(RunFromAnotherThread(), testing::ExitedWithCode(0), "ran 0 on the user-interface thread\\.");
}

}  // namespace ZB_FILE_LOCAL
