// The variant through its flexible-data interface: typed slots directly,
// through a nested variant or refused, strings, counting, transactions,
// shape queries, the fixed answers, copies between variants and the reading
// of VI flex data into a nested variant.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>

#include "data/DataTDServices.h"
#include "data/core/DataBuiltInTDs.h"
#include "data/support/VIFlexTestSupport.h"
#include "data/variant/ZbVariant.h"
#include "data/variant/ZbVariantFlexForm.h"
#include "data/viflex/CQLLBlob.h"
#include "data/viflex/CQLLStr.h"
#include "manager/report/NativeBytes.h"
#include "manager/text/StringLStr.h"
#include "support/CapturedReports.h"
#include "support/FlexDataNotImplemented.h"
#include "support/PathTestSupport.h"
#include "typedesc/support/MeasureFlatForms.h"

namespace ZB_FILE_LOCAL {

// A text object that reports bytes but has none to read.
class UnreadableText : public IQLStr {
public:
    HRESULT QueryInterface(GUID const&, void**) override { return E_FAIL; }
    // Instances live on the stack of a test, so the reference counting methods do nothing and
    // never delete.
    uint32_t AddRef() override { return 0; }
    uint32_t Release() override { return 0; }
    char const* GetReadPtr() const override { return nullptr; }
    // The size is deliberately at odds with the null read pointer, so code that trusted the size
    // alone would copy three bytes from null.
    int32_t GetSize() const override { return 3; }
    char* GetWritePtr() override { return nullptr; }
    HRESULT SetSize(int32_t, bool) override { return E_FAIL; }
};

using namespace flextest;

// A variant holding a copy of the datum of the flat type (null: its default).
ZbVariantPtr Holding(Bytes const& type, void const* datum = nullptr) {
    ZbVariantPtr v(NewZbVariant());
    // The variant copies the datum, so the caller may free or reuse its memory once this returns.
    // A null datum is passed on and gives the type's default, such as a null handle for a string.
    EXPECT_EQ(v->SetContents(datum, TD(type), 1, 0, 0), mgNoErr);
    return v;
}

// The value is a parameter and its address is good only until the return, which suffices because
// Holding copies it. T must have the width the flat type describes, as nothing here checks it.
template <class T>
ZbVariantPtr HoldingValue(Bytes const& type, T value) {
    return Holding(type, &value);
}

// A variant holding a copy of the inner variant (null: a null nested one).
ZbVariantPtr Nesting(ZbVariant const* inner) {
    // The datum of a variant type is itself a pointer to a variant, hence the address of inner.
    // With a null inner the datum is still given; it is the pointer inside it that is null.
    return Holding(Desc(0x53), &inner);
}

// Null means either that v holds something other than a variant or that the nested pointer is
// null. The type is tested before the data is read as a pointer. The result still belongs to v and
// must not be destroyed by the caller.
ZbVariant* NestedOf(ZbVariant const& v) {
    return v.GetType().IsZbVariant() && v.GetData() ? zb::LoadNative<ZbVariant*>(v.GetData()) : nullptr;
}

// Reads the stored bytes as a T without any conversion, so T must be the type actually held and
// the variant must have data.
template <class T>
T Datum(ZbVariant const& v) {
    return zb::LoadNative<T>(v.GetData());
}

// A null handle and an empty string both give "", so tests that care about the difference compare
// the handle with nullptr instead.
std::string TextOf(LStrHandle h) {
    return h && *h ? std::string(reinterpret_cast<char const*>(LStrBuf(*h)), static_cast<size_t>(LStrLen(*h))) : "";
}

// The three enumerations have the same body and differ only in the type code, 0x15 to 0x17.
Bytes const kEnum8 = Desc(0x15, Cat({U16(1), {0x01, 'a', 0x00}}));
Bytes const kEnum16 = Desc(0x16, Cat({U16(1), {0x01, 'a', 0x00}}));
Bytes const kEnum32 = Desc(0x17, Cat({U16(1), {0x01, 'a', 0x00}}));
Bytes const kPathType = Desc(0x32, U32(0xFFFFFFFF));

class ZbVariantFlexDataTest : public VIFlexTest {};

// One row of the slot table. The loop calls make for a new variant, runs call on it and compares
// the answer with want, then runs after if there is one. No row sees the variant of another.
struct SlotCase {
    char const* what;
    std::function<ZbVariantPtr()> make;
    // The slot called, with its own checks of what it stored.
    std::function<HRESULT(ZbVariant&)> call;
    // Holds the codes of both families, since a slot may answer S_OK or E_FAIL as well as an MgErr
    // such as mgArgErr.
    HRESULT want;
    // The variant afterwards; may be empty.
    std::function<void(ZbVariant const&)> after;
};

TEST_F(ZbVariantFlexDataTest, TypedAndStringSlots) {
    // These two outlive the table because its lambdas capture them by reference. Nesting stores a
    // copy, so a row that changes its nested variant leaves them alone.
    ZbVariantPtr const minus7 = HoldingValue(I32(), int32_t{-7});
    ZbVariantPtr const f25 = HoldingValue(Num(0x0A), 2.5);
    SlotCase const cases[] = {
        {"SetI32 converts into a held Float64", [] { return HoldingValue(Num(0x0A), 1.25); },
         [](ZbVariant& v) { return v.SetI32(5); }, S_OK,
         [](ZbVariant const& v) {
             // A number held directly keeps its type: the integer 5 is converted to the Float64
             // 5.0 and the variant does not turn into an Int32.
             EXPECT_EQ(v.GetType().GetTypeCode(), 0x0A);
             EXPECT_EQ(Datum<double>(v), 5.0);
         }},
        {"GetI32 of Float64 2.7 rounds", [] { return HoldingValue(Num(0x0A), 2.7); },
         [](ZbVariant& v) {
             int32_t out = 0;
             HRESULT const r = v.GetI32(&out);
             // Truncation would give 2, so 3 shows that the conversion rounds.
             EXPECT_EQ(out, 3);
             return r;
         },
         S_OK, {}},
        {"SetUI32 keeps the low bits of a held UInt8", [] { return HoldingValue(Num(0x05), uint8_t{0}); },
         [](ZbVariant& v) { return v.SetUI32(0x1FF); }, S_OK,
         [](ZbVariant const& v) { EXPECT_EQ(Datum<uint8_t>(v), 0xFF); }},
        {"GetI64 of a held Int16", [] { return HoldingValue(Num(0x02), int16_t{-300}); },
         [](ZbVariant& v) {
             int64_t out = 0;
             HRESULT const r = v.GetI64(&out);
             // The negative value shows that widening from 16 to 64 bits extends the sign.
             EXPECT_EQ(out, -300);
             return r;
         },
         S_OK, {}},
        {"SetI32 on an empty variant", [] { return ZbVariantPtr(NewZbVariant()); },
         [](ZbVariant& v) { return v.SetI32(5); }, kFlexTypeMismatch,
         [](ZbVariant const& v) { EXPECT_TRUE(v.IsEmpty()); }},
        {"SetI32 on a string", [] { return Holding(String()); }, [](ZbVariant& v) { return v.SetI32(5); },
         kFlexTypeMismatch, [](ZbVariant const& v) { EXPECT_EQ(v.GetType().GetTypeCode(), 0x30); }},
        {"GetF64 on an empty variant", [] { return ZbVariantPtr(NewZbVariant()); },
         [](ZbVariant& v) {
             // The 9 is a marker: a mismatch on an empty variant must leave it as it was.
             double out = 9;
             HRESULT const r = v.GetF64(&out);
             EXPECT_EQ(out, 9) << "the output is untouched";
             return r;
         },
         kFlexTypeMismatch, {}},
        {"SetF64 creates the nested variant", [] { return Nesting(nullptr); },
         [](ZbVariant& v) { return v.SetF64(1.5); }, S_OK,
         [](ZbVariant const& v) {
             ZbVariant const* const nested = NestedOf(v);
             // A fatal assertion returns from this lambda alone; it protects the reads below from
             // a null pointer, and the table loop goes on.
             ASSERT_NE(nested, nullptr);
             EXPECT_EQ(nested->GetType().GetTypeCode(), 0x0A);
             EXPECT_EQ(Datum<double>(*nested), 1.5);
         }},
        {"SetUI64 replaces the nested type", [&] { return Nesting(f25.get()); },
         [](ZbVariant& v) { return v.SetUI64(~uint64_t{0}); }, S_OK,
         [](ZbVariant const& v) {
             // Unlike a number held directly, a nested one takes the type of the slot: the Float64
             // inside becomes a UInt64, so all 64 bits of the value survive.
             EXPECT_EQ(NestedOf(v)->GetType().GetTypeCode(), 0x08);
             EXPECT_EQ(Datum<uint64_t>(*NestedOf(v)), ~uint64_t{0});
         }},
        {"GetI32 through a nested Int32", [&] { return Nesting(minus7.get()); },
         [](ZbVariant& v) {
             int32_t out = 0;
             HRESULT const r = v.GetI32(&out);
             EXPECT_EQ(out, -7);
             return r;
         },
         S_OK, {}},
        {"GetI32 through a null nested variant resets the output", [] { return Nesting(nullptr); },
         [](ZbVariant& v) {
             // The marker 4 must become 0. Here the failure comes from the nested read, which
             // resets the output and gives its own mismatch code, whereas the empty variant above
             // leaves the output alone.
             int32_t out = 4;
             HRESULT const r = v.GetI32(&out);
             EXPECT_EQ(out, 0);
             return r;
         },
         kVariantTypeMismatchErr, {}},
        {"GetC64 on a string zeroes both parts", [] { return Holding(String()); },
         [](ZbVariant& v) {
             // The complex slots differ from GetF64 on a mismatch: both outputs are cleared before
             // the error is returned.
             double re = 9, im = 9;
             HRESULT const r = v.GetC64(&re, &im);
             EXPECT_EQ(re, 0.0);
             EXPECT_EQ(im, 0.0);
             return r;
         },
         kFlexTypeMismatch, {}},
        {"GetC32 of a held Complex64", [] { return HoldingValue(Num(0x0C), std::array<float, 2>{3, 4}); },
         [](ZbVariant& v) {
             float re = 0, im = 0;
             HRESULT const r = v.GetC32(&re, &im);
             EXPECT_EQ(re, 3.0f);
             EXPECT_EQ(im, 4.0f);
             return r;
         },
         S_OK, {}},
        {"GetC64 fills only the parts asked for", [] { return HoldingValue(Num(0x0D), std::array<double, 2>{1, 2}); },
         [](ZbVariant& v) {
             double im = 0;
             // A null pointer for the real part is allowed and does not stop the imaginary part,
             // 2, from being written.
             HRESULT const r = v.GetC64(nullptr, &im);
             EXPECT_EQ(im, 2.0);
             return r;
         },
         S_OK, {}},
        {"SetC64 into a held Float64 keeps the real part", [] { return HoldingValue(Num(0x0A), 0.0); },
         [](ZbVariant& v) { return v.SetC64(2.5, 7); }, S_OK,
         [](ZbVariant const& v) { EXPECT_EQ(Datum<double>(v), 2.5); }},
        {"SetBool(2) stores 1", [] { return HoldingValue(Bool(), uint8_t{0}); },
         [](ZbVariant& v) {
             // Any nonzero input is meant to be stored as 1; 2 is used because a plain byte copy
             // would show up both in GetBool and in the raw byte checked afterwards.
             HRESULT const r = v.SetBool(2);
             int32_t out = 5;
             EXPECT_EQ(v.GetBool(&out), S_OK);
             EXPECT_EQ(out, 1);
             return r;
         },
         S_OK, [](ZbVariant const& v) { EXPECT_EQ(Datum<uint8_t>(v), 1); }},
        {"SetBool on an Int32", [] { return HoldingValue(I32(), int32_t{0}); },
         [](ZbVariant& v) { return v.SetBool(1); }, kFlexTypeMismatch,
         [](ZbVariant const& v) { EXPECT_EQ(Datum<int32_t>(v), 0); }},
        {"GetBool(int*) through a nested Boolean", [] {
             // The inner variant is destroyed when this lambda returns, so the later read works on
             // the copy that Nesting made.
             ZbVariantPtr const inner = HoldingValue(Bool(), uint8_t{1});
             return Nesting(inner.get());
         },
         [](ZbVariant& v) {
             int32_t out = 0;
             HRESULT const r = v.GetBool(&out);
             EXPECT_EQ(out, 1);
             return r;
         },
         S_OK, {}},
        {"GetI32 without an output", [] { return HoldingValue(I32(), int32_t{1}); },
         [](ZbVariant& v) { return v.GetI32(nullptr); }, mgArgErr, {}},
        {"GetPath duplicates the held path", [] {
             // The datum of a path type is the path handle, so the address of held is passed. The
             // path belongs to p and ends with this lambda, which leaves the variant with its own
             // duplicate.
             OwnedPath const p = Owned(0, {"a", "b"});
             Path_t** held = p.get();
             return Holding(kPathType, &held);
         },
         [](ZbVariant& v) {
             Path_t** out = nullptr;
             HRESULT const r = v.GetPath(&out);
             // The handles must differ while the paths compare equal. The result belongs to the
             // caller, who disposes of it without touching the one in the variant.
             EXPECT_NE(out, Datum<Path_t**>(v));
             EXPECT_TRUE(FPathEqual(out, Datum<Path_t**>(v)));
             FDisposePath(out);
             return r;
         },
         S_OK, {}},
        {"GetPath of an Int32", [] { return HoldingValue(I32(), int32_t{1}); },
         [](ZbVariant& v) {
             Path_t** out = nullptr;
             return v.GetPath(&out);
         },
         kFlexTypeMismatch, {}},
        {"SetQLStr stores the text", [] { return Holding(String()); },
         [](ZbVariant& v) {
             CQLLStr const text("hello");
             return v.SetQLStr(&text);
         },
         S_OK, [](ZbVariant const& v) { EXPECT_EQ(TextOf(Datum<LStrHandle>(v)), "hello"); }},
        {"SetQLStr with an empty text leaves a null handle", [] {
             // Stores "old" first, so that the null handle expected at the end proves the earlier
             // text was removed and not just never set.
             ZbVariantPtr v = Holding(String());
             CQLLStr const text("old");
             EXPECT_EQ(v->SetQLStr(&text), S_OK);
             return v;
         },
         [](ZbVariant& v) {
             CQLLStr const empty("");
             return v.SetQLStr(&empty);
         },
         S_OK, [](ZbVariant const& v) { EXPECT_EQ(Datum<LStrHandle>(v), nullptr); }},
        {"SetQLStr of a text without bytes to read leaves a null handle", [] { return Holding(String()); },
         [](ZbVariant& v) {
             // GetSize says 3 but GetReadPtr gives null; the slot must treat this like an empty
             // text and still succeed.
             UnreadableText const text;
             return v.SetQLStr(&text);
         },
         S_OK, [](ZbVariant const& v) { EXPECT_EQ(Datum<LStrHandle>(v), nullptr); }},
        {"GetQLStr of a null handle empties the text", [] { return Holding(String()); },
         [](ZbVariant& v) {
             // Starts with three characters so that a slot which merely returned S_OK without
             // clearing the text would fail the size check.
             CQLLStr out("xyz");
             HRESULT const r = v.GetQLStr(&out);
             EXPECT_EQ(out.GetSize(), 0);
             return r;
         },
         S_OK, {}},
        {"GetQLStr copies the text", [] {
             ZbVariantPtr v = Holding(String());
             CQLLStr const text("abc");
             EXPECT_EQ(v->SetQLStr(&text), S_OK);
             return v;
         },
         [](ZbVariant& v) {
             // Starts longer than the stored text: if the size were not reduced from 11 to 3, the
             // comparison below would see leftover characters.
             CQLLStr out("longer text");
             HRESULT const r = v.GetQLStr(&out);
             EXPECT_EQ(std::string(out.GetReadPtr(), static_cast<size_t>(out.GetSize())), "abc");
             return r;
         },
         S_OK, {}},
        {"SetQLStr on an Int32", [] { return HoldingValue(I32(), int32_t{1}); },
         [](ZbVariant& v) {
             CQLLStr const text("a");
             return v.SetQLStr(&text);
         },
         kFlexTypeMismatch, {}},
        {"GetQLStr through a variant has no nested path", [] {
             // The numeric and Boolean slots look through a nested variant, but the string slot
             // does not, so the string inside is answered with a mismatch.
             ZbVariantPtr const inner = Holding(String());
             return Nesting(inner.get());
         },
         [](ZbVariant& v) {
             CQLLStr out("x");
             return v.GetQLStr(&out);
         },
         kFlexTypeMismatch, {}},
        {"wide strings and blobs of a string do nothing", [] { return Holding(String()); },
         [](ZbVariant& v) {
             // On a string these slots succeed without using their argument, which is why null can
             // be passed, and the handle is still null afterwards.
             EXPECT_EQ(v.GetQLWStr(nullptr), S_OK);
             EXPECT_EQ(v.SetQLBlob(nullptr), S_OK);
             EXPECT_EQ(v.GetQLBlob(nullptr), S_OK);
             return v.SetQLWStr(nullptr);
         },
         S_OK, [](ZbVariant const& v) { EXPECT_EQ(Datum<LStrHandle>(v), nullptr); }},
        {"wide strings of an Int32", [] { return HoldingValue(I32(), int32_t{1}); },
         [](ZbVariant& v) {
             // The held type is still checked even though the slots do no work: an Int32 is
             // refused where a string is accepted.
             EXPECT_EQ(v.GetQLBlob(nullptr), kFlexTypeMismatch);
             return v.SetQLWStr(nullptr);
         },
         kFlexTypeMismatch, {}},
        {"QueryInterface refuses and stores nothing", [] { return ZbVariantPtr(NewZbVariant()); },
         [](ZbVariant& v) {
             // Preset to a known address so that any write by the refused query, even of null,
             // would be noticed.
             void* out = &v;
             HRESULT const r = v.QueryInterface(*reinterpret_cast<GUID const*>(&v), &out);
             EXPECT_EQ(out, &v);
             return r;
         },
         E_FAIL, {}},
        {"reserved slots", [] { return ZbVariantPtr(NewZbVariant()); },
         [](ZbVariant& v) {
             EXPECT_EQ(v.Reserved2(nullptr, 0), E_NOTIMPL);
             EXPECT_EQ(v.Reserved3(nullptr, 0), E_NOTIMPL);
             EXPECT_EQ(v.Reserved4(nullptr, 0), E_NOTIMPL);
             return v.Reserved1(nullptr, 0);
         },
         E_NOTIMPL, {}},
    };
    for (SlotCase const& c : cases) {
        // Adds the row's name to failures raised inside the call and after lambdas, which do not
        // mention it themselves.
        SCOPED_TRACE(c.what);
        ZbVariantPtr const v = c.make();
        ASSERT_TRUE(v);
        EXPECT_EQ(c.call(*v), c.want);
        // Rows that give {} have an empty function here, and calling one would throw.
        if (c.after)
            c.after(*v);
    }
}

// Notes its own deletion.
class WatchedVariant : public ZbVariant {
public:
    // The flag belongs to the test and must outlive the object, because the destructor writes
    // through the pointer.
    explicit WatchedVariant(bool* gone) : m_gone(gone) {}
    // Overrides the base destructor, which is therefore virtual, so a deletion made by the base
    // class still sets the flag.
    ~WatchedVariant() override { *m_gone = true; }

private:
    bool* m_gone;
};

// A new variant starts with one reference: AddRef makes 2, the first Release returns to 1 and the
// second reaches 0 and deletes the object.
TEST_F(ZbVariantFlexDataTest, ReleaseDeletesAtZero) {
    bool gone = false;
    IFlexData* const flex = new WatchedVariant(&gone);
    // AddRef and Release answer 0 whatever the count is, so the real count has to be read through
    // the concrete class.
    auto const* const v = static_cast<ZbVariant const*>(flex);
    EXPECT_EQ(flex->AddRef(), 0u);
    EXPECT_EQ(v->RefCount(), 2);
    EXPECT_EQ(flex->Release(), 0u);
    EXPECT_FALSE(gone);
    EXPECT_EQ(v->RefCount(), 1);
    EXPECT_EQ(flex->Release(), 0u);
    // The object is gone at this point and v and flex dangle, so the check reads the flag, which
    // lies outside the object.
    EXPECT_TRUE(gone);
}

TEST_F(ZbVariantFlexDataTest, EndTransactionBelowZeroIsReportedAndRepaired) {
    ZbVariant v;
    CapturedReports reports;
    EXPECT_EQ(v.BeginTransaction(7), S_OK);
    EXPECT_EQ(v.EndTransaction(), S_OK);
    EXPECT_EQ(reports.count(), 0u);
    // One end more than there were begins. The caller still gets S_OK; the sole sign of the
    // imbalance is the warning.
    EXPECT_EQ(v.EndTransaction(), S_OK);
    ASSERT_EQ(reports.count(), 1u);
    EXPECT_EQ(reports.last().level, kDWarn);
    EXPECT_EQ(reports.last().text, "Too many calls to QLZbVariantImp::EndTransaction()");
    // Repaired to 0, not left at -1: one begin and end balance again.
    EXPECT_EQ(v.BeginTransaction(0), S_OK);
    EXPECT_EQ(v.EndTransaction(), S_OK);
    // Had the count stayed at -1, the begin would have brought it to 0 and the end back to -1,
    // giving a second report.
    EXPECT_EQ(reports.count(), 1u);
}

TEST_F(ZbVariantFlexDataTest, TopTypeFollowsTheContentsTypeCode) {
    // Maps each flat type to the top type expected for it. Both Boolean widths share 0x0102, while
    // enumerations, the time stamp and void have no top type and give 0, just as an empty variant
    // does.
    struct Case {
        char const* what;
        Bytes type;
        int32_t want;
    } const cases[] = {
        {"Int8", Num(0x01), 0x0100},         {"Int16", Num(0x02), 0x0200},
        {"Int32", I32(), 0x0300},            {"Int64", Num(0x04), 0x0400},
        {"UInt8", Num(0x05), 0x0101},        {"UInt16", Num(0x06), 0x0201},
        {"UInt32", Num(0x07), 0x0301},       {"UInt64", Num(0x08), 0x0401},
        {"Float32", Num(0x09), 0x0302},      {"Float64", Num(0x0A), 0x0402},
        {"FloatExt", Num(0x0B), 0x0500},     {"Complex64", Num(0x0C), 0x0403},
        {"Complex128", Num(0x0D), 0x0501},   {"ComplexExt", Num(0x0E), 0x0600},
        {"Boolean", Bool(), 0x0102},         {"16-bit Boolean", Desc(0x20), 0x0102},
        {"String", String(), 0x0900},        {"Path", kPathType, 0x0905},
        {"Array", Array({-1}, I32()), 0x0800}, {"Cluster", Cluster({I32()}), 0x0801},
        {"variant", Desc(0x53), 0x0902},     {"UInt8 enumeration", kEnum8, 0},
        {"UInt16 enumeration", kEnum16, 0},  {"UInt32 enumeration", kEnum32, 0},
        {"time stamp", Timestamp(), 0},      {"void", Desc(0x00), 0},
    };
    // The variants hold default data, so a string, path or array is a null handle here; the answer
    // has to come from the type alone.
    for (Case const& c : cases)
        EXPECT_EQ(Holding(c.type)->GetTopType(), c.want) << c.what;
    EXPECT_EQ(ZbVariant().GetTopType(), 0);
}

TEST_F(ZbVariantFlexDataTest, ShapeQueries) {
    int32_t const dims[2] = {2, 3};
    DSHandle const h = NewArray<int32_t>({2, 3}, {1, 2, 3, 4, 5, 6}, 8);
    ZbVariantPtr const matrix = Holding(Array({-1, -1}, I32()), &h);
    // Holding has copied the array, so the original handle can go before the queries run.
    DSDisposeHandle(h);
    // No datum is given, so this is a two-dimensional type with a null array handle.
    ZbVariantPtr const nullMatrix = Holding(Array({-1, -1}, I32()));
    ZbVariantPtr const scalar = HoldingValue(I32(), int32_t{4});
    struct Case {
        char const* what;
        ZbVariant const* v;
        // The number of dimensions comes from the type and the sizes from the data: the null
        // matrix still has 2 dimensions, each of size 0. The 2 x 3 array counts 2 * 3 = 6
        // elements, a scalar counts 0 and not 1. An index outside the dimensions, such as 2 or -1
        // for the matrix, gives -1.
        int32_t dims, total, dim0, dim1, dim2, dimMinus1;
    } const cases[] = {
        {"2 x 3 array", matrix.get(), 2, 6, dims[0], dims[1], -1, -1},
        {"array with a null handle", nullMatrix.get(), 2, 0, 0, 0, -1, -1},
        {"scalar", scalar.get(), 0, 0, -1, -1, -1, -1},
    };
    for (Case const& c : cases) {
        EXPECT_EQ(c.v->GetNumDims(), c.dims) << c.what;
        EXPECT_EQ(c.v->GetTotalEltCount(), c.total) << c.what;
        EXPECT_EQ(c.v->GetDimSize(0), c.dim0) << c.what;
        EXPECT_EQ(c.v->GetDimSize(1), c.dim1) << c.what;
        EXPECT_EQ(c.v->GetDimSize(2), c.dim2) << c.what;
        EXPECT_EQ(c.v->GetDimSize(-1), c.dimMinus1) << c.what;
    }
}

TEST_F(ZbVariantFlexDataTest, UnservedSlotsGiveFixedAnswers) {
    ZbVariantPtr const v = HoldingValue(I32(), int32_t{4});
    int32_t const one = 1;
    // Set through the variant's own overload, which does work, so the flexible-data attribute
    // slots below answer as they do although the name exists.
    ASSERT_EQ(v->SetAttribute(ZBSubString("name"), &one, TD(I32()), nullptr, 0), mgNoErr);
    CQLLStr const name("name");
    int32_t buffer = 77;
    // Just a recognizable non-null address for comparison; it is never dereferenced as an
    // iterator.
    auto* const untouchedItr = reinterpret_cast<IFlexDataItr*>(&buffer);
    IFlexDataItr* itr = untouchedItr;
    // Starts non-null so that the row that gets an attribute by key can be seen to clear it.
    IFlexData* found = v.get();
    struct Case {
        char const* what;
        std::function<HRESULT()> call;
        HRESULT want;
    } const cases[] = {
        {"Read", [&] { return v->Read(nullptr); }, S_FALSE},
        {"Write", [&] { return v->Write(nullptr); }, S_FALSE},
        {"SetTopType", [&] { return v->SetTopType(static_cast<FLEXTYPE>(0x0402)); }, S_FALSE},
        {"SetType", [&] { return v->SetType(v.get()); }, S_FALSE},
        {"SetScalarArray", [&] { return v->SetScalarArray(FLEXTYPE{}, 1, &one, 4, &one, 0, 1); }, S_FALSE},
        {"GetScalarArray", [&] { return v->GetScalarArray(FLEXTYPE{}, 4, &buffer, 0, 1); }, S_FALSE},
        {"SetArrayShape", [&] { return v->SetArrayShape(v.get(), 1, &buffer); }, S_FALSE},
        {"SetCluster", [&] { return v->SetCluster(0, v.get()); }, S_FALSE},
        {"GetFlexDataItr", [&] { return v->GetFlexDataItr(&itr); }, S_FALSE},
        {"SetAttribute", [&] { return v->SetAttribute(&name, v.get()); }, E_FAIL},
        {"HasAttribute", [&] { return v->HasAttribute(&name); }, S_FALSE},
        {"DeleteAttribute", [&] { return v->DeleteAttribute(&name); }, S_OK},
        {"DeleteAttributes", [&] { return v->DeleteAttributes(); }, S_OK},
        {"GetAttribute by key", [&] { return v->GetAttribute(FLEXATTR{}, &found); }, E_FAIL},
    };
    // The calls run here, in table order, and share buffer, itr and found, so the checks after the
    // loop cover the effects of all of them together.
    for (Case const& c : cases)
        EXPECT_EQ(c.call(), c.want) << c.what;
    EXPECT_EQ(buffer, 77) << "no buffer written";
    // GetFlexDataItr leaves its output alone, in contrast to GetAttributeItr further down, which
    // sets it to null.
    EXPECT_EQ(itr, untouchedItr);
    EXPECT_EQ(found, nullptr);
    // The earlier call has already nulled found, so it is set again to show that the lookup by
    // name clears it as well.
    found = v.get();
    EXPECT_EQ(v->GetAttribute(&name, &found), E_FAIL) << "even with an attribute of that name";
    EXPECT_EQ(found, nullptr);
    itr = untouchedItr;
    EXPECT_EQ(v->GetAttributeItr(&itr), E_FAIL);
    EXPECT_EQ(itr, nullptr);
    // DeleteAttribute and DeleteAttributes both answered S_OK in the table, yet nothing was
    // removed.
    EXPECT_EQ(v->AttributeCount(), 1) << "the attribute stays";
    // Still the Int32 it began as: SetTopType with 0x0402, SetType and the array and cluster slots
    // changed nothing.
    EXPECT_EQ(v->GetType().GetTypeCode(), 0x03);
}

TEST_F(ZbVariantFlexDataTest, CopiesBetweenVariantsAreMadeDirectly) {
    ZbVariantPtr const src = HoldingValue(I32(), int32_t{5});
    double const weight = 0.5;
    ASSERT_EQ(src->SetAttribute(ZBSubString("w"), &weight, TD(Num(0x0A)), nullptr, 0), mgNoErr);
    ZbVariant dst;
    EXPECT_EQ(dst.SetFlexData(src.get()), S_OK);
    // The comparison gives 0 for equal variants, the same result a copy made in the other
    // direction has to give below.
    EXPECT_EQ(CompareZbVariants(&dst, src.get()), 0);
    ZbVariant other;
    EXPECT_EQ(src->GetFlexData(&other), S_OK);
    EXPECT_EQ(CompareZbVariants(&other, src.get()), 0);
    // Independent copies.
    EXPECT_EQ(src->SetI32(6), S_OK);
    int32_t value = 0;
    EXPECT_EQ(dst.GetI32(&value), S_OK);
    EXPECT_EQ(value, 5);
    EXPECT_EQ(other.GetI32(&value), S_OK);
    EXPECT_EQ(value, 5);
    // Itself, and nothing.
    EXPECT_EQ(dst.SetFlexData(&dst), S_OK);
    EXPECT_EQ(dst.GetFlexData(&dst), S_OK);
    EXPECT_EQ(dst.SetFlexData(nullptr), mgArgErr);
    EXPECT_EQ(dst.GetFlexData(nullptr), mgArgErr);
    // The attribute "w" came over with the first copy and has survived both self-copies and both
    // refused null calls.
    EXPECT_EQ(dst.AttributeCount(), 1);
}

// Flexible data of another kind: it hands an Int32 over and takes one.
class ForeignFlexData final : public FlexDataNotImplemented {
public:
    int32_t value = 42;
    // Mutable because GetFlexData is const but still has to count its call.
    mutable int32_t calls = 0;

