// The commit of preferences a host set: keys written only for changes and
// removed at their defaults, and the servers started, stopped or rebuilt
// only where their settings changed.
#include "editor/appres/PrefCommit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "context/app/ContextServices.h"
#include "editor/appres/PrefFixture.h"
#include "editor/appres/PrefServerHooks.h"

namespace ZB_FILE_LOCAL {

// What the servers were told, in order.
std::vector<std::string> gCalls;
// The simulated VI server's state: the status hook reports it and the set hook changes it, so a
// commit that restarts the server sees a consistent picture.
int32_t gTcpRunning = 0;
// What the web server's start returns. Stopping it succeeds regardless of this value.
MgErr gWebStartResult = mgNoErr;

// Replaces the server hooks with ones that only note their call. The lambdas capture nothing, so
// what they record and answer lives in the globals above, which are reset here for each test.
void InstallRecordingServers() {
    gCalls.clear();
    gTcpRunning = 0;
    gWebStartResult = mgNoErr;
    PrefServerHooks& h = GetPrefServerHooks();
    h.tsGetServerStatus.store([](ZBContext*) { return gTcpRunning; });
    h.tsSetServerStatus.store([](ZBContext*, int32_t on) {
        gCalls.push_back(on ? "tcp on" : "tcp off");
        gTcpRunning = on;
        return MgErr{mgNoErr};
    });
    h.webServerSetStatus.store([](int32_t on) {
        gCalls.push_back(on ? "web on" : "web off");
        return on ? gWebStartResult : MgErr{mgNoErr};
    });
    h.webServerSetAccessText.store([](int32_t viList, CPStrHandle text) {
        // The number is the count of strings in the list, not of bytes; "none" marks a null
        // handle.
        gCalls.push_back(std::string(viList ? "web vis " : "web access ") +
                         (text ? std::to_string((*text)->cnt) : std::string("none")));
        return MgErr{mgNoErr};
    });
    h.failedToStartWebServerDialog.store([](MgErr err) { gCalls.push_back("alert " + std::to_string(err)); });
}

// Sends one-entry records through the normal read path and then looks at three things: the
// settings in memory, the stored keys and the order of server calls in gCalls.
class PrefCommitTest : public PrefFixture {
protected:
    void SetUp() override {
        PrefFixture::SetUp();
        InstallRecordingServers();
        // Keeps a copy of the whole service table, since GetContextServices returns the live one
        // and the next line changes it.
        m_savedServices = GetContextServices();
        GetContextServices().specifyTcpAccess = [](CPStrHandle text, UHandle* list) {
            gCalls.push_back(text ? "tcp access " + std::to_string((*text)->cnt) : "tcp access cleared");
            // The list handle is replaced, not reused: the old one is freed, and the new value is
            // a small placeholder handle, or null when no text is given.
            DSDisposeHandle(*list);
            *list = text ? DSNewHClr(4) : nullptr;
            return MgErr{mgNoErr};
        };
    }
    void TearDown() override {
        // Restored before the base teardown, which closes the context and should find the original
        // services.
        GetContextServices() = m_savedServices;
        PrefFixture::TearDown();
    }
    // A record setting the token's long value.
    MgErr SetLong(int32_t token, int32_t value) {
        RecordBytes entries;
        // One entry is the token, the value's size 4, the value, and size 0 for a default that is
        // not sent.
        entries.Word(token).Word(4).Word(value).Word(0);
        return Read(ValuesRecord(entries, 1));
    }

    ContextServices m_savedServices;
};

// Going from 4000 to 3363 reaches the default, so the stored key is removed and StoredLong gives
// -1 for absent. Going on to 5000 leaves the default, and the key is written again.
TEST_F(PrefCommitTest, AValueBackAtItsDefaultRemovesItsKey) {
    gContextConfigDefaults.tcpPort = 3363;
    Config().tcpPort = 4000;
    m_config.SetLong("token179", 4000);
    EXPECT_EQ(SetLong(207, 3363), mgNoErr);
    EXPECT_EQ(StoredLong("token179"), -1);
    EXPECT_EQ(SetLong(207, 5000), mgNoErr);
    EXPECT_EQ(StoredLong("token179"), 5000);
}

TEST_F(PrefCommitTest, AnUnchangedValueWritesNothing) {
    gContextConfigDefaults.tcpPort = 3363;
    Config().tcpPort = 4000;
    // 4000 differs from the default of 3363 but equals the current value. Change is judged against
    // the current value, so no key appears.
    EXPECT_EQ(SetLong(207, 4000), mgNoErr);
    EXPECT_EQ(StoredLong("token179"), -1);
    EXPECT_TRUE(gCalls.empty());
}

// While the server is stopped a new port causes no calls. While it runs, it is stopped, started
// and then given its access list again, here with no strings. Setting row 206 to 0 afterwards only
// stops it.
TEST_F(PrefCommitTest, APortChangeRestartsARunningVIServerOnly) {
    Config().tcpPort = 4000;
    EXPECT_EQ(SetLong(207, 4001), mgNoErr);
    EXPECT_EQ(gCalls, std::vector<std::string>{});
    gTcpRunning = 1;
    Config().tcpServerEnabled = 1;
    EXPECT_EQ(SetLong(207, 4002), mgNoErr);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"tcp off", "tcp on", "tcp access 0"}));
    gCalls.clear();
    EXPECT_EQ(SetLong(206, 0), mgNoErr);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"tcp off"}));
}

