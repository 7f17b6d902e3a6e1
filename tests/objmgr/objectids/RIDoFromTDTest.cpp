// The object ids of refnum types and of user-defined tags, and the reports
// for types that name none.
#include "objmgr/objectids/RIDoFromTD.h"

#include <gtest/gtest.h>

#include <cstring>

#include "support/CapturedReports.h"
#include "support/ProcessZone.h"
#include "typedesc/TypeDescFamilies.h"
#include "typedesc/refnum/TDRefnumHandles.h"
#include "typedesc/refnum/TDUserDefinedRIDo.h"
#include "typedesc/string/TDStringHandles.h"
#include "typedesc/support/FlatTestSupport.h"

namespace ZB_FILE_LOCAL {

using namespace flat;

class RIDoFromTDTest : public testing::Test {
protected:
    void SetUp() override {
        // The zone comes before the registration of the type families, and a failure here ends the
        // set-up at once.
        ASSERT_EQ(EnsureProcessZone(), mgNoErr);
        RegisterTypeDescFamilies();
    }
    // A new member for each test, so a count of zero covers that test alone.
    CapturedReports m_reports;
};

TEST_F(RIDoFromTDTest, RefnumTypesGiveTheirIdentity) {
    TDR const queue = FromFlat(Refnum(18, I32()));
    // A block that can't be read gives an empty type, and the checks below would then say nothing
    // about the identity.
    ASSERT_FALSE(queue.IsEmpty());
    TDROMId id;
    RIDoFromTDR(&id, queue);
    EXPECT_EQ(id.GetRIDoKind(), 18);
    // The same implementation pointer, not merely an equal identity: the id shares the object the
    // refnum type holds.
    EXPECT_EQ(id.GetTDOMIdImpPtr(), TDRRefnum(queue.GetTDImpPtr(), 1).GetRIDo().GetTDOMIdImpPtr());
    EXPECT_EQ(m_reports.count(), 0u);
}

TEST_F(RIDoFromTDTest, UserDefinedTagsGiveTheirClassAsAKind) {
    unsigned char const className[] = {5, 'M', 'y', 'T', 'a', 'g'};
    TDROMId id;
    RIDoFromTDR(&id, TDRUserDefinedTag(className));
    ASSERT_TRUE(id.HasRIDo());
    // The kind is set by the tag, not taken from a flat block; the tag's class name becomes the
    // kind name.
    EXPECT_EQ(id.GetRIDoKind(), 2000);
    TDUserDefinedRIDoLevel<false> const ud(id.GetTDOMIdImpPtr());
    EXPECT_STREQ(ud.GetUserDefinedKind(), "MyTag");
    EXPECT_FALSE(ud.HasIOClass());
    // The cast gives the null pointer a type. The id still holds the identity from above, so
    // IsNull shows that it was cleared.
    RIDoFromTDR(&id, TDRUserDefinedTag(static_cast<ConstPStr>(nullptr)));
    EXPECT_TRUE(id.IsNull()) << "a tag without class";
    EXPECT_EQ(m_reports.count(), 0u);
}

TEST_F(RIDoFromTDTest, OtherTypesAreReported) {
    TDROMId id;
    RIDoFromTDR(&id, FromFlat(I32()));
    EXPECT_TRUE(id.IsNull());
    // The two functions report different texts, because a user-defined tag is accepted from a TDR.
    EXPECT_EQ(m_reports.last().text, "Trying to get an RIDo, but TDR isn't a refnum or user defined tag.");
    EXPECT_EQ(m_reports.last().level, kDWarnInternal);
    TDWOMId wid;
    RIDoFromTDW(&wid, TDW(FromFlat(I32())));
    EXPECT_TRUE(wid.IsNull());
    EXPECT_EQ(m_reports.last().text, "Trying to get an RIDo, but TDW isn't a refnum.");
}

TEST_F(RIDoFromTDTest, TheWritableIdentityChangesTheType) {
    TDR const original = FromFlat(Refnum(20, Bytes{3, 'a', 'b', 'c', 0, 0}));
    ASSERT_FALSE(original.IsEmpty());
    TDW refnum(original);
    TDWOMId id;
    RIDoFromTDW(&id, refnum);
    ASSERT_EQ(id.GetRIDoKind(), 20);
    // The true argument gives the writable view, which is what allows SetUserDefinedKind.
    TDUserDefinedRIDoLevel<true> const ud(id.GetTDOMIdImpPtr());
    ASSERT_EQ(ud.SetUserDefinedKind("xyz"), mgNoErr);
    TDROMId after;
    // Read from the type again, not from id, so the new name must have reached the refnum type
    // itself.
    RIDoFromTDR(&after, TDR(refnum));
    EXPECT_STREQ(TDUserDefinedRIDoLevel<false>(after.GetTDOMIdImpPtr()).GetUserDefinedKind(), "xyz");
}

}  // namespace ZB_FILE_LOCAL
