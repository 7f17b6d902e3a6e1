// The protocol session over the fake protocol library, and the user-session
// manager's registry of providers.
#include <gtest/gtest.h>

#include <array>

#include "SharewireTestSupport.h"
#include "execsupp/sharewire/SharewireBaseClass.h"
#include "execsupp/sharewire/TavroSession.h"
#include "execsupp/sharewire/UserSessionManager.h"
#include "support/CapturedReports.h"

namespace ZB_FILE_LOCAL {

// Checks the shared protocol session and the registry that maps names to session providers. The
// protocol tests place a fake library, let the first request start the protocol, and then read the
// fake's counters and reference counts through symbols looked up in it. A second fixture leaves
// that library out, so the same calls must end in a null session. The registry tests use providers
// that return distinct codes, which show who answered a name. Both the session and the registry
// are process-wide, so the fixtures shut them down after each test.
enum { kStartups, kCleanups, kSessions, kStarts };

class TavroSessionTest : public SharewireTest {
protected:
    // The base fixture comes first because it sets up the host root and the application interface
    // that placing a file relies on. The handle loaded here is what the helpers below search for
    // the fake's symbols.
    void SetUp() override {
        SharewireTest::SetUp();
        m_tavro = VxLoadLibraryFromPath(Place(ZB_FAKE_TAVRO, kTavroLibraryName).c_str(), 0);
        ASSERT_NE(nullptr, m_tavro);
    }
    // The session is given up while the test's own handle still keeps the library loaded. The call
    // must also be harmless when a test has already shut the session down itself, as the first one
    // does.
    void TearDown() override {
        TavroSessionUninit();
        VxFreeLibrary(m_tavro, 0);
        SharewireTest::TearDown();
    }
    // The fake fills four integers in the order of the enumerators above, so the array size and
    // the enum must change together.
    std::array<int32_t, 4> Counts() const {
        std::array<int32_t, 4> out{};
        char* fn = nullptr;
        EXPECT_EQ(OK, moduleSymFind(m_tavro, "FakeTavroCounts", &fn));
        reinterpret_cast<void (*)(int32_t*)>(fn)(out.data());
        return out;
    }
    uint32_t Refs(ITavroSession* session) const {
        char* fn = nullptr;
        EXPECT_EQ(OK, moduleSymFind(m_tavro, "FakeTavroRefs", &fn));
        return reinterpret_cast<uint32_t (*)(ITavroSession*)>(fn)(session);
    }

    MODULE_ID m_tavro = nullptr;
};

TEST_F(TavroSessionTest, TheProtocolStartsOnceAndEachCallAddsAReference) {
    ASSERT_EQ(TavroSessionInit(), mgNoErr);
    // The baseline is read after the init step, so the single start-up counted below belongs to
    // the first request for a session and not to init.
    std::array<int32_t, 4> before = Counts();
    ITavroSession* first = GetTavroSession();
    ITavroSession* second = GetTavroSession();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    std::array<int32_t, 4> after = Counts();
    EXPECT_EQ(after[kStartups] - before[kStartups], 1);
    EXPECT_EQ(after[kStarts] - before[kStarts], 1);
    EXPECT_EQ(after[kSessions] - before[kSessions], 1);
    // The module's own and the two callers'.
    EXPECT_EQ(Refs(first), 3u);
    // Both callers let go first, taking the count from 3 to 1. The shutdown then drops the last
    // reference, which is why the session count returns to its baseline.
    first->Release();
    second->Release();
    TavroSessionUninit();
    after = Counts();
    EXPECT_EQ(after[kCleanups] - before[kCleanups], 1);
    EXPECT_EQ(after[kSessions], before[kSessions]);
}

TEST_F(TavroSessionTest, TheLibraryAsksTheConnectionForTheSession) {
    ASSERT_EQ(TavroSessionInit(), mgNoErr);
    auto* object = new SharewireBaseClass;
    StringQLStr name("tavro");
    ISWUnknown* session = nullptr;
    EXPECT_EQ(object->GetUserSession(&name, nullptr, &session), S_OK);
    ASSERT_NE(session, nullptr);
    // One reference is the module's own and one was added for this caller, who has to release it.
    EXPECT_EQ(Refs(static_cast<ITavroSession*>(session)), 2u);
    session->Release();
    object->Release();
}

// Places no protocol library, so a lookup in the resource folder finds none. Shutdown still has to
// run, because the test goes through the init step.
class NoTavroTest : public SharewireTest {
protected:
    void TearDown() override {
        TavroSessionUninit();
        SharewireTest::TearDown();
    }
};

TEST_F(NoTavroTest, WithoutTheProtocolLibraryThereIsNoSession) {
    // A missing library is no start-up error; it shows only later, as a null session.
    EXPECT_EQ(TavroSessionInit(), mgNoErr);
    EXPECT_EQ(GetTavroSession(), nullptr);
    // Before the start-up step too.
    TavroSessionUninit();
    EXPECT_EQ(GetTavroSession(), nullptr);
}

class UserSessionManagerTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(EnsureProcessZone(), mgNoErr);
        ASSERT_EQ(UserSessionManagerInit(), mgNoErr);
        m_mgr = GetUserSessionManager();
        ASSERT_NE(m_mgr, nullptr);
    }
    // Drops the registry, so names registered by one test cannot be found by the next.
    void TearDown() override { UserSessionManagerUninit(); }

    // The positive code passes through the manager unchanged and tells which provider ran. No
    // session is handed out, so callers have nothing to release.
    static HRESULT ProviderA(IQLStr const*, ISWUnknown** out) {
        *out = nullptr;
        return 101;
    }
    static HRESULT ProviderB(IQLStr const*, ISWUnknown** out) {
        *out = nullptr;
        return 202;
    }
    HRESULT Session(char const* name) {
        StringQLStr text(name);
        ISWUnknown* out = nullptr;
        return m_mgr->GetUserSession(&text, nullptr, &out);
    }
    HRESULT Register(char const* name, SWSessionProvider provider) {
        StringQLStr text(name);
        return m_mgr->RegisterSessionProvider(&text, provider);
    }
    HRESULT Unregister(char const* name) {
        StringQLStr text(name);
        return m_mgr->UnregisterSessionProvider(&text);
    }

    ZBUserSessionManager* m_mgr = nullptr;
};

