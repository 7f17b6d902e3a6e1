// Bodies of the reference, call and type-cast messages: requests encoded by
// the wire kit read field by field, short and hostile bodies refused, and
// the replies' bytes as the tables lay them out.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "server/tcp/BodyTestSupport.h"
#include "manager/path/PathManager.h"
#include "server/tcp/message/TSRefBodies.h"
#include "support/LStrTestSupport.h"
#include "typedesc/container/TDFunctionHandles.h"
#include "wire/VIServerBodies.h"

namespace ZB_FILE_LOCAL {

using wire::Bytes;

// Entry numbers handed to GetBuiltInTD when Pane builds its connectors. The 3 is also the type
// code that GetVIRefBodies expects of an int32 type read from the wire.
constexpr int32_t kInt32Entry = 3;
constexpr int32_t kStringEntry = 15;

// Fixture shared by the request tests: Read runs one reader over one body and leaves its stopping
// point in m_offset, and Pane supplies the connector pane against which call bodies are read and
// replies written.
class TSRefBodiesTest : public BodyTest {
protected:
    // Runs read over the body; the reader's final offset kept.
    template <class F>
    MgErr Read(Bytes const& body, F read) {
        // Declared before the reader so that it is destroyed after it: the reader works on the
        // handle that h owns.
        BodyHandle h(body);
        TCPPacketInflateHelper r(nullptr, h.get());
        MgErr const err = read(r);
        // Taken before the reader is moved to the end below. In the other order m_offset would
        // equal the body's size after any read, and the offset checks in the tests would prove
        // nothing.
        m_offset = r.Offset();
        r.SetOffset(r.Size());
        return err;
    }
    // A connector pane: an int32 input, a string output, an int32 input.
    static TDR Pane() {
        // Elements and flags are appended separately and pair up by position, so both lists need
        // the same length and order. The second flag, kTSConnOutput, belongs to the string.
        TDWFunction fn;
        EXPECT_EQ(fn.AppendEltTD(GetBuiltInTD(kInt32Entry)), mgNoErr);
        EXPECT_EQ(fn.AppendEltTD(GetBuiltInTD(kStringEntry)), mgNoErr);
        EXPECT_EQ(fn.AppendEltTD(GetBuiltInTD(kInt32Entry)), mgNoErr);
        for (uint16_t flags : {uint16_t{0}, kTSConnOutput, uint16_t{0}})
            EXPECT_EQ(fn.AppendThrallEntry(flags), mgNoErr);
        return TDR(fn);
    }

