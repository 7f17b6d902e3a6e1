// Names of refnum objects: no object is kept yet, so every copy frees the
// destination string.
#include "execsupp/RefObjList.h"

#include <gtest/gtest.h>

#include "manager/memory/MemoryManager.h"
#include "support/MemoryTestSupport.h"
#include "typedesc/core/TDServices.h"

namespace {

class RefObjListTest : public MemoryTest {};

TEST_F(RefObjListTest, WithoutAnObjectTheDestinationIsFreedAndCleared) {
    MagicCookie_t const refnum = 0x100001;
    LStrHandle name = reinterpret_cast<LStrHandle>(DSNewHClr(8));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(CopyRsrcObjNameToStr(&refnum, &name, -1), mgNoErr);
    EXPECT_EQ(name, nullptr);
    EXPECT_EQ(CopyRsrcObjNameToStr(&refnum, &name, 4), mgNoErr);
    EXPECT_EQ(CopyRsrcObjNameToStr(nullptr, &name, -1), mgArgErr);
    EXPECT_EQ(CopyRsrcObjNameToStr(&refnum, nullptr, -1), mgArgErr);
    TDServices const saved = GetTDServices();
    InstallRefObjListServices();
    EXPECT_EQ(GetTDServices().copyRefObjName, &CopyRsrcObjNameToStr);
    GetTDServices() = saved;
}

}  // namespace
