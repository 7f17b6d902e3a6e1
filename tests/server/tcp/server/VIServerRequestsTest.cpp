// The request kinds over loopback, driven by the wire kit's client against
// a fixture VI that adds its two int32 inputs: opening references by name
// and by path, the strict-typed open that reserves for calls, calls with
// their outputs, the error stop and its reset, a second call while one
// runs, foreign and unreserved references, the kinds not served here,
// application and VI property vectors and methods, hostile bodies, and a
// call's reply sent before its end is reported.
#include <sys/socket.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "data/support/DataTestSupport.h"
#include "manager/numeric/ByteOrder.h"
#include "manager/report/DebugStream.h"
#include "platform/HostRootSandbox.h"
#include "server/base/ServerLog.h"
#include "server/tcp/message/TSMessage.h"
#include "server/tcp/VIServerRequestsSupport.h"
#include "support/PathTestSupport.h"
#include "support/TestThreads.h"

namespace ZB_FILE_LOCAL {

TEST_F(VIServerRequestsTest, AVIOpensByNameAndByPathAndItsReleasesLeaveNoReference) {
    HostRootSandbox box;
    // The directory has to exist before the log path is set, since the log file is to be written
    // into it.
    std::filesystem::create_directories(box.Host("/c/tmp"));
    OwnedPath const log = Owned(0, {"c", "tmp", "log.txt"});
    ASSERT_EQ(TSSetServerLogPath(log.get(), reinterpret_cast<unsigned char const*>("\x01" "t")), mgNoErr);
    ASSERT_EQ(TSSetServerLogging(1, reinterpret_cast<unsigned char const*>("\x01" "t")), mgNoErr);
    // -1 marks a count that was not taken, so that a pump which never reached its step cannot pass
    // for a count of 0.
    std::atomic<int32_t> heldAfterOpens{-1}, heldAfterReleases{-1};
    // The turn passes between the client and the pump: the client sets 1 or 3 to ask for a count,
    // and the pump answers with 2 or 4 once it has stored it. A count therefore falls at a known
    // point of the client's conversation.
    std::atomic<int> step{0};
    onPump = [&] {
        // This function takes the place of the fixture's own pumping, so it has to turn the main
        // loop itself, or posted requests would not run.
        WMainLoop(0, 0);
        if (step == 1) {
            heldAfterOpens = Held(kTSVIRefs);
            step = 2;
        } else if (step == 3) {
            heldAfterReleases = Held(kTSVIRefs);
            step = 4;
        }
    };
    RunClient([&](VIServerClient& c) {
        Greeted(c);
        uint32_t const byName = Open(c, 0x101, false);
        wire::GetVIRefFields f;
        // Only the path is filled in here, no name, so the open has to go by path.
        f.path = wire::FlatPath({0, {"c", "adder.vi"}});
        f.password = "secret";
        ASSERT_TRUE(c.Send(0, kTSGetVIRefSend, 0x102, wire::EncodeGetVIRef(kPeer, f)));
        std::optional<Frame> const byPath = c.AwaitUid(0x102, kWait);
        ExpectFrame(byPath, 0, kTSGetVIRefReturn, 0x102, "by path");
        ASSERT_TRUE(byPath);
        wire::Reader r(byPath->body);
        auto const reply = wire::DecodeGetVIRefReply(r);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->reentrant, 0);
        // Two opens of one VI give two references, which is why the count after the opens is 2 and
        // each needs a release of its own.
        EXPECT_NE(reply->ref, byName);

        wire::GetVIRefFields missing;
        missing.name = "nowhere.vi";
        ASSERT_TRUE(c.Send(0, kTSGetVIRefSend, 0x103, wire::EncodeGetVIRef(kPeer, missing)));
        std::optional<Frame> const failed = c.AwaitUid(0x103, kWait);
        ASSERT_TRUE(failed);
        EXPECT_EQ(failed->header.messageId, kTSGetVIRefReturn);
        EXPECT_NE(failed->header.error, 0);

        // Asked only after the failed open was answered, so that a reference left behind by it
        // would show in the count.
        step = 1;
        ASSERT_TRUE(WaitFor([&] { return step.load() == 2; }, std::chrono::milliseconds(kWait)));
        ASSERT_TRUE(c.Release(wire::kMsgReleaseVIRef, byName));
        ASSERT_TRUE(c.Release(wire::kMsgReleaseVIRef, reply->ref));
        // The answer to the ping, message 33, shows that the server has read past both releases.
        // Without it the second count could be taken too early.
        ASSERT_TRUE(c.Ping(7));
        ExpectFrame(c.AwaitUid(7, kWait), 0, 33, 7, "after the releases");
        step = 3;
        ASSERT_TRUE(WaitFor([&] { return step.load() == 4; }, std::chrono::milliseconds(kWait)));
    });
    // The text is copied out while the sandbox still exists, and after the client is done, so that
    // all of its opens are in it.
    std::string const text = box.Read("/c/tmp/log.txt");
    TSDisposeServerLog();
    EXPECT_NE(text.find("err=0; viRef=0x"), std::string::npos) << text;
    // The entry's own line end and tabs are written as they are.
    EXPECT_NE(text.find(";\n\t\tname=\"adder.vi\"; pwd=none"), std::string::npos) << text;
    // The open by path gave a password and the one by name did not, so both forms of the entry
    // appear in the log.
    EXPECT_NE(text.find("pwd=given"), std::string::npos) << text;
    EXPECT_EQ(text.find("secret"), std::string::npos) << "the password is never logged";
    EXPECT_EQ(heldAfterOpens, 2) << "the failed open adds nothing";
    EXPECT_EQ(heldAfterReleases, 0);
    EXPECT_TRUE(VIRefsOf(m_adder).empty());
}