    // Overwritten by each Read, so a test has to check it before it reads the next body.
    int32_t m_offset = 0;
};

// By name from every peer (a Pascal string before 8, a long string from
// 8), by path, with an empty type of 2 or 4 bytes, with and without a
// password.
TEST_F(TSRefBodiesTest, GetVIRefBodies) {
    // Versions on both sides of 8, where the name's encoding changes; the fields are the same
    // throughout, so the expectations do not depend on the version.
    for (int32_t version : {5, 7, 8, 9, 11}) {
        SCOPED_TRACE(version);
        wire::GetVIRefFields f;
        // Tests the masking of the options: of 0xFFFFFFC5 only 0x05 is expected back, so bits 0
        // and 2 survive while bits 6, 7 and the whole upper part are dropped. Bits 1 and 3 to 5
        // are clear in the input and are not tested here.
        f.options = 0xFFFFFFC5;
        f.name = "lib.lvlib:Main.vi";
        f.password = "secret";
        Bytes const body = wire::EncodeGetVIRef(version, f);
        TSGetVIRefBody got;
        ASSERT_EQ(Read(body, [&](TCPPacketInflateHelper& r) { return TSReadGetVIRefBody(r, version, &got); }),
                  mgNoErr);
        // The read has to end exactly at the body's end; a wrong width for the name or the empty
        // type would show here even if the fields happened to look right.
        EXPECT_EQ(m_offset, static_cast<int32_t>(body.size()));
        EXPECT_EQ(got.options, 0x05u);
        EXPECT_EQ(got.name, "lib.lvlib:Main.vi");
        // Name and path are alternatives: a request by name leaves the path null, which is how the
        // two are told apart here.
        EXPECT_EQ(got.path.get(), nullptr);
        EXPECT_TRUE(got.type.IsEmpty());
        EXPECT_TRUE(got.hasPassword);
        EXPECT_EQ(got.password, "secret");
    }
    EXPECT_EQ(TSSplitQualifiedName("lib.lvlib:Main.vi"), (std::vector<std::string>{"lib.lvlib", "Main.vi"}));
    // An empty name gives no parts at all, not one empty part.
    EXPECT_TRUE(TSSplitQualifiedName("").empty());

    wire::GetVIRefFields f;
    // Three components, which is the depth FDepth has to report below.
    f.path = wire::FlatPath({0, {"c", "app", "Main.vi"}});
    f.type = wire::Int32();
    for (int32_t version : {5, 11}) {
        SCOPED_TRACE(version);
        Bytes const body = wire::EncodeGetVIRef(version, f);
        TSGetVIRefBody got;
        ASSERT_EQ(Read(body, [&](TCPPacketInflateHelper& r) { return TSReadGetVIRefBody(r, version, &got); }),
                  mgNoErr);
        EXPECT_EQ(m_offset, static_cast<int32_t>(body.size()));
        ASSERT_NE(got.path.get(), nullptr);
        EXPECT_EQ(FDepth(got.path.get()), 3);
        EXPECT_EQ(got.type.GetTypeCode(), 0x03);
        // No password was set, so the body ends right after the type. That is not an error: the
        // read returns mgNoErr with hasPassword false, and only the report checked next records
        // that fewer than 4 bytes were left.
        EXPECT_FALSE(got.hasPassword);
        EXPECT_TRUE(m_reports.contains("GetVIRefRequest::InflateFromFlat: msgLen < offset+4 ???: msgLen="));
    }
}

// The empty type takes exactly its 2 or 4 bytes: what follows is the
// password.
TEST_F(TSRefBodiesTest, EmptyTypeWidths) {
    struct Case {
        int32_t version;
        // Even lengths keep alignment out of the test: "A" as a Pascal string is 1 + 1 = 2 bytes
        // and "AB" as a long string is 4 + 2 = 6, so the type follows the name directly.
        Bytes name;  // an even number of bytes
    } const cases[] = {
        {6, wire::Writer().PStr("A").bytes()},
        {7, wire::Writer().PStr("A").bytes()},
        {8, wire::Writer().LStr("AB").bytes()},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.version);
        // Options, a path length of 0 (so a name follows), the name, the empty type, the password.
        // If the reader took the wrong width for the type, it would look for the password's count
        // two bytes off and "pw" would not come back.
        Bytes const body =
            wire::Writer().U32(0).I32(0).Raw(c.name).Raw(wire::PeerEmptyTD(c.version)).LStr("pw").bytes();
        TSGetVIRefBody got;
        ASSERT_EQ(Read(body, [&](TCPPacketInflateHelper& r) { return TSReadGetVIRefBody(r, c.version, &got); }),
                  mgNoErr);
        EXPECT_EQ(got.password, "pw");
        EXPECT_EQ(got.name.size(), c.version >= 8 ? 2u : 1u);
        EXPECT_EQ(m_offset, static_cast<int32_t>(body.size()));
    }
}