TEST_F(PrefCommitTest, AnEmptyAccessListAtItsDefaultRemovesItsKeyAndClearsTheObject) {
    gContextConfigDefaults.tcpAccess = ListOf({});
    Config().tcpAccess = ListOf({"+a"});
    Config().tcpAccessList = DSNewHClr(4);
    m_config.SetStrList("token181", {"+a"});
    gTcpRunning = 1;
    RecordBytes entries;
    // Size 8 covers two words, a byte count of 0 and a string count of 0: an empty list, as
    // opposed to size 0, which means no value. The last word is the absent default.
    entries.Word(214).Word(8).Word(0).Word(0).Word(0);
    EXPECT_EQ(Read(ValuesRecord(entries, 1)), mgNoErr);
    EXPECT_EQ(StoredList("token181"), std::vector<std::string>{"<absent>"});
    EXPECT_EQ(Items(Config().tcpAccess), std::vector<std::string>{});
    // The server is running, so the access object is rebuilt from the empty list and not cleared.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"tcp access 0"}));
    // Stopped, the object is cleared.
    gTcpRunning = 0;
    gCalls.clear();
    entries = RecordBytes();
    // Size 11 is two 4-byte words plus the 3 bytes of one string: its length 2, then "+b".
    entries.Word(214).Word(11).Word(3).Word(1).Bytes({2, '+', 'b'}).Word(0);
    EXPECT_EQ(Read(ValuesRecord(entries, 1)), mgNoErr);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"tcp access cleared"}));
    EXPECT_EQ(Config().tcpAccessList, nullptr);
    EXPECT_EQ(StoredList("token181"), std::vector<std::string>{"+b"});
}

// The failed start does not reach the caller, who gets mgNoErr. It shows in the alert, in the
// setting going back to 0 and in the key not being stored. The second attempt therefore counts as
// a change from 0 to 1 again and starts the server.
TEST_F(PrefCommitTest, AWebServerThatDoesNotStartIsSwitchedOffAgain) {
    gWebStartResult = 60;
    EXPECT_EQ(SetLong(229, 1), mgNoErr);
    EXPECT_EQ(gZBConfigSettings.webServerEnabled, 0);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"web on", "alert 60"}));
    EXPECT_EQ(StoredLong("token208", kCfgBoolean), -1);
    gWebStartResult = mgNoErr;
    gCalls.clear();
    EXPECT_EQ(SetLong(229, 1), mgNoErr);
    EXPECT_EQ(gZBConfigSettings.webServerEnabled, 1);
    EXPECT_EQ(StoredLong("token208", kCfgBoolean), 1);
}

TEST_F(PrefCommitTest, AStoppedWebServerKeepsItsMachineListForALaterStart) {
    gZBConfigSettings.webServerAccess = ListOf({"+a"});
    RecordBytes entries;
    // Size 16 is two words plus 8 bytes, two strings of one length byte and three characters each.
    entries.Word(238).Word(16).Word(8).Word(2).Bytes({3, '+', 'b', 'c', 3, '-', 'd', 'e'}).Word(0);
    EXPECT_EQ(Read(ValuesRecord(entries, 1)), mgNoErr);
    // The list is handed over and stored although no start was asked for: neither "web on" nor
    // "web off" appears.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"web access 2"}));
    EXPECT_EQ(StoredList("token214"), (std::vector<std::string>{"+bc", "-de"}));
}

TEST_F(PrefCommitTest, AConfigurationFailureReachesTheAnswer) {
    Config().tcpPort = 4000;
    // Closing the configuration makes the commit's write fail. It is opened again before the error
    // is checked, so the teardown has a configuration to work with whatever the outcome.
    CfgUninit();
    MgErr const err = SetLong(207, 4001);
    char const* args[] = {"zbrt", "-pref", TestConfig::kPrefFile};
    ASSERT_EQ(CfgInit(3, const_cast<char**>(args)), mgNoErr);
    EXPECT_EQ(err, kCfgNoAccessErr);
}

// The last argument says whether the value is at its default. When true the key is removed, even
// though the value passed is the same 1 that was just written.
TEST_F(PrefCommitTest, SharedStepWritesOrRemoves) {
    int32_t const on = 1;
    EXPECT_EQ(CommitChangedValue(kCfgBoolean, PName("token1"), &on, false), mgNoErr);
    EXPECT_EQ(StoredLong("token1", kCfgBoolean), 1);
    EXPECT_EQ(CommitChangedValue(kCfgBoolean, PName("token1"), &on, true), mgNoErr);
    EXPECT_EQ(StoredLong("token1", kCfgBoolean), -1);
}

}  // namespace ZB_FILE_LOCAL