TEST_F(UserSessionManagerTest, ANameInOtherCaseReplacesItsProvider) {
    EXPECT_EQ(Register("Tavro", ProviderA), S_OK);
    EXPECT_EQ(Session("tavro"), 101);
    EXPECT_EQ(Register("TAVRO", ProviderB), S_OK);
    // Still one slot: the second registration overwrote the provider of the first, and a lookup in
    // a third spelling gets 202 instead of 101.
    EXPECT_EQ(m_mgr->SlotCount(), 1);
    EXPECT_EQ(Session("Tavro"), 202);
    // Same letters, other length: another name.
    EXPECT_EQ(Session("Tavr"), E_FAIL);
    EXPECT_EQ(Session("Tavros"), E_FAIL);
}

TEST_F(UserSessionManagerTest, AFreedSlotIsReused) {
    EXPECT_EQ(Register("one", ProviderA), S_OK);
    EXPECT_EQ(Register("two", ProviderB), S_OK);
    EXPECT_EQ(m_mgr->SlotCount(), 2);
    EXPECT_EQ(Unregister("ONE"), S_OK);
    EXPECT_EQ(Session("one"), E_FAIL);
    // The name is already gone, and an unknown name gives E_FAIL, unlike the invalid-argument code
    // for a null or empty one.
    EXPECT_EQ(Unregister("one"), E_FAIL);
    EXPECT_EQ(Register("three", ProviderB), S_OK);
    // Three names were registered in turn, yet the count stays at 2 because "three" took the place
    // that "one" left. The neighbour "two" must keep its provider.
    EXPECT_EQ(m_mgr->SlotCount(), 2);
    EXPECT_EQ(Session("three"), 202);
    EXPECT_EQ(Session("two"), 202);
}

TEST_F(UserSessionManagerTest, BadArgumentsChangeNothing) {
    StringQLStr name("x");
    ISWUnknown* out = nullptr;
    EXPECT_EQ(m_mgr->GetUserSession(nullptr, nullptr, &out), kSWInvalidArg);
    EXPECT_EQ(m_mgr->GetUserSession(&name, nullptr, nullptr), kSWInvalidArg);
    EXPECT_EQ(m_mgr->RegisterSessionProvider(nullptr, ProviderA), kSWInvalidArg);
    EXPECT_EQ(Register("", ProviderA), kSWInvalidArg);
    EXPECT_EQ(Register("x", nullptr), kSWInvalidArg);
    EXPECT_EQ(m_mgr->UnregisterSessionProvider(nullptr), kSWInvalidArg);
    EXPECT_EQ(Unregister(""), kSWInvalidArg);
    EXPECT_EQ(m_mgr->SlotCount(), 0);
    // Starts as a non-null pointer, so the check below proves that a refused query clears the
    // output.
    void* any = &any;
    EXPECT_EQ(m_mgr->QueryInterface(kSWIdentityIID, &any), E_FAIL);
    EXPECT_EQ(any, nullptr);
    // The one object lives until shutdown: the count stays.
    EXPECT_EQ(m_mgr->AddRef(), 1u);
    EXPECT_EQ(m_mgr->Release(), 1u);
}

TEST(UserSessionManagerLifeTest, BeforeStartUpThereIsNone) {
    ASSERT_EQ(EnsureProcessZone(), mgNoErr);
    // Has to exist before the call that reports, or the message would not be captured.
    CapturedReports reports;
    EXPECT_EQ(GetUserSessionManager(), nullptr);
    EXPECT_TRUE(reports.contains("UserSessionManager not initialized."));
    ASSERT_EQ(UserSessionManagerInit(), mgNoErr);
    ZBUserSessionManager* first = GetUserSessionManager();
    // A second start-up keeps the registry.
    ASSERT_EQ(UserSessionManagerInit(), mgNoErr);
    EXPECT_EQ(GetUserSessionManager(), first);
    UserSessionManagerUninit();
    EXPECT_EQ(GetUserSessionManager(), nullptr);
}

}  // namespace ZB_FILE_LOCAL
