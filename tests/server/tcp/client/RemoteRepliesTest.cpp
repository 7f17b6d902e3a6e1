// Replies of a scripted remote server to this engine's waiting property
// requests: the right reply read into the caller's record, and wrong
// counts, types, unknown unique ids, replies after a cancel, error replies
// and a close in the middle of a reply, each ending its request's callback
// exactly once (or never, once cancelled) without a write outside it.
#include <string>

#include "server/tcp/PacketTestSupport.h"
#include "data/core/DataBuiltInTDs.h"
#include "manager/text/StringCPStr.h"
#include "server/tcp/client/GetVIRefRequest.h"
#include "server/tcp/client/PropAsyncRef.h"
#include "server/tcp/client/RemoteRefAsyncRefs.h"
#include "server/tcp/RemoteAppTestSupport.h"
#include "server/tcp/message/TSMessage.h"
#include "support/LStrTestSupport.h"
#include "wire/VIServerBodies.h"

namespace ZB_FILE_LOCAL {

using Bytes = std::vector<unsigned char>;

// err starts at -1, a value no test expects, so a callback that never ran cannot pass for one that
// reported mgNoErr.
struct Done {
    int calls = 0;
    MgErr err = -1;
    std::string text;
};

void Count(PropAsyncRefBase* ref, void* data) {
    auto* const d = static_cast<Done*>(data);
    ++d->calls;
    d->err = ref->error;
    // errorText is length-prefixed: byte 0 holds the count and the characters start at byte 1, so
    // the bytes 3, n, o, t give "not". A null errorText gives an empty string.
    d->text = ref->errorText ? std::string(reinterpret_cast<char const*>(ref->errorText + 1), ref->errorText[0]) : "";
}

// The script runs on the server's own thread while the test pumps the client. m_go and m_release
// are the signals between the two; the plain members m_chunks and m_after are handed over around
// them, so the order Connect, Waiting, Go, Close matters.
class RemoteRepliesTest : public RemoteAppTest {
protected:
    void TearDown() override {
        // Lets a script that is still holding the line finish before its server is destroyed, also
        // when a failed ASSERT left the test before Close().
        m_release = true;
        m_server.reset();
        RemoteAppTest::TearDown();
    }
    // A greeted proxy on a scripted server that, once Go() is called, sends
    // the chunks in order and then holds the line, or closes when asked.
    // readAfter: the bytes the client sends next, kept in m_after.
    ProxyApp* Connect(bool closeAfter = false, size_t readAfter = 0) {
        // The flags are captured by value because the script goes on running after Connect has
        // returned; the chunks and signals are reached through the fixture, which must outlive the
        // server.
        m_server = std::make_unique<ScriptedServer>([this, closeAfter, readAfter](int fd) {
            Greet(fd);
            // The wait is bounded, in steps of 10 ms up to kClientWaitMs, so a test that stops
            // before Go() does not keep the thread here for good.
            for (int i = 0; i < kClientWaitMs / 10 && !m_go; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            // MSG_NOSIGNAL turns a send to a client that has already closed into an error return
            // instead of a SIGPIPE that would end the test process.
            for (Bytes const& chunk : m_chunks)
                send(fd, chunk.data(), chunk.size(), MSG_NOSIGNAL);
            Bytes after(readAfter);
            // m_after is set only when all readAfter bytes arrived. A short read leaves it as it
            // was, and the test's comparison then fails.
            if (readAfter && ReadExactly(fd, after.data(), after.size(), kClientWaitMs))
                m_after = after;
            if (!closeAfter)
                HoldUntil(m_release);
        });
        return OpenGreeted(m_server->Port(), &m_app);
    }
    // A waiting read of the int32 into m_value.
    PropAsyncRef* Waiting(ProxyApp* proxy, Done* done) {
        // Each request of a test shares this one record, so a second call writes the same values
        // again. Selector 3 is the one Reply() answers, and data points at m_value, where any
        // write by a reply becomes visible.
        m_rec.flags = ZBObjParamRec::kGet;
        m_rec.sel.selector = 3;
        m_rec.type = &m_int32;
        m_rec.data = &m_value;
        auto* const ref = new PropAsyncRef(proxy, 1, 1, &m_rec, nullptr);
        // The request is put on the proxy's pending list, and no test deletes it. Tests take
        // requestId from it to address the scripted reply.
        AsyncRefListAppend(proxy, ref);
        ref->SetCallback(Count, done);
        return ref;
    }
    // A reply message: the header, then the property vector of one entry.
    Bytes Reply(uint32_t uid, TDR const& type, void const* datum, int32_t count = 1) {
        return PropertyReply(11, uid, 3, type, datum, count);
    }
    Bytes Int32Reply(uint32_t uid, int32_t v, int32_t count = 1) { return Reply(uid, m_int32, &v, count); }
    void Go(std::vector<Bytes> chunks) {
        // The chunks must be in place before m_go is set: the server's thread reads them without a
        // lock as soon as it sees the flag.
        m_chunks = std::move(chunks);
        m_go = true;
    }
    void Close() {
        // The app is released while the server still holds the line, so the end of the connection
        // comes from the client. Waiting for the server's Done() afterwards is what makes m_after
        // fit to read.
        EXPECT_EQ(Release(m_app), mgNoErr);
        m_release = true;
        EXPECT_TRUE(Pump([&] { return TSRegistryCount() == 0 && m_server->Done(); }));
    }

    TDR m_int32 = DataBuiltInTD(kBuiltInInt32);
    // No scripted reply carries -1, so a test that still finds it here knows that nothing was
    // written.
    int32_t m_value = -1;
    ZBObjParamRec m_rec;
    ZBAppReference_t m_app = 0;
    std::vector<Bytes> m_chunks;
    // Written by the server's thread before it is Done().
    Bytes m_after;
    std::atomic<bool> m_go{false};
    std::atomic<bool> m_release{false};
    std::unique_ptr<ScriptedServer> m_server;
};

TEST_F(RemoteRepliesTest, TheRightReplyIsReadOnceAndARepeatIsDropped) {
    ProxyApp* const proxy = Connect();
    ASSERT_NE(proxy, nullptr);
    Done done;
    PropAsyncRef* const ref = Waiting(proxy, &done);
    // The id is copied while the request is still waiting; ref is not used again once its reply
    // may have been handled.
    uint32_t const uid = ref->requestId;
    Go({Int32Reply(uid, 1234), Int32Reply(uid, 99)});
    // Waiting for the report as well makes sure the second reply has been processed; otherwise the
    // count of 1 and the value 1234 could be checked before 99 arrived.
    ASSERT_TRUE(Pump([&] { return done.calls != 0 && m_reports.contains("no asyncRef for msg"); }));
    EXPECT_EQ(done.calls, 1);
    EXPECT_EQ(done.err, mgNoErr);
    EXPECT_EQ(m_value, 1234);
    EXPECT_EQ(proxy->PendingRefs(), nullptr);
    Close();
}

TEST_F(RemoteRepliesTest, WrongCountsAndTypesEndTheRequestWithoutTouchingTheBuffer) {
    ProxyApp* const proxy = Connect();
    ASSERT_NE(proxy, nullptr);
    Done counted, typed;
    PropAsyncRef* const a = Waiting(proxy, &counted);
    uint32_t const first = a->requestId;
    // The second request reads into the same record, refused before a write.
    PropAsyncRef* const b = Waiting(proxy, &typed);
    // The string is far larger than the four bytes of m_value, so reading it into the record would
    // run past the field.
    LStrHolder text = HeldLStr(std::string(3000, 'x'));
    LStr** word = text.get();
    // The first reply has the right type but a count of 2, and ends with error 1. The second has a
    // count of 1 but a string type, and ends with error 42.
    Go({Int32Reply(first, 5, 2), Reply(b->requestId, DataBuiltInTD(kBuiltInString), &word)});
    ASSERT_TRUE(Pump([&] { return counted.calls && typed.calls; }));
    EXPECT_EQ(counted.err, 1);
    EXPECT_EQ(typed.err, 42);
    // Both counts are already non-zero here, so a sum of 2 means exactly one call each.
    EXPECT_EQ(counted.calls + typed.calls, 2);
    EXPECT_EQ(m_value, -1);
    Close();
}

TEST_F(RemoteRepliesTest, AnUnknownUniqueIdTouchesNoWaitingRequest) {
    ProxyApp* const proxy = Connect();
    ASSERT_NE(proxy, nullptr);
    Done done;
    PropAsyncRef* const ref = Waiting(proxy, &done);
    uint32_t const uid = ref->requestId;
    Bytes bad = Words({1043, 11, uid + 1000, 0});
    // Both kinds of message go out under an id nobody waits for: a well-formed value and an error
    // without a body.
    Go({Int32Reply(uid + 1000, 7), bad});
    ASSERT_TRUE(Pump([&] { return m_reports.contains("Bad uniqueID"); }));
    EXPECT_EQ(done.calls, 0);
    EXPECT_EQ(proxy->PendingRefs(), ref);
    EXPECT_EQ(m_value, -1);
    Close();
    EXPECT_EQ(done.calls, 1) << "the proxy's end fails it once";
    EXPECT_EQ(done.err, 66);
}

TEST_F(RemoteRepliesTest, AReplyAfterTheCancelIsNotReadAndCallsNobody) {
    ProxyApp* const proxy = Connect();
    ASSERT_NE(proxy, nullptr);
    Done done;
    PropAsyncRef* const ref = Waiting(proxy, &done);
    uint32_t const uid = ref->requestId;
    ref->UserCancel();
    Go({Int32Reply(uid, 8)});
    // A cancelled request stays on the list until its reply comes, and its callback stays silent,
    // so the list is the thing to wait on.
    ASSERT_TRUE(Pump([&] { return proxy->PendingRefs() == nullptr; })) << "the reply takes it off the list";
    EXPECT_EQ(done.calls, 0);
    EXPECT_EQ(m_value, -1);
    Close();
}

TEST_F(RemoteRepliesTest, AnErrorReplyEndsTheRequestWithItsErrorAndText) {
    ProxyApp* const proxy = Connect();
    ASSERT_NE(proxy, nullptr);
    Done done;
    PropAsyncRef* const ref = Waiting(proxy, &done);
    // The header words are the error, the message, the request's id and the body length. The 4
    // covers the length byte 3 and the three letters after it.
    Bytes reply = Words({1043, 11, ref->requestId, 4});
    for (unsigned char c : {'\x03', 'n', 'o', 't'})
        reply.push_back(c);
    Go({reply});
    ASSERT_TRUE(Pump([&] { return done.calls != 0; }));
    EXPECT_EQ(done.err, 1043);
    EXPECT_EQ(done.text, "not");
    EXPECT_EQ(m_value, -1);
    Close();
    EXPECT_EQ(done.calls, 1);
}

TEST_F(RemoteRepliesTest, ACloseInTheMiddleOfAReplyFailsEachWaitingRequestOnce) {
    ProxyApp* const proxy = Connect(true);
    ASSERT_NE(proxy, nullptr);
    Done a, b, c;
    PropAsyncRef* const first = Waiting(proxy, &a);
    Waiting(proxy, &b);
    Waiting(proxy, &c);
    Bytes partial = Int32Reply(first->requestId, 3);
    // With six bytes missing the reply can never be completed, and the script closes right after
    // sending it.
    partial.resize(partial.size() - 6);
    Go({partial});
    ASSERT_TRUE(Pump([&] { return a.calls && b.calls && c.calls; }));
    // The cut reply named only the first request, yet the other two must end as well, with the
    // same error.
    for (Done const* d : {&a, &b, &c}) {
        EXPECT_EQ(d->calls, 1);
        EXPECT_NE(d->err, mgNoErr);
        EXPECT_EQ(d->err, a.err) << "each with the close error";
    }
    EXPECT_EQ(m_value, -1);
    EXPECT_EQ(proxy->m_connInfo, nullptr);
    EXPECT_EQ(IsProxyUsable(proxy), 66);
    // Close() is not needed here: the script has closed the line itself and does not wait for
    // m_release.
    EXPECT_EQ(Release(m_app), mgNoErr);
    EXPECT_TRUE(Pump([&] { return TSRegistryCount() == 0 && m_server->Done(); }));
}

// A reply holding one reference word.
Bytes RefReply(uint32_t msgId, uint32_t uid, uint32_t ref) {
    // The words are error 0, the message, the request's id, a body length of 4 bytes and the
    // reference itself.
    return Words({0, msgId, uid, 4, ref});
}

TEST_F(RemoteRepliesTest, ATypeCastAnsweredWithItsOwnReferenceGivesTheLocalOne) {
    ProxyApp* const proxy = Connect();
    ASSERT_NE(proxy, nullptr);
    // 0x51 is the local reference and 0x9000 the server's. An answer of 0x9000 confirms the pair,
    // and the callback gets 0x51.
    auto* const cast = new TypeCastAsyncRef(proxy, 0x51, 0x9000);
    AsyncRefListAppend(proxy, cast);
    std::atomic<int> calls{0};
    uint32_t result = 7;
    MgErr err = -1;
    struct Seen {
        std::atomic<int>* calls;
        uint32_t* result;
        MgErr* err;
    } seen{&calls, &result, &err};
    cast->SetCallback(
        [](TypeCastAsyncRef* ref, void* data) {
            auto* const s = static_cast<Seen*>(data);
            *s->result = ref->cRef;
            *s->err = ref->error;
            // The count is raised last, so once the wait sees it, result and err are already
            // stored.
            ++*s->calls;
        },
        &seen);
    Go({RefReply(31, cast->requestId, 0x9000)});
    ASSERT_TRUE(Pump([&] { return calls != 0; }));
    EXPECT_EQ(calls.load(), 1);
    EXPECT_EQ(err, mgNoErr);
    EXPECT_EQ(result, 0x51u);
    Close();
}

TEST_F(RemoteRepliesTest, ATypeCastAnsweredWithAnotherReferenceFailsAndReleasesItOnTheServer) {
    // The 16 bytes are one header of four words. The cast is only queued, not sent, so the first
    // thing the script reads is the release.
    ProxyApp* const proxy = Connect(false, 16);
    ASSERT_NE(proxy, nullptr);
    auto* const cast = new TypeCastAsyncRef(proxy, 0x51, 0x9000);
    AsyncRefListAppend(proxy, cast);
    MgErr err = -1;
    cast->SetCallback([](TypeCastAsyncRef* ref, void* data) { *static_cast<MgErr*>(data) = ref->error; }, &err);
    // 0x9001 differs from the expected 0x9000, so the cast ends with 42 and the release carries
    // 0x9001 in the header's third word, with no body.
    Go({RefReply(31, cast->requestId, 0x9001)});
    ASSERT_TRUE(Pump([&] { return err != -1; }));
    EXPECT_EQ(err, 42);
    Close();
    EXPECT_EQ(m_after, Words({0, 34, 0x9001, 0})) << "one release of the server's new reference";
}

// One kind of cast: the request it is made with, the message that answers it and the release
// expected for an unwanted reference.
struct CastCase {
    char const* what;
    uint32_t request;
    uint32_t reply;
    uint32_t release;
};

// The server's new reference is released by the release of its kind, never
// as an object reference of the same number.
TEST_F(RemoteRepliesTest, ACastAnsweredWithAnotherReferenceReleasesItAsItsOwnKind) {
    for (CastCase const& c : {CastCase{"a VI reference", kTSVITypeCastObjSend, 57, kTSReleaseRef},
                              CastCase{"a target reference", kTSTypeCastZBTargetRefSend, 52, kTSReleaseZBTargetRef}}) {
        SCOPED_TRACE(c.what);
        // The signals are still set from the previous turn. Left so, the new script would send the
        // old chunks at once and not hold the line; an old m_after could also hide a missing
        // release.
        m_go = false;
        m_release = false;
        m_after.clear();
        ProxyApp* const proxy = Connect(false, 16);
        ASSERT_NE(proxy, nullptr);
        auto* const cast = new TypeCastAsyncRef(proxy, 0x51, 0x9000, c.request);
        AsyncRefListAppend(proxy, cast);
        MgErr err = -1;
        cast->SetCallback([](TypeCastAsyncRef* ref, void* data) { *static_cast<MgErr*>(data) = ref->error; }, &err);
        Go({RefReply(c.reply, cast->requestId, 0x9001)});
        ASSERT_TRUE(Pump([&] { return err != -1; }));
        EXPECT_EQ(err, 42);
        Close();
        EXPECT_EQ(m_after, Words({0, c.release, 0x9001, 0}));
        // The old server goes before the next turn clears the flags its script reads.
        m_server.reset();
    }
}

// Another message under the cast's id is no answer: the cast fails and the
// word it holds is released as nothing.
TEST_F(RemoteRepliesTest, AnotherMessageUnderACastsIdFailsItAndReleasesNothing) {
    ProxyApp* const proxy = Connect(false, 16);
    ASSERT_NE(proxy, nullptr);
    auto* const cast = new TypeCastAsyncRef(proxy, 0x51, 0x9000);
    AsyncRefListAppend(proxy, cast);
    MgErr err = -1;
    uint32_t result = 7;
    struct Seen {
        MgErr* err;
        uint32_t* result;
    } seen{&err, &result};
    cast->SetCallback(
        [](TypeCastAsyncRef* ref, void* data) {
            auto* const s = static_cast<Seen*>(data);
            *s->result = ref->cRef;
            *s->err = ref->error;
        },
        &seen);
    // The reference is the expected 0x9000, so only the message number, 21 instead of 31, can make
    // the cast fail.
    Go({RefReply(21, cast->requestId, 0x9000)});
    ASSERT_TRUE(Pump([&] { return err != -1; }));
    EXPECT_EQ(err, 42);
    EXPECT_EQ(result, 0u);
    Close();
    // Had a release been sent, it would have come before the goodbye and filled these 16 bytes.
    EXPECT_EQ(m_after, Words({0, kTSClientBye, 0, 0})) << "the goodbye, no release";
}

TEST_F(RemoteRepliesTest, AnOpenedObjectReferenceIsPairedAndAFailedOneLeavesNoPair) {
    ProxyApp* const proxy = Connect();
    ASSERT_NE(proxy, nullptr);
    auto* const opened = new GetObjAsyncRef(proxy, 0x61);
    auto* const failed = new CreateNewVIObjAsyncRef(proxy, 0x62);
    AsyncRefListAppend(proxy, opened);
    AsyncRefListAppend(proxy, failed);
    std::atomic<int> calls{0};
    opened->SetCallback([](GetObjAsyncRef*, void* data) { ++*static_cast<std::atomic<int>*>(data); }, &calls);
    // Starts at 1 because the expected outcome is 0, which could not be told from a callback that
    // has not run.
    uint32_t failedRef = 1;
    failed->SetCallback(
        [](CreateNewVIObjAsyncRef* ref, void* data) { *static_cast<uint32_t*>(data) = ref->oRef; }, &failedRef);
    Go({RefReply(21, opened->requestId, 0x7700), Words({1043, 29, failed->requestId, 0})});
    ASSERT_TRUE(Pump([&] { return calls != 0 && failedRef != 1; }));
    EXPECT_EQ(calls.load(), 1);
    // The pairs are checked before Close(), since they belong to the connection, and in both
    // directions: 0x7700 finds 0x61 and 0x61 finds 0x7700.
    EXPECT_EQ(proxy->m_connInfo->refPairs.objs.FindLocal(0x7700), 0x61u);
    EXPECT_EQ(failedRef, 0u) << "the failed open's local reference went";
    EXPECT_EQ(proxy->m_connInfo->refPairs.objs.Count(), 1);
    EXPECT_EQ(proxy->m_connInfo->refPairs.objs.FindRemote(0x61, true), 0x7700u);
    Close();
}

TEST_F(RemoteRepliesTest, TheOpenOfARemoteVIByNameIsTheRequestTheServerReads) {
    wire::GetVIRefFields f;
    f.options = 0x8;
    f.name = "lib.zblib:a.vi";
    f.password = "pw";
    wire::Bytes const body = wire::EncodeGetVIRef(11, f);
    ProxyApp* const proxy = Connect(false, 16 + body.size());
    ASSERT_NE(proxy, nullptr);
    CPStrList name;
    ASSERT_EQ(name.Insert(reinterpret_cast<unsigned char const*>("\x09" "lib.zblib"), -1), mgNoErr);
    // The literal is split because a is a hex digit: written as one, the escape would swallow it
    // and become the single byte 0x4a.
    ASSERT_EQ(name.Insert(reinterpret_cast<unsigned char const*>("\x04" "a.vi"), -1), mgNoErr);
    LStrHolder const pw = HeldLStr("pw");
    EXPECT_EQ(SendGetVIRefRequest(proxy->m_connInfo, name, nullptr, nullptr, 0x8, pw.get(), 0x4321), mgNoErr);
    // There is nothing to send; this only lets the script go on to its read.
    Go({});
    Close();
    // The header carries the id 0x4321 given to the send and the body's length. The two names
    // inserted above must arrive joined by a colon, as in f.name.
    Bytes expected = Words({0, 3, 0x4321, static_cast<uint32_t>(body.size())});
    expected.insert(expected.end(), body.begin(), body.end());
    EXPECT_EQ(m_after, expected);
}

}  // namespace ZB_FILE_LOCAL