TEST_F(VIServerRequestsTest, ACallAnswersItsOutputsAndAnErrorStopWaitsForTheReset) {
    RunClient([&](VIServerClient& c) {
        Greeted(c);
        uint32_t const ref = Open(c, 0x200, true);
        // The second input changes from call to call, giving 40, 41 and 42, so an output kept from
        // the call before would be noticed.
        for (int32_t i = 0; i < 3; ++i) {
            uint32_t const uid = 0x210 + static_cast<uint32_t>(i);
            ASSERT_TRUE(c.Send(0, kTSCallSend, uid, CallBody(ref, 40, i)));
            std::optional<Frame> const f = c.AwaitUid(uid, kWait);
            ExpectFrame(f, 0, kTSCallReturn, uid, "call");
            EXPECT_EQ(Sum(f), 40 + i);
        }
        // The mode may change here because the last call has been answered and none is running.
        mode = kStop;
        ASSERT_TRUE(c.Send(0, kTSCallSend, 0x220, CallBody(ref, 1, 2)));
        std::optional<Frame> const stopped = c.AwaitUid(0x220, kWait);
        // An error stop comes as a message kind of its own, not as kTSCallReturn, but still under
        // the uid of the call that it ends.
        ExpectFrame(stopped, kStopError, kTSErrorStopSend, 0x220, "error stop");
        ASSERT_TRUE(stopped);
        EXPECT_EQ(stopped->body, wire::Bytes{0}) << "no error text: the empty string";
        // Set before the reset, so that the call made after it runs to its end instead of stopping
        // again.
        mode = kFinish;
        // The reset names the reference; its answer carries the call's uid.
        ASSERT_TRUE(c.Send(0, kTSResetDownSend, ref));
        ExpectFrame(c.AwaitUid(0x220, kWait), 0, kTSResetDownReturn, 0x220, "reset");
        // The same reference is used without a new open: the reset ends the stopped call but
        // leaves the reservation in place.
        ASSERT_TRUE(c.Send(0, kTSCallSend, 0x221, CallBody(ref, 5, 6)));
        EXPECT_EQ(Sum(c.AwaitUid(0x221, kWait)), 11) << "calls go on after the reset";
    });
}

TEST_F(VIServerRequestsTest, ASecondCallWhileOneRunsIsRefusedAndTheFirstKeepsItsInputs) {
    // Held calls do not finish, so the first one is sure to be running still when the second is
    // read.
    mode = kHold;
    RunClient([&](VIServerClient& c) {
        Greeted(c);
        uint32_t const ref = Open(c, 0x300, true);
        ASSERT_TRUE(c.Send(0, kTSCallSend, 0x301, CallBody(ref, 100, 1)));
        ASSERT_TRUE(c.Send(0, kTSCallSend, 0x302, CallBody(ref, 7, 7)));
        // The refusal is awaited while the first call is still held; once that had finished, a
        // second call would be a legitimate one.
        ExpectFrame(c.AwaitUid(0x302, kWait), 1000, kTSCallReturn, 0x302, "second call");
        mode = kFinish;
        // The sum tells whose inputs were used: 100 and 1 give 101, whereas the 7 and 7 of the
        // refused call would have given 14.
        EXPECT_EQ(Sum(c.AwaitUid(0x301, kWait)), 101);
        // A running call that is reset answers 19 with its own uid.
        mode = kHold;
        ASSERT_TRUE(c.Send(0, kTSCallSend, 0x303, CallBody(ref, 1, 1)));
        // The ping's answer proves that the call has been read before the reset is sent, and that
        // a held call does not block the connection.
        ASSERT_TRUE(c.Ping(0x304));
        ExpectFrame(c.AwaitUid(0x304, kWait), 0, 33, 0x304, "ping");
        ASSERT_TRUE(c.Send(0, kTSResetDownSend, ref));
        ExpectFrame(c.AwaitUid(0x303, kWait), 0, kTSResetDownReturn, 0x303, "reset of a running call");
    });
}

