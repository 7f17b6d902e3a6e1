// Parameter vectors of property and method messages: requests encoded by
// the wire kit for peers 5, 8, 9 and 11 read into records, counts checked
// against the descriptors, client types held to the declared ones, hostile
// counts and sizes refused, and reply vectors written byte for byte.
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "server/tcp/AppPropEntries.h"
#include "server/tcp/BodyTestSupport.h"
#include "server/tcp/PacketTestSupport.h"
#include "manager/text/ZBSubString.h"
#include "server/base/AppClassDescriptors.h"
#include "typedesc/core/descriptor/TDEnum.h"
#include "typedesc/numeric/TDNumericHandles.h"
#include "server/base/ZBObjLookups.h"
#include "server/tcp/message/TSMessage.h"
#include "server/tcp/message/TSParamVector.h"
#include "server/tcp/message/TSVectorPrefix.h"
#include "support/LStrTestSupport.h"
#include "support/LiveHandles.h"
#include "support/TestConfig.h"
#include "wire/VIServerBodies.h"
#include "wire/VIServerWire.h"

namespace ZB_FILE_LOCAL {

using wire::Bytes;
using wire::VectorEntry;

constexpr int32_t kAppClass = 1;
constexpr int32_t kClassNameMeth = 2156;  // string out, int32 in; nothing optional
constexpr int32_t kCompareMeth = 2028;    // four parameters, three optional

class TSParamVectorTest : public BodyTest {
protected:
    // The vector of the body read for the request; the reader at its end.
    MgErr Read(Bytes const& body, TSVectorRequest const& req, TSParamVector* v, int32_t expected = -1,
               int32_t tolerance = 0) {
        BodyHandle h(body);
        TCPPacketInflateHelper r(nullptr, h.get());
        MgErr const err = v->Inflate(r, req, expected, tolerance);
        m_offset = r.Offset();
        r.SetOffset(r.Size());
        return err;
    }
    static TSVectorRequest Props(int32_t version, uint32_t msg = kTSAppAttrVectorSend) {
        return {msg, version, kAppClass, 0, false};
    }
    static TSVectorRequest Meth(int32_t version, int32_t selector, uint32_t msg = kTSAppDoMethodSend) {
        return {msg, version, kAppClass, selector, true};
    }
    static int32_t Int(ZBObjParamRec const& rec) {
        int32_t v = 0;
        std::memcpy(&v, rec.data, sizeof v);
        return v;
    }

