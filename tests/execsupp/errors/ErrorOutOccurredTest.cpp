// Automatic error handling: which errors reach the main event procedure, and
// the five words of the message they go with.
#include "execsupp/errors/ErrorOutOccurred.h"

#include <gtest/gtest.h>

#include <string>

#include "editor/base/MainEventServices.h"
#include "editor/events/InternalMessages.h"
#include "execsupp/errors/ErrorTestSupport.h"
#include "manager/config/ZBConfigSettings.h"
#include "support/LStrTestSupport.h"

namespace ZB_FILE_LOCAL {

// A call chain, the VI's flags and the configuration are set up, ErrorOutOccurred is called, and
// the main event queue shows whether a message was posted and what its words hold. This flag is
// the answer of a hook that stands in for the remote panel check. The hook, the configuration and
// the event queue are shared by the process, so the fixture puts them back after each test.
// Whoever takes a message from the queue must also dispose the text in its fifth word.
bool gObserved = false;

class ErrorOutTest : public ErrorsFixture {
protected:
    void SetUp() override {
        ErrorsFixture::SetUp();
        m_saved = gZBConfigSettings;
        m_savedObserver = GetMainEventServices().viHasRemotePanelObserver;
        // The hook is a plain function pointer, which a lambda can become only without captures.
        // That is why its answer lives in a global.
        GetMainEventServices().viHasRemotePanelObserver = [](VirtualInstrument*) { return gObserved; };
    }
    void TearDown() override {
        GetMainEventServices().viHasRemotePanelObserver = m_savedObserver;
        gZBConfigSettings.token399 = m_saved.token399;
        gZBConfigSettings.defaultErrorHandlerPath = m_saved.defaultErrorHandlerPath;
        gObserved = false;
        WEvent e{};
        // Empties the queue, so a message left by a failed test can't be taken for the next
        // test's, and disposes the text that such a message carries.
        while (WGetNextEvent(&e))
            if (MsgNumber(e) == kMsgErrorOut)
                DSDisposeHandle(reinterpret_cast<UHandle>(MsgArg(e, 5)));
        ErrorsFixture::TearDown();
    }
    zbConfigRec m_saved;
    bool (*m_savedObserver)(VirtualInstrument*) = nullptr;
};

struct Case {
    char const* name;
    bool token399;
    bool handlerPath;
    int16_t topType;
    bool observer;
    uint32_t flags;   // the VI's first flag word
    uint32_t flags2;  // its second
    MgErr result;
};

constexpr uint32_t kOn = VirtualInstrument::kAutoErrorHandling;
// A bit of the first flag word that overrules kOn in the second.
constexpr uint32_t kOff = 0x20000;

TEST_F(ErrorOutTest, DecisionTable) {
    // The first row is the case that works, and each refused row changes one thing in it. A
    // default handler path lifts the refusal for a proxy caller and for a remote panel.
    Case const cases[] = {
        {"handled", true, false, 2, false, 0, kOn, mgNoErr},
        {"configuration off", false, false, 2, false, 0, kOn, mgArgErr},
        {"proxy caller at the top", true, false, VirtualInstrument::kPxCallerVI, false, 0, kOn, mgArgErr},
        {"proxy caller, default handler", true, true, VirtualInstrument::kPxCallerVI, false, 0, kOn, mgNoErr},
        {"controlling remote panel", true, false, 2, true, 0, kOn, mgArgErr},
        {"remote panel, default handler", true, true, 2, true, 0, kOn, mgNoErr},
        {"not enabled", true, false, 2, false, 0, 0, mgArgErr},
        {"enabled but switched off", true, false, 2, false, kOff, kOn, mgArgErr},
    };
    Path_t** const somePath = reinterpret_cast<Path_t**>(&m_saved);  // only tested for null
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        CallChainOf chain({"Sub.vi", "Top.vi"});
        // The type goes on VI(1) and the flags on VI(), so the two conditions are tested on
        // different VIs of the chain.
        chain.VI(1)->SetVIType(c.topType);
        chain.VI()->SetVIFlags(c.flags);
        chain.VI()->SetVIFlags2(c.flags2);
        gZBConfigSettings.token399 = c.token399;
        gZBConfigSettings.defaultErrorHandlerPath = c.handlerPath ? somePath : nullptr;
        gObserved = c.observer;
        ErrorRunningElement running(chain.DS());
        // The cluster's 77 differs from the argument 5 below, so the message shows which of the
        // two was sent.
        ErrorIOClust cluster{1, 77, nullptr};
        EXPECT_EQ(ErrorOutOccurred(chain.DS(), running.Element(), &cluster, 5, kOpenFileList, 99), c.result);
        WEvent e{};
        bool const posted = WGetNextEvent(&e);
        // A refusal must leave the queue empty as well as return an error.
        EXPECT_EQ(posted, c.result == mgNoErr);
        if (!posted)
            continue;
        EXPECT_EQ(MsgNumber(e), kMsgErrorOut);
        EXPECT_EQ(MsgArg(e, 1), 77);  // the cluster's code: its status is set
        EXPECT_EQ(MsgArg(e, 2), reinterpret_cast<intptr_t>(running.Element()));
        EXPECT_EQ(MsgArg(e, 3), reinterpret_cast<intptr_t>(&cluster));
        EXPECT_EQ(MsgArg(e, 4), 99);
        auto const text = reinterpret_cast<LStrHandle>(MsgArg(e, 5));
        // The list number passed to the call has become readable text by the time the message is
        // posted.
        EXPECT_EQ(LStrText(text), "Open File");
        DSDisposeHandle(reinterpret_cast<UHandle>(text));
    }
}

TEST_F(ErrorOutTest, TheCodeArgumentWithoutAnErrorAndNoTextWithoutAList) {
    CallChainOf chain({"Main.vi"});
    chain.VI()->SetVIFlags2(kOn);
    gZBConfigSettings.token399 = 1;
    ErrorRunningElement running(chain.DS());
    // Status 0 means no error, so the cluster's 77 is passed over and the argument 5 is sent. List
    // number 0 gives a null text, so there is nothing to dispose.
    ErrorIOClust warning{0, 77, nullptr};
    ASSERT_EQ(ErrorOutOccurred(chain.DS(), running.Element(), &warning, 5, 0, 0), mgNoErr);
    WEvent e{};
    ASSERT_TRUE(WGetNextEvent(&e));
    EXPECT_EQ(MsgArg(e, 1), 5);
    EXPECT_EQ(MsgArg(e, 5), 0);
}

}  // namespace ZB_FILE_LOCAL