TEST_F(VIServerRequestsTest, CallsOnUnreservedForeignAndUnknownReferencesAreRefused) {
    // This reference is made by the test itself and not by an open over the connection, so the
    // connection does not hold it although its cookie is valid.
    VIRef* const foreign = NewRef(m_adder);
    // With a reservation in place, the refusal of the foreign call can only be about who holds the
    // reference (1026) and not about a missing reservation (1027).
    ASSERT_EQ(ViroSetRefReservation(foreign, 2), mgNoErr);
    RunClient([&](VIServerClient& c) {
        Greeted(c);
        uint32_t const plain = Open(c, 0x400, false);
        ASSERT_TRUE(c.Send(0, kTSCallSend, 0x401, CallBody(plain, 1, 1)));
        ExpectFrame(c.AwaitUid(0x401, kWait), 1027, kTSCallReturn, 0x401, "unreserved");
        ASSERT_TRUE(c.Send(0, kTSCallSend, 0x402, CallBody(foreign->cookie, 1, 1)));
        ExpectFrame(c.AwaitUid(0x402, kWait), 1026, kTSCallReturn, 0x402, "foreign");
        ASSERT_TRUE(c.Send(0, kTSCallSend, 0x403, CallBody(0x4242, 1, 1)));
        ExpectFrame(c.AwaitUid(0x403, kWait), 1, kTSCallReturn, 0x403, "unknown");
        ASSERT_TRUE(c.Send(0, kTSResetDownSend, foreign->cookie));
        // No call is there to lend its uid, so the answer to this reset carries the uid it was
        // sent with, which is the reference's cookie.
        ExpectFrame(c.AwaitUid(foreign->cookie, kWait), 1026, kTSResetDownReturn, foreign->cookie, "foreign reset");
        // A reset of a reference that does not resolve gets no answer.
        ASSERT_TRUE(c.Send(0, kTSResetDownSend, 0x4242));
        ASSERT_TRUE(c.Ping(0x404));
        // Receive takes whatever frame comes next, where AwaitUid would look for one uid. A stray
        // answer to the reset would therefore arrive in place of the ping's and fail here.
        ExpectFrame(c.Receive(kWait), 0, 33, 0x404, "after the reset");
    });
    // The reset may run after the ping's answer: it is posted.
    EXPECT_TRUE(Pump([&] { return m_reports.contains("ResetDownRequest::ExecuteSelf: Could not resolve viref "); }));
    // Both known references belong to the same VI, and none of the refused calls may have reached
    // it.
    EXPECT_TRUE(m_behavior->started.empty());
}

TEST_F(VIServerRequestsTest, AForeignReferenceIsHonouredWhenTheSettingAllowsIt) {
    // Set before the client connects. The call is otherwise the one that gets 1026 without the
    // setting.
    m_config.SetBoolean("server.tcp.foreignRefsAllowed", true);
    VIRef* const foreign = NewRef(m_adder);
    // The setting lifts only the question of who holds the reference; the call still needs a
    // reservation.
    ASSERT_EQ(ViroSetRefReservation(foreign, 2), mgNoErr);
    RunClient([&](VIServerClient& c) {
        Greeted(c);
        ASSERT_TRUE(c.Send(0, kTSCallSend, 0x501, CallBody(foreign->cookie, 20, 22)));
        EXPECT_EQ(Sum(c.AwaitUid(0x501, kWait)), 42);
    });
}

TEST_F(VIServerRequestsTest, KindsNotServedHereAnswerTheirErrors) {
    Bytes const emptyTD(4, 0);
    Bytes const typeCast = wire::Writer().U32(0x1234).Raw(emptyTD).Raw(emptyTD).I32(0).bytes();
    // The reply ids stand here as plain numbers instead of coming from TSMessageReplyId, so a
    // wrong entry in that mapping cannot hide itself.
    struct Case {
        char const* what;
        uint32_t id;
        Bytes body;
        int32_t error;
        uint32_t reply;
    } const cases[] = {
        {"object type cast", kTSTypeCastObjSend, typeCast, 1055, 31},
        {"target type cast", kTSTypeCastZBTargetRefSend, typeCast, 1055, 52},
        {"VI type cast", kTSVITypeCastObjSend, typeCast, 1026, 57},
        {"project property", kTSProjAttrVectorSend, {}, 1, 41},
        {"project method", kTSProjMethSend, {}, 1, 43},
        {"truncated get VI reference", kTSGetVIRefSend, wire::Writer().U32(0).bytes(), 1, 13},
        {"no name nor path", kTSGetVIRefSend, wire::EncodeGetVIRef(kPeer, {}), 42, 13},
    };
    // All cases share one connection, so each error also has to leave it fit for the next request.
    // The last two show the two ways an open can fail early: a body that is cut short answers 1,
    // one that reads well but names nothing answers 42.
    RunClient([&](VIServerClient& c) {
        Greeted(c);
        uint32_t uid = 0x600;
        for (Case const& k : cases) {
            ASSERT_TRUE(c.Send(0, k.id, ++uid, k.body));
            ExpectFrame(c.AwaitUid(uid, kWait), k.error, k.reply, uid, k.what);
        }
    });
}

TEST_F(VIServerRequestsTest, TypeCastsOfHeldReferencesAnswer53) {
    // The setting lets the reference 0x1234 past the check that otherwise answers 1055 or 1026, so
    // that the error of the cast itself shows.
    m_config.SetBoolean("server.tcp.foreignRefsAllowed", true);
    Bytes const emptyTD(4, 0);
    Bytes const typeCast = wire::Writer().U32(0x1234).Raw(emptyTD).Raw(emptyTD).I32(0).bytes();
    RunClient([&](VIServerClient& c) {
        Greeted(c);
        uint32_t uid = 0x650;
        // All three kinds have the same body layout, so one body serves for each of them.
        for (uint32_t id : {kTSTypeCastObjSend, kTSTypeCastZBTargetRefSend, kTSVITypeCastObjSend}) {
            ASSERT_TRUE(c.Send(0, id, ++uid, typeCast));
            ExpectFrame(c.AwaitUid(uid, kWait), 53, TSMessageReplyId(id), uid, TSMessageName(id));
        }
    });
}