// Bodies that end early, or whose lengths and types do not hold.
TEST_F(TSRefBodiesTest, HostileGetVIRefBodies) {
    // All of these are read as version 9: options, path length, then either the path or a
    // long-string name, the type, the password. Each case breaks one of these parts and keeps
    // those before it valid, so the read gets as far as the broken one.
    struct Case {
        char const* what;
        Bytes body;
        // Bad counts and missing bytes answer mgArgErr, but trouble inside the type answers 42,
        // even when the cause is a length past the body (0x1000 with 4 bytes left). A password
        // count of 99 with no text is refused, although a body with no count at all is accepted.
        MgErr result;
    } const cases[] = {
        {"empty", {}, mgArgErr},
        {"no length", wire::Writer().U32(0).bytes(), mgArgErr},
        {"name past the body", wire::Writer().U32(0).I32(0).I32(100).bytes(), mgArgErr},
        {"negative name count", wire::Writer().U32(0).I32(0).I32(-4).I32(0).bytes(), mgArgErr},
        {"path past the body", wire::Writer().U32(0).I32(0x7FFFFFFF).I32(0).bytes(), mgArgErr},
        {"negative path length", wire::Writer().U32(0).I32(-2).I32(0).bytes(), mgArgErr},
        {"no type", wire::Writer().U32(0).I32(0).I32(0).bytes(), mgArgErr},
        {"type that does not read", wire::Writer().U32(0).I32(0).I32(0).I32(6).U32(1).U16(0).bytes(), 42},
        {"type past the body", wire::Writer().U32(0).I32(0).I32(0).I32(0x1000).U32(0).bytes(), 42},
        {"password past the body", wire::Writer().U32(0).I32(0).I32(0).I32(0).I32(99).bytes(), mgArgErr},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        TSGetVIRefBody got;
        EXPECT_EQ(Read(c.body, [&](TCPPacketInflateHelper& r) { return TSReadGetVIRefBody(r, 9, &got); }), c.result);
        // A refused read may stop at any point, but not beyond the last byte of the body.
        EXPECT_LE(m_offset, static_cast<int32_t>(c.body.size()));
    }
}

// Three connectors of which only the second, an output, is wanted: 12
// bytes after the reference; inputs read into their data; a type that
// does not match the connector's answers 42.
TEST_F(TSRefBodiesTest, CallBodies) {
    TDR const pane = Pane();
    for (int32_t version : {5, 11}) {
        SCOPED_TRACE(version);
        // The output is marked wanted and carries neither type nor data, so each connector costs 4
        // bytes: 4 for the reference + 3 * 4 = 16. The reader still has to report the second one
        // as wired and the others as not.
        Bytes const wantedOnly = wire::EncodeCall(version, 0x1234, {{}, {true, true, {}, {}}, {}});
        EXPECT_EQ(wantedOnly.size(), 16u);
        TSCallBody got;
        ASSERT_EQ(Read(wantedOnly,
                       [&](TCPPacketInflateHelper& r) {
                           // The reference comes first in the body and its reader leaves the
                           // offset at the first connector, so the order is fixed; an error there
                           // is returned before any connector is read.
                           MgErr const err = TSReadCallReference(r, &got.ref);
                           return err ? err : TSReadCallConnectors(r, version, pane, nullptr, &got);
                       }),
                  mgNoErr);
        EXPECT_EQ(got.ref, 0x1234u);
        ASSERT_EQ(got.connectors.size(), 3u);
        EXPECT_FALSE(got.connectors[0].wired);
        EXPECT_TRUE(got.connectors[1].wired);
        EXPECT_FALSE(got.connectors[2].wired);

        // Here the output is present but not wanted, the second flag being false, so it must come
        // back unwired, while both inputs bring a descriptor and a value.
        Bytes const inputs = wire::EncodeCall(
            version, 1,
            {{false, false, wire::Int32(), wire::Num(-5)}, {true, false, {}, {}}, {false, false, wire::Int32(),
                                                                                    wire::Num(9)}});
        TSCallBody in;
        ASSERT_EQ(Read(inputs,
                       [&](TCPPacketInflateHelper& r) {
                           MgErr const err = TSReadCallReference(r, &in.ref);
                           return err ? err : TSReadCallConnectors(r, version, pane, nullptr, &in);
                       }),
                  mgNoErr);
        ASSERT_NE(in.connectors[0].data, nullptr);
        // The data is a native int32 by now, no longer wire bytes. The cast holds because the pane
        // declares this connector as int32 and a differing type would have been refused.
        EXPECT_EQ(*static_cast<int32_t*>(in.connectors[0].data), -5);
        EXPECT_EQ(*static_cast<int32_t*>(in.connectors[2].data), 9);
        EXPECT_FALSE(in.connectors[1].wired);
    }
    // The connectors must match the pane in number and fill the body exactly: a fourth one is
    // refused just as a missing one is. Sizes that do not fit answer mgArgErr; a double where the
    // pane has an int32, or a descriptor claiming 12 bytes in an entry of 4, answers 42.
    struct Case {
        char const* what;
        Bytes body;
        MgErr result;
    } const cases[] = {
        {"type that does not match", wire::EncodeCall(9, 1, {{false, false, wire::Double(), wire::Num(1)}, {}, {}}), 42},
        {"a fourth connector", wire::EncodeCall(9, 1, {{}, {}, {}, {}}), mgArgErr},
        {"missing connector", wire::EncodeCall(9, 1, {{}, {}}), mgArgErr},
        {"size past the body", wire::Writer().U32(1).I32(0x7FFFFFFF).I32(0).I32(0).bytes(), mgArgErr},
        {"negative size", wire::Writer().U32(1).I32(-4).I32(0).I32(0).bytes(), mgArgErr},
        {"descriptor larger than its entry", wire::Writer().U32(1).I32(4).I32(12).I32(0).I32(0).bytes(), 42},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        TSCallBody got;
        EXPECT_EQ(Read(c.body,
                       [&](TCPPacketInflateHelper& r) {
                           MgErr const err = TSReadCallReference(r, &got.ref);
                           return err ? err : TSReadCallConnectors(r, 9, pane, nullptr, &got);
                       }),
                  c.result);
    }
}

