// The client's readers of property and method replies: values written by
// the engine's own packet writer read back into the caller's records, and
// replies that disagree with the request in count, flags, ids, sizes or
// types refused without a byte written into the caller's buffers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "server/tcp/BodyTestSupport.h"
#include "server/tcp/PacketTestSupport.h"
#include "server/base/ZBObjLookups.h"
#include "server/tcp/client/CliReplyReaders.h"
#include "server/tcp/message/TSParamVector.h"
#include "support/LStrTestSupport.h"
#include "wire/WireBytes.h"

namespace ZB_FILE_LOCAL {

using wire::Bytes;

constexpr int32_t kAppClass = 1;
constexpr int32_t kInt32Prop = 3;
constexpr int32_t kStringProp = 0;
constexpr int32_t kClassNameMeth = 2156;  // string out, int32 in

// One entry of a reply as the server writes it.
struct Entry {
    Entry(int32_t f, int32_t i, Bytes v, int32_t delta = 0) : flags(f), id(i), value(std::move(v)), sizeDelta(delta) {}
    int32_t flags;
    int32_t id;
    Bytes value;                // descriptor and datum
    int32_t sizeDelta;          // added to the value's true size
    std::vector<int32_t> path;  // sent as id -1 and the list when not empty
};

class CliReplyReadersTest : public BodyTest {
protected:
    TDR Int32() { return GetPropTD(kAppClass, kInt32Prop, nullptr); }
    TDR String() { return GetPropTD(kAppClass, kStringProp, nullptr); }

    // The descriptor and datum of the value, by the engine's writer.
    Bytes Value(TDR const& type, void const* data, int32_t version = 11) {
        return WriteBody([&](TCPServerPacket& p) {
            p.PutTypeDescriptor(type, version <= 6);
            p.PutData(data, type);
            p.Align2();
        });
    }
    Bytes Int32Value(int32_t v) { return Value(m_intType, &v); }
    Bytes StringValue(std::string const& text) {
        LStrHolder h = HeldLStr(text);
        LStr** word = h.get();
        return Value(m_stringType, &word);
    }
    // A property reply (the method form without the error fields and text).
    static Bytes Reply(std::vector<Entry> const& entries, bool method = false, int32_t count = -1,
                       std::string const& text = "", bool withText = true) {
        wire::Writer w;
        w.I32(count < 0 ? static_cast<int32_t>(entries.size()) : count);
        if (!method)
            w.I32(2).I32(77);
        for (Entry const& e : entries) {
            w.I32(e.flags);
            if (!method) {
                if (e.path.empty()) {
                    w.I32(e.id);
                } else {
                    w.I32(-1).I32(static_cast<int32_t>(e.path.size()));
                    for (int32_t id : e.path)
                        w.I32(id);
                }
            }
            w.I32(static_cast<int32_t>(e.value.size()) + e.sizeDelta).Raw(e.value);
        }
        if (!method && withText)
            w.PStr(text);
        return w.bytes();
    }
    MgErr ReadProps(Bytes const& body, std::vector<ZBObjParamRec>& recs, int32_t version = 11, uint32_t msgId = 1) {
        BodyHandle h(body);
        TCPPacketInflateHelper r(nullptr, h.get());
        CliReplyRequest const req{msgId, version, kAppClass, 0};
        MgErr const err = CliReadPropVector(r, req, static_cast<int32_t>(recs.size()), recs.data(), &m_errIndex,
                                            &m_entryErr, m_text, nullptr);
        m_atEnd = r.Offset() == r.Size();
        r.SetOffset(r.Size());
        return err;
    }
    MgErr ReadMeth(Bytes const& body, std::vector<ZBObjParamRec>& recs) {
        BodyHandle h(body);
        TCPPacketInflateHelper r(nullptr, h.get());
        CliReplyRequest const req{5, 11, kAppClass, kClassNameMeth};
        MgErr const err = CliReadMethParams(r, req, static_cast<int32_t>(recs.size()), recs.data(), m_text, nullptr);
        r.SetOffset(r.Size());
        return err;
    }
    // A get of the int32 property into m_int.
    ZBObjParamRec IntGet() {
        ZBObjParamRec rec;
        rec.flags = ZBObjParamRec::kGet;
        rec.sel.selector = kInt32Prop;
        rec.type = &m_intType;
        rec.data = &m_int;
        return rec;
    }
    std::string Text() const { return std::string(reinterpret_cast<char const*>(m_text + 1), m_text[0]); }