// A get of property 1 of the object 0x777 of class classId, with the
// options word of msgId's vector.
Bytes ForeignPropGet(uint32_t msgId, int32_t classId) {
    std::vector<wire::VectorEntry> get(1);
    get[0].flags = 1;
    get[0].selector = 1;
    get[0].type = wire::Int32();
    // The prefix is written by hand as the reference and the class id. The options word must
    // follow the vector, or the body would end too early and fail for that reason instead of for
    // its reference.
    Bytes body = wire::EncodeVector(kPeer, msgId, false, get, wire::Writer().U32(0x777).I32(classId).bytes());
    Bytes const options = wire::Writer().U32(0).bytes();
    body.insert(body.end(), options.begin(), options.end());
    return body;
}

// Object and target vectors name references the connection must hold
// (1055); a held one that does not resolve is the run's error, and a
// built-in method the class does not have is 1036.
TEST_F(VIServerRequestsTest, ObjectVectorsOnReferencesNotHeldOrUnknown) {
    RunClient([&](VIServerClient& c) {
        Greeted(c);
        Bytes const prop = ForeignPropGet(kTSObjAttrVectorSend, 10);
        // The selector is far above those of the class. The reference is not held either, yet the
        // answer is 1036 and not 1055: the unknown method is what gets reported.
        Bytes const meth = wire::EncodeVector(kPeer, kTSObjDoMethodSend, true, {},
                                              wire::Writer().U32(0x777).I32(10).I32(0x7FFFFFF0).bytes());
        ASSERT_TRUE(c.Send(0, kTSObjAttrVectorSend, 0xA01, prop));
        ExpectFrame(c.AwaitUid(0xA01, kWait), 1055, 23, 0xA01, "object property");
        ASSERT_TRUE(c.Send(0, kTSObjDoMethodSend, 0xA02, meth));
        ExpectFrame(c.AwaitUid(0xA02, kWait), 1036, 25, 0xA02, "unknown object method");
        Bytes const target = ForeignPropGet(kTSZBTargetAttrVectorSend, 91);
        ASSERT_TRUE(c.Send(0, kTSZBTargetAttrVectorSend, 0xA04, target));
        ExpectFrame(c.AwaitUid(0xA04, kWait), 1055, 48, 0xA04, "target property");
        Bytes const targetMeth = wire::EncodeVector(kPeer, kTSZBTargetMethSend, true, {},
                                                    wire::Writer().U32(0x777).I32(91).I32(0x7FFFFFF0).bytes());
        ASSERT_TRUE(c.Send(0, kTSZBTargetMethSend, 0xA05, targetMeth));
        ExpectFrame(c.AwaitUid(0xA05, kWait), 1036, 50, 0xA05, "unknown target method");
    });
    // Changed between two clients, so that the second connection runs wholly under the new
    // setting. The property bodies are the same as before, and only the reason for their refusal
    // differs.
    m_config.SetBoolean("server.tcp.foreignRefsAllowed", true);
    RunClient([&](VIServerClient& c) {
        Greeted(c);
        Bytes const prop = ForeignPropGet(kTSObjAttrVectorSend, 10);
        ASSERT_TRUE(c.Send(0, kTSObjAttrVectorSend, 0xA03, prop));
        std::optional<Frame> const f = c.AwaitUid(0xA03, kWait);
        ASSERT_TRUE(f);
        EXPECT_EQ(f->header.messageId, 23u);
        // No particular code is expected, only that there is one: with the check of holding
        // lifted, the error comes from resolving the reference.
        EXPECT_NE(f->header.error, 0) << "a reference that does not resolve";
        Bytes const target = ForeignPropGet(kTSZBTargetAttrVectorSend, 91);
        ASSERT_TRUE(c.Send(0, kTSZBTargetAttrVectorSend, 0xA06, target));
        std::optional<Frame> const t = c.AwaitUid(0xA06, kWait);
        ASSERT_TRUE(t);
        EXPECT_EQ(t->header.messageId, 48u);
        EXPECT_NE(t->header.error, 0) << "a target reference that does not resolve";
    });
}

// Property gets of the application and of a VI, from peers of each version
// that sends the vectors' prefixes.
TEST_F(VIServerRequestsTest, PropertyVectorsOfTheApplicationAndOfAVI) {
    RunClient([&](VIServerClient& c) {
        Greeted(c);
        uint32_t const ref = Open(c, 0x700, false);
        std::vector<wire::VectorEntry> app(2);
        app[0].flags = 1;
        app[0].selector = 2;
        app[0].type = wire::String();
        app[1].flags = 1;
        app[1].selector = 55;
        app[1].type = wire::UInt32();
        // The application's prefix is a reference alone, here 0, whereas a VI's vector writes the
        // class id 2 after its reference. The options word follows the entries in both.
        Bytes body = wire::EncodeVector(kPeer, kTSAppAttrVectorSend, false, app, wire::Writer().U32(0).bytes());
        Bytes const options = wire::Writer().U32(0).bytes();
        body.insert(body.end(), options.begin(), options.end());
        ASSERT_TRUE(c.Send(0, kTSAppAttrVectorSend, 0x701, body));
        std::optional<Frame> const f = c.AwaitUid(0x701, kWait);
        ExpectFrame(f, 0, kTSAppAttrVectorReturn, 0x701, "application properties");
        ASSERT_TRUE(f);
        wire::Reader r(f->body);
        auto const reply = wire::DecodeVectorReply(r, kPeer, false);
        ASSERT_TRUE(reply);
        // The index of a failed entry counts from 1, so 0 means that none failed.
        EXPECT_EQ(reply->errIndex, 0u);
        ASSERT_EQ(reply->entries.size(), 2u);
        // The value is optional and must be tested before it is read; an ASSERT leaves the
        // client's function at once if it is absent.
        ASSERT_TRUE(reply->entries[0].value);
        EXPECT_FALSE(reply->entries[0].value->text.empty()) << "the version text";
        ASSERT_TRUE(reply->entries[1].value);
        EXPECT_NE(reply->entries[1].value->number, 0) << "the version number";

        ASSERT_TRUE(c.Send(0, kTSVIAttrVectorSend, 0x702, NameGet(ref)));
        EXPECT_EQ(Name(c.AwaitUid(0x702, kWait)), "adder.vi");

        // The same vector on a reference this connection does not hold.
        ASSERT_TRUE(c.Send(0, kTSVIAttrVectorSend, 0x703, NameGet(ref + 1)));
        ExpectFrame(c.AwaitUid(0x703, kWait), 1026, kTSVIAttrVectorReturn, 0x703, "foreign VI");
    });
}