// The call's reply: int32 0 for the first and third connectors; the
// second's size, descriptor, datum and pad.
TEST_F(TSRefBodiesTest, CallReturnBytes) {
    TDR const pane = Pane();
    LStrHolder const held = HeldLStr("abc");
    LStrHandle const text = held.get();
    // One slot per connector, null where no output is sent. The slot holds the address of the
    // handle, not the handle itself, so text has to stay alive and in place through both passes
    // below.
    std::vector<void const*> const data{nullptr, &text, nullptr};
    TCPServerParamPacket packet;
    ASSERT_EQ(packet.SetNParams(3), mgNoErr);
    // The same call runs twice: with false before AllocatePacket, to size the parameters, and with
    // true after it, to write them. Both passes need identical arguments, or the bytes written
    // would not fit the sizes announced.
    TSPutCallReturn(packet, 9, pane, {false, true, false}, data, false);
    ASSERT_EQ(packet.AllocatePacket(), mgNoErr);
    TSPutCallReturn(packet, 9, pane, {false, true, false}, data, true);
    int32_t const size = packet.GetSize();
    // ReleasePacket hands the buffer to the caller, so the size is fetched first, the bytes are
    // copied into got, and the pointer is then freed with DSDisposePtr.
    unsigned char* const bytes = packet.ReleasePacket();
    Bytes const got(bytes, bytes + size);
    DSDisposePtr(bytes);
    Bytes entry = wire::NewFormTD(wire::String());
    Bytes const datum = wire::FlatData(wire::String(), wire::Text("abc"));
    entry.insert(entry.end(), datum.begin(), datum.end());
    // The 8 stands for the first connector's int32 0 and the second's size field. The pad is added
    // before entry.size() is written, so it counts as part of the entry: 15 bytes, say, would
    // become 16 and be announced as 16.
    if ((8 + entry.size()) % 2)
        entry.push_back(0);
    Bytes const expected =
        wire::Writer().I32(0).I32(static_cast<int32_t>(entry.size())).Raw(entry).I32(0).bytes();
    EXPECT_EQ(got, expected);
    wire::Reader r(got);
    // The same bytes are also read back through the wire kit's decoder, which must use them up
    // completely and find a type only on the output that was sent.
    auto const outputs = wire::DecodeCallReply(r, 9, 3);
    ASSERT_TRUE(outputs);
    EXPECT_TRUE(r.AtEnd());
    EXPECT_FALSE((*outputs)[0].type);
    EXPECT_EQ((*outputs)[1].value, wire::Text("abc"));
    EXPECT_FALSE((*outputs)[2].type);
}