    // The foreign object drives the copy by calling a slot of the destination, and passes on
    // whatever that slot answers.
    HRESULT GetFlexData(IFlexData* dst) const override {
        ++calls;
        return dst->SetI32(value);
    }
    // The opposite direction: it pulls the value out of the source as an Int32, leaving any
    // conversion to the source.
    HRESULT SetFlexData(IFlexData const* src) override {
        ++calls;
        return src->GetI32(&value);
    }

    HRESULT QueryInterface(GUID const&, void**) override { return E_NOTIMPL; }
    uint32_t AddRef() override { return 0; }
    uint32_t Release() override { return 0; }
};

TEST_F(ZbVariantFlexDataTest, CopiesWithOtherKindsAreHandedOver) {
    ForeignFlexData foreign;
    ZbVariantPtr const v = HoldingValue(Num(0x0A), 0.0);
    // The variant does not know this kind of source, so it asks it to write itself:
    // foreign.GetFlexData calls v->SetI32(42), which converts into the held Float64 as 42.0.
    EXPECT_EQ(v->SetFlexData(&foreign), S_OK);
    EXPECT_EQ(foreign.calls, 1);
    EXPECT_EQ(Datum<double>(*v), 42.0);
    EXPECT_EQ(v->SetF64(-6.0), S_OK);
    // Here the variant hands itself to foreign.SetFlexData, which calls GetI32 on it, so the
    // stored -6.0 arrives as the integer -6.
    EXPECT_EQ(v->GetFlexData(&foreign), S_OK);
    EXPECT_EQ(foreign.calls, 2);
    EXPECT_EQ(foreign.value, -6);
    // What the other object answers comes back.
    ZbVariant empty;
    // The empty variant refuses the SetI32 made by the foreign object, and that mismatch travels
    // back through both calls.
    EXPECT_EQ(empty.SetFlexData(&foreign), kFlexTypeMismatch);
}

// A VI flex-data blob of the variant's contents.
Bytes BlobOf(ZbVariant const& v) {
    // A failed conversion is recorded as a test failure but does not stop the test; the caller
    // then gets whatever bytes were returned.
    MgErr err = mgNoErr;
    Bytes const b = FlexOf(&v, &err);
    EXPECT_EQ(err, mgNoErr);
    return b;
}

HRESULT ReadInto(ZbVariant& v, Bytes const& blob) {
    // The view needs writable memory and does not own it, so the bytes are copied into a local
    // that lives until the read is done.
    Bytes copy = blob;
    CQLLBlobNoDispose const view(copy.data(), static_cast<int32_t>(copy.size()));
    return v.SetFlexDataStr(&view);
}

TEST_F(ZbVariantFlexDataTest, SetFlexDataStrInstallsANestedVariant) {
    ZbVariantPtr const f = HoldingValue(Num(0x0A), 3.25);
    Bytes const blob = BlobOf(*f);
    int32_t const one = 1;

    // A scalar becomes a variant holding the value; its attributes stay.
    ZbVariantPtr const v = HoldingValue(I32(), int32_t{9});
    ASSERT_EQ(v->SetAttribute(ZBSubString("own"), &one, TD(I32()), nullptr, 0), mgNoErr);
    // The blob is not converted into the held Int32; the contents are replaced by a nested variant
    // that receives the Float64 3.25.
    EXPECT_EQ(ReadInto(*v, blob), S_OK);
    EXPECT_TRUE(v->GetType().IsZbVariant());
    EXPECT_TRUE(v->HasAttribute(ZBSubString("own")));
    // Kept so that the second read can be shown to reuse this very object.
    ZbVariant* const nested = NestedOf(*v);
    ASSERT_NE(nested, nullptr);
    EXPECT_EQ(CompareZbVariants(nested, f.get()), 0);
    // The new nested variant takes over the keep-attributes setting of the variant around it.
    EXPECT_EQ(nested->KeepAttributesFlag(), v->KeepAttributesFlag());

    // The nested variant held is read again in place, its attributes gone.
    ASSERT_EQ(nested->SetAttribute(ZBSubString("old"), &one, TD(I32()), nullptr, 0), mgNoErr);
    ZbVariantPtr const s = Holding(String());
    CQLLStr const text("text");
    ASSERT_EQ(s->SetQLStr(&text), S_OK);
    EXPECT_EQ(ReadInto(*v, BlobOf(*s)), S_OK);
    // The same address as before: a nested variant that is already there is refilled, not
    // replaced, so pointers to it stay valid.
    EXPECT_EQ(NestedOf(*v), nested);
    // The attributes of the nested variant belong to its old value and go with it, unlike those of
    // the outer variant, which stayed.
    EXPECT_EQ(nested->AttributeCount(), 0);
    EXPECT_EQ(CompareZbVariants(nested, s.get()), 0);

    // A blob that does not read still leaves a nested variant, now void.
    ZbVariantPtr const w = HoldingValue(I32(), int32_t{9});
    // The nested variant is installed before the blob is read, so the error comes back with the
    // Int32 9 already gone.
    EXPECT_EQ(ReadInto(*w, Bytes{8, 0, 0, 0, 0xFF, 0x7F, 0, 0}), bogusError);
    ASSERT_TRUE(w->GetType().IsZbVariant());
    ASSERT_NE(NestedOf(*w), nullptr);
    EXPECT_TRUE(NestedOf(*w)->GetType().IsVoid());

    // So does a missing blob; a null nested variant is filled.
    ZbVariantPtr const held = Nesting(nullptr);
    // The argument error also comes after the nested variant was created, which the next check
    // relies on.
    EXPECT_EQ(held->SetFlexDataStr(nullptr), mgArgErr);
    ASSERT_NE(NestedOf(*held), nullptr);
    EXPECT_EQ(ReadInto(*held, blob), S_OK);
    EXPECT_EQ(CompareZbVariants(NestedOf(*held), f.get()), 0);
}

// The blob slots reach the VI flex layer above through the form it installs
// at start-up; without it they answer 53 and change nothing they were given.
TEST_F(ZbVariantFlexDataTest, BlobSlotsWithoutTheVIFlexLayerAnswerNotSupported) {
    ZbVariantPtr const f = HoldingValue(Num(0x0A), 3.25);
    // The blob has to be made while the form is still installed, because BlobOf goes through it as
    // well.
    Bytes const blob = BlobOf(*f);
    ZbVariantPtr const v = Nesting(nullptr);
    // An empty form takes the place of the installed one for all variants, not just for those of
    // this test.
    InstallZbVariantFlexForm({});
    MgErr err = mgNoErr;
    EXPECT_TRUE(FlexOf(f.get(), &err).empty());
    EXPECT_EQ(err, mgNotSupported);
    EXPECT_EQ(ReadInto(*v, blob), mgNotSupported);
    ASSERT_NE(NestedOf(*v), nullptr);
    // The read got as far as creating the nested variant and then found no layer to fill it, so it
    // is left void.
    EXPECT_TRUE(NestedOf(*v)->GetType().IsVoid());

    // Puts the form back, both for the checks below and for other tests in the same process that
    // need the blob slots.
    InstallDataTDServices();
    // The same bytes as before the form was removed, so the failed attempts did not alter f.
    EXPECT_EQ(BlobOf(*f), blob);
    EXPECT_EQ(ReadInto(*v, blob), S_OK);
    EXPECT_EQ(CompareZbVariants(NestedOf(*v), f.get()), 0);
}

}  // namespace ZB_FILE_LOCAL
