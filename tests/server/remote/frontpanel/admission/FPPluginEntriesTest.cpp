// The plug-in host's entry points: the version words, the thread-event
// service and the remote-panel error text, which is one and the same for
// every code and never longer than a Pascal string.
#include "server/remote/frontpanel/admission/FPPluginEntries.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "context/dirchain/ShellServices.h"
#include "manager/resfile/ResourceManager.h"
#include "support/HookSlotsRestored.h"
#include "support/ProcessZone.h"
#include "support/RsrcTestSupport.h"

namespace ZB_FILE_LOCAL {

// The resource file that holds the error texts, or null when a test opened none. It is a global
// because the appResFile hook below is a lambda without captures.
RsrcFile_t* gFile = nullptr;

// Covers each combination of null and real pointers. A word whose pointer was withheld keeps its
// 0, and leaving out one pointer must not stop the other word from being written.
TEST(FPPluginEntriesTest, VersionWordsSkipNullPointers) {
    struct Row {
        bool current;
        bool oldest;
    } const rows[] = {{true, true}, {false, true}, {true, false}, {false, false}};
    for (Row const& r : rows) {
        uint32_t current = 0;
        uint32_t oldest = 0;
        GetPluginCompatVers(r.current ? &current : nullptr, r.oldest ? &oldest : nullptr);
        EXPECT_EQ(current, r.current ? 0x08208002u : 0u);
        EXPECT_EQ(oldest, r.oldest ? 0x08008001u : 0u);
    }
}

TEST(FPPluginEntriesTest, ThreadEventsAreMadeSignalledWaitedOnAndDestroyed) {
    // The status starts at -1 so that the success checked below must have been written by the
    // create call.
    NPThreadRec rec{nullptr, -1};
    NPThreadFunc(&rec, kNPThreadCreate);
    ASSERT_EQ(rec.status, mgNoErr);
    ASSERT_NE(rec.event, nullptr);
    // Signalled before the wait because both run on this one thread; the other way round, the wait
    // would have nothing to end it.
    NPThreadFunc(&rec, kNPThreadSignal);
    NPThreadFunc(&rec, kNPThreadWait);
    NPThreadFunc(&rec, kNPThreadDestroy);
    EXPECT_EQ(rec.event, nullptr);
    NPThreadFunc(nullptr, kNPThreadCreate);
}

TEST(FPPluginEntriesTest, AnUnknownOperationOnlySetsTheStatus) {
    // Any address that is not null will do, since it is only compared and never used as an event.
    ThEvent const untouched = reinterpret_cast<ThEvent>(&gFile);
    NPThreadRec rec{untouched, 0};
    NPThreadFunc(&rec, 7);
    EXPECT_EQ(rec.status, 1);
    EXPECT_EQ(rec.event, untouched);
}

TEST(FPPluginEntriesTest, StubsAnswerAsTheTargetDoes) {
    EXPECT_EQ(PostCreateNewPluginClient(), mgNotSupported);
    EXPECT_EQ(FPPClientVIClosed(nullptr), mgNoErr);
    EXPECT_EQ(FPPUnsupportedRemoteMethod(), 1043);
}

// Points the application's resource file hook at gFile, so each test decides through OpenTexts
// whether the texts exist. The services table is saved whole first and put back in TearDown.
class FPRemotePanelErrorTextTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(EnsureProcessZone(), mgNoErr);
        ASSERT_EQ(InitResourceManager(), mgNoErr);
        m_shell = GetShellServices();
        GetShellServices().appResFile = [] { return gFile; };
    }
    void TearDown() override {
        if (gFile)
            RCloseFile(gFile);
        // Cleared so that the next test starts without texts instead of with a closed file.
        gFile = nullptr;
        GetShellServices() = m_shell;
    }
    // Builds a resource file in memory whose only resource is the string list that the entry
    // reads.
    static void OpenTexts(std::vector<std::string> const& items) {
        ImageSpec spec;
        spec.res = {StringListRes(kRemotePanelErrorList, items)};
        ASSERT_EQ(ROpenFileRefnum(nullptr, 1, &gFile, nullptr, nullptr, HandleOf(spec.Build().bytes)), mgNoErr);
    }
    // What the entry writes for the code into a buffer of the documented
    // size, and whether it wrote past it.
    static std::string Text(int32_t code, bool* overran) {
        // Sixteen guard bytes follow the documented size, and any of them that is no longer x
        // means an overrun. The fill also means that the string returned below ends only where the
        // entry wrote a terminator.
        std::vector<char> buffer(kRemotePanelErrorBufferBytes + 16, 'x');
        NPGetRemotePanelErrorString(code, buffer.data());
        *overran = false;
        for (size_t i = kRemotePanelErrorBufferBytes; i < buffer.size(); ++i)
            *overran = *overran || buffer[i] != 'x';
        return std::string(buffer.data());
    }

    HookSlotsRestored const m_hooks;
    ShellServices m_shell;
};

// The code does not choose the text: zero, positive and negative codes all get the first item, and
// the second item is there to expose a lookup by code.
TEST_F(FPRemotePanelErrorTextTest, EveryCodeGetsTheFirstTextOfTheList) {
    OpenTexts({"The remote panel is not available.", "second"});
    for (int32_t code : {0, 1, 1341, -8}) {
        bool overran = true;
        EXPECT_EQ(Text(code, &overran), "The remote panel is not available.") << code;
        EXPECT_FALSE(overran);
    }
}

// 255 characters are the most a length byte can count. They must arrive whole, with the terminator
// as byte 256 still inside the buffer.
TEST_F(FPRemotePanelErrorTextTest, TheCopyStopsAtAPascalString) {
    OpenTexts({std::string(255, 'e')});
    bool overran = true;
    EXPECT_EQ(Text(1, &overran), std::string(255, 'e'));
    EXPECT_FALSE(overran);
}

// OpenTexts is not called, so the hook returns null. The entry must still write a terminator, or
// the x fill would come back as text. A null buffer is accepted too.
TEST_F(FPRemotePanelErrorTextTest, WithoutTheTextsTheBufferIsEmpty) {
    bool overran = true;
    EXPECT_EQ(Text(1, &overran), "");
    EXPECT_FALSE(overran);
    NPGetRemotePanelErrorString(1, nullptr);
}

}  // namespace ZB_FILE_LOCAL
