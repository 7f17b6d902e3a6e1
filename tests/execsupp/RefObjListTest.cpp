// Refnum objects: the copy of an object's name, the look-up by name and the
// names that flattened refnum tags carry.
#include "execsupp/RefObjList.h"

#include <gtest/gtest.h>

#include <string>

#include "data/flatten/RefnumFlattenHooks.h"
#include "manager/format/BinDataWriter.h"
#include "manager/memory/MemoryManager.h"
#include "manager/memory/OutputBuf.h"
#include "manager/numeric/ByteOrder.h"
#include "manager/text/StringLStr.h"
#include "objmgr/sessions/GenericSessions.h"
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

// A refnum tag flattens as the name of the object it designates, a long
// string; a refnum without an object, or no datum, as the empty one.
TEST_F(RefObjListTest, AFlattenedTagCarriesTheNameOfItsObject) {
    RefnumFlattenHooks const saved = GetRefnumFlattenHooks();
    InstallRefObjListServices();
    LStrHandle name = nullptr;
    LStrHAppendCStr(&name, "dev/tag");
    uint32_t refnum = 0;
    ASSERT_EQ(RefObjFindByName(name, &refnum, TDRUserDefinedTagRefnum(), nullptr), mgNoErr);
    DSDisposeHandle(reinterpret_cast<UHandle>(name));
    uint32_t const none = 0x7FFFF1;
    EXPECT_EQ(RefObjNameLength(&refnum), 7);
    EXPECT_EQ(RefObjNameLength(&none), 0);
    EXPECT_EQ(RefObjNameLength(nullptr), 0);

    uint8_t bytes[32] = {};
    StaticOutputBuf out(bytes, sizeof bytes);
    BinDataWriter writer(&out, kBigEndianizer);
    RefObjWriteName(&refnum, &writer);
    RefObjWriteName(&none, &writer);
    std::string const written(reinterpret_cast<char const*>(bytes), out.GetBytesWritten());
    EXPECT_EQ(written, std::string("\0\0\0\7dev/tag\0\0\0\0", 15));
    // An object registered without a name has the empty one.
    uint32_t unnamed = 0;
    ASSERT_EQ(GMRegisterSesnPrivate(nullptr, 5, nullptr, &unnamed, TDRUserDefinedTagRefnum(), -1, nullptr), mgNoErr);
    ASSERT_NE(unnamed, 0u);
    EXPECT_EQ(RefObjNameLength(&unnamed), 0);
    SetRefnumFlattenHooks(saved);
}

}  // namespace
