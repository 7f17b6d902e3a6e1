// The script node over the test script server: binding the server's entry
// points, the order of the calls of one run, the fall-backs of a server
// without the Ex data calls or zbsnBeginExecute, the codes and texts of
// failures, the open delay, and the servers' names a VI may give.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "diagram/nodes/ScriptNodeTestSupport.h"
#include "exec/support/DataSpaceTestSupport.h"
#include "linker/LinkGraphFixture.h"
#include "manager/config/ZBConfigSettings.h"
#include "manager/path/AutoPath.h"
#include "manager/path/PathText.h"
#include "support/CapturedReports.h"

namespace ZB_FILE_LOCAL {

using script_test::OwnedCluster;
using script_test::PlacedServer;
using script_test::ScriptTable;

// A data space as compiled code sees it: the header, then int32 words.
struct FakeDataSpace {
    DSHeader header;
    int32_t words[16];
};

constexpr int32_t Word(int i) {
    // Variables name their data by byte offset from the start of the data space, so Word(2) is the
    // offset of words plus 8.
    return static_cast<int32_t>(offsetof(FakeDataSpace, words) + sizeof(int32_t) * static_cast<size_t>(i));
}

constexpr uintptr_t kInstance = 0x5C;  // what the test server's zbsnInitNew answers
constexpr int32_t kInt32Type = 1;      // the map's int32 entry
constexpr int32_t kNoType = 99;        // past the map

class ScriptNodeTest : public LinkGraphTest {
protected:
    void SetUp() override {
        LinkGraphTest::SetUp();
        m_map = MapOf({{TDRInt32(), 0}});
        m_ds = std::make_unique<FakeDataSpace>();
        // The header keeps a plain pointer, so the map must live as long as the data space.
        // Members are destroyed in reverse order of declaration, and m_map is declared before m_ds
        // for that.
        m_ds->header.typeMap = m_map.get();
        script_test::InstallEngineTexts();
    }
    void TearDown() override {
        // The base fixture is torn down first, while the server library is still loaded; the copy
        // in the "script" folder and its controls go afterwards.
        LinkGraphTest::TearDown();
        m_servers.reset();
    }

    // The server placed under the name and loaded as a VI's link loads it.
    ScriptDLLObj* Load(char const* host = ZB_TEST_SCRIPT_SERVER, char const* name = script_test::kServer) {
        m_servers.emplace(host, name);
        // Starts as an error so that the check below proves the loader wrote success itself.
        MgErr err = mgArgErr;
        LinkObj* obj = LoadScriptLinkObj(&err, Ident(name, A()), nullptr);
        EXPECT_EQ(err, mgNoErr);
        EXPECT_NE(obj, nullptr);
        return static_cast<ScriptDLLObj*>(obj);
    }
    PlacedServer& Server() { return *m_servers; }
    int32_t& At(int i) { return m_ds->words[i]; }
    DSHeader* DS() { return &m_ds->header; }

    // A table of the server with an instance opened; the script datum is
    // word 0 (holding 31).
    ScriptTable Opened(ScriptDLLObj* server, std::vector<ScriptVariable> const& vars) {
        ScriptTable t(vars, Word(0));
        // The server must be in the table before the init call, since a table without one opens no
        // instance. Each call of this helper adds "init(1);" to the server's log.
        t->server = server;
        At(0) = 31;
        EXPECT_EQ(ScriptNodeInitServer(t.get()), kInstance);
        return t;
    }
    static ScriptVariable In(int word, int32_t id, int32_t type = kInt32Type) { return {Word(word), type, id, 0}; }
    static ScriptVariable Out(int word, int32_t id, int32_t type = kInt32Type) {
        return {Word(word), type, id, kScriptVarOutput};
    }

