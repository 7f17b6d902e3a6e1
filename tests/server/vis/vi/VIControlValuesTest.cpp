// The control-value methods on a data space laid out as compiled code lays
// out front-panel data: two int32 controls labelled "count" and "limit", or
// one string control. Lookup by label, set and get in flattened form and as
// variants, the type checks of SetCtrlVal, the refusals, all values of
// controls or indicators, and the handles a string value leaves.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "context/app/TargetRefRequests.h"
#include "data/flatten/FlattenEntryPoints.h"
#include "data/mutation/TypeMutation.h"
#include "data/variant/ZbVariant.h"
#include "exec/dataspace/DCOAccess.h"
#include "exec/support/DataSpaceTestSupport.h"
#include "objmgr/core/ObjMgrServices.h"
#include "panel/fpdata/TransferData.h"
#include "server/base/ZBObjClassIDMap.h"
#include "server/base/ZBObjClassTable.h"
#include "server/vis/ProxyCallTestSupport.h"
#include "server/vis/values/TypeArrayForm.h"
#include "server/vis/vi/VIControlValues.h"
#include "server/vis/vi/VIMethods.h"
#include "support/LStrTestSupport.h"
#include "support/LiveHandles.h"
#include "typedesc/builtin/TDTable.h"
#include "typedesc/support/EngineTDServices.h"

namespace ZB_FILE_LOCAL {

namespace fp = zb::fpdata;

// A data space is built by hand, with a control table and a transfer record for each control; the
// control-value methods then run on it through VIDoMethod, and the tests read the panel and
// transfer cells directly. The fixture takes its controls as a constructor argument, so the same
// layout code serves two int32 controls or one string. SetUp needs the type map first, as the
// table's offset comes from it, and initialises the transfer records before a method uses them.
// Arguments go by position, and a null entry stands for one that isn't given.
constexpr int32_t kArea = 1024;
// Bytes from one transfer record to the next. The panel cell at 32 and the transfer cell at 48 lie
// inside this span, so neighbouring controls don't overlap.
constexpr int32_t kRecordStride = 96;
// The copy routine has to fit the control's type: 3 goes with the int32 controls, 7 with the
// string, where panel and transfer buffer each end up with a handle of their own.
constexpr uint8_t kCopy4 = 3;
constexpr uint8_t kCopyString = 7;

// A control: its label, its value's type and the routine that copies it.
struct ControlSpec {
    char const* label;
    Bytes type;
    uint8_t copyRoutine;
};

std::vector<ControlSpec> TwoInt32Controls() {
    return {{"count", flat::I32(), kCopy4}, {"limit", flat::I32(), kCopy4}};
}

std::string Text(unsigned char const* p) {
    // The first byte is the length: 5 followed by "count" gives "count", and a 0 gives an empty
    // string. The pointer must not be null.
    return std::string(reinterpret_cast<char const*>(p + 1), p[0]);
}

// A UHandle of the type's array form, padded with the words given.
UHandle ArrayOf(TDR const& type, std::vector<int16_t> const& padding = {}) {
    UHandle h = nullptr;
    EXPECT_EQ(TypeToArrayForm(type, &h), mgNoErr);
    // The array form is an int32 count followed by that many int16 words. Padding raises both the
    // count and the size: 6 words with 2 of padding become a count of 8 in 4 + 16 = 20 bytes. The
    // caller disposes of the handle.
    int32_t count = 0;
    std::memcpy(&count, *h, sizeof count);
    auto const total = static_cast<int32_t>(count + padding.size());
    EXPECT_EQ(DSSetHandleSize(h, static_cast<uint32_t>(sizeof total + 2 * total)), mgNoErr);
    // The handle is dereferenced again after the resize, because its block may have moved.
    std::memcpy(*h, &total, sizeof total);
    for (size_t i = 0; i < padding.size(); ++i)
        std::memcpy(*h + sizeof total + 2 * (count + i), &padding[i], 2);
    return h;
}

class VIControlValuesTest : public ProxyCallTest {
protected:
    explicit VIControlValuesTest(std::vector<ControlSpec> controls = TwoInt32Controls())
        : m_controls(std::move(controls)), m_controlCount(static_cast<int32_t>(m_controls.size())) {}