TEST_F(VIServerRequestsTest, HostileBodiesAreAnsweredWithErrors) {
    struct Case {
        char const* what;
        uint32_t id;
        Bytes body;
    };
    RunClient([&](VIServerClient& c) {
        Greeted(c);
        uint32_t const ref = Open(c, 0x800, true);
        // Kept whole for the last call of the test; one of the cases below is the same body
        // without its last three bytes.
        Bytes call = CallBody(ref, 1, 2);
        // Where a body names a reference, it is a valid one reserved for calls, so the error must
        // come from what follows it: nothing at all, a descriptor size past the body or below
        // zero, a missing tail, or eight descriptor bytes that are all 0xFF.
        Bytes const cases[] = {
            {},
            wire::Writer().U32(ref).bytes(),
            wire::Writer().U32(ref).I32(0x7FFFFFF0).bytes(),
            wire::Writer().U32(ref).I32(-4).bytes(),
            Bytes(call.begin(), call.end() - 3),
            wire::Writer().U32(ref).I32(8).Raw(Bytes(8, 0xFF)).I32(0).I32(1).bytes(),
        };
        uint32_t uid = 0x810;
        for (Bytes const& body : cases) {
            ASSERT_TRUE(c.Send(0, kTSCallSend, ++uid, body));
            std::optional<Frame> const f = c.AwaitUid(uid, kWait);
            ASSERT_TRUE(f) << uid;
            EXPECT_EQ(f->header.messageId, kTSCallReturn);
            EXPECT_NE(f->header.error, 0) << uid;
        }
        // The same bytes go to kinds with different prefixes. The word 2, a class id for a VI, is
        // already the entry count for an application property. Whatever a kind takes the words
        // for, it has to answer with an error under its own reply id.
        for (uint32_t id : {kTSAppAttrVectorSend, kTSVIAttrVectorSend, kTSAppDoMethodSend, kTSVIDoMethodSend}) {
            for (Bytes const& body : {Bytes{}, wire::Writer().U32(ref).I32(2).I32(0x7FFFFFFF).bytes(),
                                      wire::Writer().U32(ref).I32(2).I32(1).I32(1).I32(1).I32(0x40000000).bytes()}) {
                ASSERT_TRUE(c.Send(0, id, ++uid, body));
                std::optional<Frame> const f = c.AwaitUid(uid, kWait);
                ASSERT_TRUE(f) << TSMessageName(id);
                EXPECT_EQ(f->header.messageId, static_cast<uint32_t>(TSMessageReplyId(id)));
                EXPECT_NE(f->header.error, 0) << TSMessageName(id);
            }
        }
        // The reference still calls.
        ASSERT_TRUE(c.Send(0, kTSCallSend, ++uid, call));
        // The sum of 1 and 2 shows that neither the connection nor the reservation suffered from
        // the 18 refused requests.
        EXPECT_EQ(Sum(c.AwaitUid(uid, kWait)), 3);
    });
}

// VI methods answer the dispatch's errors on their reply id: Run needs an
// editing reservation, which this engine never grants (1027), and a
// reference reserved for calls is busy for it (1000).
TEST_F(VIServerRequestsTest, VIMethodsAnswerTheDispatchsErrors) {
    RunClient([&](VIServerClient& c) {
        Greeted(c);
        // Entry 0 keeps its defaults and has no type; only the other two carry a Boolean value.
        std::vector<wire::VectorEntry> run(3);
        run[1].type = wire::Boolean();
        run[1].value = wire::Num(1);
        run[2].type = wire::Boolean();
        run[2].value = wire::Num(0);
        uint32_t uid = 0x900;
        // The typed flag alone decides the answer: the untyped open gives 1027 and the typed one
        // 1000. Each round takes two uids, one for the open and one for the method, 0x901 and
        // 0x902 in the first.
        for (auto const& [typed, answer] : {std::pair{false, 1027}, std::pair{true, 1000}}) {
            uint32_t const ref = Open(c, ++uid, typed);
            Bytes const body = wire::EncodeVector(kPeer, kTSVIDoMethodSend, true, run,
                                                  wire::Writer().U32(ref).I32(2).I32(1003).bytes());
            ASSERT_TRUE(c.Send(0, kTSVIDoMethodSend, ++uid, body));
            ExpectFrame(c.AwaitUid(uid, kWait), answer, kTSVIDoMethodReturn, uid, "Run");
        }
        ASSERT_TRUE(c.Ping(0x990));
        // The next frame of any kind must be the ping's answer, so a second reply to either method
        // would fail here.
        ExpectFrame(c.Receive(kWait), 0, 33, 0x990, "each answered once");
    });
}

