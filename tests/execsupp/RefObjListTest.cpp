// Refnum objects: the copy of an object's name (no object keeps one yet, so
// every copy frees the destination string) and the look-up by name.
#include "execsupp/RefObjList.h"

#include <gtest/gtest.h>

#include <string>

#include "manager/memory/MemoryManager.h"
#include "manager/text/StringLStr.h"
#include "support/MemoryTestSupport.h"
#include "typedesc/core/TDServices.h"
#include "typedesc/refnum/TDUserDefinedRefnumKinds.h"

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

TEST_F(RefObjListTest, ANameFindsOneObjectOfItsFamily) {
    TDR const generic = TDRUserDefinedTagRefnum();
    TDR const other = TDRUserDefinedTagFlattenRefnum();
    struct Name {
        LStrHandle h = nullptr;
        explicit Name(char const* text) { LStrHAppendCStr(&h, text); }
        ~Name() { DSDisposeHandle(reinterpret_cast<UHandle>(h)); }
    };
    Name const a("dev/a");
    Name const b("dev/b");
    uint32_t first = 0;
    uint32_t again = 0;
    uint32_t second = 0;
    ASSERT_EQ(RefObjFindByName(a.h, &first, generic, nullptr), mgNoErr);
    ASSERT_EQ(RefObjFindByName(a.h, &again, other, nullptr), mgNoErr);
    ASSERT_EQ(RefObjFindByName(b.h, &second, generic, nullptr), mgNoErr);
    EXPECT_NE(first, 0u);
    EXPECT_EQ(again, first) << "one list for every user-defined kind";
    EXPECT_NE(second, first);
    // No name: refnum 0; a type of another family: 1, the slot unchanged.
    uint32_t slot = 7;
    EXPECT_EQ(RefObjFindByName(nullptr, &slot, generic, nullptr), mgNoErr);
    EXPECT_EQ(slot, 0u);
    slot = 7;
    EXPECT_EQ(RefObjFindByName(a.h, &slot, TDR(), nullptr), mgArgErr);
    EXPECT_EQ(slot, 7u);
}

}  // namespace
