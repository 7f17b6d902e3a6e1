// The writer and reader against the independent wire kit: what the engine
// writes decodes in the kit to the same values, and what the kit encodes,
// for peers of either descriptor form, reads back in the engine and is
// written again byte for byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "PacketTestSupport.h"
#include "data/core/DataBuiltInTDs.h"
#include "support/CapturedReports.h"
#include "support/LStrTestSupport.h"
#include "support/PathTestSupport.h"
#include "typedesc/core/descriptor/TDFlatForm.h"
#include "wire/VIServerWire.h"
#include "wire/WireTypes.h"

namespace ZB_FILE_LOCAL {

using wire::Bytes;

// The packet services live as long as the fixture, so they are up before a test body starts and go
// away only after its packets and readers are gone.
class WireCrossCheckTest : public testing::Test {
protected:
    PacketServicesScope m_services;
};

// The engine's descriptor of a kit type, built from the current flat form.
TDR EngineTD(wire::Type const& t) {
    // The old form is the input here even when a test later writes the descriptor in the new form,
    // so both outputs start from one engine descriptor.
    Bytes const flat = wire::OldFormTD(t);
    return TDRFromFlatTD(flat.data(), static_cast<uint32_t>(flat.size()), 0, 0);
}

// Clusters and arrays nest here, down to an array of clusters that hold arrays, so the descriptor
// writer has to recurse in both forms.
std::vector<wire::Type> Types() {
    using namespace wire;
    return {Int32(),
            UInt32(),
            Double(),
            Boolean(),
            String(),
            wire::Path(),
            Array(Int32()),
            Array(String()),
            Cluster({Int32(), String()}),
            Cluster({Double(), Boolean(), Int32(), Int32()}),
            Array(Cluster({UInt32(), Array(Double())}))};
}

// The kit reads the fields in the order the engine put them, so a field of the wrong width shifts
// everything after it and fails the later checks too.
TEST_F(WireCrossCheckTest, MessagePrimitivesDecodeInTheKit) {
    LStrHolder const text = HeldLStr("hello");
    Point const point{7, -8};
    ZBBounds const bounds{640, 480};
    OwnedPath const path = Owned(0, {"c", "vis", "a.vi"});
    Path_t** const pathHandle = path.get();
    unsigned char const pstr[] = {2, 'o', 'k'};
    Bytes const bytes = WriteMessage(21, [&](TCPServerPacket& p) {
        p.PutLong(0xDEADBEEF);
        p.PutWord(0x1234);
        p.PutPoint(&point);
        p.PutZBBounds(&bounds);
        p.PutPStr(pstr);
        // The fields so far take 4 + 2 + 4 + 8 + 3 = 21 bytes, so the alignment adds one byte and
        // the string starts at body offset 22.
        p.Align2();
        p.PutLStrHandle(text.get());
        // A null string pointer still takes its place in the message: it reads back below as an
        // empty string, not as a missing field.
        p.PutLStrPtr(nullptr);
        p.PutPath(pathHandle);
    });
    wire::Reader r(bytes);
    std::optional<wire::VIServerHeader> const header = wire::DecodeHeader(r);
    ASSERT_TRUE(header);
    // The header takes 16 bytes and its last field counts only the body, hence the subtraction
    // from the whole message.
    EXPECT_EQ(*header, (wire::VIServerHeader{0, 21, 7, static_cast<uint32_t>(bytes.size() - 16)}));
    EXPECT_EQ(r.U32(), 0xDEADBEEFu);
    EXPECT_EQ(r.U16(), 0x1234);
    // The kit reads words unsigned, so the cast restores the sign: -8 travels as 0xFFF8.
    EXPECT_EQ(static_cast<int16_t>(r.U16()), 7);
    EXPECT_EQ(static_cast<int16_t>(r.U16()), -8);
    EXPECT_EQ(r.I32(), 640);
    EXPECT_EQ(r.I32(), 480);
    EXPECT_EQ(r.PStr(), "ok");
    // The body offset is odd here: one pad byte.
    EXPECT_EQ(r.Pos() % 2, 1u);
    EXPECT_EQ(r.U8(), 0);
    EXPECT_EQ(r.LStr(), "hello");
    EXPECT_EQ(r.LStr(), "");
    std::optional<wire::PathValue> const decoded = wire::DecodeFlatPath(r);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->components, (std::vector<std::string>{"c", "vis", "a.vi"}));
    EXPECT_EQ(decoded->type, 0);
    EXPECT_TRUE(r.AtEnd());
}

TEST_F(WireCrossCheckTest, EngineDescriptorsDecodeInTheKit) {
    for (wire::Type const& t : Types()) {
        TDR const td = EngineTD(t);
        ASSERT_FALSE(td.IsEmpty());
        // One engine descriptor is written in both forms, the old one first, and each result is
        // decoded by the kit's reader for that form.
        for (int32_t oldForm : {1, 0}) {
            Bytes const body = WriteBody([&](TCPServerPacket& p) { p.PutTypeDescriptor(td, oldForm); });
            wire::Reader r(body);
            std::optional<wire::Type> const back = oldForm ? wire::DecodeOldFormTD(r) : wire::DecodeNewFormTD(r);
            ASSERT_TRUE(back) << static_cast<int>(t.kind) << " old " << oldForm;
            EXPECT_EQ(*back, t) << static_cast<int>(t.kind) << " old " << oldForm;
            EXPECT_TRUE(r.AtEnd());
            // Decoding to an equal type is not enough, since two encodings could decode alike; the
            // bytes must also match the kit's own.
            EXPECT_EQ(body, oldForm ? wire::OldFormTD(t) : wire::NewFormTD(t)) << static_cast<int>(t.kind);
        }
    }
}

