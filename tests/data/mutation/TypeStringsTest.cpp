// Type strings: which form a descriptor has, string size words taken out
// and put back, and the writer of the 7.0.8 form.
#include "data/mutation/TypeStrings.h"

#include <gtest/gtest.h>

#include "data/mutation/TypeMutation.h"
#include "data/support/DataServicesScope.h"
#include "data/support/DataTestSupport.h"
#include "manager/report/NativeBytes.h"
#include "support/ProcessZone.h"
#include "typedesc/core/flat/TDNesting.h"

namespace ZB_FILE_LOCAL {

using namespace flat;

int32_t FormatOf(Bytes const& td) {
    return FlatTypeFormat(td.data(), static_cast<int32_t>(td.size() / 2));
}

Bytes Sized(Bytes d, uint32_t size) {
    d.resize(size);
    PutU16(d, 0, size);
    return d;
}

UHandle NewTypeString(Bytes const& td) {
    UHandle h = DSNewHClr(static_cast<uint32_t>(4 + td.size()));
    zb::StoreNative<int32_t>(*h, static_cast<int32_t>(td.size() / 2));
    MoveBlock(td.data(), *h + 4, static_cast<uint32_t>(td.size()));
    return h;
}

Bytes DescriptorOf(UHandle h) {
    return Bytes(*h + 4, *h + DSGetHandleSize(h));
}

TEST(TypeStringsTest, TheFormOfADescriptor) {
    Bytes const oldNamed = Named(Desc(0x30), "a");
    Bytes const currentNamed = Named(String(), "a");
    struct Case {
        char const* what;
        Bytes td;
        int32_t format;
    } const cases[] = {
        {"unnamed string of 4", Desc(0x30), kFlatTypeOld},
        {"unnamed string of 8", String(), kFlatTypeCurrent},
        {"unnamed string of 6", Sized(Desc(0x30), 6), kFlatTypeMalformed},
        {"named string of 6", oldNamed, kFlatTypeOld},
        {"named string of 10", currentNamed, kFlatTypeCurrent},
        {"named path with a long old name", Named(Desc(0x32), "abcdefgh"), kFlatTypeOld},
        {"16-bit Boolean", Desc(0x20), kFlatTypeOld},
        {"cluster {Int32, old string}", Cluster({I32(), Desc(0x30)}), kFlatTypeOld},
        {"cluster {Boolean, old string}: the first decides", Cluster({Bool(), Desc(0x30)}), kFlatTypeCurrent},
        {"numbers only", Cluster({I32(), I32()}), kFlatTypeUndecided},
        {"array of an old string", Array({-1}, Desc(0x30)), kFlatTypeOld},
        {"queue refnum", Refnum(18, I32()), kFlatTypeUndecided},
        {"data log of a string", Refnum(1, String()), kFlatTypeCurrent},
        {"object reference", Refnum(8, Bytes{0, 2, 0, 0}), kFlatTypeCurrent},
        {"typedef", Typedef(I32(), 0, "t"), kFlatTypeCurrent},
        {"function of an old string", Function({Desc(0x30)}), kFlatTypeOld},
    };
    for (Case const& c : cases)
        EXPECT_EQ(FormatOf(c.td), c.format) << c.what;
}

TEST(TypeStringsTest, WalksStayWithinTheWordsGiven) {
    Bytes const cluster = Cluster({I32(), Desc(0x30)});
    EXPECT_EQ(FlatTypeFormat(cluster.data(), 3), kFlatTypeMalformed) << "size word beyond the words";
    EXPECT_EQ(FlatTypeFormat(cluster.data(), 1), kFlatTypeMalformed);
    EXPECT_EQ(FlatTypeFormat(nullptr, 4), kFlatTypeMalformed);
    Bytes tooMany = Cluster({I32()});
    PutU16(tooMany, 4, 9);
    EXPECT_EQ(FormatOf(tooMany), kFlatTypeMalformed);
    Bytes deep = I32();
    for (uint32_t i = 0; i <= kMaxNestingDepth; ++i)
        deep = Cluster({deep});
    EXPECT_EQ(FormatOf(deep), kFlatTypeMalformed);
    EXPECT_EQ(CountStringTDs(TDIter(deep.data(), static_cast<uint32_t>(deep.size()))), -1);
}

TEST(TypeStringsTest, StringSizeWordsOutAndBack) {
    ASSERT_EQ(EnsureProcessZone(), mgNoErr);
    Bytes const current = Cluster({Named(String(), "ab"), I32(), Desc(0x37, U32(0xFFFFFFFF))});
    UHandle h = NewTypeString(current);
    int32_t const words = zb::LoadNative<int32_t>(*h);
    ASSERT_EQ(ConvertStringTDsInTypeString(h, true), mgNoErr);
    EXPECT_EQ(DSGetHandleSize(h), static_cast<int32_t>(4 + current.size() - 8));
    EXPECT_EQ(zb::LoadNative<int32_t>(*h), words - 4);
    EXPECT_EQ(DescriptorOf(h), Cluster({Named(Desc(0x30), "ab"), I32(), Desc(0x37)}));
    ASSERT_EQ(ConvertStringTDsInTypeString(h, false), mgNoErr);
    EXPECT_EQ(DescriptorOf(h), current);
    EXPECT_EQ(zb::LoadNative<int32_t>(*h), words);
    DSDisposeHandle(h);

    UHandle numbers = NewTypeString(Cluster({I32()}));
    EXPECT_EQ(ConvertStringTDsInTypeString(numbers, true), mgNoErr);
    EXPECT_EQ(DescriptorOf(numbers), Cluster({I32()}));
    zb::StoreNative<int32_t>(*numbers, 40);
    EXPECT_EQ(ConvertStringTDsInTypeString(numbers, true), mgArgErr) << "a count past the handle";
    DSDisposeHandle(numbers);
    EXPECT_EQ(ConvertStringTDsInTypeString(nullptr, true), mgArgErr);
}

class TypeStringWriterTest : public ::testing::Test {
protected:
    DataServicesScope m_scope;
};

TEST_F(TypeStringWriterTest, WritesThe708FormAndKeepsThePreviousVersion) {
    int32_t const before = SetPreviousVersion(0x05000000);
    TDR const td = TD(Cluster({Bool(), String(), I32()}));
    UHandle h = DSNewHClr(0);
    ASSERT_EQ(FlattenTDToOldTypeString(td, h, false), mgNoErr);
    Bytes const written = DescriptorOf(h);
    EXPECT_EQ(written, Cluster({Bool(), String(), I32()}));
    EXPECT_EQ(zb::LoadNative<int32_t>(*h), static_cast<int32_t>(written.size() / 2));
    EXPECT_EQ(GetPreviousVersion(), 0x05000000);

    EXPECT_EQ(FlattenTDToOldTypeString(TDR(), h, false), mgArgErr);
    EXPECT_EQ(FlattenTDToOldTypeString(td, nullptr, false), mgArgErr);
    EXPECT_EQ(DescriptorOf(h), written) << "nothing written after a failure";
    EXPECT_EQ(GetPreviousVersion(), 0x05000000);
    DSDisposeHandle(h);
    SetPreviousVersion(before);
}

}  // namespace ZB_FILE_LOCAL
