// Descriptors copied without typedefs or names, and the type-string writer
// that strips on request.
#include "data/mutation/TDStrip.h"

#include <gtest/gtest.h>

#include "data/mutation/TypeStrings.h"
#include "data/support/DataServicesScope.h"
#include "data/support/DataTestSupport.h"
#include "data/support/XmlTestSupport.h"
#include "typedesc/refnum/TDZBObjRefnum.h"

namespace ZB_FILE_LOCAL {

using namespace flat;

class TDStripTest : public ::testing::Test {
protected:
    DataServicesScope m_scope;
};

TEST_F(TDStripTest, TypedefsRemovedEverywhere) {
    Bytes const number = Typedef(I32(), 0, "n.ctl");
    struct Case {
        char const* what;
        Bytes in;
        bool stripNames;
        Bytes out;
        bool removed;
    } const cases[] = {
        {"typedef at the top", number, false, I32(), true},
        {"named elements keep their names", Cluster({Named(I32(), "a"), Typedef(String(), 0, "s.ctl")}), false,
         Cluster({Named(I32(), "a"), String()}), true},
        {"names go on request", Named(Cluster({Named(I32(), "a"), number}), "c"), true, Cluster({I32(), I32()}),
         true},
        {"array element", Array({-1}, number), false, Array({-1}, I32()), true},
        {"function element", Function({number, Named(String(), "x")}), true, Function({I32(), String()}), true},
        {"data-log refnum's type", Refnum(1, Cluster({number})), false, Refnum(1, Cluster({I32()})), true},
        {"nothing to remove", Named(Cluster({Named(I32(), "a")}), "c"), false, Named(Cluster({Named(I32(), "a")}), "c"),
         false},
    };
    for (Case const& c : cases) {
        TDR out;
        EXPECT_EQ(StripTDAttributes(TD(c.in), &out, c.stripNames, false), c.removed) << c.what;
        EXPECT_EQ(FlatOf(out), c.out) << c.what;
    }
    EXPECT_FALSE(StripTDAttributes(TDR(), nullptr, true, true));
}

TEST_F(TDStripTest, NamesCopiedAwayAndEnumerationsOnRequest) {
    Bytes const e = Enum(0x15, {"on", "off"});
    Bytes const in = Named(Cluster({Named(I32(), "a"), Named(e, "e"), Array({-1}, Named(String(), "s"))}), "c");
    struct Case {
        bool keepEnums;
        Bytes out;
    } const cases[] = {
        {true, Cluster({I32(), e, Array({-1}, String())})},
        {false, Cluster({I32(), Num(0x05), Array({-1}, String())})},
    };
    for (Case const& c : cases) {
        TDR out;
        ASSERT_EQ(StripNamesCopy(TD(in), &out, c.keepEnums), mgNoErr);
        EXPECT_EQ(FlatOf(out), c.out) << "keepEnums " << c.keepEnums;
    }
    TDR out;
    EXPECT_EQ(StripNamesCopy(TD(in), nullptr, true), mgArgErr);
    EXPECT_EQ(StripNamesCopy(TDR(), &out, true), bogusError);
}

TEST_F(TDStripTest, StrictVIReferencesCarryTheirTypeThrough) {
    constexpr uint16_t kVIClass = 2;
    TDR const fn = TD(Function({Named(Typedef(I32(), 0, "n.ctl"), "x")}));
    TDR const ref(TDRZBObjRefnum(kVIClass, fn, nullptr));
    ASSERT_TRUE(ref.IsZBObjStrictVIRef());
    auto contained = [](TDR const& td) { return FlatOf(TDRContainerRefnum(td.GetTDImpPtr(), 1).GetContainedTD()); };

    TDR out;
    EXPECT_TRUE(StripTDAttributes(ref, &out, false, false));
    EXPECT_EQ(contained(out), Function({Named(I32(), "x")}));
    EXPECT_TRUE(StripTDAttributes(ref, &out, true, false));
    EXPECT_EQ(contained(out), Function({I32()}));
    StripTDAttributes(ref, &out, false, true);
    EXPECT_TRUE(out.IsZBObjVIRef());
    EXPECT_FALSE(out.IsZBObjStrictVIRef()) << "the strict type replaced by the table's first entry";

    ASSERT_EQ(StripNamesCopy(ref, &out, true), mgNoErr);
    EXPECT_EQ(contained(out), Function({Typedef(I32(), 0, "n.ctl")}));
}

TEST_F(TDStripTest, TheTypeStringWriterStripsOnRequest) {
    Bytes const typed = Cluster({Typedef(Bool(), 0, "b.ctl"), String()});
    UHandle h = DSNewHClr(0);
    ASSERT_EQ(FlattenTDToOldTypeString(TD(typed), h, true), mgNoErr);
    EXPECT_EQ(Bytes(*h + 4, *h + DSGetHandleSize(h)), Cluster({Bool(), String()}));
    ASSERT_EQ(FlattenTDToOldTypeString(TD(typed), h, false), mgNoErr);
    EXPECT_EQ(Bytes(*h + 4, *h + DSGetHandleSize(h)), typed) << "the typedef kept without strip";
    DSDisposeHandle(h);
}

}  // namespace ZB_FILE_LOCAL