// 32 clients, each with its own reference reserved for calls, make 200
// calls with inputs of their own, 100 property reads and 100 method
// requests at once (Run, which a reference reserved for calls answers with
// 1000): every request is answered once with its own result, and nothing is
// left.
TEST_F(VIServerRequestsTest, ThirtyTwoClientsCallAndReadPropertiesWithoutCrossTalk) {
    constexpr int kClients = 32;
    constexpr int kCalls = 200;
    std::vector<wire::VectorEntry> run(3);
    run[1].type = wire::Boolean();
    run[1].value = wire::Num(0);
    run[2].type = wire::Boolean();
    run[2].value = wire::Num(0);
    std::atomic<int> answered{0};
    RunClients(kClients, [&](VIServerClient& c, int index) {
        Greeted(c);
        uint32_t const ref = Open(c, 1, true);
        ASSERT_NE(ref, 0u);
        // Built once for each client, as it depends only on the client's reference, which stays
        // the same for all of its calls.
        Bytes const runBody =
            wire::EncodeVector(kPeer, kTSVIDoMethodSend, true, run, wire::Writer().U32(ref).I32(2).I32(1003).bytes());
        for (int i = 0; i < kCalls; ++i) {
            // The client's index fills the high half and the call number is shifted by one, which
            // leaves the lowest bit to tell the call from the request sent with it. Client 3 in
            // round 5 uses 0x3000A for the call and 0x3000B for the other.
            uint32_t const uid = static_cast<uint32_t>(index) << 16 | static_cast<uint32_t>(i) << 1;
            // Inputs of different clients lie 100000 apart and i stays below 200, so no two
            // clients share a sum: client 3 in round 5 expects 300005, and an answer meant for
            // another client would be recognised.
            int32_t const a = index * 100000;
            bool const property = i % 2 == 0;
            ASSERT_TRUE(c.Send(0, kTSCallSend, uid, CallBody(ref, a, i)));
            // The second request is sent before the first is awaited, so both may be in progress
            // on one reference at the same time.
            ASSERT_TRUE(property ? c.Send(0, kTSVIAttrVectorSend, uid | 1, NameGet(ref))
                                 : c.Send(0, kTSVIDoMethodSend, uid | 1, runBody));
            ASSERT_EQ(Sum(c.AwaitUid(uid, kWait)), a + i) << index << " " << i;
            ++answered;
            if (property)
                ASSERT_EQ(Name(c.AwaitUid(uid | 1, kWait)), "adder.vi") << index << " " << i;
            else
                ExpectFrame(c.AwaitUid(uid | 1, kWait), 1000, kTSVIDoMethodReturn, uid | 1, "Run");
            ++answered;
        }
        ASSERT_TRUE(c.Ping(2));
        ExpectFrame(c.Receive(kWait), 0, 33, 2, "nothing answered twice");
        ASSERT_TRUE(c.Bye());
        EXPECT_TRUE(c.AwaitClose(kWait));
    });
    // An ASSERT that fails leaves only its own client's function, so the total is checked as well:
    // 32 clients with two answers in each of 200 rounds make 12800.
    EXPECT_EQ(answered.load(), kClients * 2 * kCalls);
    // The server drops its side of a connection some time after the client has seen it close, so
    // the registry is pumped until it is empty before the references are looked at.
    EXPECT_TRUE(Pump([] { return TSRegistryCount() == 0; }));
    EXPECT_TRUE(VIRefsOf(m_adder).empty());
}

// The same on a reentrant VI opened for reentrant calls: each client's
// reference has its own proxy caller, and none is left when they go.
TEST_F(VIServerRequestsTest, ThirtyTwoClientsCallAReentrantVIWithoutCrossTalk) {
    constexpr int kClients = 32;
    constexpr int kCalls = 200;
    std::atomic<int> answered{0};
    RunClients(kClients, [&](VIServerClient& c, int index) {
        Greeted(c);
        wire::GetVIRefReply const open = OpenNamed(c, 1, true, "readder.vi", kOpenForReentrantCalls);
        ASSERT_NE(open.ref, 0u);
        // The reply has to say that the open was a reentrant one; otherwise the clients would
        // share what the test means to keep apart.
        EXPECT_EQ(open.reentrant, 1);
        for (int i = 0; i < kCalls; ++i) {
            uint32_t const uid = static_cast<uint32_t>(index) << 16 | static_cast<uint32_t>(i) << 1;
            // Negative inputs keep the clients as far apart and also carry a sign through the
            // call: client 3 in round 5 expects -300000 + 5 = -299995.
            int32_t const a = -index * 100000;
            ASSERT_TRUE(c.Send(0, kTSCallSend, uid, CallBody(open.ref, a, i)));
            // Only even rounds add a property read, so the calls of the odd rounds are alone on
            // their reference.
            if (i % 2 == 0) {
                ASSERT_TRUE(c.Send(0, kTSVIAttrVectorSend, uid | 1, NameGet(open.ref)));
            }
            ASSERT_EQ(Sum(c.AwaitUid(uid, kWait)), a + i) << index << " " << i;
            ++answered;
            if (i % 2 == 0) {
                ASSERT_EQ(Name(c.AwaitUid(uid | 1, kWait)), "readder.vi") << index << " " << i;
                ++answered;
            }
        }
        ASSERT_TRUE(c.Ping(2));
        ExpectFrame(c.Receive(kWait), 0, 33, 2, "nothing answered twice");
        ASSERT_TRUE(c.Bye());
        EXPECT_TRUE(c.AwaitClose(kWait));
    });
    // 200 calls and 100 property reads for each of 32 clients make 9600 answers.
    EXPECT_EQ(answered.load(), kClients * (kCalls + kCalls / 2));
    EXPECT_TRUE(Pump([] { return TSRegistryCount() == 0; }));
    EXPECT_TRUE(VIRefsOf(m_readder).empty());
    EXPECT_EQ(m_readder->Callers().Size(), 0) << "a proxy caller is left";
}

