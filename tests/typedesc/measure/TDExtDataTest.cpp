// External data: the kind in the flat and saved forms, hashing and identity
// by kind, the refusals of the interface kinds, the OLE variant over the
// stub OLE layer, and comparison.
#include <gtest/gtest.h>

#include <cstring>

#include "support/CapturedReports.h"
#include "typedesc/measure/TDMeasureHandles.h"
#include "typedesc/support/MeasureTestSupport.h"

namespace ZB_FILE_LOCAL {

using namespace flat;

class TDExtDataTest : public LayersInstalled {};

// The pointer is borrowed: it keeps nothing alive, so the descriptor passed in must outlive its
// use. A temporary argument lives to the end of the full expression, which is enough for the calls
// below.
TDImp const* Imp(TDR const& td) {
    return td.GetTDImpPtr().get();
}

TEST_F(TDExtDataTest, FlatAndSavedForms) {
    // Six bytes in all: the size 0x0006, the flags byte and code 0x84, then the kind as a
    // big-endian 16-bit number, here 1.
    EXPECT_EQ(FlatOf(TDROleVariant()), (Bytes{0x00, 0x06, 0x00, 0x84, 0x00, 0x01}));
    Bytes const wrapped = Typedef(Desc(0x84, U16(2)), 7, "d.ctl");
    TDR const typed = FromFlat(wrapped);
    ASSERT_TRUE(typed.IsIDispatch());
    EXPECT_TRUE(typed.HasTypedef());
    // Rebuilds the same descriptor from the other side: a writable handle given only the typedef
    // attribute must check in to exactly the bytes that were parsed.
    TDWIDispatch w;
    ASSERT_EQ(w.SetTypedef(typed.GetTypedefAttribute()), mgNoErr);
    Bytes const written = FlatOf(w.CheckIn());
    EXPECT_EQ(written, wrapped);
    // The iterator takes a non-const pointer, hence the cast. The kind's own constructor has to
    // step through the typedef wrapper before it can check the kind.
    TDRIDispatch const back(TDIter(const_cast<uint8_t*>(written.data()), uint32_t(written.size())), 0);
    EXPECT_EQ(back, typed);
    // Each kind saves its kind and reads back as itself.
    std::vector<TDR> const kinds = {TDROleVariant(), typed, TDRIUnknown(reinterpret_cast<unsigned char const*>("u"))};
    std::vector<TDR> saved;
    ASSERT_EQ(TypesOf(SavedOf(kinds), &saved), mgNoErr);
    EXPECT_EQ(saved, kinds);
}

TEST_F(TDExtDataTest, InvalidKindsAreRefused) {
    // The valid kinds are 1 (OLE variant), 2 (IDispatch) and 3 (IUnknown), so 0 and 4 are the
    // nearest values on either side.
    for (uint16_t kind : {0, 4}) {
        CapturedReports reports;
        Bytes const flat = Desc(0x84, U16(kind));
        EXPECT_TRUE(FromFlat(flat).IsEmpty()) << kind;
        EXPECT_TRUE(reports.contains("ConstructEltTD(): ExtData type kind " + std::to_string(kind) + " is invalid."));
        EXPECT_TRUE(TDROleVariant(TDIter(const_cast<uint8_t*>(flat.data()), uint32_t(flat.size())), 0).IsEmpty());
    }
    // A kind's flat constructor takes only its own kind.
    Bytes const ole = Desc(0x84, U16(1));
    // The bytes hold kind 1 while the handle wants 3: a valid descriptor of a sibling kind still
    // gives an empty handle.
    EXPECT_TRUE(TDRIUnknown(TDIter(const_cast<uint8_t*>(ole.data()), uint32_t(ole.size())), 0).IsEmpty());
}

TEST_F(TDExtDataTest, KindsHashAndSortApart) {
    TDRIDispatch const dispatch;
    TDRIUnknown const unknown;
    EXPECT_FALSE(Imp(dispatch)->IsSameAs(*Imp(unknown)));
    // The kind enters the hash by addition, so IUnknown (3) lies one above IDispatch (2). The sort
    // order is the plain difference of the kinds: 2 - 3 = -1, and 1 - 3 = -2 for the OLE variant.
    EXPECT_EQ(Imp(unknown)->GetHashValue() - Imp(dispatch)->GetHashValue(), 1u);
    EXPECT_EQ(dispatch.CompareForSorting(unknown), -1);
    EXPECT_EQ(TDROleVariant().CompareForSorting(unknown), -2);
    EXPECT_EQ(TDRExtData(unknown.GetTDImpPtr(), 1).GetExtDataTypeKind(), 3);
    // Kind 0 doubles as the answer for a handle without external data, whether it was
    // default-built or given an Int32 implementation.
    EXPECT_EQ(TDRExtData().GetExtDataTypeKind(), 0);
    EXPECT_EQ(TDRExtData(FromFlat(I32()).GetTDImpPtr(), 1).GetExtDataTypeKind(), 0);
}

TEST_F(TDExtDataTest, InterfaceKindsRefuseTheirData) {
    TDRIUnknown const unknown;
    CapturedReports reports;
    uint8_t data[8] = {};
    // A refused read consumes nothing although eight bytes are waiting; the same call repeated
    // below gives its error code, 74.
    EXPECT_EQ(ReadData(unknown, Bytes(8, 0), kFlatTDCurrentVersion, 1, data).consumed, 0);
    EXPECT_EQ(reports.last().text, "Unknown ExtDataTypeKind(3) in ZBDataReader::ReadData");
    EXPECT_EQ(ReadData(unknown, Bytes(8, 0), kFlatTDCurrentVersion, 1, data).err, 74);
    // The six calls run while the array is being initialized, so the capture has to be declared
    // before it. Inflating and copying answer with error 1; the shape, defined-type and size
    // queries answer 0.
    struct Refusal {
        int32_t result;
        int32_t expected;
        char const* text;
        _DebugOutputLevel level;
    } const refusals[] = {
        {unknown.InflateDefData(data, 0), 1, "IUnknown and IDispatch don't have data to inflate.", kDWarn},
        {unknown.CopyData(data, data, nullptr, 0), 1, "IUnknown and IDsipatch don't have data to copy.", kDWarn},
        {unknown.DataShape0(), 0, "IUnknown and IDispatch don't have a shape.", kDWarn},
        {unknown.DefinedType(0), 0, "IUnknown and IDispatch are not supported by DefinedType.", kDWarnInternal},
        {unknown.DataSizeCore(0), 0, "Why are we getting the data size on an IUnknown type descriptor?",
         kDWarnInternal},
        {TDRIDispatch().DataSizeCore(0), 0, "Why are we getting the data size on an IDispatch type descriptor?",
         kDWarnInternal},
    };
    for (Refusal const& r : refusals) {
        EXPECT_EQ(r.result, r.expected) << r.text;
        // By now the reports of all the calls are in, so the whole capture is searched. Text,
        // level and file must match within one report.
        bool found = false;
        for (CapturedReport const& c : reports.all())
            found |= c.text == r.text && c.level == r.level && c.file == "typedesc/TDVariant";
        EXPECT_TRUE(found) << r.text;
    }
    EXPECT_EQ(unknown.DeflateData(data, data + 8, 0), 0);
}

TEST_F(TDExtDataTest, OleVariantOverTheStubLayer) {
    TDROleVariant const ole;
    EXPECT_EQ(ole.DataSizeCore(0), static_cast<int32_t>(sizeof(void*)));
    void* slot = nullptr;
    // A non-null pattern goes in first, so that the null found afterwards can only have come from
    // InflateDefData.
    std::memset(&slot, 0x5A, sizeof slot);
    EXPECT_EQ(ole.InflateDefData(&slot, 0), mgNoErr);
    EXPECT_EQ(slot, nullptr);
    // A null slot copies as null; the stub cannot copy a held one.
    void* dst = &slot;
    EXPECT_EQ(ole.CopyData(&slot, &dst, nullptr, 0), mgNoErr);
    EXPECT_EQ(dst, nullptr);
    void* held = &dst;
    EXPECT_EQ(ole.CopyData(&held, &dst, nullptr, 0), 1);
    // The stub passes over the 16 bytes of each datum and leaves it null;
    // conversions out of external data go to it.
    void* two[2] = {&slot, &slot};
    DataRead const r = ReadData(ole, Bytes(32, 1), kFlatTDCurrentVersion, 2, two);
    EXPECT_EQ(r.consumed, 32);
    EXPECT_EQ(r.err, mgNoErr);
    EXPECT_EQ(two[0], nullptr);
    EXPECT_EQ(two[1], nullptr);
    EXPECT_NE(ReadData(ole, Bytes(8, 1), kFlatTDCurrentVersion, 1, &dst).err, mgNoErr) << "a datum cut short";
    int32_t number = 0;
    // The first argument is the destination type. An Int32 destination gives mgNotSupported; a
    // variant destination gives 1, from a variant and from an IDispatch source alike.
    EXPECT_EQ(ole.CopyDataConvert(FromFlat(I32()), &slot, &number, 0), mgNotSupported);
    EXPECT_EQ(ole.CopyDataConvert(ole, &slot, &dst, 0), 1);
    EXPECT_EQ(TDRIDispatch().CopyDataConvert(ole, &slot, &dst, 0), 1);
    EXPECT_EQ(ole.DeflateData(&slot, &slot + 1, 1), 0);
    EXPECT_EQ(ole.DataShape0(), 1);
}

TEST_F(TDExtDataTest, Comparison) {
    TDROleVariant const ole;
    TDRIDispatch const dispatch;
    TDRIUnknown const unknown;
    // A result of 0 means the types match and 0x100 that they differ. The report depends on the
    // order: it needs an interface kind on the left and external data on the right, so {ole,
    // dispatch} is silent and {dispatch, ole} is not. Two IDispatch types match and still report,
    // and a name on one side changes nothing.
    struct Case {
        TDR a;
        TDR b;
        int32_t result;
        bool reported;
    } const cases[] = {
        {ole, FromFlat(Named(Desc(0x84, U16(1)), "o")), 0, false},
        {ole, dispatch, 0x100, false},
        {dispatch, ole, 0x100, true},
        {dispatch, unknown, 0x100, true},
        {dispatch, FromFlat(Named(Desc(0x84, U16(2)), "d")), 0, true},
        {unknown, FromFlat(I32()), 0x100, false},
    };
    for (Case const& c : cases) {
        CapturedReports reports;
        EXPECT_EQ(Imp(c.a)->CmpTD(Imp(c.b), 0), c.result) << c.a.GetTypeCode();
        EXPECT_EQ(reports.contains("Can't compare IUnknown or IDispatch types."), c.reported);
    }
}

}  // namespace ZB_FILE_LOCAL
