// Which requests run as they are read and which are posted to the
// user-interface thread, at the root level of its loop and nested: a table
// over the request kinds made from their bodies on a connection without a
// socket, with the flags of the classes' descriptors (a peer's word chooses
// none), and the rules over every flag value.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "server/tcp/BodyTestSupport.h"
#include "server/tcp/SocketlessConnTestSupport.h"
#include "manager/app/WindowManager.h"
#include "server/base/ZBObjRecords.h"
#include "server/tcp/server/ServerConnection.h"
#include "server/tcp/server/TCPServerRequestHandler.h"
#include "server/tcp/server/TSBodyRequest.h"
#include "server/tcp/message/TSRefBodies.h"
#include "server/tcp/server/TSRunAtOnce.h"
#include "typedesc/container/TDFunctionHandles.h"
#include "typedesc/refnum/TDZBObjRefnum.h"
#include "wire/VIServerBodies.h"

namespace ZB_FILE_LOCAL {

using wire::Bytes;
using wire::VectorEntry;

// Bodies are encoded for this version, and Made gives the connection the same one, so that the
// reader expects the layout that the encoder wrote.
constexpr int32_t kPeer = 11;
constexpr int32_t kNested = 2;  // the loop level of a modal loop inside the outermost one
constexpr int32_t kAppClass = 1;
constexpr int32_t kVIClass = 2;
constexpr int32_t kTargetClass = 91;
constexpr int32_t kAppInt32 = 3;      // no flag of the root level
constexpr int32_t kAppRootOnly = 32;  // a Boolean whose set restarts a server
// A set of this selector, like one of kVIHole, is expected at once at the root level only, the
// same answer as for kAppRootOnly.
constexpr int32_t kAppHole = 64;
constexpr int32_t kVIName = 500;
constexpr int32_t kVIHole = 519;
constexpr int32_t kFlagsWord = 0x8;  // the entry carries its extra word

// A connector pane: an int32 input and an int32 output.
TDR Pane() {
    TDWFunction fn;
    EXPECT_EQ(fn.AppendEltTD(GetBuiltInTD(3)), mgNoErr);
    EXPECT_EQ(fn.AppendEltTD(GetBuiltInTD(3)), mgNoErr);
    // One entry per element, in the order of the elements: flags 0 make the first int32 the input,
    // kTSConnOutput makes the second the output.
    for (uint16_t flags : {uint16_t{0}, kTSConnOutput})
        EXPECT_EQ(fn.AppendThrallEntry(flags), mgNoErr);
    return TDR(fn);
}

// Bit 1 of the flags makes the entry a get, which carries a type but no value. Set leaves the
// flags at their default and fills in the value instead.
VectorEntry Get(int32_t selector, wire::Type type) {
    VectorEntry e;
    e.flags = 1;
    e.selector = selector;
    e.type = type;
    return e;
}
VectorEntry Set(int32_t selector, wire::Type type, wire::Value value) {
    VectorEntry e;
    e.selector = selector;
    e.type = type;
    e.value = value;
    return e;
}
// A set typed by the client, whose extra word a peer may fill as it likes.
VectorEntry SetWithWord(int32_t selector, wire::Type type, wire::Value value, int32_t word) {
    VectorEntry e = Set(selector, type, value);
    // Assigned, not or-ed: 0x8 has the get bit clear, so the entry stays a set that merely carries
    // one more word.
    e.flags = kFlagsWord;
    e.extra = word;
    return e;
}
// A property body is the vector followed by the peer's options; a method body from Meth has no
// such tail. The prefix can name reference 0 because the requests here are read and asked where
// they would run, but not executed.
Bytes Props(uint32_t msg, int32_t classId, std::vector<VectorEntry> const& entries) {
    Bytes body = wire::EncodeVector(kPeer, msg, false, entries, wire::VectorPrefix(kPeer, msg, false, 0, classId));
    Bytes const options = wire::PropertyOptions(kPeer);
    body.insert(body.end(), options.begin(), options.end());
    return body;
}
// A method vector of one entry per parameter, none with a type.
Bytes Meth(uint32_t msg, int32_t classId, int32_t selector, int32_t entries) {
    // The count must not be negative: the cast to size_t would turn -1 into an enormous vector
    // size.
    return wire::EncodeVector(kPeer, msg, true, std::vector<VectorEntry>(static_cast<size_t>(entries)),
                              wire::VectorPrefix(kPeer, msg, true, 0, classId, selector));
}
Bytes OpenByName(Bytes const& type) {
    // The name is padded before the type is appended, so that the descriptor starts at an aligned
    // offset whatever the length of the name.
    return wire::Writer().U32(0).I32(0).LStr("adder.vi").Align2().Raw(type).bytes();
}

// The fixture works on two process-wide states: the table of request factories, which Made looks
// up, and gNestingLevel, which AtOnce overwrites. TearDown empties the one and restores the other,
// so that a later test in the same process does not start at a nested level.
class TSRunAtOnceTest : public BodyTest {
protected:
    void SetUp() override {
        BodyTest::SetUp();
        InstallTSRequestKinds();
    }
    void TearDown() override {
        gNestingLevel.store(m_nesting);
        // The bound is included: kTSLastMessage is itself a message id with a slot in the table.
        for (uint32_t id = 0; id <= kTSLastMessage; ++id)
            TSSetRequestFactory(id, nullptr);
        BodyTest::TearDown();
    }

