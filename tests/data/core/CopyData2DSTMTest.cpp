// A copy by data-space map entry takes the context of the VI running on the
// calling thread, as the execution system tells it.
#include <gtest/gtest.h>

#include <atomic>

#include "data/core/CopyData.h"
#include "data/support/DataServicesScope.h"
#include "typedesc/numeric/TDIntegerHandles.h"

namespace ZB_FILE_LOCAL {

std::atomic<int32_t> gAsked{0};
ZBContext* CountingContext() {
    gAsked.fetch_add(1);
    return nullptr;
}

TEST(CopyData2DSTMTest, TheCopyAsksForTheRunningVIsContext) {
    DataServicesScope services;
    DSTM map;
    ASSERT_EQ(map.AppendEntry(DSTMEntry(TDRInt32(), 0)), mgNoErr);
    int32_t const src = 42;
    int32_t dst = 0;
    gAsked.store(0);
    EXPECT_EQ(CopyData2DSTM(&map, 0, &src, &dst, 0), mgNoErr);
    EXPECT_EQ(dst, 42);
    SetCurrentVIContextProc(CountingContext);
    dst = 0;
    EXPECT_EQ(CopyData2DSTM(&map, 0, &src, &dst, 0), mgNoErr);
    EXPECT_EQ(dst, 42);
    EXPECT_EQ(gAsked.load(), 1);
    SetCurrentVIContextProc(nullptr);
}

}  // namespace ZB_FILE_LOCAL
