// Application methods over settings: 2040 exchanges the two ping times of
// new connections; 2083 and 2109 read a key of the context's or of its target
// application's configuration, 2108 and 2110 write one, in memory or through
// the file; a remote peer writes only with remote administration allowed.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "manager/config/CfgValue.h"
#include "manager/config/ConfigAccess.h"
#include "manager/config/ZBConfigSettings.h"
#include "server/vis/DispatchTestSupport.h"
#include "server/vis/app/AppMethods.h"
#include "support/LStrTestSupport.h"

namespace ZB_FILE_LOCAL {

// Drives application methods by reference through AppRefDoMethod and checks both the answer and
// where the setting ended up. The fixture gives one added context a configuration file; Read and
// Write lay out the parameter records, and FileText reads the file itself, to tell a write in
// memory from one through the file. Tests that write through both selector pairs remove their key
// after each pair, because both pairs reach the same access here. PingSettingsTest reuses the
// fixture for two global settings, which it saves and restores.
constexpr char kPrefFile[] = "/c/r/appconfig.ini";
constexpr uint32_t kLocal = PropMethOptions::kLocalCaller;
constexpr uint32_t kRemote = 0;

// A null handle and a handle to null both read as empty text. Otherwise the length comes from cnt,
// so zero bytes inside the text survive.
std::string LStrText(LStrHandle h) {
    return h && *h ? std::string(reinterpret_cast<char const*>((*h)->str), static_cast<size_t>((*h)->cnt)) : "";
}

class AppConfigMethodsTest : public DispatchTest {
protected:
    void SetUp() override {
        DispatchTest::SetUp();
        // This must follow the base SetUp, so that the default application method handler replaces
        // whatever handler is in place by then.
        GetVIServerHandlers().appMethod = DefaultVIServerHandlers().appMethod;
        ASSERT_EQ(CfgNewAccess(kPrefFile, &m_access, 0), mgNoErr);
        m_configured = m_chain->AddContext("Configured", m_access);
    }
    void TearDown() override {
        m_access->RemoveRef();  // the context keeps its own reference
        DispatchTest::TearDown();
    }