    int32_t m_offset = 0;
};

// A set, a get with its type and a get without one, from every peer.
TEST_F(TSParamVectorTest, PropertyEntriesReadForEveryPeer) {
    for (int32_t version : {5, 8, 9, 11}) {
        SCOPED_TRACE(version);
        std::vector<VectorEntry> const entries = SetAndGetEntries();
        Bytes const body = wire::EncodeVector(version, kTSAppAttrVectorSend, false, entries);
        TSParamVector v;
        ASSERT_EQ(Read(body, Props(version), &v), mgNoErr);
        EXPECT_EQ(m_offset, static_cast<int32_t>(body.size()));
        ASSERT_EQ(v.Count(), 3);
        ZBObjParamRec const* recs = v.Records();
        EXPECT_EQ(recs[0].flags, 0u);
        EXPECT_EQ(recs[0].sel.selector, kInt32Prop);
        ASSERT_NE(recs[0].data, nullptr);
        EXPECT_EQ(Int(recs[0]), -42);
        EXPECT_EQ(recs[1].flags, 1u);
        ASSERT_NE(recs[1].data, nullptr);
        EXPECT_EQ(*static_cast<LStrHandle*>(recs[1].data), nullptr);
        EXPECT_EQ(recs[2].data, nullptr);
        EXPECT_EQ(recs[2].type, nullptr);
        ASSERT_EQ(v.ClientTypes().size(), 3u);
        EXPECT_TRUE(v.ClientTypes()[2].IsEmpty());
    }
}

// The handles of the values go with the vector: the one read into a set
// entry and the one a getter made in a get entry.
TEST_F(TSParamVectorTest, TheValuesHandlesGoWithTheVector) {
    std::vector<VectorEntry> entries(2);
    entries[0].selector = kStringProp;
    entries[0].type = wire::String();
    entries[0].value = wire::Text("set");
    entries[1].flags = 1;
    entries[1].selector = kStringProp;
    entries[1].type = wire::String();
    Bytes const body = wire::EncodeVector(11, kTSAppAttrVectorSend, false, entries);
    LiveHandles const handles;
    {
        TSParamVector v;
        ASSERT_EQ(Read(body, Props(11), &v), mgNoErr);
        ASSERT_EQ(v.Count(), 2);
        auto* const set = static_cast<LStrHandle*>(v.Records()[0].data);
        ASSERT_NE(*set, nullptr);
        EXPECT_EQ(std::string(reinterpret_cast<char const*>((**set)->str), (**set)->cnt), "set");
        ASSERT_EQ(LStrHandleSetFromBuf(static_cast<LStrHandle*>(v.Records()[1].data), "got", 3), mgNoErr);
        EXPECT_GE(handles.Live(), 2);
    }
    EXPECT_EQ(handles.Live(), 0);
}

// Older peers name a path by selector -1; from 9 on by flag 0x2.
TEST_F(TSParamVectorTest, SelectorPathsByVersion) {
    for (int32_t version : {5, 8, 9, 11}) {
        SCOPED_TRACE(version);
        VectorEntry e;
        e.flags = version >= 9 ? 0x3 : 1;
        e.path = {kInt32Prop};
        e.type = wire::Int32();
        TSParamVector v;
        ASSERT_EQ(Read(wire::EncodeVector(version, 1, false, {e}), Props(version), &v), mgNoErr);
        ZBObjParamRec const& rec = v.Records()[0];
        ASSERT_TRUE(rec.flags & ZBObjParamRec::kSelectorPath);
        ASSERT_EQ(rec.sel.list->count, 1);
        EXPECT_EQ(rec.sel.list->selectors[0], kInt32Prop);
        EXPECT_NE(rec.data, nullptr);
    }
    // From 9 on, -1 without the flag is a selector like any other.
    VectorEntry e;
    e.flags = 1;
    e.selector = -1;
    TSParamVector v;
    ASSERT_EQ(Read(wire::EncodeVector(9, 1, false, {e}), Props(9), &v), mgNoErr);
    EXPECT_FALSE(v.Records()[0].flags & ZBObjParamRec::kSelectorPath);
    EXPECT_EQ(v.Records()[0].sel.selector, -1);
}

// Older peers' flags are reduced to bit 0; from 9 on they are kept, with
// the extra word and the name record of flag 0x8.
TEST_F(TSParamVectorTest, FlagsExtrasAndNameRecords) {
    VectorEntry e;
    e.flags = 0x9 | 0x40;
    e.extra = 77;
    e.nameRecord = true;
    e.name1 = "member";
    e.num1 = 3;
    e.num2 = 0x12345;
    e.selector = kInt32Prop;
    e.type = wire::Int32();
    TSParamVector v;
    ASSERT_EQ(Read(wire::EncodeVector(9, 1, false, {e}), Props(9), &v), mgNoErr);
    ZBObjParamRec const& rec = v.Records()[0];
    EXPECT_EQ(rec.flags, 0x49u);
    EXPECT_EQ(rec.extra, 77u);
    ASSERT_NE(rec.nameRec, nullptr);
    EXPECT_STREQ(rec.nameRec->Name(0), "member");
    EXPECT_EQ(rec.nameRec->Name(1), nullptr);
    EXPECT_EQ(rec.nameRec->first, 3);
    EXPECT_EQ(rec.nameRec->second, 0x2345);

    VectorEntry old;
    old.flags = 0x40;
    old.selector = kInt32Prop;
    old.type = wire::Int32();
    old.value = wire::Num(1);
    TSParamVector v8;
    ASSERT_EQ(Read(wire::EncodeVector(8, 1, false, {old}), Props(8), &v8), mgNoErr);
    EXPECT_EQ(v8.Records()[0].flags, 1u);
    EXPECT_EQ(v8.Records()[0].extra, 0u);

    // A plug-in message keeps an old peer's flags whole, but the path bit
    // says only what was read: a selector here.
    VectorEntry plugin;
    plugin.flags = 0x2;
    plugin.extra = 1;
    plugin.selector = 5;
    TSParamVector pv;
    TSVectorRequest req = Props(5, kTSObjAttrVectorSendForPlugInObject);
    req.classId = 0;
    ASSERT_EQ(Read(wire::EncodeVector(5, kTSObjAttrVectorSendForPlugInObject, false, {plugin}), req, &pv), mgNoErr);
    EXPECT_EQ(pv.Records()[0].flags, 0u);
    EXPECT_EQ(pv.Records()[0].sel.selector, 5);
}

// A peer's own type is held to the declared one except for the plug-in
// and external messages, whose objects have no descriptors.
TEST_F(TSParamVectorTest, ClientTypesAgainstDeclaredTypes) {
    struct Case {
        char const* what;
        uint32_t msg;
        int32_t flags;
        wire::Type type;
        MgErr expected;
    } const cases[] = {
        {"matching type with the client-type flag", 1, 0x5, wire::Int32(), mgNoErr},
        {"other type with the client-type flag", 1, 0x5, wire::String(), 42},
        {"other type without it", 1, 0x1, wire::Double(), 42},
        {"plug-in object's own type", kTSObjAttrVectorSendForPlugInObject, 0x5, wire::String(), mgNoErr},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        VectorEntry e;
        e.flags = c.flags;
        e.selector = kInt32Prop;
        e.type = c.type;
        TSParamVector v;
        TSVectorRequest req = Props(11, c.msg);
        if (c.msg == kTSObjAttrVectorSendForPlugInObject)
            req.classId = 0;
        EXPECT_EQ(Read(wire::EncodeVector(11, c.msg, false, {e}), req, &v), c.expected);
        if (c.expected == mgNoErr) {
            EXPECT_NE(v.Records()[0].data, nullptr);
        }
    }
}

// A declared type "any" takes the client's.
TEST_F(TSParamVectorTest, TheAnyTypeTakesTheClientsType) {
    gAppPropInfo[kInt32Prop].typeIndex = kTSAnyTypeEntry;
    VectorEntry e;
    e.selector = kInt32Prop;
    e.type = wire::String();
    e.value = wire::Text("hello");
    TSParamVector v;
    ASSERT_EQ(Read(wire::EncodeVector(11, 1, false, {e}), Props(11), &v), mgNoErr);
    ZBObjParamRec const& rec = v.Records()[0];
    ASSERT_NE(rec.data, nullptr);
    EXPECT_EQ(LStrText(*static_cast<LStrHandle*>(rec.data)), "hello");
}

// An enumeration with more items than the declared one is accepted: the
// comparison reports only the enumeration's difference (0x10). One whose
// items differ, or the plain integer under it, is not.
TEST_F(TSParamVectorTest, EnumDifferencesAgainstTheDeclaredEnum) {
    constexpr int32_t kOpenModeEnum = 64;  // four UInt16 items
    constexpr int32_t kDenyModeEnum = 65;  // three others
    constexpr int32_t kUInt16 = 6;
    gAppPropInfo[kInt32Prop].typeIndex = kOpenModeEnum;
    TDWBasicNumeric longer(TDW(GetBuiltInTD(kOpenModeEnum)).GetTDImpPtr(), 1);
    TDWEnum items = longer.GetEnum();
    ASSERT_EQ(items.AppendString("append"), mgNoErr);
    ASSERT_EQ(longer.SetEnum(TDREnum(items)), mgNoErr);
    struct Case {
        char const* what;
        TDR sent;
        MgErr result;
    } const cases[] = {
        {"the declared enum", GetBuiltInTD(kOpenModeEnum), mgNoErr},
        {"one item more", TDR(longer), mgNoErr},
        {"other items", GetBuiltInTD(kDenyModeEnum), 42},
        {"the plain integer", GetBuiltInTD(kUInt16), 42},
    };
    uint16_t const datum = 2;
    for (int32_t version : {5, 9}) {
        for (Case const& c : cases) {
            SCOPED_TRACE(c.what);
            Bytes const value = WriteBody([&](TCPServerPacket& p) {
                p.PutTypeDescriptor(c.sent, version <= 6);
                p.PutData(&datum, c.sent);
            });
            // After count, flags, selector and size the entry starts at 16.
            wire::Writer w;
            w.I32(1).I32(0).I32(kInt32Prop).I32(static_cast<int32_t>(value.size() + value.size() % 2)).Raw(value);
            w.Align2();
            TSParamVector v;
            ASSERT_EQ(Read(w.bytes(), Props(version), &v), c.result);
            if (c.result == mgNoErr) {
                EXPECT_EQ(*static_cast<uint16_t*>(v.Records()[0].data), 2);
            }
        }
    }
}

// Method vectors against the descriptor's parameter and optional counts.
TEST_F(TSParamVectorTest, MethodCountsAgainstTheDescriptor) {
    struct Case {
        int32_t selector;
        int32_t expected, tolerance, sent;
        MgErr result;
    } const cases[] = {
        {kClassNameMeth, 2, 0, 2, mgNoErr}, {kClassNameMeth, 2, 0, 3, mgArgErr},
        {kClassNameMeth, 2, 0, 1, mgArgErr}, {kCompareMeth, 4, 3, 1, mgNoErr},
        {kCompareMeth, 4, 3, 5, mgArgErr},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.sent);
        std::vector<VectorEntry> entries(static_cast<size_t>(c.sent));
        entries[0].flags = 1;
        TSParamVector v;
        EXPECT_EQ(Read(wire::EncodeVector(9, 5, true, entries), Meth(9, c.selector), &v, c.expected, c.tolerance),
                  c.result);
    }
    // The inputs of a method read into their parameters' types.
    std::vector<VectorEntry> entries(2);
    entries[0].flags = 1;
    entries[0].type = wire::String();
    entries[1].type = wire::Int32();
    entries[1].value = wire::Num(2);
    TSParamVector v;
    ASSERT_EQ(Read(wire::EncodeVector(9, 5, true, entries), Meth(9, kClassNameMeth), &v, 2, 0), mgNoErr);
    EXPECT_EQ(Int(v.Records()[1]), 2);
    EXPECT_TRUE(m_reports.contains("expected 2, got 2") == false);
}