    // The request of the message made from the body, read.
    std::unique_ptr<TCPServerRequestHandler> Made(uint32_t msg, Bytes const& body) {
        // The name is a Pascal string, a length byte of 4 and four characters, and the number
        // after it is the loopback address. The null socket is why the tests need no peer.
        ServerConnection conn(nullptr, reinterpret_cast<unsigned char const*>("\x04" "peer"), 0x7F000001, 1, 0);
        conn.peerVersion = kPeer;
        conn.header.msgId = msg;
        conn.header.uniqueId = 9;
        // The header is filled as if the body had just arrived, so its length has to be the size
        // of the very bytes in the buffer.
        conn.header.length = static_cast<uint32_t>(body.size());
        BodyHandle h(body);
        conn.receiveBuffer = h.get();
        std::unique_ptr<TCPServerRequestHandler> r(TSGetRequestFactory(msg)(&conn, TSMessageReplyId(msg)));
        // The connection only borrows the buffer that h keeps. Locals are destroyed in reverse
        // order, h before conn, so conn must not still point at it by then. It also means that the
        // factory has to hand the body to the request, as InflateFromFlat runs after this line.
        conn.receiveBuffer = nullptr;
        if (r)
            r->InflateFromFlat();
        return r;
    }
    // Whether the request runs as it is read at the loop level.
    static bool AtOnce(TCPServerRequestHandler& r, int32_t level) {
        // CanExecuteImmediately gets no level as an argument, so the level is stored before the
        // question. It stays in force until the next call or TearDown.
        gNestingLevel.store(level);
        return r.CanExecuteImmediately();
    }

