// The array descriptor: declared counts, the dimension editors and the hash,
// flat and saved forms, comparison, the matrix typedef predicates, and the
// factory's arrays.
#include <gtest/gtest.h>

#include <vector>

#include "support/CapturedReports.h"
#include "typedesc/core/descriptor/TDCompare.h"
#include "typedesc/core/descriptor/TDDataReader.h"
#include "typedesc/core/descriptor/TDDataWriter.h"
#include "typedesc/core/flat/TDNesting.h"
#include "typedesc/support/ArrayTestSupport.h"

namespace ZB_FILE_LOCAL {

using namespace flat;

// Checks the array descriptor itself rather than array data: what its dimensions declare, how
// edits change them and the hash, and whether flat and saved bytes turn into the same descriptor
// again. Writable descriptors (TDW...) are built and edited first, then converted to read-only
// ones (TDR...), whose equality and order are compared. Malformed bytes must give an empty
// descriptor or an error, with the reports captured. The last tests depend on global lists of
// matrix names, which their fixture fills and clears.
TEST(TDArrayTest, DeclaredEltCounts) {
    struct Case {
        std::vector<int32_t> dims;
        int32_t count;
    } const cases[] = {
        {{-1}, -1},
        {{Fixed(2), Fixed(3)}, Fixed(6)},
        {{2, 3}, 6},
        {{Fixed(2), 3}, 6},
        {{0, 5}, 0},
        {{Fixed(0)}, 0},
        {{}, Fixed(1)},
        {{0x10000, 0x8000}, kDeclaredOverflow},
        {{2, -1, 3}, -1},
        // A product past 29 bits before a variable dimension.
        {{0x10000, 0x8000, -1}, kDeclaredOverflow},
    };
    // The product stays marked as fixed only if every dimension is: Fixed(2) x Fixed(3) is
    // Fixed(6), but Fixed(2) x 3 is a plain 6, and a zero size gives a plain 0. A variable
    // dimension makes the count -1, unless the sizes before it already overflow: 0x10000 * 0x8000
    // is 2^31.
    for (Case const& c : cases) {
        TDWArray const w = PrivateArray(c.dims, TDRInt32());
        EXPECT_EQ(w.GetDeclaredEltCount(), c.count) << ::testing::PrintToString(c.dims);
    }
    // A handle without a descriptor shares the overflow value, so callers cannot tell the two
    // apart by it.
    EXPECT_EQ(TDRArray().GetDeclaredEltCount(), kDeclaredOverflow);
}

TEST(TDArrayTest, NewInstanceAndConstructors) {
    TDArrayImp const proto(gNullNameImpPtr, gNullTypedefImpPtr);
    TDImpPtr const fresh = proto.NewInstance();
    auto const* a = dynamic_cast<TDArrayImp const*>(fresh.get());
    ASSERT_NE(a, nullptr);
    // A new instance starts as a one-dimensional variable array with no element type, not as an
    // array of no dimensions.
    EXPECT_EQ(a->GetDims(), std::vector<int32_t>{-1});
    EXPECT_EQ(a->GetEltTDImp(), nullptr);

    TDRArray const named(U("a"));
    EXPECT_EQ(named.GetNumDims(), 1);
    EXPECT_TRUE(named.HasName());
    TDRArray const three(3, TDRInt32());
    EXPECT_EQ(three.GetNumDims(), 3);
    EXPECT_EQ(three.GetDimSize(2), -1);
    // A negative number of dimensions is taken as none.
    EXPECT_EQ(TDRArray(-2, TDRInt32()).GetNumDims(), 0);
    // The datum is one handle however many dimensions there are, so its size and alignment are
    // those of a pointer.
    EXPECT_EQ(three.GetTDImpPtr()->DataSizeCore(0), static_cast<int32_t>(sizeof(void*)));
    EXPECT_EQ(three.GetTDImpPtr()->GetAlignment(0), static_cast<int32_t>(sizeof(void*)));
    // Handles of other kinds or states hold nothing.
    EXPECT_TRUE(TDRArray(TDRInt32().GetTDImpPtr(), 1).IsEmpty());
    // A read-only descriptor's pointer is not accepted for a writable handle; constructing from
    // the TDRArray itself, as below, gives a usable one.
    EXPECT_TRUE(TDWArray(three.GetTDImpPtr(), 1).IsEmpty());
    EXPECT_FALSE(TDWArray(three).IsEmpty());
}

TEST(TDArrayTest, EditorsAndTheirRanges) {
    TDWArray w = PrivateArray({5}, TDRInt32());
    EXPECT_EQ(w.InsertDim(7, 0), mgNoErr);
    // Index -1 and any index past the end both append, so the dimensions grow from {7, 5} to {7,
    // 5, 9} and then {7, 5, 9, 11}.
    EXPECT_EQ(w.InsertDim(9, -1), mgNoErr);
    EXPECT_EQ(w.InsertDim(11, 40), mgNoErr);
    EXPECT_EQ(ArrayImp(w)->GetDims(), (std::vector<int32_t>{7, 5, 9, 11}));
    // Unlike InsertDim, these two accept existing indexes only, 0 to 3 here.
    EXPECT_EQ(w.SetDimSize(4, 1), mgArgErr);
    EXPECT_EQ(w.RemoveDim(4), mgArgErr);
    EXPECT_EQ(w.RemoveDim(1), mgNoErr);
    EXPECT_EQ(ArrayImp(w)->GetDims(), (std::vector<int32_t>{7, 9, 11}));
    // Added dimensions are variable, and lowering the number drops them from the end.
    EXPECT_EQ(w.SetNumDims(5), mgNoErr);
    EXPECT_EQ(ArrayImp(w)->GetDims(), (std::vector<int32_t>{7, 9, 11, -1, -1}));
    EXPECT_EQ(w.SetNumDims(1), mgNoErr);
    // Reading past the last dimension returns 0 without an error. As 0 is also a legal size, the
    // index has to be checked against GetNumDims first.
    EXPECT_EQ(w.GetDimSize(1), 0);
    EXPECT_EQ(w.RemoveAllDims(), mgNoErr);
    EXPECT_EQ(w.GetNumDims(), 0);
    TDWArrayBase const none;
    // Edits need a descriptor to work on; an empty handle reports bogusError instead of creating
    // one.
    EXPECT_EQ(TDWArrayBase().SetNumDims(1), bogusError);
    EXPECT_EQ(none.GetDeclaredEltCount(), kDeclaredOverflow);
}

TEST(TDArrayTest, HashFollowsTheDimensionsAndTheirEdits) {
    TDWArray const a = PrivateArray({2, 3}, TDRInt32());
    TDWArray const b = PrivateArray({3, 2}, TDRInt32());
    TDWArray const c = PrivateArray({2, 3}, TDRInt32());
    uint32_t const ha = a.GetTDImpPtr()->GetHashValue();
    // The same sizes in another order are a different type, so the order must enter the hash.
    EXPECT_NE(ha, b.GetTDImpPtr()->GetHashValue());
    EXPECT_EQ(ha, c.GetTDImpPtr()->GetHashValue());
    TDWArray edited = c;
    edited.SetDimSize(1, 4);
    // An edit must renew the hash. With the old value kept, {2, 4} would still hash as {2, 3}.
    EXPECT_NE(edited.GetTDImpPtr()->GetHashValue(), ha);
    // Interning tells the edited descriptor apart.
    EXPECT_EQ(TDR(a), TDR(PrivateArray({2, 3}, TDRInt32())));
    EXPECT_NE(TDR(edited), TDR(a));
}

TEST(TDArrayTest, FlatFormRoundTrips) {
    Bytes const twoD = Array({-1, -1}, I32());
    // Six bytes come before the dimensions, then four for each of the two, then the four of the
    // Int32: 6 + 8 + 4 = 18.
    EXPECT_EQ(twoD.size(), 18u);
    TDR const td = FromFlat(twoD);
    ASSERT_TRUE(td.IsArrayOnly());
    EXPECT_EQ(FlatOf(td), twoD);
    EXPECT_EQ(td.GetFlatTDSize(0), 18u);
    // These cover mixed dimensions, nesting, a name, no dimensions and no element type. Each must
    // give back its exact bytes, and reading those must give an equal descriptor.
    for (Bytes const& bytes : {Array({Fixed(3), 7, -1}, Cluster({I32(), Bool()})), Array({2}, Array({-1}, Num(0x0A))),
                               Named(Array({-1}, Bool()), "flags"), Array({}, I32()), Array({-1}, {})}) {
        TDR const back = FromFlat(bytes);
        ASSERT_FALSE(back.IsEmpty());
        EXPECT_EQ(FlatOf(back), bytes);
        EXPECT_EQ(FromFlat(FlatOf(back)), back);
    }
}

TEST(TDArrayTest, BadFlatFormsAreRefused) {
    Bytes negative = Array({-1}, I32());
    // The number of dimensions is the 16-bit value at offset 4; 0xFFFF is negative when read as
    // signed.
    PutU16(negative, 4, 0xFFFF);
    Bytes pastEnd = Array({-1}, I32());
    // Three dimensions would end at offset 6 + 12 = 18, but the form has only 14 bytes.
    PutU16(pastEnd, 4, 3);
    // An element that cannot be built (an unknown code).
    Bytes const badElt = Array({-1}, Desc(0xEE));
    for (Bytes const& bytes : {negative, pastEnd, badElt}) {
        CapturedReports reports;
        EXPECT_TRUE(FromFlat(bytes).IsEmpty());
    }
}

TEST(TDArrayTest, NestingCountsEveryArray) {
    // The limit itself is still accepted and one level more is refused, which pins the boundary
    // from both sides.
    for (uint32_t depth : {kMaxNestingDepth, kMaxNestingDepth + 1}) {
        Bytes b = I32();
        for (uint32_t k = 0; k < depth; ++k)
            b = Array({-1}, b);
        CapturedReports reports;
        EXPECT_EQ(FromFlat(b).IsEmpty(), depth > kMaxNestingDepth) << depth;
    }
}

TEST(TDArrayTest, SavedFormReadsBackExactly) {
    // Record 0 an Int32, record 1 an array of three declared values.
    Bytes const record = Cat({U16(3), U32(5), U32(0xFFFFFFFF), U32(0x80000004), U16(0)});
    // The array names its element by the index of an earlier record, so the Int32 has to come
    // first. The array's length field covers its own 4-byte header too: 4 + 16 = 20.
    Bytes const saved =
        Cat({U32(2), {0x00, 0x04, 0x00, 0x03}, U16(static_cast<uint32_t>(4 + record.size())), {0x00, 0x40}, record,
             U16(1), U16(1)});
    std::vector<TDR> tds;
    ASSERT_EQ(TypesOf(saved, &tds), mgNoErr);
    ASSERT_EQ(tds.size(), 1u);
    TDArrayImp const* a = ArrayImp(tds[0]);
    ASSERT_NE(a, nullptr);
    // The saved 32-bit values keep their meaning: 0xFFFFFFFF is a variable dimension, and the top
    // bit of 0x80000004 marks a fixed size of 4.
    EXPECT_EQ(a->GetDims(), (std::vector<int32_t>{5, -1, Fixed(4)}));
    EXPECT_EQ(TDR(a->GetEltTDImpPtr(), 1), TDR(TDRInt32()));

    TDRArray const arr = ArrayOf({Fixed(2), -1}, ClusterOf({TDRInt32(), TDRFloat64()}));
    std::vector<TDR> back;
    ASSERT_EQ(TypesOf(SavedOf({arr}), &back), mgNoErr);
    EXPECT_EQ(back.back(), TDR(arr));
}

TEST(TDArrayTest, SavedCountsPastTheInputAreRefused) {
    // Even a count of 2 is too many: its eight bytes would use up everything after the count and
    // leave none for the element's index.
    for (uint32_t n : {0xFFFFu, 0x7FFFu, 2u}) {
        Bytes const saved =
            Cat({U32(2), {0x00, 0x04, 0x00, 0x03}, U16(10), {0x00, 0x40}, U16(n), U32(1), U16(1), U16(1)});
        std::vector<TDR> tds;
        CapturedReports reports;
        EXPECT_NE(TypesOf(saved, &tds), mgNoErr) << n;
    }
}

TEST(TDArrayTest, CmpTD) {
    TDR const i32 = TDRInt32();
    struct Case {
        char const* what;
        TDR a;
        TDR b;
        int32_t options;
        int32_t result;
    } const cases[] = {
        {"fixed 4 vs fixed 5", ArrayOf({Fixed(4)}, i32), ArrayOf({Fixed(5)}, i32), 0, 0xA},
        {"the same, shape ignored", ArrayOf({Fixed(4)}, i32), ArrayOf({Fixed(5)}, i32), 0x10, 0},
        {"variable vs fixed", ArrayOf({-1}, i32), ArrayOf({Fixed(5)}, i32), 0, 0x8},
        {"bounded 3 vs bounded 5", ArrayOf({3}, i32), ArrayOf({5}, i32), 0, 0xA},
        {"bounded 5 vs bounded 3", ArrayOf({5}, i32), ArrayOf({3}, i32), 0, 0x8},
        {"1-D vs 2-D", ArrayOf({-1}, i32), ArrayOf({Fixed(2), -1}, i32), 0, 0x200 | 0x8},
        {"array vs cluster", ArrayOf({-1}, i32), ClusterOf({i32, i32}), 0, 0x100},
        {"array vs empty cluster as cluster", ArrayOf({-1}, i32), TDRCluster(), 0x4000, 0x10},
        {"equal", ArrayOf({2, 3}, i32), ArrayOf({2, 3}, i32), 0, 0},
        {"array vs Int32", ArrayOf({-1}, i32), i32, 0, 0x100 | 0x400},
        {"no element vs no element", FromFlat({0x00, 0x0A, 0x00, 0x40, 0x00, 0x01, 0xFF, 0xFF, 0xFF, 0xFF}),
         FromFlat({0x00, 0x0A, 0x00, 0x40, 0x00, 0x01, 0xFF, 0xFF, 0xFF, 0xFF}), 0, 0},
        {"no element vs Int32", FromFlat({0x00, 0x0A, 0x00, 0x40, 0x00, 0x01, 0xFF, 0xFF, 0xFF, 0xFF}),
         ArrayOf({-1}, i32), 0, 0x100},
    };
    // The result is a set of bits and depends on which side comes first. Bounded 3 against 5 gives
    // 0xA, but 5 against 3 only 0x8, as 0x2 is added where the first size is the smaller. Option
    // 0x10 leaves the shape out, so fixed 4 and fixed 5 compare as equal.
    for (Case const& c : cases)
        EXPECT_EQ(CmpTDs(c.a.GetTDImpPtr().get(), c.b.GetTDImpPtr().get(), c.options), c.result) << c.what;
    // Option 0x4000 changes how an array is compared with a cluster: 0x10 is set in place of the
    // mismatch bit 0x100, whether the cluster's elements are alike or mixed.
    int32_t const asCluster = CmpTDs(ArrayOf({-1}, i32).GetTDImpPtr().get(),
                                     ClusterOf({i32, i32}).GetTDImpPtr().get(), 0x4000);
    EXPECT_TRUE(asCluster & 0x10);
    EXPECT_FALSE(asCluster & 0x100);
    EXPECT_TRUE(CmpTDs(ArrayOf({-1}, i32).GetTDImpPtr().get(),
                       ClusterOf({i32, TDRFloat64()}).GetTDImpPtr().get(), 0x4000) & 0x10);
}

TEST(TDArrayTest, SortOrderAndIdentity) {
    TDR const i32 = TDRInt32();
    // Fewer dimensions sort first, and with the same number the larger size sorts later.
    EXPECT_LT(ArrayOf({-1}, i32).CompareForSorting(ArrayOf({-1, -1}, i32)), 0);
    EXPECT_GT(ArrayOf({5}, i32).CompareForSorting(ArrayOf({3}, i32)), 0);
    EXPECT_NE(ArrayOf({5}, i32), ArrayOf({5}, TDRInt16()));
    EXPECT_EQ(ArrayOf({5}, i32), ArrayOf({5}, i32));
}

// Fills the global lists of matrix names before each test and clears them afterwards, even when
// the test fails, so that no other test sees these names.
class MatrixNames : public ::testing::Test {
protected:
    void SetUp() override {
        Fill(gRealMatrixName, "RealMatrix.ctl");
        Fill(gComplexMatrixName, "ComplexMatrix.ctl");
    }
    void TearDown() override {
        gRealMatrixName.Clear();
        gComplexMatrixName.Clear();
    }
    static void Fill(CPStrList& list, char const* last) {
        list.CopyFrom(QualifiedNames{"QL_Matrix.zblib", last});
    }
    // Sets the typedef while the descriptor is still writable, and only then makes the read-only
    // array that the predicates are asked about.
    static TDRArray Typedefed(std::initializer_list<char const*> names, int32_t dims) {
        TDWArray w(dims, TDRFloat64());
        w.GetTDImpPtr()->SetTypedefImpPtr(TDRTypedef(QualifiedNames(names), 0).GetTypedefImpPtr());
        return TDRArray(w);
    }
};

TEST_F(MatrixNames, PredicatesIgnoreCaseAndNeedTwoDimensions) {
    EXPECT_TRUE(Typedefed({"ql_matrix.ZBLIB", "realmatrix.CTL"}, 2).IsRealMatrixTypedef());
    EXPECT_FALSE(Typedefed({"ql_matrix.ZBLIB", "realmatrix.CTL"}, 2).IsComplexMatrixTypedef());
    EXPECT_TRUE(Typedefed({"QL_Matrix.zblib", "ComplexMatrix.ctl"}, 2).IsComplexMatrixTypedef());
    EXPECT_FALSE(Typedefed({"QL_Matrix.zblib", "RealMatrix.ctl"}, 1).IsRealMatrixTypedef());
    // The whole qualified name has to match; two matching parts followed by a third are not
    // enough.
    EXPECT_FALSE(Typedefed({"QL_Matrix.zblib", "RealMatrix.ctl", "x.ctl"}, 2).IsRealMatrixTypedef());
    // With its list empty the predicate matches nothing, which shows that it goes by the global
    // list and not by names of its own.
    gRealMatrixName.Clear();
    EXPECT_FALSE(Typedefed({"QL_Matrix.zblib", "RealMatrix.ctl"}, 2).IsRealMatrixTypedef());
}

}  // namespace ZB_FILE_LOCAL
