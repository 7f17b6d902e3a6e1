// Property and method vectors over loopback as peers of versions 5, 8, 9
// and 11 write them (the prefixes, the options word, selector paths, the
// extras and name records of peers from 9 on, the error text of replies to
// peers from 8 on), hostile vector and call bodies (each answered with an
// error on its reply id, and the connection goes on), and the properties of
// a target reference.
#include <optional>
#include <string>
#include <vector>

#include "context/app/ZBTargetRef.h"
#include "server/tcp/VIServerRequestsSupport.h"

namespace ZB_FILE_LOCAL {

constexpr int32_t kVersions[] = {5, 8, 9, 11};
constexpr int32_t kVIName = 500;

// With the classes' descriptors: declared types and parameter counts to
// hold the vectors to.
class VIServerPeerVersionsTest : public VIServerClassesTest {
protected:
    // Greets as a peer of the version.
    static void GreetAs(VIServerClient& c, int32_t version) {
        ASSERT_TRUE(c.Greet(static_cast<uint32_t>(version), wire::GreetingBody(static_cast<uint32_t>(version))));
        ExpectFrame(c.Receive(kWait), 0, wire::kMsgGreetingReply, static_cast<uint32_t>(version), "greeting");
    }
    static uint32_t OpenAs(VIServerClient& c, int32_t version, uint32_t uid) {
        wire::GetVIRefFields f;
        f.name = "adder.vi";
        EXPECT_TRUE(c.Send(0, kTSGetVIRefSend, uid, wire::EncodeGetVIRef(version, f)));
        std::optional<Frame> const reply = c.AwaitUid(uid, kWait);
        ExpectFrame(reply, 0, kTSGetVIRefReturn, uid, "open");
        if (!reply)
            return 0;
        wire::Reader r(reply->body);
        auto const open = wire::DecodeGetVIRefReply(r);
        EXPECT_TRUE(open && open->reentrant == 0);
        return open ? open->ref : 0;
    }
    // A VI property vector of the reference as the version writes it.
    static Bytes VIProps(int32_t version, uint32_t ref, std::vector<wire::VectorEntry> const& entries) {
        Bytes body = wire::EncodeVector(version, kTSVIAttrVectorSend, false, entries,
                                        wire::VectorPrefix(version, kTSVIAttrVectorSend, false, ref, 2));
        Bytes const options = wire::PropertyOptions(version);
        body.insert(body.end(), options.begin(), options.end());
        return body;
    }
    static wire::VectorEntry NameGet() {
        wire::VectorEntry e;
        e.flags = 1;
        e.selector = kVIName;
        e.type = wire::String();
        return e;
    }
    // The reply to the vector, decoded for the version; none unless 12
    // with no error in the header and the body read to its end.
    static std::optional<wire::VectorReply> Reply(VIServerClient& c, uint32_t uid, int32_t version) {
        std::optional<Frame> const f = c.AwaitUid(uid, kWait);
        if (!f || f->header.messageId != kTSVIAttrVectorReturn || f->header.error != 0)
            return std::nullopt;
        wire::Reader r(f->body);
        auto reply = wire::DecodeVectorReply(r, version, false);
        EXPECT_EQ(r.Left(), 0u) << "version " << version;
        return reply;
    }
};

TEST_F(VIServerPeerVersionsTest, PropertyVectorsReadAsEachPeerVersionWritesThem) {
    for (int32_t version : kVersions) {
        SCOPED_TRACE(version);
        RunClient([&](VIServerClient& c) {
            GreetAs(c, version);
            uint32_t const ref = OpenAs(c, version, 0x100);
            ASSERT_NE(ref, 0u);
            ASSERT_TRUE(c.Send(0, kTSVIAttrVectorSend, 0x101, VIProps(version, ref, {NameGet()})));
            auto const plain = Reply(c, 0x101, version);
            ASSERT_TRUE(plain);
            ASSERT_EQ(plain->entries.size(), 1u);
            ASSERT_TRUE(plain->entries[0].value);
            EXPECT_EQ(plain->entries[0].value->text, "adder.vi");
            EXPECT_EQ(plain->errText.has_value(), version >= 8);

            // The selector as a path of one: -1 and the path before 9, the
            // path bit from 9 on.
            wire::VectorEntry byPath = NameGet();
            byPath.path = {kVIName};
            if (version >= 9)
                byPath.flags |= 0x2;
            ASSERT_TRUE(c.Send(0, kTSVIAttrVectorSend, 0x102, VIProps(version, ref, {byPath})));
            auto const path = Reply(c, 0x102, version);
            ASSERT_TRUE(path);
            EXPECT_EQ(path->errIndex, 0u);
            ASSERT_EQ(path->entries.size(), 1u);

            // The second entry, a set of the name, fails: its index and
            // code come back, and the text for peers from 8 on.
            wire::VectorEntry rename = NameGet();
            rename.flags = 0;
            rename.value = wire::Text("renamed.vi");
            ASSERT_TRUE(c.Send(0, kTSVIAttrVectorSend, 0x103, VIProps(version, ref, {NameGet(), rename})));
            auto const failed = Reply(c, 0x103, version);
            ASSERT_TRUE(failed);
            EXPECT_EQ(failed->errIndex, 2u);
            EXPECT_NE(failed->errCode, 0);
            EXPECT_EQ(failed->errText.has_value(), version >= 8);
        });
    }
}

// From 9 on an entry may carry an extra word, a name record and a type of
// the client's own: the declared type is taken, another one fails with 42.
TEST_F(VIServerPeerVersionsTest, ClientTypesOfVIPropertiesMustBeTheDeclaredOnes) {
    for (int32_t version : {9, 11}) {
        SCOPED_TRACE(version);
        RunClient([&](VIServerClient& c) {
            GreetAs(c, version);
            uint32_t const ref = OpenAs(c, version, 0x200);
            wire::VectorEntry declared = NameGet();
            declared.flags |= 0x8;
            declared.extra = 7;
            declared.nameRecord = true;
            declared.name1 = "VI";
            declared.name2 = "Name";
            declared.num1 = 1;
            declared.num2 = 2;
            ASSERT_TRUE(c.Send(0, kTSVIAttrVectorSend, 0x201, VIProps(version, ref, {declared})));
            auto const taken = Reply(c, 0x201, version);
            ASSERT_TRUE(taken);
            EXPECT_EQ(taken->errIndex, 0u);
            ASSERT_EQ(taken->entries.size(), 1u);

            wire::VectorEntry other = declared;
            other.type = wire::Int32();
            ASSERT_TRUE(c.Send(0, kTSVIAttrVectorSend, 0x202, VIProps(version, ref, {other})));
            std::optional<Frame> const refused = c.AwaitUid(0x202, kWait);
            ASSERT_TRUE(refused);
            EXPECT_EQ(refused->header.messageId, kTSVIAttrVectorReturn);
            int32_t code = refused->header.error;
            if (code == 0) {
                wire::Reader r(refused->body);
                auto const reply = wire::DecodeVectorReply(r, version, false);
                ASSERT_TRUE(reply);
                code = reply->errCode;
            }
            EXPECT_EQ(code, 42);
        });
    }
}

// A method's count is its descriptor's parameter count, short by at most
// its optional ones: more entries than that is refused.
TEST_F(VIServerPeerVersionsTest, MethodVectorsAboveTheParameterCountAreRefused) {
    for (int32_t version : kVersions) {
        SCOPED_TRACE(version);
        RunClient([&](VIServerClient& c) {
            GreetAs(c, version);
            uint32_t const ref = OpenAs(c, version, 0x300);
            std::vector<wire::VectorEntry> run(6);
            for (std::size_t i = 1; i < run.size(); ++i) {
                run[i].type = wire::Boolean();
                run[i].value = wire::Num(0);
            }
            Bytes const body = wire::EncodeVector(version, kTSVIDoMethodSend, true, run,
                                                  wire::VectorPrefix(version, kTSVIDoMethodSend, true, ref, 2, 1003));
            ASSERT_TRUE(c.Send(0, kTSVIDoMethodSend, 0x301, body));
            std::optional<Frame> const f = c.AwaitUid(0x301, kWait);
            ASSERT_TRUE(f);
            EXPECT_EQ(f->header.messageId, kTSVIDoMethodReturn);
            EXPECT_EQ(f->header.error, 1);
        });
    }
}

// Each body is answered with an error on the reply id of its message, and
// the connection serves on.
TEST_F(VIServerPeerVersionsTest, HostileVectorAndCallBodiesAreAnsweredWithErrors) {
    RunClient([&](VIServerClient& c) {
        Greeted(c);
        uint32_t const ref = Open(c, 0x400, true);
        wire::VectorEntry hugePath = NameGet();
        hugePath.flags |= 0x2;
        Bytes hugeM = VIProps(kPeer, ref, {hugePath});
        Bytes const prefix = wire::VectorPrefix(kPeer, kTSVIAttrVectorSend, false, ref, 2);
        // The path count of the entry: after the prefix, the count, the
        // flags and the selector.
        std::size_t const at = prefix.size() + 12;
        for (std::size_t i = 0; i < 4; ++i)
            hugeM[at + i] = i == 0 ? 0x7F : 0xFF;
        wire::VectorEntry negative = NameGet();
        negative.sizeOverride = -4;
        wire::VectorEntry pastBody = NameGet();
        pastBody.sizeOverride = 0x7FFFFFF0;
        Bytes const whole = VIProps(kPeer, ref, {NameGet()});
        // A descriptor whose size word runs past the body: the entry's
        // size covers the rest, the descriptor's own claims more.
        Bytes const tdPast = wire::Writer().Raw(prefix).I32(1).I32(0).I32(kVIName).I32(8).I32(0x7FFFFF00).I32(0).bytes();
        Bytes const callTDPast =
            wire::Writer().U32(ref).I32(12).I32(0x00FFFFFF).I32(0).I32(0).I32(0).I32(1).bytes();
        struct Case {
            char const* what;
            uint32_t id;
            Bytes body;
        } const cases[] = {
            {"a path count past the body", kTSVIAttrVectorSend, hugeM},
            {"a negative size", kTSVIAttrVectorSend, VIProps(kPeer, ref, {negative})},
            {"a size past the body", kTSVIAttrVectorSend, VIProps(kPeer, ref, {pastBody})},
            {"a truncated entry", kTSVIAttrVectorSend, Bytes(whole.begin(), whole.end() - 10)},
            {"a vector descriptor past the body", kTSVIAttrVectorSend, tdPast},
            {"a call descriptor past the body", kTSCallSend, callTDPast},
        };
        uint32_t uid = 0x410;
        for (Case const& k : cases) {
            SCOPED_TRACE(k.what);
            ASSERT_TRUE(c.Send(0, k.id, ++uid, k.body));
            std::optional<Frame> const f = c.AwaitUid(uid, kWait);
            ASSERT_TRUE(f);
            EXPECT_EQ(f->header.messageId, static_cast<uint32_t>(TSMessageReplyId(k.id)));
            EXPECT_NE(f->header.error, 0);
        }
        ASSERT_TRUE(c.Ping(0x4FF));
        ExpectFrame(c.AwaitUid(0x4FF, kWait), 0, 33, 0x4FF, "after the hostile bodies");
        ASSERT_TRUE(c.Send(0, kTSCallSend, 0x500, CallBody(ref, 2, 3)));
        EXPECT_EQ(Sum(c.AwaitUid(0x500, kWait)), 5);
    });
}

constexpr int32_t kTargetClass = 91;
constexpr int32_t kTargetClassName = 0x5D37C000;

// A target reference that resolves is served; closed, it answers the
// run's error. The target class has no property descriptors: a get is
// answered with 53 on its entry, not with an empty success.
TEST_F(VIServerPeerVersionsTest, AValidTargetReferenceIsServedAndAClosedOneRefused) {
    ASSERT_EQ(InitZBTargetRefJar(), mgNoErr);
    ZBTargetReference_t target = 0;
    ASSERT_EQ(MakeZBTargetRefnum(App(), m_chain->target, &target, 0), mgNoErr);
    m_config.SetBoolean("server.tcp.foreignRefsAllowed", true);
    wire::VectorEntry name;
    name.flags = 1;
    name.selector = kTargetClassName;
    name.type = wire::String();
    auto const body = [&] {
        Bytes b = wire::EncodeVector(kPeer, kTSZBTargetAttrVectorSend, false, {name},
                                     wire::VectorPrefix(kPeer, kTSZBTargetAttrVectorSend, false, target, kTargetClass));
        Bytes const options = wire::PropertyOptions(kPeer);
        b.insert(b.end(), options.begin(), options.end());
        return b;
    }();
    RunClient([&](VIServerClient& c) {
        Greeted(c);
        ASSERT_TRUE(c.Send(0, kTSZBTargetAttrVectorSend, 0x601, body));
        std::optional<Frame> const f = c.AwaitUid(0x601, kWait);
        ExpectFrame(f, 0, static_cast<uint32_t>(TSMessageReplyId(kTSZBTargetAttrVectorSend)), 0x601, "target property");
        ASSERT_TRUE(f);
        wire::Reader r(f->body);
        auto const reply = wire::DecodeVectorReply(r, kPeer, false);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->errIndex, 1u);
        EXPECT_EQ(reply->errCode, 53);
        ASSERT_EQ(reply->entries.size(), 1u);
        EXPECT_EQ(reply->entries[0].flags & 1, 1);
    });
    EXPECT_EQ(CloseZBTargetRef(target), mgNoErr);
    RunClient([&](VIServerClient& c) {
        Greeted(c);
        ASSERT_TRUE(c.Send(0, kTSZBTargetAttrVectorSend, 0x602, body));
        std::optional<Frame> const f = c.AwaitUid(0x602, kWait);
        ASSERT_TRUE(f);
        EXPECT_EQ(f->header.messageId, static_cast<uint32_t>(TSMessageReplyId(kTSZBTargetAttrVectorSend)));
        EXPECT_NE(f->header.error, 0) << "a closed target reference";
    });
    EXPECT_EQ(DisposeZBTargetRefJar(), mgNoErr);
}

}  // namespace ZB_FILE_LOCAL
