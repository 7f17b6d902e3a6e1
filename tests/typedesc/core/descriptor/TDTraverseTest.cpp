#include <gtest/gtest.h>

#include <vector>

#include "manager/path/PathManager.h"
#include "typedesc/core/descriptor/TDServices.h"
#include "typedesc/core/descriptor/TDTraverse.h"
#include "typedesc/support/FlatTestSupport.h"

namespace ZB_FILE_LOCAL {

using namespace flat;

// Records the type codes it visits and answers per visited code.
struct Recorder {
    std::vector<int32_t> codes;
    int32_t stopCode = -1;
    int32_t stopWith = 0;
    int32_t skipCode = -1;
    // Skip only the n-th descriptor of skipCode (0-based).
    int skipOnly = 0;
    int seen = 0;

    static int32_t Visit(TDImp* td, void* context) {
        auto* r = static_cast<Recorder*>(context);
        int32_t const code = td->GetTypeCode();
        r->codes.push_back(code);
        if (code == r->stopCode)
            return r->stopWith;
        if (code == r->skipCode && r->seen++ == r->skipOnly)
            return kTDSkipParts;
        return 0;
    }
};

// cluster{i8, cluster{i16, i32}, array of i64, u8}
Bytes Nested() {
    return Cluster({Num(0x01), Cluster({Num(0x02), I32()}), Array({-1}, Num(0x04)), Num(0x05)});
}

// The walk is depth first in part order; the visitor's -1 skips the parts of
// the descriptor just visited, and any other value ends the walk with it.
TEST(TDTraverseTest, TheVisitorsAnswerSteersTheWalk) {
    struct Case {
        char const* what;
        int32_t skipCode;
        int skipOnly;
        int32_t stopCode;
        int32_t stopWith;
        int32_t result;
        std::vector<int32_t> codes;
    } const cases[] = {
        {"depth first in part order", -1, 0, -1, 0, 0, {0x50, 0x01, 0x50, 0x02, 0x03, 0x40, 0x04, 0x05}},
        {"-1 skips one subtree", 0x50, 1, -1, 0, 0, {0x50, 0x01, 0x50, 0x40, 0x04, 0x05}},
        // On the outermost descriptor: nothing below it, and the result is 0.
        {"-1 on the outermost descriptor", 0x50, 0, -1, 0, 0, {0x50}},
        {"any other value stops the walk", -1, 0, 0x02, 5, 5, {0x50, 0x01, 0x50, 0x02}},
    };
    TDR const td = FromFlat(Nested());
    for (Case const& c : cases) {
        Recorder r;
        r.skipCode = c.skipCode;
        r.skipOnly = c.skipOnly;
        r.stopCode = c.stopCode;
        r.stopWith = c.stopWith;
        EXPECT_EQ(td.GetTDImpPtr()->Traverse(Recorder::Visit, &r, TDShouldRecurse_Always), c.result) << c.what;
        EXPECT_EQ(r.codes, c.codes) << c.what;
    }
}

TEST(TDTraverseTest, RecursionPredicates) {
    TDR const td = FromFlat(Nested());
    Recorder never;
    td.GetTDImpPtr()->Traverse(Recorder::Visit, &never, TDShouldRecurse_Never);
    EXPECT_EQ(never.codes, (std::vector<int32_t>{0x50}));
    // Data only: not into refnums nor function signatures.
    TDR const withRefnum = FromFlat(Cluster({Refnum(18, I32()), Function({I32()})}));
    Recorder data;
    withRefnum.GetTDImpPtr()->Traverse(Recorder::Visit, &data, TDShouldRecurse_DataOnly);
    EXPECT_EQ(data.codes, (std::vector<int32_t>{0x50, 0x70, 0xF0}));
    Recorder always;
    withRefnum.GetTDImpPtr()->Traverse(Recorder::Visit, &always, TDShouldRecurse_Always);
    EXPECT_EQ(always.codes, (std::vector<int32_t>{0x50, 0x70, 0x03, 0xF0, 0x03}));
}

TEST(TDTraverseTest, ContainmentQueries) {
    TDR const refnums = FromFlat(Cluster({Num(0x02), Array({-1}, Refnum(4))}));
    EXPECT_TRUE(refnums.ContainsRefnum());
    EXPECT_FALSE(FromFlat(Cluster({Num(0x02)})).ContainsRefnum());
    // Data-only recursion does not enter refnums.
    TDR const queueOfCluster = FromFlat(Refnum(18, Cluster({I32()})));
    EXPECT_FALSE(queueOfCluster.ContainsClusterData());
    EXPECT_TRUE(FromFlat(Array({-1}, Cluster({}))).ContainsClusterData());
    EXPECT_TRUE(FromFlat(Cluster({Num(0x0A)})).ContainsFloatData());
    EXPECT_TRUE(FromFlat(Cluster({Desc(0x19, U16(0))})).ContainsFloatData());
    EXPECT_FALSE(FromFlat(Cluster({Num(0x04)})).ContainsFloatData());
    EXPECT_TRUE(FromFlat(Desc(0x16, Cat({U16(1), {1, 'a', 0}}))).ContainsIntOfSizeData(16));
    EXPECT_FALSE(FromFlat(Num(0x06)).ContainsIntOfSizeData(32));
    EXPECT_TRUE(FromFlat(Cluster({Bool()})).ContainsBoolean());
    EXPECT_TRUE(FromFlat(Cluster({Desc(0x53)})).ContainsZBVariantInData());
    EXPECT_TRUE(FromFlat(Refnum(8, {0, 0, 0, 0})).ContainsTypeThatShowsPropAndMethMenu());
    EXPECT_FALSE(FromFlat(Refnum(18)).ContainsTypeThatShowsPropAndMethMenu());
    EXPECT_FALSE(FromFlat(Cluster({Refnum(8, {0, 0, 0, 0})})).ContainsTypeThatShowsPropAndMethMenu());
    EXPECT_TRUE(FromFlat(Cluster({String(10)})).ContainsBoundedOrFixed());
    EXPECT_FALSE(FromFlat(Cluster({String(-1)})).ContainsBoundedOrFixed());
    EXPECT_TRUE(FromFlat(Array({2, 3}, I32())).ContainsBoundedOrFixed());
    EXPECT_FALSE(FromFlat(Array({2, -1}, I32())).ContainsBoundedOrFixed());
    EXPECT_FALSE(FromFlat(Desc(0x32, U32(5))).ContainsBoundedOrFixed());
    EXPECT_TRUE(FromFlat(Cluster({Typedef(I32(), 0, "t")})).ContainsTypedef());
    EXPECT_FALSE(FromFlat(Cluster({I32()})).ContainsTypedef());
    TDR const empty;
    EXPECT_FALSE(empty.ContainsRefnum());
    EXPECT_FALSE(empty.ContainsTypedef());
    EXPECT_EQ(empty.GetContext(), nullptr);
    EXPECT_EQ(FromFlat(Nested()).GetContext(), nullptr);
}

TEST(TDTraverseTest, MeasureData) {
    TDR const timestamp = FromFlat(Cluster({MeasureData(6, Cluster({I32()}))}));
    TDR const waveform = FromFlat(Cluster({MeasureData(3, Cluster({I32()}))}));
    EXPECT_EQ(timestamp.ContainsMeasureData(1), 6);
    EXPECT_EQ(waveform.ContainsMeasureData(1), 0);
    EXPECT_EQ(waveform.ContainsMeasureData(0), 3);
    EXPECT_EQ(FromFlat(I32()).ContainsMeasureData(0), 0);
}

TEST(TDTraverseTest, NumericOnlyNoComplex) {
    EXPECT_TRUE(FromFlat(Cluster({})).IsNumericOnlyNoComplex());
    EXPECT_TRUE(FromFlat(Cluster({I32(), Cluster({Num(0x0A)}), Array({-1}, Num(0x05))})).IsNumericOnlyNoComplex());
    EXPECT_FALSE(FromFlat(Cluster({I32(), Num(0x0C)})).IsNumericOnlyNoComplex());
    EXPECT_FALSE(FromFlat(Cluster({Bool()})).IsNumericOnlyNoComplex());
    EXPECT_TRUE(FromFlat(Desc(0x64, Cat({U16(3), I32()}))).IsNumericOnlyNoComplex());
    EXPECT_FALSE(FromFlat(Desc(0x64, U16(3))).IsNumericOnlyNoComplex());
    EXPECT_FALSE(TDR().IsNumericOnlyNoComplex());
}

// Typedef paths, found through the linker's service.
class TypedefPathTest : public ::testing::Test {
protected:
    void SetUp() override { m_saved = GetTDServices(); }
    void TearDown() override { GetTDServices() = m_saved; }