// Hostile counts, paths and sizes: refused before anything is allocated
// or read past the body.
TEST_F(TSParamVectorTest, HostileVectorsAreRefused) {
    auto vec = [](int32_t version, std::vector<VectorEntry> const& e) {
        return wire::EncodeVector(version, 1, false, e);
    };
    VectorEntry big;
    big.selector = kInt32Prop;
    big.type = wire::Int32();
    big.value = wire::Num(1);
    VectorEntry negative = big;
    negative.sizeOverride = -8;
    VectorEntry huge = big;
    huge.sizeOverride = 0x7FFFFFF0;
    VectorEntry shortTD = big;
    shortTD.sizeOverride = 2;
    VectorEntry longPath;
    longPath.flags = 0x3;
    longPath.path.assign(kTSMaxPathSelectors + 1, kInt32Prop);
    Bytes truncated = vec(9, {big});
    truncated.resize(truncated.size() - 3);
    struct Case {
        char const* what;
        Bytes body;
        int32_t version;
    } const cases[] = {
        {"no count", {}, 9},
        {"count 0", wire::Writer().I32(0).bytes(), 9},
        {"negative count", wire::Writer().I32(-1).bytes(), 9},
        {"huge count", wire::Writer().I32(0x7FFFFFFF).I32(0).I32(0).I32(0).bytes(), 9},
        {"count above the entries there", wire::Writer().I32(3).I32(1).I32(3).I32(0).bytes(), 9},
        {"huge path count", wire::Writer().I32(1).I32(2).I32(0).I32(0x40000000).I32(0).bytes(), 9},
        {"negative path count", wire::Writer().I32(1).I32(0).I32(-1).I32(-5).I32(0).bytes(), 8},
        {"path above the ceiling", vec(9, {longPath}), 9},
        {"negative size", vec(9, {negative}), 9},
        {"size past the body", vec(9, {huge}), 9},
        {"descriptor past its size", vec(9, {shortTD}), 9},
        {"truncated datum", truncated, 9},
        {"descriptor past the body", wire::Writer().I32(1).I32(0).I32(3).I32(8).I32(0x100).I32(0).bytes(), 9},
        {"old descriptor past the body", wire::Writer().I32(1).I32(0).I32(3).I32(6).U16(0x40).U16(3).U16(0).bytes(),
         5},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        TSParamVector v;
        EXPECT_NE(Read(c.body, Props(c.version), &v), mgNoErr);
        EXPECT_LE(m_offset, static_cast<int32_t>(c.body.size()));
    }
}