    DataServicesScope m_data;
    std::unique_ptr<DSTM> m_map;
    std::unique_ptr<FakeDataSpace> m_ds;
    std::optional<PlacedServer> m_servers;
};

TEST_F(ScriptNodeTest, TheServersEntryPointsBindAsFarAsItExportsThem) {
    ScriptDLLObj* full = Load();
    EXPECT_EQ(full->GetType(), kLinkObjScriptDLL);
    EXPECT_TRUE(full->InheritsFrom(kLinkObjScriptDLL));
    EXPECT_TRUE(full->InheritsFrom(kLinkObjBase));
    EXPECT_FALSE(full->InheritsFrom(kLinkObjExtLib));
    for (ScriptEntry e : {kZbsnInitNew, kZbsnCleanup, kZbsnSetScript, kZbsnExecute, kZbsnServerSupportTypes,
                          kZbsnSetZembrolData, kZbsnGetZembrolData, kZbsnBeginExecute, kZbsnEndExecute,
                          kZbsnSetZembrolDataEx, kZbsnGetZembrolDataEx})
        EXPECT_TRUE(full->Has(e)) << kScriptEntryNames[e];
    // Missing optional entry points do not stop the server from loading; they are only answered as
    // absent.
    for (ScriptEntry e : {kZbsnImplementsVersion, kZbsnGetScriptName, kZbsnEditScript, kZbsnFinishEdit,
                          kZbsnBringEditWinToFront, kZbsnCompile, kZbsnGetScript, kZbsnFirstImplementedVersion,
                          kZbsnLastImplementedVersion})
        EXPECT_FALSE(full->Has(e)) << kScriptEntryNames[e];
    EXPECT_EQ(full->SupportTypes(0), 11);
    EXPECT_EQ(full->SupportTypes(1), 22);
    EXPECT_EQ(full->SupportTypes(2), 33);
    uint8_t const order = full->QueuePriority();
    // The low two bits are set, the next two are clear and the upper four come from the base
    // class. A base answer of 0x58 would thus give 0x53.
    EXPECT_EQ(order & 0x3, 0x3);
    EXPECT_EQ(order & 0xC, 0);
    EXPECT_EQ(order & 0xF0, full->LinkObj::QueuePriority() & 0xF0);
}

TEST_F(ScriptNodeTest, ServerNamesAreOnePlainFileNameOfTheScriptFolder) {
    m_servers.emplace(ZB_TEST_SCRIPT_SERVER, script_test::kServer);
    // A server copy one folder up, which "../" would reach.
    rtlib::ResourceFolderCopy const outside(ZB_TEST_SCRIPT_SERVER, "x");
    ASSERT_TRUE(outside.Placed());
    for (char const* name : {"../x", "a/b", "script/../x", "a\\b", ".", "..", ""}) {
        MgErr err = mgNoErr;
        EXPECT_EQ(LoadScriptLinkObj(&err, Ident(name, A()), nullptr), nullptr) << name;
        EXPECT_EQ(err, mgArgErr) << name;
    }
    MgErr err = mgNoErr;
    // This name is well formed, so it passes the name check and fails only when the file is
    // loaded. The exact code is left open for that reason.
    EXPECT_EQ(LoadScriptLinkObj(&err, Ident("absent.so", A()), nullptr), nullptr);
    EXPECT_NE(err, mgNoErr);
    EXPECT_TRUE(AllLinkObjs().empty()) << "a refused server leaves no link object";
}

TEST_F(ScriptNodeTest, ARunPassesInputsScriptAndExecutionThenReadsTheOutputs) {
    // The output stands between the two inputs on purpose: the log must show both inputs set in
    // table order before the script, and the output read only after the execution.
    ScriptTable t = Opened(Load(), {In(1, 7), Out(3, 8), In(2, 9)});
    // The six ones let each step succeed and fill both result words; 4242 is what the server hands
    // out for an output, and it must arrive in word 3.
    Server().Answer(1, 1, 1, 1, 1, 1, 4242);
    At(1) = 5;
    At(2) = 6;
    OwnedCluster error;
    EXPECT_EQ(ScriptNodeExec(DS(), t.get(), &error.c), mgNoErr);
    EXPECT_EQ(Server().Log(), "init(1);begin;setEx(7=5);setEx(9=6);script(31);execute(1,1);getEx(8);end;");
    EXPECT_EQ(At(3), 4242);
    EXPECT_EQ(error.c.status, 0);
    EXPECT_EQ(error.c.code, 0);
    EXPECT_EQ(error.c.source, nullptr) << "a run that succeeds leaves the cluster alone";
    ScriptNodeCleanup(t.get());
    EXPECT_EQ(t->instance, 0u);
    // The first cleanup zeroed the instance, so the second finds nothing to close and the log
    // still holds a single cleanup(92).
    ScriptNodeCleanup(t.get());
    EXPECT_EQ(Server().Log(), "init(1);begin;setEx(7=5);setEx(9=6);script(31);execute(1,1);getEx(8);end;cleanup(92);");
}

TEST_F(ScriptNodeTest, AServerWithoutTheExCallsOrBeginGetsTheFourArgumentCallsAndItsEnd) {
    // The plain build lacks the Ex calls and zbsnBeginExecute, so the log shows set and get
    // instead of setEx and getEx, and no begin. A successful run still calls its end.
    ScriptTable t = Opened(Load(ZB_TEST_SCRIPT_SERVER_PLAIN, script_test::kPlainServer), {In(1, 7), Out(2, 8)});
    ScriptDLLObj* server = static_cast<ScriptDLLObj*>(t->server);
    EXPECT_FALSE(server->Has(kZbsnSetZembrolDataEx));
    EXPECT_FALSE(server->Has(kZbsnBeginExecute));
    Server().Answer(1, 1, 1, 1, 1, 1, 17);
    At(1) = 3;
    EXPECT_EQ(ScriptNodeExec(DS(), t.get(), nullptr), mgNoErr);
    EXPECT_EQ(Server().Log(), "init(1);set(7=3);script(31);execute(1,1);get(8);end;");
    EXPECT_EQ(At(2), 17);
    // A failure after no zbsnBeginExecute calls no zbsnEndExecute.
    Server().Control<void (*)()>("TestScriptReset")();
    // The third answer refuses the script. The instance opened above is still in use, and since
    // the log was reset, it starts with set rather than init.
    Server().Answer(1, 1, 0, 1);
    EXPECT_EQ(ScriptNodeExec(DS(), t.get(), nullptr), kScriptSetScriptErr);
    EXPECT_EQ(Server().Log(), "set(7=3);script(31);");
}

TEST_F(ScriptNodeTest, ANodeWithoutVariablesStillSetsAndExecutesTheScript) {
    ScriptTable t = Opened(Load(), {});
    EXPECT_EQ(ScriptNodeExec(DS(), t.get(), nullptr), mgNoErr);
    EXPECT_EQ(Server().Log(), "init(1);begin;script(31);execute(1,1);end;");
}

TEST_F(ScriptNodeTest, FailuresAnswerTheirCodeWithTheirTextAndEndTheExecution) {
    ScriptDLLObj* server = Load();
    AutoPath folder(NewScriptFolderPath());
    std::string const scriptFolder = PathTextString(folder.Get());
    ASSERT_NE(scriptFolder.find("script"), std::string::npos);
    // Each case lets one step fail and checks the code, the cluster's text and the calls made. The
    // "calls" column shows that later steps are skipped while "end;" still follows, because this
    // server had its begin. In "type not flattened" the type is past the map, so the server is
    // never asked: no setEx is logged, its text is empty, and the code is the output one although
    // the variable is an input. "script refused %d" keeps its conversion, as no values are put
    // into that text.
    struct Case {
        char const* what;
        std::vector<ScriptVariable> vars;
        int32_t answers[4];  // data in, data out, script, execute
        int32_t words[2];
        MgErr code;
        std::string text;
        std::string calls;  // after "init(1);begin;"
    } const cases[] = {
        {"input refused", {In(1, 7), Out(2, 8)}, {0, 1, 1, 1}, {1, 1}, kScriptInputErr,
         "input 7 refused Server:\"said no\"", "setEx(7=0);end;"},
        {"output refused", {In(1, 7), Out(2, 8)}, {1, 0, 1, 1}, {1, 1}, kScriptOutputErr,
         "output 8 refused Server:\"said no\"", "setEx(7=0);script(31);execute(1,1);getEx(8);end;"},
        {"type not flattened", {In(1, 7, kNoType)}, {1, 1, 1, 1}, {1, 1}, kScriptOutputErr,
         "output 7 refused Server:\"\"", "end;"},
        {"script refused", {}, {1, 1, 0, 1}, {1, 1}, kScriptSetScriptErr, "script refused %d", "script(31);end;"},
        {"execution failed", {}, {1, 1, 1, 0}, {3, 4}, kScriptExecuteErr, "failed 3 4: said no",
         "script(31);execute(1,1);end;"},
        {"word 1 left 0", {}, {1, 1, 1, 0}, {0, 4}, kScriptExecuteZeroErr, "zero: said no",
         "script(31);execute(1,1);end;"},
        {"word 2 left 0", {}, {1, 1, 1, 0}, {2, 0}, kScriptExecuteZeroErr, "zero: said no",
         "script(31);execute(1,1);end;"},
    };
    for (Case const& c : cases) {
        // A new table and instance for each case, which is why each expected log begins with
        // init(1).
        ScriptTable t = Opened(server, c.vars);
        Server().Answer(c.answers[0], c.answers[1], c.answers[2], c.answers[3], c.words[0], c.words[1]);
        Server().Text(1, "said no");
        // Word 1 is the input of id 7, so the log shows 7=0.
        At(1) = 0;
        OwnedCluster error;
        EXPECT_EQ(ScriptNodeExec(DS(), t.get(), &error.c), c.code) << c.what;
        EXPECT_EQ(error.c.status, 1) << c.what;
        EXPECT_EQ(error.c.code, c.code) << c.what;
        EXPECT_EQ(error.Source(), c.text) << c.what;
        EXPECT_EQ(Server().Log(), "init(1);begin;" + c.calls) << c.what;
        // Empties the log for the next case. After the last case it also lets the checks below
        // demand an empty log.
        Server().Control<void (*)()>("TestScriptReset")();
    }
    // No server, no instance: nothing is called, not even zbsnEndExecute.
    ScriptTable none({});
    OwnedCluster error;
    EXPECT_EQ(ScriptNodeExec(DS(), none.get(), &error.c), kScriptNoServerErr);
    EXPECT_EQ(error.Source(), "no server in " + scriptFolder);
    // The server alone is not enough: with an instance of 0 the run stops with a code of its own,
    // again before any call.
    none->server = server;
    OwnedCluster noInstance;
    EXPECT_EQ(ScriptNodeExec(DS(), none.get(), &noInstance.c), kScriptNoInstanceErr);
    EXPECT_EQ(noInstance.Source(), "no instance %s") << "the text as it is";
    EXPECT_EQ(Server().Log(), "");
    EXPECT_EQ(ScriptNodeExec(DS(), none.get(), nullptr), kScriptNoInstanceErr) << "without a cluster";
}

TEST_F(ScriptNodeTest, TheServersTextIsTakenSafely) {
    ScriptTable t = Opened(Load(), {});
    // The execution fails with word 1 at 0, which selects the "zero: %s" text, so the server's
    // text shows up directly behind "zero: ".
    Server().Answer(1, 1, 1, 0, 0, 1);
    // All 1024 bytes written, no end: the text ends at byte 1023.
    Server().Text(2);
    OwnedCluster full;
    EXPECT_EQ(ScriptNodeExec(DS(), t.get(), &full.c), kScriptExecuteZeroErr);
    // The last byte of the buffer is kept for the terminator, so 1023 of the 1024 written
    // characters arrive.
    EXPECT_EQ(full.Source(), "zero: " + std::string(ZB_SCRIPT_ERROR_TEXT_SIZE - 1, 'E'));
    // Conversions in the server's text are its text, not a format.
    Server().Text(1, "%s%n%p%d");
    OwnedCluster conversions;
    EXPECT_EQ(ScriptNodeExec(DS(), t.get(), &conversions.c), kScriptExecuteZeroErr);
    EXPECT_EQ(conversions.Source(), "zero: %s%n%p%d");
}

TEST_F(ScriptNodeTest, TheInstanceOpensAfterTheConfiguredDelay) {
    ScriptDLLObj* server = Load();
    // The setting is global to the process, so it is saved here and put back before the checks,
    // whatever their outcome.
    int32_t const saved = gZBConfigSettings.token515;
    gZBConfigSettings.token515 = 60;
    ScriptTable t({});
    t->server = server;
    auto const start = std::chrono::steady_clock::now();
    EXPECT_EQ(ScriptNodeInitServer(t.get()), kInstance);
    auto const waited = std::chrono::steady_clock::now() - start;
    gZBConfigSettings.token515 = saved;
    // The delay is set to 60 and at least 50 ms are demanded, which leaves 10 ms for the
    // coarseness of timers. There is no upper bound, since a busy machine may take longer.
    EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(waited).count(), 50);
    EXPECT_EQ(t->instance, kInstance);
    ScriptNodeCleanup(t.get());
}

