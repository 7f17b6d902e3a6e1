// The data layer's built-in descriptors: kept once built, the table's own
// while it answers, and built anew once the shutdown released them.
#include "data/core/DataBuiltInTDs.h"

#include <gtest/gtest.h>

#include "data/support/DataServicesScope.h"
#include "data/support/DataTestSupport.h"
#include "typedesc/core/descriptor/TDServices.h"

namespace ZB_FILE_LOCAL {

using namespace flat;

// A table that answers the attribute-list entry with an Int32.
TDR Int32ForTheAttributeList(int32_t entry) {
    return entry == kBuiltInAttributeList ? TD(I32()) : TDR();
}

TEST(DataBuiltInTDsTest, AReleasedEntryIsBuiltAnewFromWhatAnswersThen) {
    DataServicesScope const services;
    GetTDServices().builtInTD = nullptr;
    ReleaseDataBuiltInTDs();
    TDR const& kept = DataBuiltInTD(kBuiltInAttributeList);
    EXPECT_EQ(kept.GetTypeCode(), 0x40) << "built from its flat form";
    EXPECT_EQ(&DataBuiltInTD(kBuiltInAttributeList), &kept) << "kept";
    GetTDServices().builtInTD = Int32ForTheAttributeList;
    EXPECT_EQ(DataBuiltInTD(kBuiltInAttributeList).GetTypeCode(), 0x40) << "the kept one until released";
    ReleaseDataBuiltInTDs();
    EXPECT_EQ(DataBuiltInTD(kBuiltInAttributeList), TD(I32())) << "the table's own";
    EXPECT_EQ(DataBuiltInTD(static_cast<DataBuiltInEntry>(1)), TDR()) << "an entry not listed";
    // None of this test's is left for the next.
    ReleaseDataBuiltInTDs();
}

}  // namespace ZB_FILE_LOCAL
