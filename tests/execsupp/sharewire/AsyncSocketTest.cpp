// The asynchronous socket that the data-connection library borrows, against
// a server on loopback written with the socket layer: connect, data, the
// peer's close, reads of more than is buffered, writes that time out, the
// refused destination and the demonstration endpoint; and the thread
// provider's named thread and its wake-up.
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "editor/AppInternals.h"
#include "editor/appres/ZBClassInstance.h"
#include "exec/sched/ExecPosting.h"
#include "execsupp/sharewire/AsyncSocket.h"
#include "execsupp/sharewire/AsyncThreadProvider.h"
#include "execsupp/sharewire/SharewireResults.h"
#include "execsupp/sharewire/SharewireServices.h"
#include "support/HookSlotsRestored.h"
#include "support/SocketTestSupport.h"
#include "execsupp/testlib/FakeCom.h"

namespace ZB_FILE_LOCAL {

// The text is copied by its stored length, so it needs no terminating zero.
std::string TextOf(IQLStr const& s) {
    return std::string(s.GetReadPtr(), static_cast<std::size_t>(s.GetSize()));
}

// Expected layer errors go through the same conversion as the socket's results, so the tests
// compare HRESULTs without spelling out their numbers.
HRESULT HR(MgErr err) {
    return SWResult::MgErrToHResult(err);
}

// The library's callback: every completion in order; a data arrival may run
// a step of the test (as the library reads from inside it).
class RecordingCallback final : public IQLAsyncSocketCallback {
public:
    // The slot is the number a completion is filed under: 3 for connected, 5 for data, 6 for a
    // finished write, 7 for closed. Count and Last select by it.
    struct Call {
        int slot;
        HRESULT result;
    };
    HRESULT QueryInterface(GUID const&, void**) override { return E_FAIL; }
    uint32_t AddRef() override { return ++m_refs; }
    // Only counts down and deletes nothing, because the tests keep the callback on the stack. The
    // count starts at 1 for the test itself, so Refs() == 1 means that every reference taken by
    // the socket was given back.
    uint32_t Release() override { return --m_refs; }
    HRESULT OnConnected(HRESULT r) override { return Record(3, r); }
    HRESULT Reserved4() override { return E_NOTIMPL; }
    HRESULT OnDataArrived(HRESULT r) override {
        // Recorded before the step runs, so a step already finds its own arrival counted. Record
        // has let go of the mutex by then, so the step may call Count or Last, or cause further
        // completions, without a deadlock.
        Record(5, r);
        if (onData)
            onData();
        return S_OK;
    }
    HRESULT OnWriteDone(HRESULT r) override { return Record(6, r); }
    HRESULT OnClosed(HRESULT r) override { return Record(7, r); }

    // Hands out a copy made under the lock, so callers can walk it while new completions are being
    // recorded.
    std::vector<Call> Calls() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_calls;
    }
    int Count(int slot) {
        int n = 0;
        for (Call const& c : Calls())
            n += c.slot == slot;
        return n;
    }
    HRESULT Last(int slot) {
        // The value 1 means that no such call has come. It is neither S_OK nor negative, so checks
        // for success and checks for failure both fail when the completion is missing. With
        // several calls the latest wins.
        HRESULT r = 1;
        for (Call const& c : Calls())
            if (c.slot == slot)
                r = c.result;
        return r;
    }
    int32_t Refs() const { return m_refs.load(); }

    // Read without the lock, so a test sets it before the server sends the bytes that trigger it.
    // Left empty, arrivals are only recorded.
    std::function<void()> onData;

private:
    HRESULT Record(int slot, HRESULT r) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.push_back({slot, r});
        return r;
    }
    std::mutex m_mutex;
    std::vector<Call> m_calls;
    std::atomic<int32_t> m_refs{1};
};