// The replies of one reference, of a reference and its reentrancy, and of
// a new VI's name by version.
TEST_F(TSRefBodiesTest, ReferenceReplyBytes) {
    Bytes const viRef = WriteBody([](TCPServerPacket& p) { TSPutGetVIRefReturn(p, 0xA1B2C3D4, true); });
    // Four different bytes in the reference make a swapped byte order visible. The reentrancy flag
    // takes a full 4 bytes, not one.
    EXPECT_EQ(viRef, (Bytes{0xA1, 0xB2, 0xC3, 0xD4, 0, 0, 0, 1}));
    wire::Reader r(viRef);
    auto const reply = wire::DecodeGetVIRefReply(r);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->ref, 0xA1B2C3D4u);
    EXPECT_EQ(reply->reentrant, 1);
    EXPECT_EQ(WriteBody([](TCPServerPacket& p) { TSPutRefReturn(p, 0x01020304); }), (Bytes{1, 2, 3, 4}));
    // In this reply the name changes from a Pascal string to a long string at version 11, not at 8
    // as in the GetVIRef request; 10 and 11 test both sides of that step.
    EXPECT_EQ(WriteBody([](TCPServerPacket& p) { TSPutCreateNewVIReturn(p, 10, 5, "New.vi"); }),
              wire::Writer().U32(5).PStr("New.vi").bytes());
    EXPECT_EQ(WriteBody([](TCPServerPacket& p) { TSPutCreateNewVIReturn(p, 11, 5, "New.vi"); }),
              wire::Writer().U32(5).LStr("New.vi").bytes());
}