// "server.tcp.maxVectorEntries" caps the entries of any vector.
TEST_F(TSParamVectorTest, TheEntryCeilingIsASetting) {
    std::vector<VectorEntry> entries(3);
    for (VectorEntry& e : entries) {
        e.flags = 1;
        e.selector = kInt32Prop;
    }
    Bytes const body = wire::EncodeVector(9, 1, false, entries);
    TSParamVector v;
    EXPECT_EQ(TSMaxVectorEntries(), 1024);
    EXPECT_EQ(Read(body, Props(9), &v), mgNoErr);
    TestConfig config;
    config.SetLong("server.tcp.maxVectorEntries", 2);
    EXPECT_EQ(TSMaxVectorEntries(), 2);
    EXPECT_EQ(Read(body, Props(9), &v), mgArgErr);
}

// Every vector cut short of its end is refused without a read past the cut.
TEST_F(TSParamVectorTest, EveryTruncationIsRefused) {
    for (int32_t version : {5, 8, 9, 11}) {
        SCOPED_TRACE(version);
        std::vector<VectorEntry> entries(3);
        entries[0].flags = version >= 9 ? 0x8 : 0;
        entries[0].nameRecord = true;
        entries[0].name1 = "n";
        entries[0].selector = kInt32Prop;
        entries[0].type = wire::Int32();
        entries[0].value = wire::Num(5);
        entries[1].flags = version >= 9 ? 0x3 : 1;
        entries[1].path = {kInt32Prop};
        entries[1].type = wire::Int32();
        entries[2].selector = kStringProp;
        entries[2].type = wire::String();
        entries[2].value = wire::Text("xyz");
        Bytes const body = wire::EncodeVector(version, 1, false, entries);
        TSParamVector whole;
        ASSERT_EQ(Read(body, Props(version), &whole), mgNoErr);
        for (std::size_t cut = 0; cut < body.size(); ++cut) {
            SCOPED_TRACE(cut);
            TSParamVector v;
            Bytes const part(body.begin(), body.begin() + static_cast<std::ptrdiff_t>(cut));
            EXPECT_NE(Read(part, Props(version), &v), mgNoErr);
            EXPECT_LE(m_offset, static_cast<int32_t>(cut));
        }
    }
}

