// The client's writer of property and method requests: records read by the
// server's reader from the wire kit's encoding are written again for each
// peer version and must give the kit's bytes, with the header of the
// message; the body alone is handed out for a connection's peer.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "server/tcp/AppPropEntries.h"
#include "server/tcp/BodyTestSupport.h"
#include "server/tcp/client/CliParamVector.h"
#include "server/tcp/message/TSMessage.h"
#include "server/tcp/message/TSParamVector.h"
#include "typedesc/core/descriptor/TDHandles.h"
#include "wire/VIServerBodies.h"
#include "wire/VIServerWire.h"

namespace ZB_FILE_LOCAL {

using wire::Bytes;
using wire::VectorEntry;

constexpr int32_t kAppClass = 1;
constexpr int32_t kVIClass = 2;
constexpr int32_t kClassNameMeth = 2156;  // string out, int32 in
constexpr uint32_t kUniqueId = 0x1234;
constexpr uint32_t kOptions = 0x1000;

class CliParamVectorTest : public BodyTest {
protected:
    // The records the server reads from the kit's vector of msgId.
    void ReadRecords(int32_t version, uint32_t msgId, bool isMethod, std::vector<VectorEntry> const& entries) {
        BodyHandle h(wire::EncodeVector(version, msgId, isMethod, entries));
        TCPPacketInflateHelper r(nullptr, h.get());
        TSVectorRequest const req{msgId, version, kAppClass, kClassNameMeth, isMethod};
        ASSERT_EQ(m_vector.Inflate(r, req, -1, 0), mgNoErr);
        r.SetOffset(r.Size());
    }
    // The whole request the client writes for the records.
    Bytes Write(int32_t version, int32_t kind, uint32_t ref, int32_t classId, int32_t selector, uint32_t methodId,
                uint32_t msgId) {
        TCPServerParamPacket packet;
        uint32_t const options = kOptions;
        EXPECT_EQ(CliFlattenParamVector(version, kind, packet, ref, classId, selector, methodId,
                                        static_cast<uint32_t>(m_vector.Count()), m_vector.Records(), &options, msgId,
                                        kUniqueId),
                  mgNoErr);
        int32_t const size = packet.GetSize();
        unsigned char* const data = packet.ReleasePacket();
        Bytes out(data, data + size);
        DSDisposePtr(data);
        return out;
    }
    // The body after a header that must carry msgId and the unique id.
    static Bytes Body(Bytes const& message, uint32_t msgId) {
        wire::Reader r(message);
        auto const header = wire::DecodeHeader(r);
        EXPECT_TRUE(header);
        if (!header)
            return {};
        EXPECT_EQ(header->error, 0);
        EXPECT_EQ(header->messageId, msgId);
        EXPECT_EQ(header->uniqueId, kUniqueId);
        EXPECT_EQ(header->bodyLength, message.size() - 16);
        return Bytes(message.begin() + 16, message.end());
    }
    static Bytes Options(uint32_t options = kOptions) { return wire::Writer().U32(options).bytes(); }
    static Bytes Cat(Bytes a, Bytes const& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }

    TSParamVector m_vector;
};

// A set, a get with its type, a get without one and a get by path.
std::vector<VectorEntry> PropertyEntries(int32_t version) {
    std::vector<VectorEntry> entries = SetAndGetEntries();
    VectorEntry& byPath = entries.emplace_back();
    byPath.flags = version > 8 ? 0x3 : 0x1;
    byPath.selector = -1;
    byPath.path = {kInt32Prop};
    byPath.type = wire::Int32();
    return entries;
}

// Application vectors: no reference nor class up to 9, the reference 0
// from 10; sets carry type and datum, gets the type alone.
TEST_F(CliParamVectorTest, ApplicationPropertyVectorsPerPeer) {
    for (int32_t version : {6, 8, 9, 10, 11}) {
        SCOPED_TRACE(version);
        std::vector<VectorEntry> const entries = PropertyEntries(version);
        ReadRecords(version, kTSAppAttrVectorSend, false, entries);
        Bytes const body = Body(Write(version, kCliPropVector, 0, kAppClass, -1, 0, kTSAppAttrVectorSend),
                                kTSAppAttrVectorSend);
        Bytes const prefix = wire::VectorPrefix(version, kTSAppAttrVectorSend, false, 0, kAppClass);
        EXPECT_EQ(prefix.empty(), version <= 9);
        EXPECT_EQ(body, Cat(wire::EncodeVector(version, kTSAppAttrVectorSend, false, entries, prefix), Options()));
    }
}

// The golden start of a peer-9 and a peer-10 application vector.
TEST_F(CliParamVectorTest, ApplicationVectorStartsWithCountOrReference) {
    std::vector<VectorEntry> entries(1);
    entries[0].flags = 1;
    entries[0].selector = kInt32Prop;
    ReadRecords(9, kTSAppAttrVectorSend, false, entries);
    Bytes const nine = Body(Write(9, kCliPropVector, 5, kAppClass, -1, 0, 1), 1);
    EXPECT_EQ(nine, (Bytes{0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0x10, 0}));
    Bytes const ten = Body(Write(10, kCliPropVector, 0, kAppClass, -1, 0, 1), 1);
    EXPECT_EQ(ten, Cat(Bytes{0, 0, 0, 0}, nine));
}

// VI vectors carry the reference always and the VI class only from 9 on;
// other classes carry theirs always.
TEST_F(CliParamVectorTest, VIClassIsSentFromPeerNine) {
    struct Case {
        int32_t version;
        int32_t classId;
        bool classSent;
    };
    for (Case const c : {Case{8, kVIClass, false}, Case{9, kVIClass, true}, Case{8, 7, true}}) {
        SCOPED_TRACE(c.version);
        std::vector<VectorEntry> const entries = PropertyEntries(c.version);
        ReadRecords(c.version, kTSAppAttrVectorSend, false, entries);
        Bytes const body =
            Body(Write(c.version, kCliPropVector, 0x77, c.classId, -1, 0, kTSVIAttrVectorSend), kTSVIAttrVectorSend);
        wire::Writer prefix;
        prefix.U32(0x77);
        if (c.classSent)
            prefix.I32(c.classId);
        EXPECT_EQ(body, Cat(wire::EncodeVector(c.version, kTSAppAttrVectorSend, false, entries, prefix.bytes()),
                            Options()));
    }
}

// Method calls: the selector, and the method id only for a negative
// selector toward a peer above 8, for class 71 or for plug-in messages.
TEST_F(CliParamVectorTest, MethodIdFollowsTheSelectorWhereThePeerReadsIt) {
    struct Case {
        int32_t version;
        int32_t classId;
        int32_t selector;
        uint32_t msgId;
        bool methodIdSent;
    };
    Case const cases[] = {
        {8, 7, -3, kTSObjDoMethodSend, false},
        {9, 7, -3, kTSObjDoMethodSend, true},
        {11, 7, 3, kTSObjDoMethodSend, false},
        {8, 71, 3, kTSObjDoMethodSend, true},
        {8, 7, 3, kTSObjDoMethodSendForPlugInObject, true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.version * 1000 + c.selector);
        std::vector<VectorEntry> entries(2);
        entries[0].flags = 1;
        entries[0].type = wire::String();
        entries[1].type = wire::Int32();
        entries[1].value = wire::Num(4);
        ReadRecords(c.version, kTSAppDoMethodSend, true, entries);
        Bytes const body = Body(Write(c.version, kCliMethodCall, 0x55, c.classId, c.selector, 0xABC, c.msgId), c.msgId);
        wire::Writer prefix;
        prefix.U32(0x55).I32(c.classId).I32(c.selector);
        if (c.methodIdSent)
            prefix.U32(0xABC);
        // Class 71 and the plug-in messages carry each record's extra word.
        bool const extra = c.classId == 71 || c.msgId == kTSObjDoMethodSendForPlugInObject;
        uint32_t const kitMsg = extra ? kTSObjDoMethodSendForPlugInObject : kTSAppDoMethodSend;
        EXPECT_EQ(body, wire::EncodeVector(c.version, kitMsg, true, entries, prefix.bytes()));
    }
}

// A first record with flag 0x4 goes out as message 36 with its whole flags
// and extra word even to an old peer; a peer above 8 gets the name record
// of a record with flag 0x8.
TEST_F(CliParamVectorTest, PlugInRecordsAndNameRecords) {
    VectorEntry plugIn;
    plugIn.flags = 0x5;
    plugIn.extra = 0x99;
    plugIn.selector = kInt32Prop;
    ReadRecords(8, kTSObjAttrVectorSendForPlugInObject, false, {plugIn});
    EXPECT_EQ(Body(Write(8, kCliPropVector, 1, 7, -1, 0, kTSObjAttrVectorSendForPlugInObject),
                   kTSObjAttrVectorSendForPlugInObject),
              Cat(wire::EncodeVector(8, kTSObjAttrVectorSendForPlugInObject, false, {plugIn},
                                     wire::Writer().U32(1).I32(7).bytes()),
                  Options()));

    VectorEntry named;
    named.flags = 0x9;
    named.extra = 0x42;
    named.nameRecord = true;
    named.name1 = "member";
    named.name2 = "";
    named.num1 = -1;
    named.num2 = 3;
    named.selector = kInt32Prop;
    ReadRecords(11, kTSAppAttrVectorSend, false, {named});
    EXPECT_EQ(Body(Write(11, kCliPropVector, 0, kAppClass, -1, 0, kTSAppAttrVectorSend), kTSAppAttrVectorSend),
              Cat(wire::EncodeVector(11, kTSAppAttrVectorSend, false, {named}, Bytes{0, 0, 0, 0}), Options()));
}

// A record with a datum but no type goes out with size 0 after a report.
TEST_F(CliParamVectorTest, ARecordWithoutTypeIsSentEmptyAndReported) {
    int32_t value = 5;
    ZBObjParamRec rec;
    rec.sel.selector = kInt32Prop;
    rec.data = &value;
    TCPServerParamPacket packet;
    ASSERT_EQ(CliFlattenParamVector(11, kCliPropVector, packet, 0, kAppClass, -1, 0, 1, &rec, nullptr,
                                    kTSNoHeaderReplyId, 0),
              mgNoErr);
    int32_t const size = packet.GetSize();
    unsigned char* const data = packet.ReleasePacket();
    Bytes const body(data, data + size);
    DSDisposePtr(data);
    EXPECT_EQ(body, (Bytes{0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(m_reports.contains("CliFlattenParamVector: no parmTdr for sel=3, methSel=-1, i=0"));
}

// The body alone for a cookie that names no connection: the current
// version's layout, owned by the caller; the outputs stay clear on failure.
TEST_F(CliParamVectorTest, TheBodyAloneIsHandedToTheCaller) {
    std::vector<VectorEntry> const entries = PropertyEntries(11);
    ReadRecords(11, kTSAppAttrVectorSend, false, entries);
    unsigned char* buffer = nullptr;
    int32_t size = 0;
    uint32_t const options = kOptions;
    ASSERT_EQ(SendAttrVectorPacket(&buffer, &size, 0x31, kCliPropVector, 7, -1, 0,
                                   static_cast<uint32_t>(m_vector.Count()), m_vector.Records(), &options, 0),
              mgNoErr);
    ASSERT_NE(buffer, nullptr);
    Bytes const body(buffer, buffer + size);
    DSDisposePtr(buffer);
    EXPECT_EQ(body, Cat(wire::EncodeVector(11, kTSAppAttrVectorSend, false, entries,
                                           wire::Writer().U32(0x31).I32(7).bytes()),
                        Options()));
}

}  // namespace ZB_FILE_LOCAL