// Connects a socket under test to a server end on loopback. Posted procedures are held in a queue
// by Capture and run on the test's own thread, either by Pump or by TearDown, so a test that waits
// for a completion has to wait with Pump.
class AsyncSocketTest : public SocketTest {
protected:
    void SetUp() override {
        SocketTest::SetUp();
        // A failure here ends SetUp and keeps the test body from running, since it is a fatal
        // assertion.
        ASSERT_EQ(gZBAS_CJ.Create(static_cast<int32_t>(sizeof(void*))), mgNoErr);
        gExecPostUserProc.store(Capture);
    }
    // As a member it is constructed before SetUp replaces the posting procedure and destroyed
    // after TearDown.
    HookSlotsRestored m_hooks;
    void TearDown() override {
        // The queue is static and outlives the fixture. Procedures left over from this test run
        // here, while the array and the socket layer still exist, and not in the middle of the
        // next test.
        RunPosted();
        gZBAS_CJ.Dispose();
        SocketTest::TearDown();
    }

    // Procedures posted to the user-interface thread run when the test pumps.
    static MgErr Capture(WPostedProc proc, int32_t, int32_t, intptr_t a0, intptr_t a1, intptr_t a2, intptr_t a3,
                         int32_t, WPostedProc) {
        std::lock_guard<std::mutex> lock(Posted().mutex);
        // The four arguments are copied into the closure, because the call runs long after this
        // function returns. The levels and the second procedure are not kept.
        Posted().calls.push_back([=] { proc(a0, a1, a2, a3); });
        return mgNoErr;
    }
    struct PostedQueue {
        std::mutex mutex;
        std::vector<std::function<void()>> calls;
    };
    // Capture is installed as a plain function pointer and has no fixture to refer to, so the
    // queue is reached through a static.
    static PostedQueue& Posted() {
        static PostedQueue queue;
        return queue;
    }
    static void RunPosted() {
        std::vector<std::function<void()>> calls;
        {
            std::lock_guard<std::mutex> lock(Posted().mutex);
            // Taken out under the lock but called outside it, so that a procedure may post again
            // without locking itself out. What it posts waits for the next round.
            calls.swap(Posted().calls);
        }
        for (auto const& c : calls)
            c();
    }
    // Each round handles the occurrences of the current group, then the posted procedures. With a
    // condition that is never true it serves as a pause of ms milliseconds in which events are
    // still handled, which is how the tests show that nothing more arrives.
    static bool Pump(std::function<bool()> const& done, int ms = kWaitMs) {
        return WaitFor(done, std::chrono::milliseconds(ms),
                       [] {
                           OccurProcessCurrentGroup();
                           RunPosted();
                       },
                       std::chrono::microseconds(200));
    }

    // A socket connected to a server end of the test's listener.
    CQlZbAsyncSocketImp* Connected(RecordingCallback* callback, MagicCookie_t* server) {
        // Port 0 leaves the choice to the listener. The port it got comes back here and goes into
        // the destination text.
        uint16_t port = 0;
        MagicCookie_t const listener = Listen(0, &port);
        CQlZbAsyncSocketImp* socket = CQlZbAsyncSocketImp::New();
        EXPECT_NE(socket, nullptr);
        StringQLStr const destination("127.0.0.1:" + std::to_string(port));
        HRESULT const r = socket->Connect(callback, nullptr, &destination, 5000);
        // The connection may be complete on return or still under way. Both are accepted, and the
        // callback's single slot 3 call decides.
        EXPECT_TRUE(r == S_OK || r == HR(ncInProgress)) << r;
        EXPECT_TRUE(Pump([&] { return callback->Count(3) == 1; }));
        EXPECT_EQ(callback->Last(3), S_OK);
        Completions accepted;
        NetAddr peer;
        // The accept has two outcomes as well: the connection is written to server at once, or
        // ncInProgress is returned and the completion carries it, from which it is copied below.
        MgErr const err = NCWaitOnListen(listener, 5000, Completions::Proc, accepted.Arg(), server, &peer);
        if (err == ncInProgress) {
            EXPECT_TRUE(Pump([&] { return accepted.count.load() == 1; }));
            *server = accepted.Last().evt.u.accept.conn;
        }
        EXPECT_NE(*server, 0u);
        // One connection is enough. The accepted end stays open: the caller closes it and releases
        // the socket.
        NCClose(listener);
        return socket;
    }
};