    void SetUp() override {
        ProxyCallTest::SetUp();
        InstallClassIDMapServices();
        InstallZBObjClassServices();
        ASSERT_EQ(InitTDTable(), mgNoErr);
        // The index 2 used below is the raw area and 3 + i is control i, so the order of the
        // entries matters. The area must have room for the table, the transfer records and the
        // list that one test puts after them.
        std::vector<MapEntry> entries = {{SizedBlock(sizeof(DSInfo)), 0}, {SizedBlock(kArea), 0}};
        for (ControlSpec const& c : m_controls)
            entries.push_back({FromFlat(flat::Cluster({flat::I32(), flat::Named(c.type, c.label)})), 0});
        m_controlsMap = MapOf(entries);
        MgErr err = 1;
        DataSpace* const ds = DataSpace::CreateDefault(&err, m_vi, 8, 0, m_controlsMap.get());
        ASSERT_EQ(err, mgNoErr);
        // Reached only when the new data space exists; if its creation fails, the VI keeps the old
        // block.
        DataSpace::Free(m_vi->GetDataBlock());
        m_vi->SetDataBlock(ds);
        // Rounds up to a multiple of 8: 20 becomes 24, and 24 stays 24.
        m_area = (static_cast<int32_t>(m_controlsMap->GetEntry(2).GetDataOffset()) + 7) & ~7;
        DSHeader* const h = ds->Header();
        h->dcoCount = m_controlCount;
        h->dcoTableOffset = m_area;
        for (int32_t i = 0; i < m_controlCount; ++i) {
            DCORecord* const e = reinterpret_cast<DCORecord*>(ds->Data() + m_area) + i;
            // Fields not set below must read as zero.
            std::memset(e, 0, sizeof *e);
            e->dataOffset = RecordOffset(i);
            e->dataIndex = 3 + i;
            // Steps over the int32 that opens the control's cluster, to the labelled value behind
            // it.
            e->eltOffset = 4;
            // This offset and the next must name the same bytes as Panel(i) and Transfer(i), or
            // the tests would look at cells that the methods don't touch.
            e->valueOffset = RecordOffset(i) + 32;
            e->reserved28 = RecordOffset(i) + 48;
            e->copyRoutine = m_controls[static_cast<size_t>(i)].copyRoutine;
            ASSERT_EQ(fp::InitDisposeDCOTransferRec(Record(i), 1), mgNoErr);
        }
        // Made last, so that the reference is opened on a VI that already has the new data space.
        m_ref = NewRef(m_vi);
    }
    void TearDown() override {
        // The 0 undoes the setup done with 1. Record(i) goes through the VI's data block, so this
        // has to come before the base TearDown.
        for (int32_t i = 0; i < m_controlCount; ++i)
            fp::InitDisposeDCOTransferRec(Record(i), 0);
        DisposeTDTable();
        SetTDTableClassIDMap(nullptr, nullptr);
        GetObjMgrServices() = m_om;
        ProxyCallTest::TearDown();
    }
    // The transfer records follow the table, on an 8-byte boundary.
    int32_t RecordOffset(int32_t i) const {
        // If the table ended at byte 132, record 0 would start at 136 and record 1 at 232. With i
        // equal to the number of controls, the result is the first byte after the last record.
        return ((m_area + m_controlCount * static_cast<int32_t>(sizeof(DCORecord)) + 7) & ~7) + i * kRecordStride;
    }
    uint8_t* At(int32_t offset) const { return m_vi->GetDataBlock()->Data() + offset; }
    DCOTransferRecord* Record(int32_t i) const { return reinterpret_cast<DCOTransferRecord*>(At(RecordOffset(i))); }
    // A reference into the live data block: a test can read what a method wrote, or plant a value
    // for a method to read.
    int32_t& Panel(int32_t i) const { return *reinterpret_cast<int32_t*>(At(RecordOffset(i) + 32)); }
    int32_t& Transfer(int32_t i) const { return *reinterpret_cast<int32_t*>(At(RecordOffset(i) + 48)); }

    MgErr Call(int32_t selector, std::initializer_list<void*> data, unsigned char* errText = nullptr) {
        // Room for four arguments; a longer list would write past the end. The first is the return
        // value, the rest are the parameters in order.
        ZBObjParamRec recs[4];
        int32_t n = 0;
        for (void* d : data)
            recs[n++].data = d;
        return VIDoMethod(m_ref, selector, n, recs, PropMethOptions(), errText, nullptr, nullptr);
    }
    // SetCtrlVal of an int32 flattened big-endian, with the type array given.
    MgErr SetInt(char const* name, int32_t value, UHandle type = nullptr, unsigned char* errText = nullptr) {
        // The holders keep both strings alive until Call returns.
        LStrHolder n = HeldLStr(name);
        // 0x01020304 becomes the bytes 01 02 03 04, whatever the byte order of the machine.
        unsigned char const bytes[4] = {static_cast<unsigned char>(value >> 24), static_cast<unsigned char>(value >> 16),
                                        static_cast<unsigned char>(value >> 8), static_cast<unsigned char>(value)};
        LStrHolder v = HeldLStr(std::string(reinterpret_cast<char const*>(bytes), 4));
        LStrHandle nh = n.get();
        LStrHandle vh = v.get();
        // Without a type the argument itself is null, not a pointer to a null handle, so no type
        // check is asked for.
        return Call(1009, {nullptr, &nh, type ? &type : nullptr, &vh}, errText);
    }

