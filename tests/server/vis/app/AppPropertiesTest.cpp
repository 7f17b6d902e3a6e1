// Application properties: the answer of every selector class, the values of
// the constant and target properties, the compression clamp, the web and
// TCP ports, and the access-list sets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <initializer_list>
#include <string>
#include <vector>

#include "context/app/ContextListIter.h"
#include "context/app/ContextStartup.h"
#include "context/app/ThisApp.h"
#include "context/app/ZBTargetRef.h"
#include "context/target/ZBTarget.h"
#include "editor/appres/VersionCheck.h"
#include "linker/base/LoadState.h"
#include "linker/vihooks/VITestSet.h"
#include "manager/config/ZBConfigSettings.h"
#include "manager/files/SpecialFolders.h"
#include "manager/path/PathText.h"
#include "manager/text/StringSupport.h"
#include "manager/text/ZBSubString.h"
#include "panel/formats/ZCompress.h"
#include "server/vis/StrArrayTestSupport.h"
#include "server/vis/VisTestSupport.h"
#include "server/vis/app/AppProperties.h"
#include "server/vis/app/AppServerHooks.h"
#include "server/vis/refs/AppRefs.h"
#include "support/LStrTestSupport.h"
#include "support/PathTestSupport.h"
#include "support/VITestSupport.h"

namespace ZB_FILE_LOCAL {

// Reads and sets application properties by selector number, through thin wrappers over
// AppGetAttribute and AppSetAttribute on the test context's application. The web and TCP servers
// are reached through hooks that tests replace with lambdas; these have no captures, so they share
// state with the tests through static members. SetUp saves the hooks and the compression level,
// and TearDown puts them back before the context goes. AppVINameListsTest adds VIs of chosen types
// and flags to the test set and compares the name lists the properties give.
class AppPropertiesTest : public VisTest {
protected:
    void SetUp() override {
        VisTest::SetUp();
        m_savedHooks.tsRestart = GetAppServerHooks().tsRestartServer.load();
        m_savedHooks.tsPort = GetAppServerHooks().tsServerPort.load();
        m_savedHooks.webRunning = GetAppServerHooks().webServerRunning.load();
        m_savedHooks.webEnable = GetAppServerHooks().webServerEnable.load();
        m_savedLevel = gZCompressLevel;
        s_calls.clear();
        s_running = 0;
    }
    void TearDown() override {
        GetAppServerHooks().tsRestartServer.store(m_savedHooks.tsRestart);
        GetAppServerHooks().tsServerPort.store(m_savedHooks.tsPort);
        GetAppServerHooks().webServerRunning.store(m_savedHooks.webRunning);
        GetAppServerHooks().webServerEnable.store(m_savedHooks.webEnable);
        gZCompressLevel = m_savedLevel;
        VisTest::TearDown();
    }
    AppRefCore* App() { return &m_chain->context->App(); }
    MgErr Get(uint32_t sel, void* data) { return AppGetAttribute(App(), sel, data, nullptr); }
    MgErr Set(uint32_t sel, void* data) { return AppSetAttribute(App(), sel, data, nullptr); }
    std::string GetString(uint32_t sel) {
        LStrHandle h = nullptr;
        EXPECT_EQ(Get(sel, &h), mgNoErr);
        // Copied before the handle is disposed of, so callers get plain text and own nothing.
        std::string const s = LStrText(h);
        DSDisposeHandle(reinterpret_cast<UHandle>(h));
        return s;
    }
    int32_t GetInt(uint32_t sel) {
        // A get that succeeds without writing leaves this value, which then shows up in the
        // caller's comparison.
        int32_t v = -12345;
        EXPECT_EQ(Get(sel, &v), mgNoErr);
        return v;
    }