    SocketlessConnScope const m_socketless;
    // Read when the fixture is built, before a test can change it. It serves both as the value to
    // restore and as the root level that the tests ask about.
    int32_t const m_nesting = gNestingLevel.load();
};

// Each body is read once and the same request is then asked at both levels, so a difference
// between the two answers can only come from the loop level.
TEST_F(TSRunAtOnceTest, EachRequestKindRunsAtOnceOrIsPostedAsItsDescriptorsSay) {
    Bytes const pane = WriteBody([](TCPServerPacket& p) { p.PutTypeDescriptor(Pane(), 0); });
    wire::GetVIRefFields byPath;
    byPath.path = wire::FlatPath({0, {"c", "adder.vi"}});
    Bytes const path = wire::FlatPath({0, {"c", "t.vit"}});
    struct Case {
        char const* name;
        uint32_t msg;
        Bytes body;
        bool atRoot;
        bool nested;
    };
    // One entry decides for its whole vector: a get of property 3 beside a set of property 32 is
    // posted from a nested loop, while a get of 32 alone runs at once there. The two rows with an
    // extra word show that 0 does not lift the rule from property 32 and 0x20 does not impose it
    // on property 3.
    Case const cases[] = {
        {"open by name", kTSGetVIRefSend, wire::EncodeGetVIRef(kPeer, {0, "adder.vi", {}, {}, {}}), true, true},
        {"open by name for calls", kTSGetVIRefSend, OpenByName(pane), true, false},
        {"open by path", kTSGetVIRefSend, wire::EncodeGetVIRef(kPeer, byPath), true, false},
        {"new VI", kTSCreateNewVISend,
         wire::Writer().U32(7).I32(2).U32(0).I32(static_cast<int32_t>(path.size())).Raw(path).Align2().LStr("pw")
             .Raw(wire::PeerTD(kPeer, wire::Int32())).bytes(),
         true, false},
        {"object reference", kTSGetObjRefSend,
         wire::Writer().U32(1).U32(2).Raw(wire::PeerEmptyTD(kPeer)).I32(0).I32(0).LStr("").Align2().I32(0).LStr("")
             .Align2().bytes(),
         true, false},
        {"new object", kTSCreateNewVIObjSend,
         wire::Writer().U32(1).U32(2).Raw(wire::PeerEmptyTD(kPeer)).I32(3).U16(0).U16(0).U32(0).U32(0).I32(0).I32(0)
             .I32(1).LStr("lib:VI.vi").Align2().bytes(),
         true, false},
        {"type cast", kTSTypeCastObjSend,
         wire::Writer().U32(9).Raw(wire::PeerTD(kPeer, wire::UInt32())).Raw(wire::PeerEmptyTD(kPeer)).I32(3).bytes(),
         true, true},
        {"reset", kTSResetDownSend, {}, false, false},
        {"application get of a root-level property", kTSAppAttrVectorSend,
         Props(kTSAppAttrVectorSend, kAppClass, {Get(kAppRootOnly, wire::Boolean())}), true, true},
        {"application set", kTSAppAttrVectorSend,
         Props(kTSAppAttrVectorSend, kAppClass, {Set(kAppInt32, wire::Int32(), wire::Num(5))}), true, true},
        {"application set of a root-level property", kTSAppAttrVectorSend,
         Props(kTSAppAttrVectorSend, kAppClass,
               {Get(kAppInt32, wire::Int32()), Set(kAppRootOnly, wire::Boolean(), wire::Num(1))}),
         true, false},
        {"application set of a hole", kTSAppAttrVectorSend,
         Props(kTSAppAttrVectorSend, kAppClass, {Set(kAppHole, wire::Int32(), wire::Num(1))}), true, false},
        {"a word of no flags on a root-level set", kTSAppAttrVectorSend,
         Props(kTSAppAttrVectorSend, kAppClass, {SetWithWord(kAppRootOnly, wire::Boolean(), wire::Num(1), 0)}), true,
         false},
        {"a word of the root level on a plain set", kTSAppAttrVectorSend,
         Props(kTSAppAttrVectorSend, kAppClass, {SetWithWord(kAppInt32, wire::Int32(), wire::Num(5), 0x20)}), true,
         true},
        {"VI set", kTSVIAttrVectorSend,
         Props(kTSVIAttrVectorSend, kVIClass, {Set(kVIName, wire::String(), wire::Text("x.vi"))}), true, true},
        {"VI set of a hole", kTSVIAttrVectorSend,
         Props(kTSVIAttrVectorSend, kVIClass, {Set(kVIHole, wire::Int32(), wire::Num(1))}), true, false},
        {"target get", kTSZBTargetAttrVectorSend,
         Props(kTSZBTargetAttrVectorSend, kTargetClass, {Get(0, wire::Int32())}), true, true},
        {"target set", kTSZBTargetAttrVectorSend,
         Props(kTSZBTargetAttrVectorSend, kTargetClass, {Set(0, wire::Int32(), wire::Num(1))}), true, false},
        {"project property", kTSProjAttrVectorSend, {}, true, false},
        {"application method", kTSAppDoMethodSend, Meth(kTSAppDoMethodSend, kAppClass, 2028, 1), true, true},
        {"VI method", kTSVIDoMethodSend, Meth(kTSVIDoMethodSend, kVIClass, 1009, 4), true, true},
        {"VI run, flagged for posting", kTSVIDoMethodSend, Meth(kTSVIDoMethodSend, kVIClass, 1003, 1), false,
         false},
        {"plug-in method without a descriptor", kTSObjDoMethodSendForPlugInObject,
         wire::EncodeVector(kPeer, kTSObjDoMethodSendForPlugInObject, true, std::vector<VectorEntry>(1),
                            wire::Writer()
                                .Raw(wire::VectorPrefix(kPeer, kTSObjDoMethodSendForPlugInObject, true, 5, 47, 3))
                                .I32(0)
                                .bytes()),
         false, false},
    };
    for (Case const& k : cases) {
        SCOPED_TRACE(k.name);
        std::unique_ptr<TCPServerRequestHandler> const r = Made(k.msg, k.body);
        ASSERT_NE(r, nullptr);
        // A request that failed to read runs at once in any loop, so with an error set the answers
        // below would say nothing about its descriptor.
        ASSERT_EQ(r->error, mgNoErr);
        EXPECT_EQ(AtOnce(*r, m_nesting), k.atRoot);
        EXPECT_EQ(AtOnce(*r, kNested), k.nested);
    }
}

TEST_F(TSRunAtOnceTest, AResetIsPostedToAnyLoopAndTheOthersToTheOutermost) {
    std::unique_ptr<TCPServerRequestHandler> const reset = Made(kTSResetDownSend, {});
    ASSERT_NE(reset, nullptr);
    // A loop value of 0 lets any loop take the posted request, 1 leaves it to the outermost.
    EXPECT_EQ(reset->eventLoop, 0);
    std::unique_ptr<TCPServerRequestHandler> const get =
        Made(kTSAppAttrVectorSend, Props(kTSAppAttrVectorSend, kAppClass, {Get(kAppInt32, wire::Int32())}));
    ASSERT_NE(get, nullptr);
    EXPECT_EQ(get->eventLoop, 1);
}

TEST_F(TSRunAtOnceTest, ABodyThatDoesNotParseIsAnsweredAtOnceInAnyLoop) {
    Bytes body = Meth(kTSVIDoMethodSend, kVIClass, 1003, 1);
    // Whole, this VI run is posted at both levels. Without its last two bytes it fails to read,
    // and only that error turns the nested answer to true.
    body.resize(body.size() - 2);
    std::unique_ptr<TCPServerRequestHandler> const r = Made(kTSVIDoMethodSend, body);
    ASSERT_NE(r, nullptr);
    ASSERT_NE(r->error, mgNoErr);
    EXPECT_TRUE(AtOnce(*r, kNested));
}

TEST_F(TSRunAtOnceTest, MethodsRunAtOnceAsTheirFlagsSay) {
    struct Case {
        uint64_t flags;
        bool atRoot;
        bool nested;
    };
    // kZBDescAlwaysPost wins over kZBDescRootLoop, and flags that concern neither change nothing.
    // With all bits set both are present, so the method is posted at either level.
    Case const cases[] = {
        {0, true, true},
        {kZBDescRootLoop, true, false},
        {kZBDescAlwaysPost, false, false},
        {kZBDescRootLoop | kZBDescAlwaysPost, false, false},
        {kZBDescRetainRefs | kZBDescRunsUnreserved, true, true},
        {~uint64_t{0}, false, false},
    };
    for (Case const& k : cases) {
        EXPECT_EQ(TSMethodRunsAtOnce(true, k.flags), k.atRoot) << std::hex << k.flags;
        EXPECT_EQ(TSMethodRunsAtOnce(false, k.flags), k.nested) << std::hex << k.flags;
    }
    // The application's methods that load a VI or may purge a context are
    // posted as the VI's run is.
    for (int32_t selector : {2038, 2069, 2147, 2148})
        EXPECT_FALSE(TSMethodRunsAtOnce(true, TSMethodFlags(kAppClass, selector))) << selector;
    // A method of the same class runs at once even when nested, so the four selectors above are
    // posted for their own flags and not for their class.
    EXPECT_TRUE(TSMethodRunsAtOnce(false, TSMethodFlags(kAppClass, 2028)));
    // An unknown selector gets all flags, which by the table above means posting in any loop. A
    // negative selector takes the same way out.
    EXPECT_EQ(TSMethodFlags(kAppClass, 1003), ~uint64_t{0}) << "a selector the class does not have";
    EXPECT_EQ(TSMethodFlags(kVIClass, -5), ~uint64_t{0});
}

TEST_F(TSRunAtOnceTest, NestedOpensByNameRunAtOnceUnlessTypedForCalls) {
    TDR const pane = Pane();
    struct Case {
        char const* name;
        bool byPath;
        TDR type;
        bool nested;
    };
    // A type holds a nested open back only if it brings a connector pane, directly or inside a VI
    // reference: an int32 or a plain reference does not. An open by path is held back even with an
    // empty type.
    Case const cases[] = {
        {"by name", false, TDR(), true},
        {"by name, a plain VI reference", false, TDR(TDRZBObjRefnum(kVIClass, TDR(), nullptr)), true},
        {"by name, an int32", false, GetBuiltInTD(3), true},
        {"by name, a connector pane", false, pane, false},
        {"by name, a strict VI reference", false, TDR(TDRZBObjRefnum(kVIClass, pane, nullptr)), false},
        {"by path", true, TDR(), false},
    };
    for (Case const& k : cases) {
        EXPECT_TRUE(TSOpenRunsAtOnce(true, k.byPath, k.type)) << k.name;
        EXPECT_EQ(TSOpenRunsAtOnce(false, k.byPath, k.type), k.nested) << k.name;
    }
}

}  // namespace ZB_FILE_LOCAL
