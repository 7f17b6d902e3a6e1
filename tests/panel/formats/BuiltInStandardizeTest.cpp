// The engine's own descriptors pass the standard-order walk both ways
// unchanged: the whole built-in type table, as the start-up builds it.
#include <gtest/gtest.h>

#include "panel/formats/TDStandardizeWalk.h"
#include "support/ProcessZone.h"
#include "typedesc/TypeDescFamilies.h"
#include "typedesc/builtin/TDTable.h"
#include "typedesc/support/EngineTDServices.h"
#include "typedesc/support/FlatTestSupport.h"

namespace ZB_FILE_LOCAL {

TEST(BuiltInStandardizeTest, EveryBuiltInDescriptorPassesBothWaysUnchanged) {
    ASSERT_EQ(EnsureProcessZone(), mgNoErr);
    RegisterTypeDescFamilies();
    EngineTDServices services;
    ASSERT_EQ(InitTDTable(), mgNoErr);
    int32_t walked = 0;
    for (int32_t entry = 0; entry < kTDTableSize; ++entry) {
        TDR const& td = GetBuiltInTD(entry);
        if (td.IsEmpty())
            continue;
        Bytes const bytes = FlatOf(td);
        if (bytes.empty())
            continue;
        for (int32_t direction : {kTDToStandard, kTDToNative}) {
            Bytes copy = bytes;
            EXPECT_EQ(TDStandardize(copy.data(), static_cast<uint32_t>(copy.size()), direction), mgNoErr)
                << "entry " << entry << " direction " << direction;
            EXPECT_EQ(copy, bytes) << entry;
        }
        ++walked;
    }
    EXPECT_GT(walked, 700);
    DisposeTDTable();
}

}  // namespace ZB_FILE_LOCAL
