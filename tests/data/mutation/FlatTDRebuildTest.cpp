// A flat descriptor of an older version rebuilt in its handle in the current form.
#include "data/mutation/FlatTDRebuild.h"

#include <gtest/gtest.h>

#include "data/mutation/TypeMutation.h"
#include "data/support/DataServicesScope.h"
#include "data/support/DataTestSupport.h"

namespace ZB_FILE_LOCAL {

using namespace flat;

// Rebuilds an old flat descriptor inside its handle after the mutation services are installed,
// then checks that malformed input is refused. The two old element codes come back as the current
// Bool and String in the same order.
TEST(FlatTDRebuildTest, OlderFormsComeBackCurrent) {
    DataServicesScope const scope;
    InstallTypeMutationServices();
    Bytes const old = Cluster({Desc(0x20), Desc(0x30)});
    UHandle h = nullptr;
    ASSERT_EQ(DSNewHandleFromPtr(old.data(), &h, static_cast<uint32_t>(old.size())), mgNoErr);
    EXPECT_EQ(RebuildFlatTDInHandle(&h, 1, 0x04502000, 0), mgNoErr);
    // The size is read again from the handle, as the rebuilt form may differ in length.
    EXPECT_EQ(Bytes(*h, *h + DSGetHandleSize(h)), Cluster({Bool(), String()}));
    EXPECT_EQ(GetPreviousVersion(), kTypeMutationCurrentVersion);
    Bytes const junk = {0, 40, 0, 0x50};
    DSDisposeHandle(h);
    ASSERT_EQ(DSNewHandleFromPtr(junk.data(), &h, static_cast<uint32_t>(junk.size())), mgNoErr);
    EXPECT_EQ(RebuildFlatTDInHandle(&h, 0, 0x04502000, 0), mCorruptErr);
    // After a failure the handle keeps its original bytes and is still the caller's to dispose.
    EXPECT_EQ(Bytes(*h, *h + DSGetHandleSize(h)), junk);
    DSDisposeHandle(h);
    EXPECT_EQ(RebuildFlatTDInHandle(nullptr, 0, 0, 0), mCorruptErr);
}

}  // namespace ZB_FILE_LOCAL