TEST_F(AsyncSocketTest, ConnectDataAndThePeersClose) {
    RecordingCallback callback;
    MagicCookie_t server = 0;
    CQlZbAsyncSocketImp* socket = Connected(&callback, &server);
    std::string received;
    callback.onData = [&] {
        char buffer[64] = {};
        // Starts at -1, so a read that never sets it appends nothing; the max below keeps the
        // negative number from becoming a huge length.
        int32_t got = -1;
        EXPECT_EQ(socket->Read(buffer, sizeof buffer, &got), S_OK);
        received.append(buffer, static_cast<std::size_t>(std::max(got, 0)));
    };
    ASSERT_EQ(Write(server, "hello"), mgNoErr);
    EXPECT_TRUE(Pump([&] { return received == "hello"; }));
    EXPECT_EQ(callback.Last(5), S_OK);
    EXPECT_EQ(NCClose(server), mgNoErr);
    EXPECT_TRUE(Pump([&] { return callback.Count(7) == 1; }));
    EXPECT_EQ(callback.Last(7), HR(ncConnClosedErr));
    // The count is taken after the close. The pause that follows shows that no further arrival and
    // no second close are reported.
    int const arrivals = callback.Count(5);
    Pump([] { return false; }, 50);
    EXPECT_EQ(callback.Count(5), arrivals);
    EXPECT_EQ(callback.Count(7), 1);
    socket->Release();
    EXPECT_EQ(callback.Refs(), 1);
}

TEST_F(AsyncSocketTest, AReadOfMoreThanIsBufferedTakesWhatIsThereAtOnce) {
    RecordingCallback callback;
    MagicCookie_t server = 0;
    CQlZbAsyncSocketImp* socket = Connected(&callback, &server);
    std::string first;
    std::string rest;
    callback.onData = [&] {
        // Only the first arrival runs the step; later ones would overwrite the results.
        if (!first.empty())
            return;
        char buffer[64] = {};
        int32_t got = 0;
        // Takes two of the four bytes, so "AA" stays buffered when the server sends more.
        socket->Read(buffer, 2, &got);
        first.assign(buffer, static_cast<std::size_t>(got));
        EXPECT_EQ(Write(server, "BBBB"), mgNoErr);
        // Gives the four new bytes time to cross loopback while the callback is still running, so
        // the next read can find them.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // Asks for 64 bytes and gets 6: the "AA" left over and the "BBBB" that came since. It does
        // not wait for the buffer to fill.
        socket->Read(buffer, sizeof buffer, &got);
        rest.assign(buffer, static_cast<std::size_t>(got));
    };
    ASSERT_EQ(Write(server, "AAAA"), mgNoErr);
    EXPECT_TRUE(Pump([&] { return !rest.empty(); }));
    EXPECT_EQ(first, "AA");
    EXPECT_EQ(rest, "AABBBB");
    NCClose(server);
    socket->Release();
}

TEST_F(AsyncSocketTest, WhatIsNotBuilt) {
    CQlZbAsyncSocketImp* socket = CQlZbAsyncSocketImp::New();
    ASSERT_NE(socket, nullptr);
    StringQLStr out("kept");
    EXPECT_EQ(socket->Listen(), E_NOTIMPL);
    EXPECT_EQ(socket->GetSrcAddr(&out), E_NOTIMPL);
    EXPECT_EQ(socket->GetActualSrcAddr(&out), E_NOTIMPL);
    // Starts out non-null, so the check below proves that the refused query clears the pointer.
    void* other = &out;
    EXPECT_EQ(socket->QueryInterface(kSWIdentityIID, &other), E_FAIL);
    EXPECT_EQ(other, nullptr);
    // No destination yet: the text stays.
    EXPECT_EQ(socket->GetDstAddr(&out), S_OK);
    EXPECT_EQ(TextOf(out), "kept");
    EXPECT_EQ(socket->SetStatus(7), S_OK);
    EXPECT_EQ(socket->GetStatus(), 7);
    // New handed over one reference, so this makes two; the last Release of the test gives up the
    // original one.
    EXPECT_EQ(socket->AddRef(), 2u);
    EXPECT_EQ(socket->Release(), 1u);
    socket->Release();
}

