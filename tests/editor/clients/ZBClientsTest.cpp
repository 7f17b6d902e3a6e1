// Engine clients: made on the caller's thread, initialised by a posted call
// on the user-interface thread, waited for, and the shared-library entries
// with their checks of clients, indices and records.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "editor/base/AppInfo.h"
#include "editor/events/MainEventProc.h"
#include "editor/ShellTestSupport.h"
#include "editor/clients/ZBClients.h"
#include "manager/config/ConfigAccess.h"
#include "manager/app/ZBCodeABI.h"
#include "support/TestThreads.h"

namespace ZB_FILE_LOCAL {

// Follows clients from InitZBClient through WaitZBClientReady to UninitZBClient, and calls the
// shared-library entries with clients and records they must refuse. Creation only queues the
// initialisation; the test thread plays the user-interface thread and runs queued calls with Pump.
// Destruction is queued too, so a test has to pump after UninitZBClient before the client is gone.
// The start-up error and the exiting flag are process-wide, and tests that touch them set them
// back.
class ZBClientsTest : public ShellFixture {
protected:
    void TearDown() override {
        gAppInitializeErr.store(mgNoErr);
        ShellFixture::TearDown();
    }
    // Passes of the loop until done holds.
    bool PumpUntil(std::function<bool()> const& done) {
        // Pumps between checks of done and gives up after 20 seconds, so a waiter that is never
        // released fails the test instead of hanging it.
        return WaitFor(done, std::chrono::seconds(20), [] { Pump(); }, std::chrono::microseconds(200));
    }
    // The client's destruction, posted by UninitZBClient, run.
    void Uninit(CZBClient* client) {
        // A longer queue after the call shows that the destruction was posted and not done at
        // once. After the pumping the pointer must not be used again.
        int32_t const before = Queued();
        EXPECT_EQ(UninitZBClient(client), mgNoErr);
        EXPECT_GT(Queued(), before);
        Pump(3);
    }
};

TEST_F(ZBClientsTest, AnUnknownKindMakesNoClient) {
    // Any non-null address serves as a mark here: it shows that a refused call leaves the caller's
    // pointer alone and does not set it to null.
    CZBClient* client = reinterpret_cast<CZBClient*>(this);
    EXPECT_EQ(InitZBClient(&client, 3, 0), 2);
    EXPECT_EQ(client, reinterpret_cast<CZBClient*>(this));
    EXPECT_EQ(InitZBClient(nullptr, 2, 0), 2);
    EXPECT_EQ(WaitZBClientReady(nullptr), 1018);
}

TEST_F(ZBClientsTest, TheKindsAndTheirPostingTypes) {
    struct Case {
        int32_t kind;
        int32_t loopPostType;
    };
    for (Case const c : {Case{2, 0}, Case{4, 0}, Case{1, 1}}) {
        CZBClient* client = nullptr;
        ASSERT_EQ(InitZBClient(&client, c.kind, 0), mgNoErr);
        EXPECT_EQ(client->m_kind, c.kind);
        EXPECT_EQ(client->LoopPostType(), c.loopPostType);
        EXPECT_EQ(client->ShouldPumpOSMsgs(), 1);
        Uninit(client);
    }
}

TEST_F(ZBClientsTest, TwoHostThreadsBothPassOnceTheUserInterfaceThreadRanTheInitialisation) {
    CZBClient* client = nullptr;
    ASSERT_EQ(InitZBClient(&client, 2, 77), mgNoErr);
    EXPECT_EQ(client->m_user, 77);
    // Nothing has pumped the loop yet, so the posted initialisation cannot have run.
    EXPECT_EQ(client->m_ready.load(), 0) << "the initialisation waits for the user-interface thread";
    std::atomic<int> passed{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 2; ++i)
        waiters.emplace_back([&] {
            if (WaitZBClientReady(client) == mgNoErr)
                ++passed;
        });
    // An EXPECT, so that the joins below are reached even on a timeout; destroying a std::thread
    // that is still joinable ends the process.
    EXPECT_TRUE(PumpUntil([&] { return passed.load() == 2; }));
    for (std::thread& t : waiters)
        t.join();
    EXPECT_EQ(WaitZBClientReady(client), mgNoErr) << "a later waiter passes at once";
    // Zeroed first, so that the 1 found afterwards comes from this client's end.
    gZBClientExiting.store(0);
    Uninit(client);
    EXPECT_EQ(gZBClientExiting.load(), 1);
    gZBClientExiting.store(0);
}

TEST_F(ZBClientsTest, AFailedStartUpIsEveryWaitersError) {
    CZBClient* client = nullptr;
    ASSERT_EQ(InitZBClient(&client, 2, 0), mgNoErr);
    // Set while the initialisation is still queued; the wait returns this error and also stores it
    // in the client.
    gAppInitializeErr.store(7);
    EXPECT_EQ(WaitZBClientReady(client), 7);
    EXPECT_EQ(client->m_error.load(), 7);
    gAppInitializeErr.store(mgNoErr);
    // The initialisation was still queued: it is taken out, nothing waits,
    // and the client is still destroyed.
    gZBClientExiting.store(0);
    // Called directly because the Uninit helper expects the queue to grow, and here the pending
    // initialisation leaves it as the destruction is handled. The exiting flag stays 0 for a
    // client that was never initialised.
    EXPECT_EQ(UninitZBClient(client), mgNoErr);
    EXPECT_EQ(gZBClientExiting.load(), 0);
    Pump(3);
    EXPECT_EQ(Queued(), 0);
}

TEST_F(ZBClientsTest, TheVersionCompatibilityTable) {
    struct Case {
        uint32_t version;
        int32_t compatible;
    };
    // Read against 0x08208002, a difference in the fourth hex digit or in the last two is
    // accepted, as in 0x08218005 and 0x08208010. A difference in the leading two, the third or the
    // fifth digit is refused.
    for (Case const c : {Case{0x08208002, 1}, Case{0x08218005, 1}, Case{0x08208010, 1}, Case{0x08308002, 0},
                         Case{0x08204002, 0}, Case{0x07208002, 0}, Case{0x12208002, 0}, Case{0x08200002, 0}}) {
        // Starts at 1 so that a written 0 can be told from an untouched variable. The engine
        // version is given even when the answer is incompatible, but only once the application is
        // initialised.
        uint32_t engine = 1;
        EXPECT_EQ(_CompatibleWithZembrolVersion(c.version, &engine), c.compatible) << std::hex << c.version;
        EXPECT_EQ(engine, gAppInitialized.load() ? 0x08208002u : 0u);
    }
    EXPECT_EQ(_CompatibleWithZembrolVersion(0x08208002, nullptr), 1);
}

TEST_F(ZBClientsTest, TheSharedLibraryEntriesRefuseOtherClientsIndicesAndRecords) {
    CZBClient* gen = nullptr;
    ASSERT_EQ(InitZBClient(&gen, 2, 0), mgNoErr);
    // The made-up pointers are there to be seen cleared: a refused reservation nulls the three
    // fields and sets the slot from 9 to -1. The client is of kind 2, which these entries do not
    // accept.
    EPDSRecord record{reinterpret_cast<void*>(1), reinterpret_cast<void*>(2), reinterpret_cast<void*>(3)};
    int32_t slot = 9;
    EXPECT_EQ(ReserveEPDS(0, gen, &record, &slot), 1018);
    EXPECT_EQ(record.params, nullptr);
    EXPECT_EQ(record.frontPanel, nullptr);
    EXPECT_EQ(record.dataSpace, nullptr);
    EXPECT_EQ(slot, -1);
    EXPECT_EQ(ReleaseEPDS(0, gen, &record, 0), 1018);
    EXPECT_EQ(CallVIFromDll(0, gen, &record), 1018);
    char text[32] = "untouched";
    EXPECT_EQ(WaitZBDLLReady(gen, text, sizeof text), 1018);
    EXPECT_STREQ(text, "Invalid client");
    EXPECT_EQ(WaitZBDLLReady(nullptr, text, 0), 1018);
    EXPECT_EQ(CopyDefForZBDLL(nullptr, 0, 0, 0, 0), 1018);
    EXPECT_EQ(InitUIThreadClient(), mgNoErr);
    Uninit(gen);
}

// Shared-library clients whose user record or data-space record is wrong.
using DLLClientTest = ZBClientsTest;

TEST_F(DLLClientTest, WithoutTheLibraryStringTheClientFailsWith1018) {
    char const* const noLibrary[] = {"a.vi", nullptr};
    // The second string can be absent in three ways: a count of 0, a null second entry, or no
    // array at all.
    for (DLLClientRecord const& user : {DLLClientRecord{0, noLibrary, 1}, DLLClientRecord{2, noLibrary, 1},
                                        DLLClientRecord{2, nullptr, 1}}) {
        CZBClient* client = nullptr;
        ASSERT_EQ(InitZBClient(&client, 1, reinterpret_cast<intptr_t>(&user)), mgNoErr);
        EXPECT_EQ(WaitZBClientReady(client), 1018);
        char text[8] = "x";
        EXPECT_EQ(WaitZBDLLReady(client, text, sizeof text), 1018);
        EXPECT_STREQ(text, "") << "no name came with the failure";
        EPDSRecord record{reinterpret_cast<void*>(1), nullptr, nullptr};
        int32_t slot = 3;
        EXPECT_EQ(ReserveEPDS(0, client, &record, &slot), 1018) << "a failed client";
        EXPECT_EQ(record.params, nullptr);
        EXPECT_EQ(slot, -1);
        // The client was given the address of user, so it is ended within the same pass of the
        // loop.
        Uninit(client);
    }
}

TEST_F(DLLClientTest, TheClientHoldsAReferenceOfItsOwnToTheLibrarysConfiguration) {
    // Without a process the library's context cannot open: the client alone
    // holds the configuration, and its destruction lets it go.
    char const* const strings[] = {"a.vi", "/c/missing/lib.so"};
    DLLClientRecord const user{2, strings, 1};
    CZBClient* client = nullptr;
    ASSERT_EQ(InitZBClient(&client, 1, reinterpret_cast<intptr_t>(&user)), mgNoErr);
    EXPECT_NE(WaitZBClientReady(client), mgNoErr);
    CDLLClient const* const dll = static_cast<CDLLClient*>(client);
    EXPECT_EQ(dll->m_context, nullptr);
    ASSERT_NE(dll->m_cfg, nullptr);
    // A count of 1 with no context open means that the reference is the client's own.
    EXPECT_EQ(dll->m_cfg->RefCount(), 1);
    Uninit(client);
}

TEST_F(DLLClientTest, AConnectorThatNoPanelObjectHasCopiesNothing) {
    // A header without front-panel data objects.
    DSHeader header{};
    header.verifier = 0;
    EPDSRecord record{nullptr, nullptr, &header};
    // The result is 1, unlike the 1018 that a null record gives.
    EXPECT_EQ(CopyDefForZBDLL(&record, 3, 0, 0, 0), 1);
}

}  // namespace ZB_FILE_LOCAL