// The prefixes of the requests, and a negative method selector of the
// object, project and target methods, which a client of a peer above 8
// follows with a method id this reader does not expect.
TEST_F(TSParamVectorTest, PrefixesAndNegativeSelectors) {
    struct Case {
        uint32_t msg;
        int32_t version;
        Bytes body;
        MgErr result;
        TSVectorPrefix expected;
    } const cases[] = {
        {1, 9, {}, mgNoErr, {0, 1, 0, 0}},
        {1, 10, wire::Writer().U32(5).bytes(), mgNoErr, {5, 1, 0, 0}},
        {2, 8, wire::Writer().U32(6).bytes(), mgNoErr, {6, 2, 0, 0}},
        {2, 9, wire::Writer().U32(6).I32(101).bytes(), mgNoErr, {6, 101, 0, 0}},
        {6, 9, wire::Writer().U32(6).I32(2).I32(1004).bytes(), mgNoErr, {6, 2, 1004, 0}},
        {24, 11, wire::Writer().U32(6).I32(30).I32(-3).I32(0x4711).bytes(), kTSBadMethodErr, {}},
        {42, 11, wire::Writer().U32(6).I32(30).I32(-3).bytes(), kTSBadMethodErr, {}},
        {38, 9, wire::Writer().U32(6).I32(30).I32(-3).I32(9).bytes(), mgNoErr, {6, 30, -3, 9}},
        {22, 9, wire::Writer().U32(6).bytes(), mgArgErr, {}},
        {7, 9, wire::Writer().U32(6).bytes(), mgArgErr, {}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.msg);
        BodyHandle h(c.body);
        TCPPacketInflateHelper r(nullptr, h.get());
        TSVectorPrefix p;
        EXPECT_EQ(TSReadVectorPrefix(r, c.msg, c.version, &p), c.result);
        if (c.result == mgNoErr) {
            EXPECT_EQ(p.ref, c.expected.ref);
            EXPECT_EQ(p.classId, c.expected.classId);
            EXPECT_EQ(p.selector, c.expected.selector);
            EXPECT_EQ(p.methodExtra, c.expected.methodExtra);
        }
        r.SetOffset(r.Size());
    }
    BodyHandle h(wire::Writer().U32(0x12345678).bytes());
    TCPPacketInflateHelper r(nullptr, h.get());
    uint32_t options = 0;
    EXPECT_EQ(TSReadPropertyOptions(r, 6, &options), mgNoErr);
    EXPECT_EQ(options, 0x12345478u);
    EXPECT_EQ(TSReadPropertyOptions(r, 5, &options), mgNoErr);
    EXPECT_EQ(options, 0u);
    EXPECT_EQ(TSReadPropertyOptions(r, 6, &options), mgArgErr);
}