    static inline std::vector<std::string> s_calls;
    static inline int32_t s_running = 0;
    static inline int32_t s_restartPort = -1;

private:
    // The hooks are read with load and written with store; these are the plain pointers in
    // between, one for each hook that SetUp saves.
    struct {
        MgErr (*tsRestart)(ZBContext*);
        int32_t (*tsPort)(ZBContext*);
        int32_t (*webRunning)();
        MgErr (*webEnable)(int32_t);
    } m_savedHooks{};
    int32_t m_savedLevel = 0;
};

TEST_F(AppPropertiesTest, EachSelectorClassAnswersAsItsRowSays) {
    struct Row {
        char const* what;
        std::initializer_list<uint32_t> selectors;
        MgErr get;
        MgErr set;
    };
    const Row rows[] = {
        {"not available either way", {9, 24, 31, 36, 45, 54, 72, 91, 100, 108, 121, 147, 155, 159}, 1043, 1043},
        {"not available, no set", {29, 33, 68, 75, 101, 124, 128, 157, 161}, 1043, 1028},
        {"not available, read only", {158, 160}, 1043, 1029},
        {"not supported either way", {137, 138, 154}, 53, 53},
        {"not supported, no set", {132, 134, 135, 140, 142}, 53, 1028},
        {"holes and bad selectors", {35, 64, 76, 81, 86, 92, 97, 123, 149}, 1028, 1028},
        {"get only", {0, 2, 3, 55, 56, 59, 94, 122}, 0, 1028},
        {"out of range", {162, 1000}, 1028, 1028},
    };
    for (Row const& r : rows) {
        for (uint32_t sel : r.selectors) {
            SCOPED_TRACE(std::string(r.what) + " " + std::to_string(sel));
            LStrHandle datum = nullptr;  // wide enough for every form
            uint64_t word = 0;
            // Selectors 0, 2, 59 and 122 give a string handle, so they write to datum, which is
            // disposed of below. The rest get the eight bytes of word.
            void* const data = (sel == 0 || sel == 2 || sel == 59 || sel == 122) ? static_cast<void*>(&datum)
                                                                                 : static_cast<void*>(&word);
            EXPECT_EQ(Get(sel, data), r.get);
            DSDisposeHandle(reinterpret_cast<UHandle>(datum));
            // For 56 only the get is checked; the row's set answer is not asserted for it.
            if (sel != 56) {
                EXPECT_EQ(Set(sel, &word), r.set);
            }
        }
    }
    // These answers come even with null data, so they depend on the selector alone. Selector 1 can
    // be read, as the user name test shows, but a set answers 1043.
    EXPECT_EQ(Set(0, nullptr), 1028);
    EXPECT_EQ(Set(161, nullptr), 1028);
    EXPECT_EQ(Set(1, nullptr), 1043);
}

TEST_F(AppPropertiesTest, UntouchedSelectorsSucceedWithoutWriting) {
    for (uint32_t sel : {62u, 105u, 129u, 130u, 133u, 136u, 146u}) {
        SCOPED_TRACE(sel);
        // A pattern without zero bytes, so a get that stored 0 in part of the word would be
        // noticed.
        uint32_t datum = 0xA5A5A5A5;
        EXPECT_EQ(Get(sel, &datum), mgNoErr);
        EXPECT_EQ(datum, 0xA5A5A5A5u);
    }
    uint32_t datum = 0xA5A5A5A5;
    EXPECT_EQ(Set(133, &datum), mgNoErr);
    EXPECT_EQ(datum, 0xA5A5A5A5u);
}

TEST_F(AppPropertiesTest, ConstantsAndTargetValues) {
    EXPECT_EQ(GetInt(3), 4);
    EXPECT_EQ(static_cast<uint32_t>(GetInt(55)), 0x08208002u);
    ZBContext* const ctx = m_chain->context;
    ZBTarget* const target = ctx->GetZBTarget();
    ASSERT_NE(target, nullptr);
    // Compared with what the target itself reports, so the test is not bound to one system or
    // processor.
    EXPECT_EQ(GetInt(4), target->OSCode(ctx));
    EXPECT_EQ(GetInt(5), target->CPUCode(ctx));
    unsigned char buf[256] = {};
    unsigned char const* name = target->OSName(ctx, buf);
    // The name has its length in the first byte and its characters after it. The returned pointer
    // is used, not buf, so the check does not depend on where the name is kept.
    EXPECT_EQ(GetString(6), std::string(reinterpret_cast<char const*>(name + 1), name[0]));
    EXPECT_EQ(GetString(2).substr(0, 3), "8.2");
    for (auto [sel, expected] : {std::pair{89u, 0}, {103u, 0}, {94u, 1}}) {
        // Neither 0 nor 1, so a byte that was not written fails the comparison.
        uint8_t b = 7;
        EXPECT_EQ(Get(sel, &b), mgNoErr);
        EXPECT_EQ(b, expected) << sel;
    }
    uint8_t b = 7;
    EXPECT_EQ(Get(125, &b), 1043);
    // The get fails, yet it still stores 0 over the 7.
    EXPECT_EQ(b, 0);
    EXPECT_EQ(GetString(59), "");
}

TEST_F(AppPropertiesTest, UserNameFromUserThenLogname) {
    // Copied at once, because the pointer from getenv may become invalid when the environment
    // changes.
    std::string const oldUser = std::getenv("USER") ? std::getenv("USER") : "";
    std::string const oldLog = std::getenv("LOGNAME") ? std::getenv("LOGNAME") : "";
    // The copies cannot tell an unset variable from an empty one, so these flags decide whether
    // there is something to restore.
    bool const hadUser = std::getenv("USER") != nullptr;
    bool const hadLog = std::getenv("LOGNAME") != nullptr;
    setenv("USER", "ada", 1);
    setenv("LOGNAME", "bob", 1);
    EXPECT_EQ(GetString(1), "ada");
    unsetenv("USER");
    EXPECT_EQ(GetString(1), "bob");
    unsetenv("LOGNAME");
    EXPECT_EQ(GetString(1), "");
    // Both variables are unset by now, so one that was absent at the start needs no further step.
    if (hadUser)
        setenv("USER", oldUser.c_str(), 1);
    if (hadLog)
        setenv("LOGNAME", oldLog.c_str(), 1);
}

TEST_F(AppPropertiesTest, CompressionLevelIsClamped) {
    for (auto [value, stored] : {std::pair{-3, 0}, {42, 9}, {5, 5}, {0, 0}, {9, 9}}) {
        int32_t v = value;
        // A value out of range is not refused: -3 is stored as 0 and 42 as 9, both with success.
        EXPECT_EQ(Set(150, &v), mgNoErr);
        EXPECT_EQ(GetInt(150), stored) << value;
    }
}

TEST_F(AppPropertiesTest, WebPortChangeRestartsOnlyARunningServer) {
    GetAppServerHooks().webServerRunning.store([] { return s_running; });
    GetAppServerHooks().webServerEnable.store([](int32_t on) {
        s_calls.push_back(on ? "on" : "off");
        return MgErr{mgNoErr};
    });
    uint16_t port = 0;
    ASSERT_EQ(Get(48, &port), mgNoErr);
    uint16_t original = port;
    // The same port changes nothing, running or not.
    for (int32_t running : {0, 1}) {
        s_running = running;
        EXPECT_EQ(Set(48, &port), mgNoErr);
    }
    EXPECT_TRUE(s_calls.empty());
    // A new port while stopped is only stored.
    s_running = 0;
    // The cast wraps, so a port of 65535 gives 0, which still differs from the original.
    uint16_t other = static_cast<uint16_t>(original + 1);
    EXPECT_EQ(Set(48, &other), mgNoErr);
    EXPECT_TRUE(s_calls.empty());
    ASSERT_EQ(Get(48, &port), mgNoErr);
    EXPECT_EQ(port, other);
    // While running it is stopped and started again.
    s_running = 1;
    // The stored port is now the other one, so the original counts as a change. This set also puts
    // the starting port back.
    EXPECT_EQ(Set(48, &original), mgNoErr);
    EXPECT_EQ(s_calls, (std::vector<std::string>{"off", "on"}));
}

TEST_F(AppPropertiesTest, TcpPortRestartsTheListenerAndKeepsTheConfiguredPort) {
    ContextConfig& config = m_chain->context->Config();
    config.tcpPort = 3363;
    EXPECT_EQ(GetInt(93), 3363);  // stopped: the configured port
    // Notes the port that the configuration holds while the restart runs. It is 4000 then and 3363
    // again after the set, so the new port is there just for the restart.
    GetAppServerHooks().tsRestartServer.store([](ZBContext* c) {
        s_restartPort = c->Config().tcpPort;
        return MgErr{mgNoErr};
    });
    GetAppServerHooks().tsServerPort.store([](ZBContext*) { return s_restartPort; });
    int32_t port = 4000;
    EXPECT_EQ(Set(93, &port), mgNoErr);
    EXPECT_EQ(s_restartPort, 4000);
    EXPECT_EQ(config.tcpPort, 3363);
    // The hook now reports a port, 4000, and that wins over the configured 3363.
    EXPECT_EQ(GetInt(93), 4000);
}

TEST_F(AppPropertiesTest, AccessListSetsValidateEveryEntry) {
    for (uint32_t sel : {26u, 27u}) {
        SCOPED_TRACE(sel);
        StrArray before;
        ASSERT_EQ(Get(sel, &before.h), mgNoErr);
        std::vector<std::string> const old = before.Items();
        // The sign and 255 letters make an entry of 256 characters.
        StrArray tooLong({"+" + std::string(255, 'a')});
        EXPECT_EQ(Set(sel, &tooLong.h), mgArgErr);
        StrArray after;
        ASSERT_EQ(Get(sel, &after.h), mgNoErr);
        // A refused set must leave the old list in force, not a partly replaced one.
        EXPECT_EQ(after.Items(), old);
    }
    // The first entry is valid, and the second has 999 where an address part ends at 255. One bad
    // entry refuses the whole list.
    StrArray badTcp({"+10.0.0.1", "+10.0.0.999"});
    EXPECT_EQ(Set(27, &badTcp.h), mgArgErr);
    StrArray tcp({"+10.0.0.1", "-*"});
    EXPECT_EQ(Set(27, &tcp.h), mgNoErr);
    StrArray got;
    ASSERT_EQ(Get(27, &got.h), mgNoErr);
    // The entries come back in the order given, with their signs.
    EXPECT_EQ(got.Items(), tcp.Items());
    StrArray vi({"+*", "-secret.vi"});
    EXPECT_EQ(Set(26, &vi.h), mgNoErr);
    StrArray gotVI;
    ASSERT_EQ(Get(26, &gotVI.h), mgNoErr);
    EXPECT_EQ(gotVI.Items(), vi.Items());
}

TEST_F(AppPropertiesTest, AccessListSetsRefuseNegativeLengths) {
    for (uint32_t sel : {26u, 27u}) {
        SCOPED_TRACE(sel);
        StrArray before;
        ASSERT_EQ(Get(sel, &before.h), mgNoErr);
        std::vector<std::string> const old = before.Items();
        // The length, and further down the count, are wrong only during the call. The true values
        // go back before the destructor needs them.
        StrArray negativeEntry({"+*", "+a"});
        (*(*negativeEntry.h)->elt[1])->cnt = -1;
        // An upper limit alone would let -1 through as a short entry, so the sign needs its own
        // check.
        EXPECT_EQ(Set(sel, &negativeEntry.h), mgArgErr);
        (*(*negativeEntry.h)->elt[1])->cnt = 2;
        StrArray negativeCount({"+*"});
        (*negativeCount.h)->dimSize = -1;
        EXPECT_EQ(Set(sel, &negativeCount.h), mgArgErr);
        (*negativeCount.h)->dimSize = 1;
        StrArray after;
        ASSERT_EQ(Get(sel, &after.h), mgNoErr);
        EXPECT_EQ(after.Items(), old);
    }
}

// The path stays with the caller; only the text made from it is disposed of here.
std::string PathString(Path_t** p) {
    LStrHandle text = nullptr;
    EXPECT_EQ(FPathToDSString(p, &text), mgNoErr);
    std::string const out = LStrText(text);
    DSDisposeHandle(reinterpret_cast<UHandle>(text));
    return out;
}

TEST_F(AppPropertiesTest, FoldersNamesAndTargetTexts) {
    Path_t** got = nullptr;
    ASSERT_EQ(Get(25, &got), mgNoErr);
    OwnedPath folder(NewPath(0, {}));
    ASSERT_EQ(FAppPath(folder.get()), mgNoErr);
    EXPECT_EQ(PathString(got), PathString(folder.get()));
    // The getter's path belongs to the caller, unlike folder, which its holder releases.
    FDestroyPath(&got);

    EXPECT_EQ(GetString(143), std::string(reinterpret_cast<char const*>(gDEFAULT_ZBCONTEXT_NAME + 1),
                                          gDEFAULT_ZBCONTEXT_NAME[0]));
    ZBContext* const ctx = m_chain->context;
    ZBTarget* const target = ctx->GetZBTarget();
    LStrHandle expected = nullptr;
    ASSERT_EQ(CopyTargetClassName(target, &expected), mgNoErr);
    EXPECT_EQ(GetString(139), LStrText(expected));
    // The same handle is used for both expected texts, so one dispose at the end covers it.
    ASSERT_EQ(target->Description(&expected, ctx), mgNoErr);
    EXPECT_EQ(GetString(84), LStrText(expected));
    DSDisposeHandle(reinterpret_cast<UHandle>(expected));
}

TEST_F(AppPropertiesTest, TheLanguageCodeOfTheEngine) {
    int32_t const saved = gZBLanguage;
    // The last pair, 99, shows the fallback: a language without a code of its own here reads as
    // "en".
    for (auto [language, code] : {std::pair{0, "en"}, {1, "fr"}, {3, "de"}, {14, "ja"}, {23, "ko"}, {33, "zh-cn"},
                                  {99, "en"}}) {
        gZBLanguage = language;
        EXPECT_EQ(GetString(99), code) << language;
    }
    // The language is a global that the fixture does not save. The checks in the loop do not leave
    // the test early, so this line is reached.
    gZBLanguage = saved;
}

TEST_F(AppPropertiesTest, TheErrorHandlerPathIsReplacedByACopyAndClearedByAnEmptyPath) {
    // A reference to the global pointer itself, so the checks below see directly what a set stored
    // there.
    Path_t**& current = gZBConfigSettings.defaultErrorHandlerPath;
    Path_t** const saved = current;
    current = nullptr;
    OwnedPath handler(NewPath(0, {"c", "ni", "handler.vi"}));
    Path_t** value = handler.get();
    ASSERT_EQ(Set(78, &value), mgNoErr);
    ASSERT_NE(current, nullptr);
    // A different pointer shows that the setting does not share the path that handler releases at
    // the end of the test.
    EXPECT_NE(current, handler.get());
    Path_t** got = nullptr;
    ASSERT_EQ(Get(78, &got), mgNoErr);
    EXPECT_EQ(PathString(got), "/c/ni/handler.vi");
    OwnedPath empty(NewPath(0, {}));
    value = empty.get();
    ASSERT_EQ(Set(78, &value), mgNoErr);
    EXPECT_EQ(current, nullptr);
    ASSERT_EQ(Get(78, &got), mgNoErr);
    // The setting is null by now, but the getter still hands out a path, an empty one.
    EXPECT_TRUE(FIsEmptyPath(got));
    FDestroyPath(&got);
    current = saved;
}

TEST_F(AppPropertiesTest, ApplicationReferencesOfTheContexts) {
    // The shape in which the returned array is read: a count, then 32-bit references. elt is
    // declared with one element but holds dimSize of them.
    struct Refs {
        int32_t dimSize;
        uint32_t elt[1];
    };
    Refs** refs = nullptr;
    ASSERT_EQ(Get(104, &refs), mgNoErr);
    ASSERT_NE(refs, nullptr);
    ContextListIter it;
    int32_t i = 0;
    for (ZBContext* c = it.GetContext(); c; c = it.NextContext(), ++i) {
        // An ASSERT, because the next line indexes the array and must not go past its end.
        ASSERT_LT(i, (*refs)->dimSize);
        EXPECT_EQ(ResolveZBAppRef((*refs)->elt[i]), &c->App());
    }
    // By now i is the number of contexts, so this catches surplus references that the loop did not
    // visit.
    EXPECT_EQ((*refs)->dimSize, i);
    // The references handed out are the caller's to release, and this has to happen before the
    // array that lists them is disposed of.
    for (int32_t k = 0; k < (*refs)->dimSize; ++k)
        EXPECT_EQ(ZBAppRefRelease(RefWord<ZBAppReference_t>((*refs)->elt[k])), mgNoErr);
    DSDisposeHandle(reinterpret_cast<UHandle>(refs));

    uint32_t mine = 0;
    ASSERT_EQ(Get(144, &mine), mgNoErr);
    EXPECT_EQ(ResolveZBAppRef(mine), &gMyComputerZBContext->App());
    EXPECT_EQ(ZBAppRefRelease(RefWord<ZBAppReference_t>(mine)), mgNoErr);
}

TEST_F(AppPropertiesTest, TheServiceNameKeepsItsDefaultUntilANameIsSet) {
    std::string const def = GetString(148);
    LStrHolder empty = HeldLStr("");
    LStrHandle h = empty.get();
    EXPECT_EQ(Set(148, &h), mgNoErr);
    // An empty name is accepted without an error but does not replace the default.
    EXPECT_EQ(GetString(148), def);
    LStrHolder named = HeldLStr("Bench/Server");
    h = named.get();
    EXPECT_EQ(Set(148, &h), mgNoErr);
    EXPECT_EQ(GetString(148), "Bench/Server");
    EXPECT_EQ(LStrText(named.get()), "Bench/Server");  // the caller's value stays the caller's
}

TEST_F(AppPropertiesTest, TheWebServerSwitchGoesThroughItsServer) {
    GetAppServerHooks().webServerRunning.store([] { return s_running; });
    GetAppServerHooks().webServerEnable.store([](int32_t on) {
        s_calls.push_back(on ? "on" : "off");
        // Fails only for switching on, so the test can tell an error passed through from a plain
        // success.
        return MgErr{on ? 60 : mgNoErr};
    });
    for (int32_t running : {0, 1}) {
        s_running = running;
        uint8_t b = 7;
        ASSERT_EQ(Get(46, &b), mgNoErr);
        EXPECT_EQ(b, running);
    }
    uint8_t on = 1;
    uint8_t off = 0;
    EXPECT_EQ(Set(46, &on), 60);  // the server's error comes back
    EXPECT_EQ(Set(46, &off), mgNoErr);
    // The call that failed was made as well, and no extra call was added to undo it.
    EXPECT_EQ(s_calls, (std::vector<std::string>{"on", "off"}));
}

TEST_F(AppPropertiesTest, ATargetReferenceToTheContextsTarget) {
    ASSERT_EQ(InitZBTargetRefJar(), mgNoErr);  // as the VI server's start makes it
    uint32_t ref = 0;
    ASSERT_EQ(Get(131, &ref), mgNoErr);
    ZBTargetRef* found = nullptr;
    ASSERT_EQ(gZBTargetRefJar.GetCookieInfo(ref, &found), mgNoErr);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->GetZBTarget(), m_chain->context->GetZBTarget());
    // The reference leads back to the application it was asked from, as well as to the target.
    EXPECT_EQ(found->App(), App());
    uint32_t other = 0;
    ASSERT_EQ(Get(131, &other), mgNoErr);
    EXPECT_NE(other, ref);  // one reference a get
    EXPECT_EQ(DisposeZBTargetRefJar(), mgNoErr);
}