struct Sample {
    wire::Type type;
    wire::Value value;
};

// 4000000000 lies above the int32 maximum of 2147483647, so a signed reading would show. The
// fractions 2.5 and -0.25 are exact in binary, which lets the values be compared with plain
// equality.
std::vector<Sample> Samples() {
    using namespace wire;
    PathValue path{0, {"c", "data", "log.txt"}};
    Value pathValue;
    pathValue.path = path;
    return {
        {Int32(), Num(-5)},
        {UInt32(), Num(4000000000.0)},
        {Double(), Num(2.5)},
        {Boolean(), Num(1)},
        {String(), Text("abc")},
        {String(), Text("")},
        {wire::Path(), pathValue},
        {Array(Int32()), Elems({Num(1), Num(2), Num(3)})},
        {Array(String()), Elems({Text("x"), Text("yz")})},
        {Cluster({Int32(), String()}), Elems({Num(9), Text("nine")})},
        {Cluster({Double(), Boolean(), Int32()}), Elems({Num(-0.25), Num(0), Num(12)})},
    };
}

// A kit message body: the descriptor in the peer's form, then the datum.
TEST_F(WireCrossCheckTest, KitBodiesReadBackInTheEngineForEveryPeerVersion) {
    // The version only selects the descriptor form; the flat data is encoded the same way for each
    // peer.
    for (int32_t version : {5, 6, 7, 11}) {
        int32_t const oldForm = wire::PeerUsesOldTypeDescriptors(version) ? 1 : 0;
        for (Sample const& s : Samples()) {
            Bytes const td = oldForm ? wire::OldFormTD(s.type) : wire::NewFormTD(s.type);
            Bytes const data = wire::FlatData(s.type, s.value);
            Bytes body = td;
            body.insert(body.end(), data.begin(), data.end());
            BodyHandle h(body);
            TCPPacketInflateHelper r(nullptr, h.get());
            int32_t size = 0;
            TDR const read = r.ReadTypeDescriptor(1, oldForm, &size);
            ASSERT_FALSE(read.IsEmpty()) << "version " << version << " kind " << static_cast<int>(s.type.kind);
            // The reader reports how many bytes the descriptor took, which must be exactly the
            // kit's descriptor, or the datum would be read from the wrong offset.
            EXPECT_EQ(size, static_cast<int32_t>(td.size()));
            // The size is rounded up to whole 8-byte words plus one spare: 20 bytes give (20 + 7)
            // / 8 + 1 = 4 words. The element type keeps the datum aligned, and the zero fill means
            // that any handle in it starts out null.
            std::vector<uint64_t> datum((static_cast<size_t>(read.DataSizeCore(0)) + 7) / 8 + 1, 0);
            EXPECT_EQ(r.UnFlattenData(read, datum.data(), 0, static_cast<int32_t>(data.size()), nullptr), mgNoErr)
                << "version " << version << " kind " << static_cast<int>(s.type.kind);
            r.SetOffset(r.Size());
            // Written again by the engine, the kit's bytes come back.
            Bytes const again = WriteBody([&](TCPServerPacket& p) {
                p.PutTypeDescriptor(read, oldForm);
                p.PutData(datum.data(), read);
            });
            EXPECT_EQ(again, body) << "version " << version << " kind " << static_cast<int>(s.type.kind);
            // The first decode only moves the kit's reader past the descriptor, so its result is
            // dropped; the datum is then decoded with the sample's own type.
            wire::Reader kit(again);
            (oldForm ? wire::DecodeOldFormTD(kit) : wire::DecodeNewFormTD(kit));
            std::optional<wire::Value> const value = wire::DecodeFlatData(s.type, kit);
            ASSERT_TRUE(value);
            EXPECT_EQ(*value, s.value);
            // The vector frees only its own words, so what the datum holds through handles is
            // released by way of its descriptor, after the last use of the datum.
            read.DeflateData(datum.data(), 1);
        }
    }
}

TEST_F(WireCrossCheckTest, KitPathReadsAsAPath) {
    wire::PathValue const path{0, {"c", "ql-rt", "zbrt"}};
    Bytes const flat = wire::FlatPath(path);
    BodyHandle h(flat);
    TCPPacketInflateHelper r(nullptr, h.get());
    // The path is the whole body, so its length is the body's size.
    Path_t** const read = r.ReadPath(static_cast<int32_t>(flat.size()), 1);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(Names(read), path.components);
    EXPECT_EQ(WriteBody([&](TCPServerPacket& p) { p.PutPath(read); }), flat);
    // The handle belongs to the caller and is still needed for the write above, so it is disposed
    // last.
    FDisposePath(read);
}

}  // namespace ZB_FILE_LOCAL