    TDR m_intType = GetBuiltInTD(0);
    TDR m_stringType;
    int32_t m_int = -1;
    int32_t m_errIndex = -1;
    int32_t m_entryErr = -1;
    unsigned char m_text[256] = "\x03old";
    bool m_atEnd = false;

    void SetUp() override {
        BodyTest::SetUp();
        m_intType = Int32();
        m_stringType = String();
    }
};

TEST_F(CliReplyReadersTest, ValuesComeBackIntoTheCallersRecordsWithTheErrorFieldsAndText) {
    LStr** str = nullptr;
    ZBObjParamRec set;
    set.sel.selector = kStringProp;  // a set: no value comes back
    ZBObjParamRec text;
    text.flags = ZBObjParamRec::kGet;
    text.sel.selector = kStringProp;
    text.type = &m_stringType;
    text.data = &str;
    std::vector<ZBObjParamRec> recs = {IntGet(), set, text};
    Bytes const body = Reply({{1, kInt32Prop, Int32Value(41)}, {0, kStringProp, {}}, {1, kStringProp, StringValue("far away")}},
                             false, -1, "all fine");
    ASSERT_EQ(ReadProps(body, recs), mgNoErr);
    EXPECT_EQ(m_int, 41);
    EXPECT_EQ(LStrText(str), "far away");
    EXPECT_EQ(m_errIndex, 2);
    EXPECT_EQ(m_entryErr, 77);
    EXPECT_EQ(Text(), "all fine");
    EXPECT_TRUE(m_atEnd);
    DSDisposeHandle(reinterpret_cast<UHandle>(str));
}

TEST_F(CliReplyReadersTest, PeersUpToSevenSendNoTextAndOldPeersKeepTheirWholeFlags) {
    std::vector<ZBObjParamRec> recs = {IntGet()};
    ASSERT_EQ(ReadProps(Reply({{0x41, kInt32Prop, Int32Value(5)}}, false, -1, "", false), recs, 7), mgNoErr);
    EXPECT_EQ(m_int, 5);
    EXPECT_EQ(Text(), "old");
    EXPECT_TRUE(m_atEnd);
    // A newer peer's flags count by bit 0 only; 0x40 alone is no value.
    EXPECT_EQ(ReadProps(Reply({{0x40, kInt32Prop, Int32Value(6)}}), recs, 11), 42);
    EXPECT_EQ(m_int, 5);
}

TEST_F(CliReplyReadersTest, AnotherCountIsRefusedWithAnEmptyText) {
    std::vector<ZBObjParamRec> recs = {IntGet()};
    EXPECT_EQ(ReadProps(Reply({{1, kInt32Prop, Int32Value(5)}, {1, kInt32Prop, Int32Value(6)}}), recs), 1);
    EXPECT_EQ(m_text[0], 0);
    EXPECT_EQ(m_int, -1);
    EXPECT_EQ(ReadProps(Reply({}, false, 0), recs), 1);
    EXPECT_EQ(ReadProps(Reply({}, false, -5 + 0 * 1), recs), 1);
    EXPECT_EQ(ReadProps(Bytes{}, recs), 1) << "an empty body";
}

// Each reply disagrees with the request in one way; none writes the buffer.
TEST_F(CliReplyReadersTest, RepliesThatDisagreeWithTheRequestAreRefusedWith42) {
    struct Case {
        char const* what;
        Entry entry;
    };
    std::vector<Case> const cases = {
        {"no value where one was asked", Entry(0, kInt32Prop, Int32Value(9))},
        {"another property", Entry(1, kInt32Prop + 1, Int32Value(9))},
        {"another type", Entry(1, kInt32Prop, StringValue("a long string that an int32 cannot hold"))},
        {"a size past the body", Entry(1, kInt32Prop, Int32Value(9), 1000)},
        {"a negative size", Entry(1, kInt32Prop, Int32Value(9), -100)},
        {"a size shorter than the descriptor", Entry(1, kInt32Prop, Int32Value(9), -6)},
        {"no descriptor", Entry(1, kInt32Prop, Bytes{0, 0, 0, 0})},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<ZBObjParamRec> recs = {IntGet()};
        std::memcpy(m_text, "\x03old", 4);
        EXPECT_EQ(ReadProps(Reply({c.entry}), recs), 42);
        EXPECT_EQ(m_int, -1);
        EXPECT_EQ(m_text[0], 0);
    }
}

TEST_F(CliReplyReadersTest, APropertyPathMustComeBackAsAsked) {
    auto* list = reinterpret_cast<PropList*>(DSNewPClr(sizeof(PropList) + sizeof(int32_t)));
    list->count = 2;
    list->selectors[0] = 10;
    list->selectors[1] = kInt32Prop;
    ZBObjParamRec rec;
    rec.flags = ZBObjParamRec::kSelectorPath;  // a set: the value is not read back
    rec.sel.list = list;
    std::vector<ZBObjParamRec> recs = {rec};
    Entry asked{0, 0, {}};
    asked.path = {10, kInt32Prop};
    EXPECT_EQ(ReadProps(Reply({asked}), recs), mgNoErr);
    Entry other = asked;
    other.path = {10, kInt32Prop + 1};
    EXPECT_EQ(ReadProps(Reply({other}), recs), 42);
    EXPECT_EQ(Text(), "Bad returned property list");
    Entry shorter = asked;
    shorter.path = {10};
    EXPECT_EQ(ReadProps(Reply({shorter}), recs), 42);
    Entry huge = asked;
    huge.path.assign(5, 1);
    Bytes body = Reply({huge});
    // The path's count claims far more ids than the body holds.
    body[12 + 4 + 4 + 3] = 0x7F;
    body[12 + 4 + 4] = 0x0F;
    EXPECT_EQ(ReadProps(body, recs), 42);
    EXPECT_EQ(Text(), "Bad returned property list");
    Entry plain{0, kInt32Prop, {}};
    EXPECT_EQ(ReadProps(Reply({plain}), recs), 42) << "a plain id for a path";
    DSDisposePtr(reinterpret_cast<UPtr>(list));
}

// Where the property takes any type, the server still cannot choose how the
// caller's buffer is read: only a value of the buffer's own type lands.
TEST_F(CliReplyReadersTest, ADeclaredAnyTypeNeverLetsTheServerChooseTheBuffersLayout) {
    gAppPropInfo[kInt32Prop].typeIndex = kTSAnyTypeEntry;
    std::vector<ZBObjParamRec> recs = {IntGet()};
    EXPECT_EQ(ReadProps(Reply({{1, kInt32Prop, StringValue(std::string(4000, 'x'))}}), recs), 42);
    EXPECT_EQ(m_int, -1);
    EXPECT_EQ(ReadProps(Reply({{1, kInt32Prop, Int32Value(12)}}), recs), mgNoErr);
    EXPECT_EQ(m_int, 12);
}

TEST_F(CliReplyReadersTest, AnEntryOfItsOwnTypeIsHeldToIt) {
    ZBObjParamRec rec = IntGet();
    rec.flags |= 0x4;
    rec.sel.selector = kStringProp;  // the table's type would be a string
    std::vector<ZBObjParamRec> recs = {rec};
    EXPECT_EQ(ReadProps(Reply({{1, kStringProp, Int32Value(3)}}), recs), mgNoErr);
    EXPECT_EQ(m_int, 3);
    EXPECT_EQ(ReadProps(Reply({{1, kStringProp, StringValue("no")}}), recs), 42);
}

TEST_F(CliReplyReadersTest, MethodRepliesAreReadByParameter) {
    LStr** name = nullptr;
    ZBObjParamRec out;
    out.flags = ZBObjParamRec::kGet;
    out.type = &m_stringType;
    out.data = &name;
    ZBObjParamRec in;  // an input: no value comes back
    std::vector<ZBObjParamRec> recs = {out, in};
    ASSERT_EQ(ReadMeth(Reply({{1, 0, StringValue("Application")}, {0, 0, {}}}, true), recs), mgNoErr);
    EXPECT_EQ(LStrText(name), "Application");
    DSDisposeHandle(reinterpret_cast<UHandle>(name));
    name = nullptr;
    EXPECT_EQ(ReadMeth(Reply({}, true, 0), recs), mgNoErr) << "nothing returned";
    EXPECT_EQ(ReadMeth(Reply({{1, 0, StringValue("x")}}, true), recs), 1);
    EXPECT_EQ(ReadMeth(Reply({{1, 0, Int32Value(4)}, {0, 0, {}}}, true), recs), 42);
    EXPECT_EQ(ReadMeth(Reply({{0, 0, StringValue("x")}, {0, 0, {}}}, true), recs), 42);
    EXPECT_EQ(name, nullptr);
}

}  // namespace ZB_FILE_LOCAL