// VIs on the context's test set, removed again at the end.
class AppVINameListsTest : public AppPropertiesTest {
protected:
    void TearDown() override {
        // The VIs leave the test set while they still exist. Destroying them first would leave
        // dangling pointers in the set, and the base TearDown takes away the context they were
        // made in.
        for (auto& vi : m_vis)
            RemoveFromTestSet(vi.get());
        m_vis.clear();
        AppPropertiesTest::TearDown();
    }
    void Add(char const* name, int16_t type, uint32_t flags2, uint32_t flags3 = 0) {
        // The name bytes are a temporary that lives until the end of this statement.
        auto vi = NewTestVI(PStrBytes(name).data(), m_chain->context);
        vi->SetVIType(type);
        vi->SetVIFlags2(flags2);
        vi->SetVIFlags3(flags3);
        // Moving the holder into m_vis afterwards does not move the VI itself, so the pointer put
        // in the set stays valid.
        AddToTestSet(vi.get());
        m_vis.push_back(std::move(vi));
    }
    std::vector<std::string> Names(uint32_t sel) {
        StrArray a;
        EXPECT_EQ(Get(sel, &a.h), mgNoErr);
        std::vector<std::string> names = a.Items();
        std::sort(names.begin(), names.end());
        return names;
    }
    static std::vector<unsigned char> PStrBytes(std::string const& s) {
        // Fills all bytes with the length and then overwrites all but the first, so "abc" becomes
        // 3, 'a', 'b', 'c'. One byte holds the length, so names may have at most 255 characters.
        std::vector<unsigned char> p(s.size() + 1, static_cast<unsigned char>(s.size()));
        std::copy(s.begin(), s.end(), p.begin() + 1);
        return p;
    }
    std::vector<std::unique_ptr<VirtualInstrument>> m_vis;
};