TEST_F(AsyncSocketTest, ADestinationPastTheBoundIsRefused) {
    CQlZbAsyncSocketImp* socket = CQlZbAsyncSocketImp::New();
    RecordingCallback callback;
    StringQLStr const destination(std::string(300, 'h') + ":80");
    // The text is 303 characters long. The refusal shows up in three places: the return value, the
    // connect callback and the status.
    EXPECT_EQ(socket->Connect(&callback, nullptr, &destination, 1000), kSWInvalidArg);
    EXPECT_EQ(callback.Last(3), kSWInvalidArg);
    EXPECT_EQ(socket->GetStatus(), kSWInvalidArg);
    StringQLStr out;
    // The refused text is still stored, uncut.
    EXPECT_EQ(socket->GetDstAddr(&out), S_OK);
    EXPECT_EQ(TextOf(out), std::string(300, 'h') + ":80");
    // Nothing was opened: the disconnect closes nothing.
    EXPECT_EQ(socket->Disconnect(), S_OK);
    EXPECT_EQ(callback.Last(7), S_OK);
    socket->Release();
}

TEST_F(AsyncSocketTest, AWriteToAPeerThatStopsReadingTimesOut) {
    RecordingCallback callback;
    MagicCookie_t server = 0;
    CQlZbAsyncSocketImp* socket = Connected(&callback, &server);
    // 16 << 20 is 16,777,216 bytes. The server end never reads, so the write cannot finish within
    // its 300 ms once the buffers in between are full.
    std::vector<char> const bytes(16 << 20, 'w');
    EXPECT_EQ(socket->Write(bytes.data(), static_cast<int32_t>(bytes.size()), 300), HR(ncTimeOutErr));
    // No pumping is needed: the callback has already run when Write returns.
    EXPECT_EQ(callback.Last(6), HR(ncTimeOutErr));
    EXPECT_EQ(socket->GetStatus(), HR(ncTimeOutErr));
    // The layer's completion of the abandoned write comes later.
    Pump([] { return false; }, 100);
    NCClose(server);
    socket->Release();
    // Completions that come after the release are handled here, while the bytes and the callback
    // are still in scope.
    Pump([] { return false; }, 50);
}

TEST_F(AsyncSocketTest, AWriteIsDeliveredAndReported) {
    RecordingCallback callback;
    MagicCookie_t server = 0;
    CQlZbAsyncSocketImp* socket = Connected(&callback, &server);
    EXPECT_EQ(socket->Write("ping", 4, 5000), S_OK);
    EXPECT_EQ(callback.Last(6), S_OK);
    // Read from the server's end, so the bytes are shown to have crossed the connection and not
    // merely to have been accepted.
    ReadResult const r = Read(server, 4, 5000, kNCReadStandard);
    EXPECT_EQ(r.err, mgNoErr);
    EXPECT_EQ(r.bytes, "ping");
    NCClose(server);
    socket->Release();
}

TEST_F(AsyncSocketTest, TheDemonstrationEndpointReportsDataOnATimer) {
    // Names the destination to be treated as the demonstration, with a period of 20 ms. The
    // setting outlives the socket.
    SetAsyncSocketDemoEndpoint("demo.invalid:1", 20);
    CQlZbAsyncSocketImp* socket = CQlZbAsyncSocketImp::New();
    RecordingCallback callback;
    StringQLStr const destination("demo.invalid:1");
    EXPECT_EQ(socket->Connect(&callback, nullptr, &destination, 1000), S_OK);
    // Two arrivals show that the timer repeats.
    EXPECT_TRUE(Pump([&] { return callback.Count(5) >= 2; }));
    char buffer[8];
    int32_t got = -1;
    EXPECT_EQ(socket->Read(buffer, sizeof buffer, &got), S_OK);
    // The arrivals carry no bytes: the read succeeds with a length of 0, and the -1 is gone.
    EXPECT_EQ(got, 0);
    EXPECT_EQ(socket->Disconnect(), S_OK);
    int const arrivals = callback.Count(5);
    // 80 ms is four periods, so a timer still running after the disconnect would have added
    // arrivals.
    Pump([] { return false; }, 80);
    EXPECT_EQ(callback.Count(5), arrivals);
    socket->Release();
    // Cleared again, since another test expects this same destination to fail.
    SetAsyncSocketDemoEndpoint("", 0);
}