// The connector pane's flat form (569) as bytes, got again and again: every
// get gives its value's handle back.
TEST_F(VIServerRequestsTest, GetsOfTheConnectorPanesFlatFormLeaveNoHandle) {
    constexpr int kGets = 1000;
    UHandle const flat = m_adder->GetCPTM();
    ASSERT_NE(flat, nullptr);
    // The property is an array of bytes, so its element count must equal the size of this handle.
    std::size_t const flatSize = static_cast<std::size_t>(DSGetHandleSize(flat));
    std::vector<wire::VectorEntry> pane(1);
    pane[0].flags = 1;
    pane[0].selector = 569;
    pane[0].type = wire::Array(wire::UInt8());
    int32_t before = 0, after = 0;
    LiveHandles handles;
    RunClient([&](VIServerClient& c) {
        Greeted(c);
        uint32_t const ref = Open(c, 0xC00, false);
        ASSERT_NE(ref, 0u);
        Bytes body = wire::EncodeVector(kPeer, kTSVIAttrVectorSend, false, pane, wire::Writer().U32(ref).I32(2).bytes());
        Bytes const options = wire::Writer().U32(0).bytes();
        body.insert(body.end(), options.begin(), options.end());
        // An ASSERT inside this lambda returns from the lambda only. The loops therefore wrap each
        // call in ASSERT_NO_FATAL_FAILURE, which ends the client's function as well.
        auto const get = [&](uint32_t uid) {
            ASSERT_TRUE(c.Send(0, kTSVIAttrVectorSend, uid, body));
            std::optional<Frame> const f = c.AwaitUid(uid, kWait);
            ExpectFrame(f, 0, kTSVIAttrVectorReturn, uid, "569");
            ASSERT_TRUE(f);
            wire::Reader r(f->body);
            auto const reply = wire::DecodeVectorReply(r, kPeer, false);
            ASSERT_TRUE(reply && reply->entries.size() == 1 && reply->entries[0].value);
            ASSERT_EQ(reply->entries[0].value->elems.size(), flatSize);
        };
        // The first gets make what the server keeps for the reference.
        for (uint32_t uid = 1; uid <= 10; ++uid)
            ASSERT_NO_FATAL_FAILURE(get(uid));
        // The ping's answer marks the point at which the server is past the first gets, so that
        // the handles are not counted while one is still being worked on.
        ASSERT_TRUE(c.Ping(0xC01));
        ASSERT_TRUE(c.AwaitUid(0xC01, kWait));
        before = handles.Live();
        // Uids 11 to 1010 stay clear of those of the pings and of the open, which start at 0xC00,
        // or 3072.
        for (uint32_t uid = 11; uid < 11 + kGets; ++uid)
            ASSERT_NO_FATAL_FAILURE(get(uid));
        ASSERT_TRUE(c.Ping(0xC02));
        ASSERT_TRUE(c.AwaitUid(0xC02, kWait));
        after = handles.Live();
    });
    // One handle lost per get would raise the count by 1000. The limit of 50 leaves room for a few
    // that come and go for other reasons, without letting a steady loss through.
    EXPECT_LT(after - before, kGets / 20) << before << " handles before, " << after << " after";
}

// A connection that goes while a call runs takes the call's request and
// its reference with it: the call is reset, and its data space goes with
// the proxy caller (so the fixture's calls are not run on).
TEST_F(VIServerRequestsTest, AConnectionClosedDuringACallLeavesNothing) {
    onPump = [] { WMainLoop(0, 0); };
    RunClient([&](VIServerClient& c) {
        Greeted(c);
        uint32_t const ref = Open(c, 0xB00, true);
        ASSERT_TRUE(c.Send(0, kTSCallSend, 0xB01, CallBody(ref, 1, 2)));
        // Answered while the call is held: the server has read the call by then, so the close
        // below really falls within it.
        ASSERT_TRUE(c.Ping(0xB02));
        ExpectFrame(c.AwaitUid(0xB02, kWait), 0, 33, 0xB02, "ping during the call");
        // Closed without a Bye, so the server learns of the end only from the socket.
        c.Close();
    });
    // The server notices the close later than the client makes it, so the checks below wait until
    // the connection has left the registry.
    EXPECT_TRUE(Pump([] { return TSRegistryCount() == 0; }));
    EXPECT_EQ(m_behavior->started.size(), 1u);
    // Exactly one reset for the one call started: the call was ended by the server, neither left
    // running nor reset twice.
    EXPECT_EQ(m_behavior->resets.size(), 1u);
    EXPECT_TRUE(VIRefsOf(m_adder).empty());
    EXPECT_EQ(m_adder->Callers().Size(), 0);
}

