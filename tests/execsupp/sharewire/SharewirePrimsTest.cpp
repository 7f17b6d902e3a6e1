// The data-connection primitives against the scripted fake library: open
// modes and their access words, reads and writes through refnums and URL
// texts, the errors of busy and one-way connections, closes, a library that
// did not load, and the client's start-up and shutdown.
#include <gtest/gtest.h>

#include <string>

#include "SharewirePrimsTestSupport.h"
#include "execsupp/sharewire/SharewireResults.h"
#include "execsupp/values/RefObjList.h"
#include "manager/config/CfgToken.h"
#include "support/TestConfig.h"
#include "typedesc/refnum/TDUserDefinedRefnumKinds.h"

namespace ZB_FILE_LOCAL {

constexpr int32_t kLong = kPrimsLong;

TEST_F(SharewirePrimsTest, OpenModesGiveTheirAccessWords) {
    // The modes 0 to 4 have access words of their own; 5 and -1 lie outside and fall back to 7,
    // the word of mode 2.
    struct Row {
        int32_t mode, access;
    } const rows[] = {{0, 3}, {1, 69}, {2, 7}, {3, 11}, {4, 15}, {5, 7}, {-1, 7}};
    for (Row const& r : rows) {
        SCOPED_TRACE(r.mode);
        EXPECT_EQ(SWAccessModeOf(r.mode), r.access);
        uint32_t const refnum = OpenConnected(r.mode);
        // The word must also arrive in the object made by an open, not just come out of the
        // function.
        EXPECT_EQ(ObjectOf(refnum)->m_accessMode, r.access);
    }
}

TEST_F(SharewirePrimsTest, OpenConnectsToTheURLWithoutItsOptions) {
    uint32_t const refnum = OpenConnected(0, "ni://h/item?maxbytes=10&x=1");
    DiagramSW* object = ObjectOf(refnum);
    // The maxbytes option adds kSWBuffered to the 3 of mode 0 and is cut out of the URL, while the
    // foreign option x=1 stays in it.
    EXPECT_EQ(object->m_accessMode, 3 | kSWBuffered);
    EXPECT_EQ(Count(kFakeSWConnects), 1);
    // The text is built with its explicit length, because the string carries a count and need not
    // end in a zero.
    std::string const actual(reinterpret_cast<char const*>((*object->m_actualURL)->str),
                             static_cast<std::size_t>(LHStrLen(object->m_actualURL)));
    EXPECT_EQ(actual, "ni://h/item?x=1");
    EXPECT_TRUE(IsSharewireRefnum(refnum));
}

TEST_F(SharewirePrimsTest, OpenRefusesAnEmptyURLATimeOutOfZeroAndNoBlock) {
    SWText empty("");
    SWText url("ni://h/item");
    SWNode node;
    // Any value that no open would leave behind; it must still be 7 after all four refusals.
    uint32_t refnum = 7;
    // An empty string and a null input are treated alike.
    EXPECT_EQ(RTSWireRefOpen(&refnum, &empty.h, kSWInputURL, 0, kLong, &node.pb), kSWEmptyURLErr);
    EXPECT_EQ(RTSWireRefOpen(&refnum, nullptr, kSWInputURL, 0, kLong, &node.pb), kSWEmptyURLErr);
    EXPECT_EQ(RTSWireRefOpen(&refnum, &url.h, kSWInputURL, 0, kLong, nullptr), mgArgErr);
    // A new connection cannot be made in no time, so a time-out of zero is answered as expired at
    // once.
    EXPECT_EQ(RTSWireRefOpen(&refnum, &url.h, kSWInputURL, 0, 0, &node.pb), kSWConnectTimedOut);
    EXPECT_EQ(refnum, 7u);
    // No refused open may leave an object behind.
    EXPECT_EQ(DiagramSW::LiveCount(), 0);
}

TEST_F(SharewirePrimsTest, AReadOnAWriteOnlyRefnumIsRefused) {
    uint32_t refnum = OpenConnected(1);
    SWNode node;
    // Mode 1 opens for writing only, so a read is refused with kSWReadOnlyErr; below, mode 0 opens
    // for reading only and a write gets kSWWriteOnlyErr.
    EXPECT_EQ(RTSWireRefRead(&refnum, kSWInputRefnum, kLong, 0, &node.pb), kSWReadOnlyErr);
    // The refusal must not mark the connection as busy, or the next permitted call would fail.
    EXPECT_EQ(ObjectOf(refnum)->m_activity, kSWNoActivity);
    uint32_t readOnly = OpenConnected(0);
    EXPECT_EQ(RTSWireRefWrite(&readOnly, kSWInputRefnum, 0, &node.pb), kSWWriteOnlyErr);
}

TEST_F(SharewirePrimsTest, ASecondReadWhileOneWaitsIsBusy) {
    uint32_t refnum = OpenConnected(0);
    SWNode first;
    SWNode second;
    EXPECT_EQ(RTSWireRefRead(&refnum, kSWInputRefnum, kLong, 0, &first.pb), kSWPending);
    // Each connection holds one waiting node at a time. The second is turned away with an error
    // and the first stays parked, as the delivery below shows.
    EXPECT_EQ(RTSWireRefRead(&refnum, kSWInputRefnum, kLong, 0, &second.pb), kSWInProgressErr);
    Deliver(0, 31);
    EXPECT_EQ(first.timedOut, 0);
    EXPECT_EQ(first.pb.result, mgNoErr);
    EXPECT_EQ(first.data, 31);
    // Free again: the value is there at once.
    EXPECT_EQ(RTSWireRefRead(&refnum, kSWInputRefnum, kLong, 0, &second.pb), mgNoErr);
    EXPECT_EQ(second.data, 31);
}

TEST_F(SharewirePrimsTest, AReadOfAURLParksUntilTheFakeDelivers) {
    SWText url("ni://h/feed");
    SWNode node;
    EXPECT_EQ(RTSWireRefRead(&url.h, kSWInputURL, kLong, 0, &node.pb), kSWPending);
    // The node is still parked, but its block already carries the refnum of the connection made
    // for this URL.
    uint32_t const refnum = node.pb.refnum;
    m_opened.push_back(refnum);
    ASSERT_NE(refnum, 0u);
    TypeValue(refnum);
    RunPosted();
    // The connection becomes number 0 in the fixture's list, the index that Status and Deliver use
    // below.
    m_connections.push_back(LastConnection());
    Status(0, kSWStatusActive, S_OK);
    // An active connection alone does not complete a read; the node waits on until a value
    // arrives.
    EXPECT_EQ(node.pb.result, kSWPending);
    Deliver(0, 44);
    EXPECT_EQ(node.timedOut, 0);
    EXPECT_EQ(node.pb.result, mgNoErr);
    EXPECT_EQ(node.data, 44);
    // The same URL again reads the status only.
    EXPECT_EQ(RTSWireRefRead(&url.h, kSWInputURL, 0, 0, &node.pb), mgNoErr);
    // The second read finds the connection by its URL: the refnum is the same and the fake still
    // counts one connect.
    EXPECT_EQ(node.pb.refnum, refnum);
    EXPECT_EQ(Count(kFakeSWConnects), 1);
}

TEST_F(SharewirePrimsTest, AReadWithoutDataAndTimeOutZeroTimesOutAtOnce) {
    uint32_t refnum = OpenConnected(0);
    SWNode node;
    EXPECT_EQ(RTSWireRefRead(&refnum, kSWInputRefnum, 0, 0, &node.pb), mgNoErr);
    // A time-out is no error: the result is mgNoErr and only the timed-out output tells that no
    // data came.
    EXPECT_EQ(node.timedOut, 1);
    // Waiting for an updated value while fresh data is there completes at once.
    Deliver(0, 5);
    EXPECT_EQ(RTSWireRefRead(&refnum, kSWInputRefnum, kLong, 1, &node.pb), mgNoErr);
    EXPECT_EQ(node.timedOut, 0);
    EXPECT_EQ(node.data, 5);
}

TEST_F(SharewirePrimsTest, AWriteReachesTheLibrary) {
    uint32_t refnum = OpenConnected(2);
    SWNode node;
    node.data = 77;
    EXPECT_EQ(RTSWireRefWrite(&refnum, kSWInputRefnum, 0, &node.pb), mgNoErr);
    EXPECT_EQ(Count(kFakeSWWrites), 1);
    // The written value is also kept in the connection object.
    EXPECT_EQ(ValueOf(ObjectOf(refnum)), 77);
    // A library that acknowledges nothing before SetFlexData returns.
    EXPECT_EQ(RTSWireRefWrite(&refnum, kSWInputRefnum, 1000, &node.pb), kSWWriteNotAckedErr);
    // The failed write has freed the connection again, so a later call is not refused as busy.
    EXPECT_EQ(ObjectOf(refnum)->m_activity, kSWNoActivity);
}

TEST_F(SharewirePrimsTest, AWriteBeforeTheConnectionWaitsForIt) {
    SWText url("ni://h/out");
    SWNode node;
    node.data = 9;
    // A write by URL makes its own connection, so the block names the access wanted.
    node.pb.accessMode = kSWWrite;
    EXPECT_EQ(RTSWireRefWrite(&url.h, kSWInputURL, kLong, &node.pb), kSWPending);
    m_opened.push_back(node.pb.refnum);
    // The first round starts the connection. The write is carried out in the second round, after
    // the status has become active.
    RunPosted();
    m_connections.push_back(LastConnection());
    Status(0, kSWStatusActive, S_OK);
    RunPosted();
    EXPECT_EQ(node.timedOut, 0);
    // The wait ended because the write was made, not by the time-out. Since kLong is not zero an
    // acknowledgement was expected, and none came.
    EXPECT_EQ(node.pb.result, kSWWriteNotAckedErr);
    EXPECT_EQ(Count(kFakeSWWrites), 1);
}

TEST_F(SharewirePrimsTest, ACloseWithTimeOutZeroReleasesOnTheUserInterfaceThread) {
    uint32_t const refnum = OpenConnected(0);
    SWNode node;
    EXPECT_EQ(RTSWireRefClose(refnum, 0, &node.pb), mgNoErr);
    // The close answers at once, but the refnum stays valid until the posted release has run.
    EXPECT_TRUE(IsSharewireRefnum(refnum));
    RunPosted();
    EXPECT_FALSE(IsSharewireRefnum(refnum));
    // The refnum is gone now, so closing it again is an error.
    EXPECT_NE(RTSWireRefClose(refnum, 0, &node.pb), mgNoErr);
}

TEST_F(SharewirePrimsTest, ACloseWithATimeOutWaitsForTheDisconnection) {
    uint32_t const refnum = OpenConnected(0);
    SWNode node;
    EXPECT_EQ(RTSWireRefClose(refnum, kLong, &node.pb), kSWPending);
    SWNode other;
    uint32_t again = refnum;
    // A close that waits occupies the connection like a read does, so other nodes are refused
    // meanwhile.
    EXPECT_EQ(RTSWireRefRead(&again, kSWInputRefnum, 0, 0, &other.pb), kSWInProgressErr);
    // Two rounds are needed: one before the library reports the connection closed, and one for the
    // release that follows that report.
    RunPosted();
    Status(0, kSWStatusClosed, S_OK);
    RunPosted();
    EXPECT_EQ(node.timedOut, 0);
    EXPECT_FALSE(IsSharewireRefnum(refnum));
}

TEST_F(SharewirePrimsTest, AResourceNameBecomesAQuilletURL) {
    SWText name("sharewire-prims-item");
    MagicCookie_t resource = 0;
    // Gives a resource refnum for the name; the open below receives the address of this cookie
    // instead of a text.
    ASSERT_EQ(RefObjFindByName(name.h, &resource, TDRUserDefinedTagRefnum(), nullptr), mgNoErr);
    SWNode node;
    uint32_t refnum = 0;
    EXPECT_EQ(RTSWireRefOpen(&refnum, &resource, kSWInputResource, 0, kLong, &node.pb), kSWPending);
    // The open is still pending, but the refnum has already been written and leads to the object.
    m_opened.push_back(refnum);
    DiagramSW* object = ObjectOf(refnum);
    std::string const url(reinterpret_cast<char const*>((*object->m_url)->str),
                          static_cast<std::size_t>(LHStrLen(object->m_url)));
    // The name is put behind the prefix "quillet:" without any other change.
    EXPECT_EQ(url, "quillet:sharewire-prims-item");
    RunPosted();
    m_connections.push_back(LastConnection());
    Status(0, kSWStatusActive, S_OK);
    EXPECT_EQ(node.pb.result, mgNoErr);
}

TEST_F(SharewirePrimsTest, ReleasingARefnumLetsAParkedNodeGo) {
    uint32_t refnum = OpenConnected(0);
    SWNode node;
    EXPECT_EQ(RTSWireRefRead(&refnum, kSWInputRefnum, kLong, 0, &node.pb), kSWPending);
    // Taken before the release, since the object must not be used afterwards.
    MagicCookie_t const timer = ObjectOf(refnum)->m_occCookie;
    ASSERT_NE(timer, 0u);
    DiagramSW::HandleReleaseRefNum(refnum);
    // The time-out has to go together with the connection; otherwise it could fire later for a
    // block that its node no longer keeps.
    EXPECT_FALSE(gOccCookieJar.IsACookie(timer));
    // The block is cut loose from both the connection and the occurrence.
    EXPECT_EQ(node.pb.handler, 0u);
    EXPECT_EQ(node.pb.occurrence, 0u);
}

TEST_F(SharewirePrimsTest, TheClientStartsWithTheWriteTimeOutAndShutsDown) {
    // The fixture has already created the globals, so they go first and SharewireInit makes them
    // anew. The 1 set next shows that the start puts the default back.
    DiagramSWGlobalsDispose();
    gSWWriteTimeout = 1;
    ASSERT_EQ(SharewireInit(), mgNoErr);
    EXPECT_EQ(gSWWriteTimeout, kSWDefaultWriteTimeout);
    uint32_t const refnum = OpenConnected(0);
    // The count may already be above zero, so the shutdown is measured as one more than this.
    int32_t const terminations = Count(kFakeSWTerminations);
    SharewireUninit();
    EXPECT_EQ(gDiagramSWMutex, nullptr);
    EXPECT_FALSE(IsSharewireRefnum(refnum));
    EXPECT_EQ(DiagramSW::LiveCount(), 0);
    EXPECT_EQ(Count(kFakeSWTerminations), terminations + 1);
    // The shutdown has released the refnum, so nothing is left to close. The client starts again
    // for the fixture's tear-down.
    m_opened.clear();
    ASSERT_EQ(SharewireInit(), mgNoErr);
}

TEST_F(SharewirePrimsTest, AStoppedVIsConnectionIsReplacedOnTheNextRead) {
    SWText url("ni://h/item");
    SWNode node;
    // With a time-out of zero a read on a new URL still parks, as its connection has yet to be
    // made; on a connected refnum it would time out at once.
    EXPECT_EQ(RTSWireRefRead(&url.h, kSWInputURL, 0, 0, &node.pb), kSWPending);
    uint32_t const first = node.pb.refnum;
    m_opened.push_back(first);
    RunPosted();
    m_connections.push_back(LastConnection());
    Status(0, kSWStatusActive, S_OK);
    EXPECT_EQ(DiagramSW::DiagramSWCleanup(first), mgNoErr);
    // The clean-up only marks the object and posts its release, so the object can still be looked
    // up until RunPosted.
    EXPECT_EQ(ObjectOf(first)->m_cleanedUp, 1);
    RunPosted();
    EXPECT_FALSE(IsSharewireRefnum(first));
    EXPECT_EQ(RTSWireRefRead(&url.h, kSWInputURL, 0, 0, &node.pb), kSWPending);
    // The URL no longer leads to the released connection, so the read makes a second one, number 1
    // in the fixture's list.
    EXPECT_NE(node.pb.refnum, first);
    m_opened.push_back(node.pb.refnum);
    RunPosted();
    m_connections.push_back(LastConnection());
    Status(1, kSWStatusActive, S_OK);
    Deliver(1, 3);
    EXPECT_EQ(node.pb.result, mgNoErr);
    EXPECT_EQ(node.timedOut, 0);
}

TEST_F(SharewirePrimsTest, TheWriteTimeOutComesFromItsToken) {
    // Answers the key 1 for whatever token it is asked about; it is taken out again at the end of
    // the test.
    SetCfgTokenKeyProc([](int32_t, PStr) { return int32_t(1); });
    {
        TestConfig config;
        config.SetLong("token290", 700);
        // The token is read during SharewireInit, so the client has to start anew while the
        // configuration is in place.
        DiagramSWGlobalsDispose();
        ASSERT_EQ(SharewireInit(), mgNoErr);
        EXPECT_EQ(gSWWriteTimeout, 700);
    }
    SetCfgTokenKeyProc(nullptr);
    // The time-out is a global and would otherwise stay at 700 for the tests that follow.
    gSWWriteTimeout = kSWDefaultWriteTimeout;
}

TEST_F(SharewirePrimsTest, DebugExportsDoNothing) {
    // Answers 0 and not the number of characters, as printf would.
    EXPECT_EQ(DbgPrintf("%s %d", "x", 1), 0);
}

// The same fixture without any library, to show that each primitive answers with an error instead
// of parking its node.
class SharewireNoLibraryTest : public SharewirePrimsTest {
protected:
    char const* FakeLibrary() const override { return nullptr; }
};

TEST_F(SharewireNoLibraryTest, EveryPrimitiveAnswersTheLibraryIsMissing) {
    SWText url("ni://h/item");
    SWNode node;
    uint32_t refnum = 0;
    EXPECT_EQ(RTSWireRefOpen(&refnum, &url.h, kSWInputURL, 2, kLong, &node.pb), kSWLibraryErr);
    // The failed open still leaves a refnum, which is noted here for the fixture like that of a
    // successful open.
    m_opened.push_back(refnum);
    EXPECT_NE(refnum, 0u);
    EXPECT_EQ(RTSWireRefRead(&url.h, kSWInputURL, kLong, 0, &node.pb), kSWLibraryErr);
    EXPECT_EQ(RTSWireRefWrite(&url.h, kSWInputURL, kLong, &node.pb), kSWLibraryErr);
    // The close reports the missing library too, although it is given a refnum that the open
    // handed out.
    EXPECT_EQ(RTSWireRefClose(refnum, 0, &node.pb), kSWLibraryErr);
}

}  // namespace ZB_FILE_LOCAL