class TSReplyVectorTest : public TSParamVectorTest {
protected:
    // The reply written for the records read from the request.
    Bytes Reply(int32_t version, bool isMethod, uint32_t replyId, std::vector<VectorEntry> const& request,
                TSVectorErrors const& errors = {}) {
        TSParamVector v;
        TSVectorRequest req = isMethod ? Meth(version, kClassNameMeth) : Props(version);
        EXPECT_EQ(Read(wire::EncodeVector(version, isMethod ? 5 : 1, isMethod, request), req, &v), mgNoErr);
        TCPServerParamPacket packet;
        EXPECT_EQ(SrvrFlattenParamVector(packet, version, isMethod, replyId, 9, v.Count(), v.Records(),
                                         v.ClientTypes(), errors),
                  mgNoErr);
        int32_t const size = packet.GetSize();
        unsigned char* const data = packet.ReleasePacket();
        Bytes out(data, data + size);
        DSDisposePtr(data);
        return out;
    }
};

// The golden reply of a get of an int32 of 7 to a peer of 8: the header,
// count, error index and code, the entry, and the empty error text.
TEST_F(TSReplyVectorTest, PropertyReplyBytes) {
    VectorEntry e;
    e.flags = 0x41;
    e.selector = kInt32Prop;
    e.type = wire::Int32();
    TSParamVector v;
    ASSERT_EQ(Read(wire::EncodeVector(8, 1, false, {e}), Props(8), &v), mgNoErr);
    *static_cast<int32_t*>(v.Records()[0].data) = 7;
    TCPServerParamPacket packet;
    TSVectorErrors const errors{0, 0, nullptr};
    ASSERT_EQ(SrvrFlattenParamVector(packet, 8, false, 11, 9, 1, v.Records(), v.ClientTypes(), errors), mgNoErr);
    int32_t const size = packet.GetSize();
    unsigned char* const data = packet.ReleasePacket();
    Bytes const got(data, data + size);
    DSDisposePtr(data);
    // The entry ends at an even offset: no pad; then the empty text.
    Bytes const td = wire::NewFormTD(wire::Int32());
    Bytes expected = wire::Writer()
                         .I32(1)
                         .U32(0)
                         .I32(0)
                         .I32(1)
                         .I32(kInt32Prop)
                         .I32(static_cast<int32_t>(td.size() + 4))
                         .Raw(td)
                         .I32(7)
                         .U8(0)
                         .bytes();
    Bytes header = wire::EncodeHeader({0, 11, 9, static_cast<uint32_t>(expected.size())});
    header.insert(header.end(), expected.begin(), expected.end());
    EXPECT_EQ(got, header);
}