// A new VI, an object reference, a new object (by name only from 11) and
// a type cast.
TEST_F(TSRefBodiesTest, CreateObjectAndCastBodies) {
    Bytes const path = wire::FlatPath({0, {"c", "t.vit"}});
    // The password precedes the type in this body, the reverse of the GetVIRef request. Align2
    // brings the writer back to an even offset after the path, and the reader has to skip the same
    // pad.
    Bytes const newVI = wire::Writer()
                            .U32(7)
                            .I32(2)
                            .U32(0)
                            .I32(static_cast<int32_t>(path.size()))
                            .Raw(path)
                            .Align2()
                            .LStr("pw")
                            .Raw(wire::PeerTD(9, wire::Int32()))
                            .bytes();
    TSCreateNewVIBody vi;
    ASSERT_EQ(Read(newVI, [&](TCPPacketInflateHelper& r) { return TSReadCreateNewVIBody(r, 9, &vi); }), mgNoErr);
    EXPECT_EQ(m_offset, static_cast<int32_t>(newVI.size()));
    EXPECT_EQ(vi.viType, 2);
    EXPECT_NE(vi.templatePath.get(), nullptr);
    EXPECT_EQ(vi.password, "pw");

    wire::Writer obj;
    // The fields do not travel in the order of their names: fourth, seventh, eighth, then the
    // count and strings of sixth, then fifth. "abc" takes 4 + 3 = 7 bytes and so needs a pad byte.
    obj.U32(1).U32(2).Raw(wire::PeerTD(9, wire::UInt32())).I32(4).I32(7).LStr("abc").Align2().I32(2);
    // Each string of the list is padded on its own: "x" takes 5 bytes and gets one, "yz" takes 6
    // and gets none.
    obj.LStr("x").Align2().LStr("yz").Align2().LStr("five");
    TSGetObjRefBody o;
    ASSERT_EQ(Read(obj.bytes(), [&](TCPPacketInflateHelper& r) { return TSReadGetObjRefBody(r, 9, &o); }), mgNoErr);
    EXPECT_EQ(o.fourth, 4);
    EXPECT_EQ(o.seventh, 7);
    EXPECT_EQ(o.eighth, "abc");
    EXPECT_EQ(o.sixth, (std::vector<std::string>{"x", "yz"}));
    EXPECT_EQ(o.fifth, "five");
    // A count of 0x3FFFFFFF with no strings behind it. At 4 count bytes per string that makes
    // 0xFFFFFFFC, which an int32 would hold as -4, so a size check done in int32 could be fooled.
    Bytes hostile = wire::Writer().U32(1).U32(2).Raw(wire::PeerEmptyTD(9)).I32(0).I32(0).LStr("").I32(0x3FFFFFFF)
                        .bytes();
    TSGetObjRefBody h;
    EXPECT_EQ(Read(hostile, [&](TCPPacketInflateHelper& r) { return TSReadGetObjRefBody(r, 9, &h); }), mgArgErr);

    for (int32_t version : {10, 11}) {
        SCOPED_TRACE(version);
        wire::Writer w;
        w.U32(1).U32(2).Raw(wire::PeerEmptyTD(version)).I32(3).U16(10).U16(20).U32(4).U32(5);
        // The 12 and the 8 happen to equal the sizes of the blocks after them (4 + 4 + 2 + 2 and 4
        // + 4), but EveryTruncationIsRefused sends 1 in both places and reads as well: a value
        // other than 0 announces the block.
        w.I32(12).U32(6).I32(-1).U16(1).U16(2).I32(8).I32(100).I32(200);
        // From version 11 an int32 says whether a path (0) or a name (1) follows. Version 10 has
        // no such field, and the path length comes at once.
        if (version >= 11)
            w.I32(0);
        w.I32(static_cast<int32_t>(path.size())).Raw(path);
        TSCreateNewVIObjBody b;
        ASSERT_EQ(Read(w.bytes(), [&](TCPPacketInflateHelper& r) { return TSReadCreateNewVIObjBody(r, version, &b); }),
                  mgNoErr);
        EXPECT_EQ(m_offset, static_cast<int32_t>(w.size()));
        EXPECT_EQ(b.position.v, 10);
        EXPECT_EQ(b.position.h, 20);
        EXPECT_TRUE(b.hasOffset);
        EXPECT_EQ(b.offsetValue, -1);
        EXPECT_EQ(b.offset.y, 2);
        EXPECT_EQ(b.bounds.height, 200);
        EXPECT_NE(b.path.get(), nullptr);
    }
    wire::Writer byName;
    // The two zeros before the final 1 leave out the offset and bounds blocks, so the selector
    // follows them directly.
    byName.U32(1).U32(2).Raw(wire::PeerEmptyTD(11)).I32(3).U16(0).U16(0).U32(0).U32(0).I32(0).I32(0).I32(1);
    byName.LStr("lib:VI.vi").Align2();
    TSCreateNewVIObjBody b;
    ASSERT_EQ(Read(byName.bytes(), [&](TCPPacketInflateHelper& r) { return TSReadCreateNewVIObjBody(r, 11, &b); }),
              mgNoErr);
    EXPECT_TRUE(b.byName);
    EXPECT_EQ(b.name, "lib:VI.vi");

    Bytes const cast = wire::Writer().U32(9).Raw(wire::PeerTD(5, wire::UInt32())).Raw(wire::PeerEmptyTD(5)).I32(3)
                           .bytes();
    TSTypeCastBody c;
    ASSERT_EQ(Read(cast, [&](TCPPacketInflateHelper& r) { return TSReadTypeCastBody(r, 5, &c); }), mgNoErr);
    EXPECT_EQ(c.ref, 9u);
    EXPECT_FALSE(c.type.IsEmpty());
    EXPECT_TRUE(c.secondType.IsEmpty());
    EXPECT_EQ(c.mode, 3);
    // Cuts the closing mode in half; 2 of its 4 bytes must not be taken as a value.
    Bytes truncated(cast.begin(), cast.end() - 2);
    EXPECT_EQ(Read(truncated, [&](TCPPacketInflateHelper& r) { return TSReadTypeCastBody(r, 5, &c); }), mgArgErr);
}