    // Must stay ahead of m_controlCount, whose initialiser reads its size.
    std::vector<ControlSpec> const m_controls;
    int32_t const m_controlCount;
    // Copied while the fixture is constructed, before SetUp installs the class services, so
    // TearDown can put the earlier set back.
    ObjMgrServices const m_om = GetObjMgrServices();
    EngineTDServices m_services;
    std::unique_ptr<DSTM> m_controlsMap;
    int32_t m_area = 0;
    VIRef* m_ref = nullptr;
};

TEST_F(VIControlValuesTest, SetAndGetByLabel) {
    EXPECT_EQ(SetInt("limit", 0x01020304), mgNoErr);
    EXPECT_EQ(Panel(1), 0x01020304);
    EXPECT_EQ(Transfer(1), 0x01020304) << "the panel data was told";
    EXPECT_EQ(Record(1)->newForDiagram, 1);
    EXPECT_EQ(Panel(0), 0);
    EXPECT_TRUE(m_ref->flags & kViroHoldsVIFlags3Bit0) << "the data space was prepared";

    // Written straight into the panel cell, so the get below has to read the panel and can't
    // repeat an earlier set.
    Panel(0) = 7;
    LStrHolder name = HeldLStr("count");
    LStrHandle nh = name.get();
    LStrHandle flat = nullptr;
    UHandle type = nullptr;
    EXPECT_EQ(Call(1010, {&flat, &nh, &type}), mgNoErr);
    ASSERT_NE(flat, nullptr);
    // The length is given because the text starts with zero bytes, at which a plain C string would
    // end.
    EXPECT_EQ(std::string(reinterpret_cast<char const*>((*flat)->str), (*flat)->cnt), std::string("\0\0\0\x07", 4));
    TDR got;
    bool present = false;
    EXPECT_EQ(TypeFromArrayForm(type, &got, &present), mgNoErr);
    EXPECT_TRUE(present);
    ConstPStr const label = got.GetName();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(Text(label), "count");
    DSDisposeHandle(reinterpret_cast<UHandle>(flat));
    DSDisposeHandle(type);
}

TEST_F(VIControlValuesTest, NamesThatFindNothing) {
    unsigned char text[256] = {};
    EXPECT_EQ(SetInt("Count", 1, nullptr, text), mgArgErr) << "labels compare exactly";
    EXPECT_EQ(Text(text), "\"Count\" not found");
    // The start of a label is not enough for a match.
    EXPECT_EQ(SetInt("coun", 1, nullptr, text), mgArgErr);
    EXPECT_EQ(SetInt("", 1, nullptr, text), mgArgErr);
    EXPECT_EQ(Text(text), "no name provided");
    // None of the refused sets wrote its 1.
    EXPECT_EQ(Panel(0), 0);
}

TEST_F(VIControlValuesTest, SetCtrlValChecksTheTypeArray) {
    TDR const int32Named = FromFlat(flat::Named(flat::I32(), "count"));
    struct Case {
        char const* what;
        UHandle array;
        MgErr expected;
    };
    // A malformed array and a well-formed array of the wrong type get different errors; only the
    // second also gets a text that names the control. Each handle is disposed of at the end of its
    // round.
    const Case cases[] = {
        {"the control's type", ArrayOf(int32Named), mgNoErr},
        {"zero padding past the descriptor", ArrayOf(int32Named, {0, 0}), mgNoErr},
        {"nonzero padding", ArrayOf(int32Named, {0, 5}), kTypeArrayFormErr},
        {"no elements", DSNewHClr(sizeof(int32_t)), kTypeArrayFormErr},
        {"the type without its label (names take no part)", ArrayOf(FromFlat(flat::I32())), mgNoErr},
        {"another type", ArrayOf(FromFlat(flat::Named(flat::String(), "count"))), mgArgErr},
    };
    for (Case const& k : cases) {
        SCOPED_TRACE(k.what);
        unsigned char text[256] = {};
        EXPECT_EQ(SetInt("count", 3, k.array, text), k.expected);
        if (k.expected == mgArgErr) {
            EXPECT_EQ(Text(text), "\"count\" type descriptor does not match");
        }
        DSDisposeHandle(k.array);
    }
    // A size element larger than the array holds.
    UHandle big = ArrayOf(int32Named);
    // This replaces the first word after the count. 0x7FF0 is 32752, far beyond the few words
    // present, so the size must be checked against the array before it is followed.
    int16_t const size = 0x7FF0;
    std::memcpy(*big + sizeof(int32_t), &size, sizeof size);
    EXPECT_EQ(SetInt("count", 3, big), kTypeArrayFormErr);
    DSDisposeHandle(big);
}

TEST_F(VIControlValuesTest, VariantsConvertToTheControlsType) {
    LStrHolder name = HeldLStr("limit");
    LStrHandle nh = name.get();
    ZbVariant in;
    int16_t const small = 300;
    // An int16 goes in and the int32 panel cell must read 300, so the value is converted and not
    // copied as two bytes.
    ASSERT_EQ(in.SetContents(&small, FromFlat(flat::Num(0x02)), 0, 0, 0), mgNoErr);
    ZbVariant* pin = &in;
    EXPECT_EQ(Call(1051, {nullptr, &nh, &pin}), mgNoErr);
    EXPECT_EQ(Panel(1), 300);

    ZbVariant out;
    ZbVariant* pout = &out;
    EXPECT_EQ(Call(1052, {&pout, &nh}), mgNoErr);
    int32_t value = 0;
    EXPECT_EQ(out.GetContents(&value, FromFlat(flat::I32()), 0, 0), mgNoErr);
    EXPECT_EQ(value, 300);

    ZbVariant empty;
    ZbVariant* pempty = &empty;
    EXPECT_EQ(Call(1051, {nullptr, &nh, &pempty}), mgArgErr) << "a variant without a type";
    EXPECT_EQ(Call(1051, {nullptr, &nh, nullptr}), mgArgErr) << "no variant";

    ZbVariant byCookie;
    EXPECT_EQ(GetCtrlValByVIRef(m_ref->cookie, nh, &byCookie, nullptr), mgNoErr);
    EXPECT_EQ(byCookie.GetContents(&value, FromFlat(flat::I32()), 0, 0), mgNoErr);
    EXPECT_EQ(value, 300);
    // Cookie 0 stands for no reference, so the call is refused before any control is looked up.
    EXPECT_EQ(GetCtrlValByVIRef(0, nh, &byCookie, nullptr), mgArgErr);
}

// The answer of 1020: the labels and values of its elements.
struct FlatElement {
    std::string label;
    std::string value;
};

std::vector<FlatElement> ReadAll(UHandle array) {
    std::vector<FlatElement> out;
    TDR const& type = GetBuiltInTD(113);
    // The size is worked out first, so the buffer fits the flattened array exactly.
    std::vector<uint8_t> flat(static_cast<size_t>(FlatSizeTDR(type, &array, 0)));
    FlattenDataTDR(flat.data(), static_cast<uint32_t>(flat.size()), type, &array, 0, nullptr);
    size_t at = 0;
    // Reads a big-endian uint32 and moves on: 00 00 01 02 gives 258. It stops at the end of the
    // buffer instead of reading past it.
    auto const word = [&] {
        uint32_t v = 0;
        for (int i = 0; i < 4 && at < flat.size(); ++i)
            v = v << 8 | flat[at++];
        return v;
    };
    auto const text = [&] {
        uint32_t const n = word();
        std::string t(reinterpret_cast<char const*>(flat.data() + at), n);
        at += n;
        return t;
    };
    // The test comes before the decrement, so a count of 0 reads no element.
    for (uint32_t count = word(); count-- > 0;) {
        FlatElement e;
        e.label = text();
        // The word is a count of int16 elements: after a count of 6, 12 bytes are skipped.
        at += 2 * word();  // the type array
        e.value = text();
        out.push_back(e);
    }
    return out;
}

TEST_F(VIControlValuesTest, AllValuesOfControlsOrIndicators) {
    InstallTypeMutationServices();  // the variants' flattened form
    // "count" is a control (list 4), "limit" an indicator.
    DSInfo* const info = DSInfoPtr(m_vi->GetDataBlock());
    ASSERT_NE(info, nullptr);
    // The list lies in the free part of the area, right after the last transfer record. Its one
    // entry is index 0, "count"; "limit" is not in it and so passes for an indicator.
    int32_t const list = RecordOffset(m_controlCount);
    *reinterpret_cast<int32_t*>(At(list)) = 0;
    info->list4Count = 1;
    info->list4Offset = list;
    Panel(0) = 5;
    Panel(1) = 6;
    UHandle all = nullptr;
    EXPECT_EQ(Call(1020, {nullptr}), mgNoErr) << "nothing without a return value";
    EXPECT_EQ(Call(1020, {&all}), mgNoErr);
    std::vector<FlatElement> controls = ReadAll(all);
    ASSERT_EQ(controls.size(), 1u);
    EXPECT_EQ(controls[0].label, "count");
    EXPECT_EQ(controls[0].value, std::string("\0\0\0\x05", 4));
    uint8_t indicators = 1;
    // The array from the call before is handed in again, and the answer replaces its contents
    // instead of adding to them.
    EXPECT_EQ(Call(1020, {&all, &indicators}), mgNoErr);
    std::vector<FlatElement> shown = ReadAll(all);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].label, "limit");
    // Freed through its type, so that the strings inside the elements go with the array.
    GetBuiltInTD(113).DeflateData(&all, 0);

    UHandle variants = nullptr;
    EXPECT_EQ(Call(1053, {&variants, &indicators}), mgNoErr);
    ASSERT_NE(variants, nullptr);
    int32_t count = 0;
    std::memcpy(&count, *variants, sizeof count);
    EXPECT_EQ(count, 1);
    GetBuiltInTD(385).DeflateData(&variants, 0);
    // Taken back, so that nothing in TearDown finds the handmade list.
    info->list4Count = 0;
}