// Flags, error fields and text by version and reply.
TEST_F(TSReplyVectorTest, RepliesDecodeByVersion) {
    static unsigned char const kText[] = "\x04oops";
    for (int32_t version : {5, 7, 8, 9, 11}) {
        SCOPED_TRACE(version);
        std::vector<VectorEntry> entries(2);
        entries[0].flags = version >= 9 ? 0x41 : 1;
        entries[0].selector = kStringProp;
        entries[0].type = wire::String();
        entries[1].flags = version >= 9 ? 0x3 : 1;
        entries[1].path = {kInt32Prop};
        Bytes const bytes = Reply(version, false, 11, entries, {2, 1028, kText});
        wire::Reader r(bytes);
        ASSERT_TRUE(wire::DecodeHeader(r));
        auto const reply = wire::DecodeVectorReply(r, version, false);
        ASSERT_TRUE(reply);
        EXPECT_TRUE(r.AtEnd());
        EXPECT_EQ(reply->errIndex, 2u);
        EXPECT_EQ(reply->errCode, 1028);
        EXPECT_EQ(reply->errText.has_value(), version >= 8);
        if (version >= 8) {
            EXPECT_EQ(*reply->errText, "oops");
        }
        ASSERT_EQ(reply->entries.size(), 2u);
        EXPECT_EQ(reply->entries[0].flags, version >= 9 ? 0x41 : 1);
        EXPECT_EQ(reply->entries[0].type, wire::String());
        EXPECT_EQ(reply->entries[0].value, wire::Text(""));
        EXPECT_EQ(reply->entries[1].selector, -1);
        EXPECT_EQ(reply->entries[1].path, std::vector<int32_t>{kInt32Prop});
        EXPECT_EQ(reply->entries[1].size, 0);
    }
}

// Replies 37, 39 and 59 keep the whole flags for every peer; a method
// reply has no selectors or error fields; 0x7FFFFFFF writes no header.
TEST_F(TSReplyVectorTest, MethodRepliesAndWholeFlags) {
    std::vector<VectorEntry> entries(2);
    entries[0].flags = 1;
    entries[0].type = wire::String();
    entries[1].type = wire::Int32();
    entries[1].value = wire::Num(4);
    Bytes const bytes = Reply(8, true, kTSNoHeaderReplyId, entries);
    wire::Reader r(bytes);
    auto const reply = wire::DecodeVectorReply(r, 8, true);
    ASSERT_TRUE(reply);
    EXPECT_TRUE(r.AtEnd());
    ASSERT_EQ(reply->count, 2);
    EXPECT_EQ(reply->entries[0].type, wire::String());
    EXPECT_EQ(reply->entries[1].type, wire::Int32());
    EXPECT_FALSE(reply->entries[1].value);

    ZBObjParamRec rec;
    rec.flags = 0x41;
    rec.sel.selector = kInt32Prop;
    for (uint32_t id : {37u, 12u}) {
        SCOPED_TRACE(id);
        TCPServerParamPacket packet;
        ASSERT_EQ(SrvrFlattenParamVector(packet, 8, false, id, 1, 1, &rec, {}, {}), mgNoErr);
        int32_t const size = packet.GetSize();
        unsigned char* const data = packet.ReleasePacket();
        Bytes const b(data, data + size);
        DSDisposePtr(data);
        wire::Reader rr(b);
        ASSERT_TRUE(wire::DecodeHeader(rr));
        auto const got = wire::DecodeVectorReply(rr, 8, false);
        ASSERT_TRUE(got);
        EXPECT_EQ(got->entries[0].flags, id == 37 ? 0x41 : 1);
        EXPECT_EQ(got->entries[0].size, 0);
    }
    EXPECT_TRUE(m_reports.contains("clientTDRVect smaller than expected"));
}

}  // namespace ZB_FILE_LOCAL