// Every body cut short of its end is refused without a read past the cut,
// but for the request that may end before its password (or with fewer than
// the 4 bytes of one, which are left unread).
TEST_F(TSRefBodiesTest, EveryTruncationIsRefused) {
    TDR const pane = Pane();
    wire::GetVIRefFields ref;
    ref.name = "a:b.vi";
    ref.type = wire::Cluster({wire::Int32(), wire::String()});
    ref.password = "pw";
    Bytes const path = wire::FlatPath({0, {"c", "x.vi"}});
    wire::Writer newObj;
    newObj.U32(1).U32(2).Raw(wire::PeerTD(11, wire::Int32())).I32(3).U16(0).U16(0).U32(0).U32(0).I32(1).U32(6);
    newObj.I32(-1).U16(1).U16(2).I32(1).I32(100).I32(200).I32(0).I32(static_cast<int32_t>(path.size())).Raw(path);
    wire::Writer obj;
    obj.U32(1).U32(2).Raw(wire::PeerTD(9, wire::UInt32())).I32(4).I32(7).LStr("abc").Align2().I32(1).LStr("x");
    obj.Align2().LStr("five");
    struct Case {
        char const* what;
        Bytes body;
        std::function<MgErr(TCPPacketInflateHelper&)> read;
        // Zero can mean "none" because an empty body is refused in all these cases.
        std::size_t allowedCut;  // the first of 4 cuts that may read; 0: none
    };
    // Kept in a variable because its size also gives the allowed cut. The password "pw" is the
    // last 4 + 2 = 6 bytes, so cuts at size - 6 to size - 3 leave 0 to 3 bytes of its count and
    // still read. At size - 2 the count is complete and its text missing, which is refused.
    Bytes const getRef = wire::EncodeGetVIRef(9, ref);
    Case const cases[] = {
        {"get VI ref", getRef,
         [](TCPPacketInflateHelper& r) {
             TSGetVIRefBody b;
             return TSReadGetVIRefBody(r, 9, &b);
         },
         getRef.size() - 6},
        {"call", wire::EncodeCall(5, 1, {{false, false, wire::Int32(), wire::Num(3)}, {true, true, {}, {}}, {}}),
         [&](TCPPacketInflateHelper& r) {
             TSCallBody b;
             MgErr const err = TSReadCallReference(r, &b.ref);
             return err ? err : TSReadCallConnectors(r, 5, pane, nullptr, &b);
         },
         0},
        {"new object", newObj.bytes(),
         [](TCPPacketInflateHelper& r) {
             TSCreateNewVIObjBody b;
             return TSReadCreateNewVIObjBody(r, 11, &b);
         },
         0},
        {"object ref", obj.bytes(),
         [](TCPPacketInflateHelper& r) {
             TSGetObjRefBody b;
             return TSReadGetObjRefBody(r, 9, &b);
         },
         0},
        {"cast", wire::Writer().U32(9).Raw(wire::PeerTD(9, wire::UInt32())).Raw(wire::PeerTD(9, wire::Int32())).I32(3)
                     .bytes(),
         [](TCPPacketInflateHelper& r) {
             TSTypeCastBody b;
             return TSReadTypeCastBody(r, 9, &b);
         },
         0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        // The whole body has to read first; otherwise the refusals below could come from a badly
        // built body and not from the cut.
        ASSERT_EQ(Read(c.body, c.read), mgNoErr);
        for (std::size_t cut = 0; cut < c.body.size(); ++cut) {
            SCOPED_TRACE(cut);
            // A copy of exactly cut bytes, so the reader's own size ends at the cut.
            Bytes const part(c.body.begin(), c.body.begin() + static_cast<std::ptrdiff_t>(cut));
            MgErr const err = Read(part, c.read);
            // Compares two truth values, so it fails both when a cut body is wrongly accepted and
            // when one of the four allowed cuts is refused.
            EXPECT_EQ(err == mgNoErr, c.allowedCut && cut >= c.allowedCut && cut < c.allowedCut + 4);
            EXPECT_LE(m_offset, static_cast<int32_t>(cut));
        }
    }
}

}  // namespace ZB_FILE_LOCAL