// A client's release of a reference whose call was started and is held
// deletes the call's request: the pane's holders are back to those before
// the call. The call's data space goes with the proxy caller, so the
// fixture's calls are not run on.
TEST_F(VIServerRequestsTest, AReleaseDuringAHeldCallDeletesItsRequest) {
    onPump = [] { WMainLoop(0, 0); };
    TDImpPtr const pane = m_adder->GetConPaneTD().GetTDImpPtr();
    ASSERT_TRUE(pane);
    // Counted before the open, so both the reference and the call's request come on top. The local
    // pointer lives across both counts and therefore does not change the comparison.
    uint32_t const holders = pane->GetRefCount();
    RunClient([&](VIServerClient& c) {
        Greeted(c);
        uint32_t const ref = Open(c, 0xD00, true);
        ASSERT_TRUE(c.Send(0, kTSCallSend, 0xD01, CallBody(ref, 1, 2)));
        ASSERT_TRUE(c.Ping(0xD02));
        ExpectFrame(c.AwaitUid(0xD02, kWait), 0, 33, 0xD02, "ping during the call");
        // The connection stays open, unlike when a client closes during its call, so the request
        // has to go because of the release alone.
        ASSERT_TRUE(c.Release(wire::kMsgReleaseVIRef, ref));
        // The answer shows that the release has been read, and that the connection still serves
        // after losing a running call.
        ASSERT_TRUE(c.Ping(0xD03));
        ExpectFrame(c.AwaitUid(0xD03, kWait), 0, 33, 0xD03, "after the release");
    });
    EXPECT_EQ(m_behavior->started.size(), 1u);
    EXPECT_TRUE(VIRefsOf(m_adder).empty());
    EXPECT_EQ(pane->GetRefCount(), holders) << "no request holds the pane";
}

// Whether the reply to the call of uid already waits in some socket of this
// process: a look, without taking it, at each descriptor's first 16 bytes.
bool ReplyWaitsInASocket(uint32_t uid) {
    // Client and server share this process, so the receiving end is among its descriptors. For a
    // number that is unused or not a socket, recv fails with -1 and the loop goes on.
    for (int fd = 0; fd < 1024; ++fd) {
        char header[kTSHeaderSize];
        // MSG_PEEK leaves the bytes for the client, and MSG_DONTWAIT keeps an idle socket from
        // blocking the search. The message id stands at offset 4 and the uid at offset 8. Only the
        // front of a stream is seen, so the reply is found only if the client has already taken
        // everything sent before it.
        if (::recv(fd, header, sizeof header, MSG_PEEK | MSG_DONTWAIT) == static_cast<ssize_t>(sizeof header) &&
            GetALong(header + 4) == static_cast<int32_t>(kTSCallReturn) &&
            static_cast<uint32_t>(GetALong(header + 8)) == uid)
            return true;
    }
    return false;
}

// The handler is a plain function that captures nothing, so the uid goes in and the result comes
// out through globals. They are atomic because the client waits for the result while the handler
// may be setting it.
std::atomic<uint32_t> gReportedUid{0};
// -1 until the call's end is reported; then whether its reply was sent.
std::atomic<int> gReplyBeforeReport{-1};

void NoteCallEndReport(char const*, int, char const*, _DebugOutputLevel, char const* text) {
    // Other reports pass through the same handler, so only the text of a finished call starts the
    // search. It runs inside the report, which fixes the moment at which the reply must already be
    // in the socket.
    if (std::strstr(text, "kVIRefDoneSuccessful"))
        gReplyBeforeReport = ReplyWaitsInASocket(gReportedUid.load()) ? 1 : 0;
}

TEST_F(VIServerRequestsTest, ACallsOutputsAreSentBeforeItsEndIsReported) {
    DebugStreamHandler const previous = GetDebugStreamHandler();
    // Both globals are set before the handler is installed, so that the first report already finds
    // the right uid and a result of -1 from no earlier run.
    gReportedUid = 0x601;
    gReplyBeforeReport = -1;
    SetDebugStreamHandler(NoteCallEndReport);
    RunClient([&](VIServerClient& c) {
        Greeted(c);
        uint32_t const ref = Open(c, 0x600, true);
        ASSERT_TRUE(c.Send(0, kTSCallSend, 0x601, CallBody(ref, 3, 4)));
        // The reply stays unread until the report was written.
        EXPECT_TRUE(WaitFor([] { return gReplyBeforeReport.load() >= 0; }));
        // Checked before AwaitUid takes the reply: had the client read it first, the search would
        // have found nothing, however early the reply was sent.
        EXPECT_EQ(gReplyBeforeReport.load(), 1) << "the reply was not in the socket when the end was reported";
        EXPECT_EQ(Sum(c.AwaitUid(0x601, kWait)), 7);
    });
    // Restored after RunClient has returned. A failed ASSERT leaves only the client's function, so
    // this line is still reached and later tests do not report into this handler.
    SetDebugStreamHandler(previous);
}

}  // namespace ZB_FILE_LOCAL