TEST_F(AppVINameListsTest, ExportedAndOtherVIsOfTheListedKinds) {
    Add("Exported.vi", 2, 0x8);
    Add("Global.vi", 4, 0x8 | 0x20);
    Add("Plain.vi", 2, 0);
    Add("Clone.vi", 2, 0x8, 0x40000);
    Add("Kind3.vi", 3, 0x8);
    Add("Kind13.vi", 13, 0);
    // Flag 0x8 decides between the two lists for the kinds they take. Clone.vi has it too, but its
    // 0x40000 in the third flag word keeps it out of both lists, and Kind3.vi is left out for its
    // type.
    EXPECT_EQ(Names(28), (std::vector<std::string>{"Exported.vi", "Global.vi"}));
    EXPECT_EQ(Names(30), (std::vector<std::string>{"Kind13.vi", "Plain.vi"}));
}

TEST_F(AppVINameListsTest, ExportedVIsTheServerAdmits) {
    Add("Exported.vi", 2, 0x8);
    Add("Secret.vi", 2, 0x8);
    ContextConfig& config = m_chain->context->Config();
    // Both VIs carry 0x8, so the access list alone tells them apart: -Secret.vi holds even though
    // +* comes before it.
    StrArray access({"+*", "-Secret.vi"});
    ASSERT_EQ(Set(26, &access.h), mgNoErr);
    // With calls and properties both off the list is empty. The steps below turn on one at a time,
    // and either is enough.
    config.viCallsEnabled = 0;
    config.viPropertiesEnabled = 0;
    EXPECT_TRUE(Names(8).empty());
    config.viPropertiesEnabled = 1;
    EXPECT_EQ(Names(8), (std::vector<std::string>{"Exported.vi"}));
    config.viPropertiesEnabled = 0;
    config.viCallsEnabled = 1;
    EXPECT_EQ(Names(8), (std::vector<std::string>{"Exported.vi"}));
}

}  // namespace ZB_FILE_LOCAL