// One string control, "note".
class VIStringControlTest : public VIControlValuesTest {
protected:
    VIStringControlTest() : VIControlValuesTest({{"note", flat::String(), kCopyString}}) {}
    // The same cells as Panel(0) and Transfer(0), seen as string handles.
    LStrHandle& PanelText() const { return *reinterpret_cast<LStrHandle*>(At(RecordOffset(0) + 32)); }
    LStrHandle& TransferText() const { return *reinterpret_cast<LStrHandle*>(At(RecordOffset(0) + 48)); }
    std::string TextOf(LStrHandle h) const {
        // A control that was never set has a null handle, which counts as empty text.
        return h && *h ? std::string(reinterpret_cast<char const*>((*h)->str), (*h)->cnt) : std::string();
    }
    // Disposes of the panel's and the transfer buffer's strings.
    void DisposeTexts() {
        DSDisposeHandle(reinterpret_cast<UHandle>(PanelText()));
        DSDisposeHandle(reinterpret_cast<UHandle>(TransferText()));
        // The cells must not keep handles already freed: the next case and TearDown use the same
        // record.
        PanelText() = nullptr;
        TransferText() = nullptr;
    }
};

// The value a set goes through is freed with its string: the only handles
// left are the panel's and the transfer buffer's.
TEST_F(VIStringControlTest, SettingAStringLeavesNoHandleOfItsOwn) {
    LStrHolder name = HeldLStr("note");
    LStrHandle nh = name.get();
    // Flattened, a string is its length in four bytes and then its text: 4 + 5 = 9 bytes.
    LStrHolder flat = HeldLStr(std::string("\0\0\0\x05hello", 9));
    LStrHandle fh = flat.get();
    ZbVariant in;
    LStrHolder text = HeldLStr("again");
    LStrHandle th = text.get();
    ASSERT_EQ(in.SetContents(&th, FromFlat(flat::String()), 0, 0, 0), mgNoErr);
    ZbVariant* pin = &in;
    struct Case {
        char const* what;
        std::function<MgErr()> set;
        char const* expected;
    };
    Case const cases[] = {
        {"SetCtrlVal", [&] { return Call(1009, {nullptr, &nh, nullptr, &fh}); }, "hello"},
        {"SetCtrlValVariant", [&] { return Call(1051, {nullptr, &nh, &pin}); }, "again"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        // Begun after the inputs are made, so that only handles from the set itself are counted.
        LiveHandles const live;
        EXPECT_EQ(c.set(), mgNoErr);
        EXPECT_EQ(TextOf(PanelText()), c.expected);
        EXPECT_EQ(TextOf(TransferText()), c.expected);
        DisposeTexts();
        // With the two expected strings gone, a handle still alive would be one that the set left
        // behind.
        EXPECT_EQ(live.Live(), 0);
    }
}

}  // namespace ZB_FILE_LOCAL