TEST_F(AsyncSocketTest, WithoutAnEndpointNoDestinationIsTheDemonstration) {
    CQlZbAsyncSocketImp* socket = CQlZbAsyncSocketImp::New();
    RecordingCallback callback;
    StringQLStr const destination("demo.invalid:1");
    // Names under .invalid are reserved and never resolve. Failing HRESULTs are negative, so the
    // check does not depend on which error is reported.
    EXPECT_LT(socket->Connect(&callback, nullptr, &destination, 1000), 0);
    EXPECT_TRUE(Pump([&] { return callback.Count(3) == 1; }));
    EXPECT_LT(callback.Last(3), 0);
    // Longer than two periods of the demonstration timer, which must not be running here.
    Pump([] { return false; }, 50);
    EXPECT_EQ(callback.Count(5), 0);
    socket->Release();
}

TEST_F(AsyncSocketTest, TheFactoryMakesSocketsAndProviders) {
    HookSlotsRestored hooks;
    InstallSharewireServices();
    // The cast is unchecked, so number and interface must match: 1 for a socket, 8 for a thread
    // provider.
    auto* socket = static_cast<IQLAsyncSocket*>(CreateZBClassInstance(1));
    ASSERT_NE(socket, nullptr);
    EXPECT_EQ(socket->Listen(), E_NOTIMPL);
    socket->Release();
    auto* provider = static_cast<IQLAsyncSocketThreadProvider*>(CreateZBClassInstance(8));
    ASSERT_NE(provider, nullptr);
    // No thread has been created yet; the check still succeeds.
    EXPECT_EQ(provider->ChkOccurrences(), S_OK);
    provider->Release();
}

// The library's socket thread: its name, then (with a wake-up) handlers of
// its group run when it is woken.
struct LibraryThread {
    // Guards the fields that the test and the thread share. The provider pointer is the exception:
    // it is set before the thread starts and only read afterwards.
    std::mutex mutex;
    std::condition_variable changed;
    std::string name;
    bool woken = false;
    bool stop = false;
    bool done = false;
    int handled = 0;
    Occurrence occ = 0;
    OccHandler handler = 0;
    CQLAsyncSocketThreadProviderImp* provider = nullptr;

    static int32_t Run(void* arg) {
        auto* self = static_cast<LibraryThread*>(arg);
        char name[kThNameSize] = {};
        ThThreadGetName(ThThreadGetCurrent(), name);
        std::unique_lock<std::mutex> lock(self->mutex);
        // Name, occurrence and handler are published in one hold of the lock, so a waiter that
        // sees one of them set sees them all.
        self->name = name;
        self->occ = AllocOccur();
        self->handler = AllocOccurHdlr(self->occ, Handled, reinterpret_cast<uintptr_t>(self));
        OnOccurrence(self->handler, 0);
        self->changed.notify_all();
        // Bounds the loop, so the thread ends even when a failed test never calls Stop.
        auto const until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
        while (!self->stop && std::chrono::steady_clock::now() < until) {
            self->changed.wait_until(lock, until, [&] { return self->woken || self->stop; });
            if (self->woken) {
                // Cleared before the lock is dropped. A wake-up that comes during the check sets
                // it again, and the predicate of the next wait sees it at once, so it is not lost.
                self->woken = false;
                // The check runs Handled on this thread, and Handled takes the same mutex, which
                // is not recursive. Holding it here would deadlock.
                lock.unlock();
                self->provider->ChkOccurrences();
                lock.lock();
            }
        }
        DeallocOccurHdlr(self->handler);
        DeallocOccur(self->occ);
        // Set only after the handler and its occurrence are gone, so a test that has seen it may
        // let this object go out of scope.
        self->done = true;
        self->changed.notify_all();
        return 0;
    }
    static void Handled(uintptr_t data) {
        auto* self = reinterpret_cast<LibraryThread*>(data);
        std::lock_guard<std::mutex> lock(self->mutex);
        self->handled++;
        self->changed.notify_all();
    }
    // Only raises the flag. The handlers themselves run on the library's thread, once its loop
    // sees it.
    static void WakeUp(void* arg) {
        auto* self = static_cast<LibraryThread*>(arg);
        std::lock_guard<std::mutex> lock(self->mutex);
        self->woken = true;
        self->changed.notify_all();
    }
    template <class Pred>
    bool WaitUntil(Pred pred) {
        std::unique_lock<std::mutex> lock(mutex);
        // The predicate runs with the mutex held, so it reads the fields directly and must not
        // lock. The result is false when kWaitMs passes first.
        return changed.wait_for(lock, std::chrono::milliseconds(kWaitMs), pred);
    }
    void Stop() {
        std::lock_guard<std::mutex> lock(mutex);
        stop = true;
        changed.notify_all();
    }
};