    // Runs the method on the context with records 0.. in order (null: absent).
    MgErr Call(ZBContext* context, int32_t selector, std::initializer_list<void*> data, uint32_t options = kLocal) {
        // There is room for eight records, so a call may list at most eight values. A null in the
        // list still takes up its index, which keeps the values after it in their places.
        ZBObjParamRec recs[8];
        int32_t n = 0;
        for (void* d : data)
            recs[n++].data = d;
        return AppRefDoMethod(context->App().SelfRef(), selector, n, recs, PropMethOptions(options), nullptr, nullptr,
                              nullptr);
    }
    // Reads the key by the method; "<error N>" when it fails.
    std::string Read(ZBContext* context, int32_t selector, char const* key, uint32_t options = kLocal) {
        LStrHolder k = HeldLStr(key);
        LStrHandle kh = k.get();
        // Starts null so that, after a failed call, a null value means there is nothing to dispose
        // of. The text is copied out before the handle goes.
        LStrHandle value = nullptr;
        MgErr const err = Call(context, selector, {nullptr, &kh, &value}, options);
        std::string const text = err ? "<error " + std::to_string(err) + ">" : LStrText(value);
        if (value)
            DSDisposeHandle(reinterpret_cast<UHandle>(value));
        return text;
    }
    MgErr Write(ZBContext* context, int32_t selector, char const* key, char const* value, bool inMemory,
                uint32_t options = kLocal) {
        LStrHolder k = HeldLStr(key);
        LStrHolder v = HeldLStr(value);
        LStrHandle kh = k.get();
        LStrHandle vh = v.get();
        // Record 3 is present here for either value of the flag. The test that needs it absent
        // goes through Call directly.
        uint8_t memory = inMemory ? 1 : 0;
        return Call(context, selector, {nullptr, &kh, &vh, &memory}, options);
    }
    std::string FileText() {
        // If the file cannot be opened the stream gives no characters, and the result is an empty
        // string.
        std::ifstream in(m_box.Host(kPrefFile));
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    CfgAccess* m_access = nullptr;
    ZBContext* m_configured = nullptr;
};

// A read selector with the write selector that reaches the same configuration, so a value written
// through one is expected back through the other.
struct Pair {
    int32_t read;
    int32_t write;
};
// The context's configuration, and its target application's.
constexpr Pair kPairs[] = {{2083, 2108}, {2109, 2110}};

TEST_F(AppConfigMethodsTest, AWrittenKeyReadsBack) {
    for (Pair const& p : kPairs) {
        SCOPED_TRACE(p.read);
        // On the second pass this also shows that the removal at the end of the first pass worked;
        // otherwise the old value would be found.
        EXPECT_EQ(Read(m_configured, p.read, "appconf.colour"), "<error 20>") << "a missing key";
        ASSERT_EQ(Write(m_configured, p.write, "appconf.colour", "deep blue", true), mgNoErr);
        EXPECT_EQ(Read(m_configured, p.read, "appconf.colour"), "deep blue");
        EXPECT_EQ(FileText().find("appconf.colour"), std::string::npos) << "kept in memory only";
        // The last argument goes with the way the key was written: 1 here after a write in memory,
        // 0 in the next test after a write through the file.
        m_access->CfgRemove(kCfgLStr, CfgKey("appconf.colour").text, 1);
    }
}

TEST_F(AppConfigMethodsTest, AWriteWithoutTheMemoryFlagGoesToTheFile) {
    for (Pair const& p : kPairs) {
        SCOPED_TRACE(p.write);
        LStrHolder k = HeldLStr("appconf.shape");
        LStrHolder v = HeldLStr("round");
        LStrHandle kh = k.get();
        LStrHandle vh = v.get();
        ASSERT_EQ(Call(m_configured, p.write, {nullptr, &kh, &vh}), mgNoErr) << "P3 absent: through the file";
        EXPECT_NE(FileText().find("appconf.shape=\"round\""), std::string::npos) << FileText();
        // The file holds the value in quotes, but the method gives it back without them.
        EXPECT_EQ(Read(m_configured, p.read, "appconf.shape"), "round");
        m_access->CfgRemove(kCfgLStr, CfgKey("appconf.shape").text, 0);
    }
}

TEST_F(AppConfigMethodsTest, KeysAndValuesMustBeGiven) {
    LStrHolder empty = HeldLStr("");
    LStrHolder name = HeldLStr("appconf.x");
    LStrHolder longName = HeldLStr(std::string(256, 'k').c_str());
    LStrHandle e = empty.get();
    LStrHandle k = name.get();
    LStrHandle l = longName.get();
    LStrHandle out = nullptr;
    for (Pair const& p : kPairs) {
        SCOPED_TRACE(p.read);
        EXPECT_EQ(Call(m_configured, p.read, {nullptr, &e, &out}), mgArgErr);
        EXPECT_EQ(Call(m_configured, p.read, {nullptr, nullptr, &out}), mgArgErr);
        EXPECT_EQ(Call(m_configured, p.read, {nullptr, &l, &out}), mgArgErr) << "longer than a key can be";
        // The handle k serves as a valid value in the write calls, so where the key is empty,
        // absent or too long, the key alone causes the refusal.
        EXPECT_EQ(Call(m_configured, p.write, {nullptr, &e, &k}), mgArgErr);
        EXPECT_EQ(Call(m_configured, p.write, {nullptr, &k}), mgArgErr) << "no value";
        EXPECT_EQ(Call(m_configured, p.write, {nullptr, nullptr, &k}), mgArgErr);
        EXPECT_EQ(Call(m_configured, p.write, {nullptr, &l, &k}), mgArgErr);
    }
    // None of the refused reads stored a handle, so there is nothing to dispose of.
    EXPECT_EQ(out, nullptr);
}

TEST_F(AppConfigMethodsTest, AReadWithoutAnOutputStillTellsAMissingKey) {
    LStrHolder name = HeldLStr("appconf.absent");
    LStrHandle k = name.get();
    // Two records leave no place for the value. The lookup must still happen, or a missing key
    // would pass as success.
    for (Pair const& p : kPairs)
        EXPECT_EQ(Call(m_configured, p.read, {nullptr, &k}), kCfgNoValueErr) << p.read;
}

TEST_F(AppConfigMethodsTest, AContextWithoutConfigurationAnswersByItsMethod) {
    // The chain's own context has neither a configuration nor a target's.
    ZBContext* const bare = m_chain->context;
    // Both reads give kCfgNoValueErr, which Read shows as 20. The writes differ: 2108 gives that
    // same error, while 2110 answers fnfErr.
    EXPECT_EQ(Read(bare, 2083, "appconf.x"), "<error 20>");
    EXPECT_EQ(Read(bare, 2109, "appconf.x"), "<error 20>");
    EXPECT_EQ(Write(bare, 2108, "appconf.x", "1", true), kCfgNoValueErr);
    EXPECT_EQ(Write(bare, 2110, "appconf.x", "1", true), fnfErr);
}

TEST_F(AppConfigMethodsTest, ARemotePeerWritesOnlyWithRemoteAdministration) {
    for (Pair const& p : kPairs) {
        SCOPED_TRACE(p.write);
        // Set on each pass, because the previous pass ends with the switch on.
        SetAppRemoteAdminAllowed(false);
        EXPECT_EQ(Write(m_configured, p.write, "appconf.remote", "1", true, kRemote), 1032);
        // Read as a local caller, which the switch does not hold back, so a missing key here means
        // that the refused write stored nothing.
        EXPECT_EQ(Read(m_configured, p.read, "appconf.remote"), "<error 20>") << "nothing written";
        EXPECT_EQ(Read(m_configured, p.read, "appconf.remote", kRemote), "<error 20>") << "reading stays open";
        SetAppRemoteAdminAllowed(true);
        EXPECT_EQ(Write(m_configured, p.write, "appconf.remote", "1", true, kRemote), mgNoErr);
        EXPECT_EQ(Read(m_configured, p.read, "appconf.remote", kRemote), "1");
        m_access->CfgRemove(kCfgLStr, CfgKey("appconf.remote").text, 1);
    }
}

TEST_F(AppConfigMethodsTest, ARemotePeerReadsASecretOnlyWhereItMayWriteOne) {
    // Written once through 2108 and read through both selectors, which works because they share
    // one configuration in this context.
    ASSERT_EQ(Write(m_configured, 2108, "appconf.password", "hunter2", true), mgNoErr);
    for (Pair const& p : kPairs) {
        SCOPED_TRACE(p.read);
        SetAppRemoteAdminAllowed(false);
        EXPECT_EQ(Read(m_configured, p.read, "appconf.password"), "hunter2") << "a local caller";
        // With the switch off, the previous test gets "<error 20>" for an ordinary missing key, so
        // reading as such is open. Here the key exists and the refusal is 1032, which sets this
        // key apart.
        EXPECT_EQ(Read(m_configured, p.read, "appconf.password", kRemote), "<error 1032>");
        SetAppRemoteAdminAllowed(true);
        EXPECT_EQ(Read(m_configured, p.read, "appconf.password", kRemote), "hunter2");
    }
    m_access->CfgRemove(kCfgLStr, CfgKey("appconf.password").text, 1);
}

class PingSettingsTest : public AppConfigMethodsTest {
protected:
    void SetUp() override {
        AppConfigMethodsTest::SetUp();
        // A known start for both settings: the tests expect 10000 as the first old value.
        gZBConfigSettings.token336 = 10000;
        gZBConfigSettings.token337 = 10000;
    }
    void TearDown() override {
        gZBConfigSettings.token336 = m_savedFirst;
        gZBConfigSettings.token337 = m_savedSecond;
        AppConfigMethodsTest::TearDown();
    }
    // These are initialised when the fixture is constructed, before SetUp overwrites the settings,
    // so they hold the values found.
    int32_t const m_savedFirst = gZBConfigSettings.token336;
    int32_t const m_savedSecond = gZBConfigSettings.token337;
};

TEST_F(PingSettingsTest, ExchangesBothSettings) {
    struct Case {
        char const* name;
        int32_t const* first;
        int32_t const* second;
        int32_t storedFirst, storedSecond;
    };
    int32_t const v500 = 500, v0 = 0, v7 = 7;
    Case const cases[] = {
        {"both", &v500, &v7, 500, 7},
        {"0 is stored as 1", &v0, &v0, 1, 1},
        {"absent inputs leave their settings", nullptr, nullptr, 1, 1},
        {"the second alone", nullptr, &v500, 1, 500},
    };
    // Carries the state from one case to the next, since each call must return what the call
    // before it stored. The second case, for example, returns 500 and 7 and stores 1 and 1, and
    // the third returns 1 and 1. The order of the cases therefore matters.
    int32_t first = gZBConfigSettings.token336, second = gZBConfigSettings.token337;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        int32_t oldFirst = -1, oldSecond = -1;
        // Records 1 and 3 are the new values, and 2 and 4 receive the old ones. The casts are
        // needed because a record takes a plain void pointer.
        EXPECT_EQ(Call(m_chain->context, 2040,
                       {nullptr, const_cast<int32_t*>(c.first), &oldFirst, const_cast<int32_t*>(c.second), &oldSecond}),
                  mgNoErr);
        EXPECT_EQ(oldFirst, first);
        EXPECT_EQ(oldSecond, second);
        first = c.storedFirst;
        second = c.storedSecond;
        EXPECT_EQ(gZBConfigSettings.token336, first);
        EXPECT_EQ(gZBConfigSettings.token337, second);
    }
}

TEST_F(PingSettingsTest, ARemotePeerChangesThemOnlyWithRemoteAdministration) {
    int32_t const v5 = 5;
    int32_t old = 0;
    SetAppRemoteAdminAllowed(false);
    EXPECT_EQ(Call(m_chain->context, 2040, {nullptr, const_cast<int32_t*>(&v5), &old}, kRemote), 1032);
    // The refusal has to come before the store, so the setting still has its starting value.
    EXPECT_EQ(gZBConfigSettings.token336, 10000);
    SetAppRemoteAdminAllowed(true);
    EXPECT_EQ(Call(m_chain->context, 2040, {nullptr, const_cast<int32_t*>(&v5), &old}, kRemote), mgNoErr);
    EXPECT_EQ(old, 10000);
    EXPECT_EQ(gZBConfigSettings.token336, 5);
}

}  // namespace ZB_FILE_LOCAL