    static MgErr FindLoaded(CPStrList const& name, ZBContext*, Path_t*** path) {
        if (name.Count() != 1 || PStrCmp(name[0], reinterpret_cast<ConstPStr>("\5t.ctl")) != 0)
            return bogusError;
        *path = FEmptyPath(nullptr);
        return FAppendName(*path, reinterpret_cast<unsigned char const*>("\5t.ctl"));
    }

    ZBContext* Context() { return reinterpret_cast<ZBContext*>(this); }

    TDServices m_saved;
};

TEST_F(TypedefPathTest, PathsOfLoadedTypedefsAreSet) {
    GetTDServices().findTypedefPath = FindLoaded;
    TDR const interned = FromFlat(Typedef(I32(), 0, "t.ctl"));
    TDW td = Private(Cluster({Typedef(I32(), 0, "t.ctl"), Bool()}));
    EXPECT_TRUE(FromFlat(Cluster({I32()})).HasOnlyPathizedTypedefs());
    EXPECT_FALSE(TDR(td.GetTDImpPtr(), 1).HasOnlyPathizedTypedefs());
    EXPECT_EQ(td.ProcessTypedefPath(Context()), mgNoErr);
    EXPECT_TRUE(TDR(td.GetTDImpPtr(), 1).HasOnlyPathizedTypedefs());
    // The interned typedef attribute the flat form gave is shared: it keeps no path.
    EXPECT_EQ(interned.GetTypedefAttribute().GetPath(), nullptr);
    EXPECT_EQ(td.RemoveTypedefPath(), mgNoErr);
    EXPECT_FALSE(TDR(td.GetTDImpPtr(), 1).HasOnlyPathizedTypedefs());
}

TEST_F(TypedefPathTest, ATypedefWhoseVIIsNotLoadedGives42) {
    GetTDServices().findTypedefPath = FindLoaded;
    TDW td = Private(Cluster({Typedef(I32(), 0, "other.ctl")}));
    EXPECT_EQ(td.ProcessTypedefPath(Context()), bogusError);
    GetTDServices().findTypedefPath = nullptr;
    TDW loaded = Private(Typedef(I32(), 0, "t.ctl"));
    EXPECT_EQ(loaded.ProcessTypedefPath(Context()), bogusError);
    EXPECT_EQ(loaded.ProcessTypedefPath(nullptr), mgArgErr);
    EXPECT_EQ(TDW().ProcessTypedefPath(Context()), bogusError);
    EXPECT_EQ(TDW().RemoveTypedefPath(), bogusError);
    // Without typedefs there is nothing to find.
    TDW plain = Private(Cluster({I32()}));
    EXPECT_EQ(plain.ProcessTypedefPath(Context()), mgNoErr);
}

}  // namespace ZB_FILE_LOCAL