TEST_F(ScriptNodeTest, ATableWithoutServerOpensNothing) {
    ScriptTable t({});
    EXPECT_EQ(ScriptNodeInitServer(t.get()), 0u);
    EXPECT_EQ(t->instance, 0u);
    // Without a server nobody can close the instance, so cleanup leaves the number as it was
    // instead of zeroing it.
    t->instance = 5;
    ScriptNodeCleanup(t.get());
    EXPECT_EQ(t->instance, 5u) << "no server to close it";
}

TEST_F(ScriptNodeTest, ACorruptedTableIsReportedAndLeftAlone) {
    ScriptDLLObj* server = Load();
    ScriptTable t({});
    // Any word other than kScriptTableMagic marks the table as corrupted. The server is set all
    // the same, so that only this check can keep the calls from reaching it.
    t->magic = 0x53525443;
    t->server = server;
    CapturedReports reports;
    EXPECT_EQ(ScriptNodeInitServer(t.get()), 0u);
    EXPECT_TRUE(reports.contains("Corrupted Script Node Runtime Table!"));
    // The report has the abort level, yet the call returns to the test with its failure value.
    EXPECT_EQ(reports.last().level, kDAbort);
    reports.clear();
    EXPECT_EQ(ScriptNodeExec(DS(), t.get(), nullptr), mgArgErr);
    EXPECT_TRUE(reports.contains("ScriptNodeExec: Corrupted Script RunTime Table!"));
    reports.clear();
    ScriptNodeCleanup(t.get());
    EXPECT_TRUE(reports.contains("Corrupted Script Node Runtime Table!"));
    reports.clear();
    // A null table is reported at the same level and answers the same code as a wrong magic word.
    EXPECT_EQ(ScriptNodeExec(DS(), nullptr, nullptr), mgArgErr);
    EXPECT_EQ(reports.last().level, kDAbort);
    // None of the calls above reached the server, not even the cleanup.
    EXPECT_EQ(Server().Log(), "");
    EXPECT_EQ(t->instance, 0u);
}

}  // namespace ZB_FILE_LOCAL