TEST_F(AsyncSocketTest, TheProviderNamesItsThread) {
    auto* provider = static_cast<CQLAsyncSocketThreadProviderImp*>(NewAsyncSocketThreadProvider());
    LibraryThread library;
    library.provider = provider;
    ASSERT_EQ(provider->CreateZBThread(LibraryThread::Run, &library), S_OK);
    EXPECT_TRUE(library.WaitUntil([&] { return !library.name.empty(); }));
    EXPECT_EQ(library.name, kAsyncSocketThreadName);
    THTHREADREC** field = nullptr;
    // Returns the address of the provider's field and not the thread record, so the test can watch
    // the field being emptied.
    EXPECT_EQ(provider->GetLastThread(&field), S_OK);
    ASSERT_NE(field, nullptr);
    EXPECT_NE(*field, nullptr);
    library.Stop();
    EXPECT_TRUE(library.WaitUntil([&] { return library.done; }));
    // A null argument works for the last thread too: its field is cleared just as when it is
    // passed explicitly.
    EXPECT_EQ(provider->DestroyZBThread(nullptr), S_OK);
    EXPECT_EQ(*field, nullptr);
    provider->Release();
}

TEST_F(AsyncSocketTest, TheProviderWakesItsThreadForItsHandlers) {
    auto* provider = static_cast<CQLAsyncSocketThreadProviderImp*>(NewAsyncSocketThreadProvider());
    LibraryThread library;
    library.provider = provider;
    ASSERT_EQ(provider->CreateZBThread(LibraryThread::Run, &library, LibraryThread::WakeUp, &library), S_OK);
    // The wake-up procedure is kept in a static of the class, not in this provider.
    EXPECT_EQ(CQLAsyncSocketThreadProviderImp::s_wakeupToChkOccProc.load(), &LibraryThread::WakeUp);
    // The handler is assigned after the occurrence, so a nonzero handler means that the occurrence
    // can be fetched.
    ASSERT_TRUE(library.WaitUntil([&] { return library.handler != 0; }));
    Occurrence occ = 0;
    {
        std::lock_guard<std::mutex> lock(library.mutex);
        occ = library.occ;
    }
    // Fired from the test's thread. The provider calls WakeUp, the library's thread leaves its
    // wait and checks its occurrences, and Handled counts one.
    EXPECT_EQ(Occur(occ), mgNoErr);
    EXPECT_TRUE(library.WaitUntil([&] { return library.handled == 1; }));
    library.Stop();
    EXPECT_TRUE(library.WaitUntil([&] { return library.done; }));
    THTHREADREC** field = nullptr;
    provider->GetLastThread(&field);
    EXPECT_EQ(provider->DestroyZBThread(field), S_OK);
    EXPECT_EQ(*field, nullptr);
    provider->Release();
}

}  // namespace ZB_FILE_LOCAL
