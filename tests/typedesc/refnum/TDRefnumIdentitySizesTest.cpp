// The identities of automation, event-registration and .NET refnums as the
// sizing table and the name locator see them: each written identity sizes at
// its written size and the name of a named refnum follows it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "objmgr/objectids/ObjectIds.h"
#include "typedesc/core/flat/FlatTD.h"
#include "typedesc/refnum/TDEventRefnumKinds.h"
#include "typedesc/refnum/TDForeignObjectRefnums.h"
#include "typedesc/support/ForeignObjectTestSupport.h"

namespace ZB_FILE_LOCAL {

using namespace flat;

// Compares three views of a flattened refnum: the size it was written with, the size the sizing
// table computes for its identity, and the place where the name locator looks for a name. The
// identity starts four bytes into the descriptor and, without a name, reaches to its end, so the
// written size is the total less four. Descriptors are flattened first, then measured, then given
// a name and read back. Damaged lengths must give a negative result.
constexpr uint32_t kIdentityAt = 4;
constexpr char kCoreAssembly[] = "mscorlib, Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089";

_TDGUID Guid(int32_t d1) {
    _TDGUID g;
    g.data1 = d1;
    return g;
}

// Events are collected in a writable identity, which then becomes a read-only one for the refnum.
// An empty list gives a registration without events. The check is EXPECT_EQ because ASSERT_EQ
// cannot be used in a function that returns a value.
TDR Registration(std::vector<std::pair<uint32_t, TDR>> const& events) {
    TDWEventRegRIDo id;
    for (auto const& [code, type] : events)
        EXPECT_EQ(id.AddEvent(TDREventRegRIDoInfoConst(1, code, type)), mgNoErr);
    return TDREventRegRefnum(TDRRefnum(TDREventRegRIDo(id)).GetTDImpPtr(), 1);
}

using TDRefnumIdentitySizesTest = ForeignObjectTest;

TEST_F(TDRefnumIdentitySizesTest, WrittenIdentitiesSizeAsWrittenAndNamesFollowThem) {
    struct Case {
        char const* what;
        TDR td;
    };
    // Even and odd count the length byte too: System.Object has 13 characters and takes 14 bytes,
    // System.Int32 has 12 and takes 13. The pair covers both alignments of what follows.
    Case const cases[] = {
        {"automation without GUIDs", TDRAutoRefnum()},
        {"automation with three GUIDs and both words", TDRAutoRefnum(1, Guid(1), Guid(2), Guid(3), 5, 6, nullptr)},
        {"automation with two GUIDs and one word", TDRAutoRefnum(1, Guid(1), _TDGUID(), Guid(3), 5, -1, nullptr)},
        {".NET without a type", TDRDotNetRefnum()},
        {".NET with an even type name", TDRDotNetRefnum(kCoreAssembly, "System.Object")},
        {".NET with an odd type name", TDRDotNetRefnum(kCoreAssembly, "System.Int32")},
        {"event registration without events", Registration({})},
        {"event registration of two events",
         Registration({{1, FromFlat(Named(I32(), "n"))}, {2, FromFlat(Named(I32(), "odd"))}})},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.td.IsEmpty());
        Bytes flat = FlatOf(c.td);
        ASSERT_GT(flat.size(), kIdentityAt);
        uint32_t const written = static_cast<uint32_t>(flat.size()) - kIdentityAt;
        uint8_t const* const id = flat.data() + kIdentityAt;
        EXPECT_EQ(RIDoFlatSize(id, 0, id + written), static_cast<int32_t>(written));
        EXPECT_LT(RIDoFlatSize(id, 0, id + written - 1), 0) << "one byte short";
        // Nothing follows the identity in an unnamed descriptor, so its parts end at the full
        // size.
        EXPECT_EQ(FlatTDPartsEnd(TDIter(flat.data(), static_cast<uint32_t>(flat.size())), 0),
                  static_cast<int32_t>(flat.size()));

        Bytes named = Named(flat, "ref");
        uint8_t* const name = FlatTDNamePtr(TDIter(named.data(), static_cast<uint32_t>(named.size())), 0);
        // The name must begin exactly where the unnamed form ended. It is a length byte followed
        // by the characters, here 3 and then ref.
        ASSERT_EQ(name, named.data() + flat.size());
        EXPECT_EQ(std::string(name + 1, name + 1 + name[0]), "ref");
        TDR const back = FromFlat(named);
        ASSERT_FALSE(back.IsEmpty());
        ASSERT_NE(back.GetName(), nullptr);
        EXPECT_EQ(std::string(back.GetName() + 1, back.GetName() + 1 + back.GetName()[0]), "ref");
        EXPECT_EQ(FlatOf(back), named) << "read and written back alike";
    }
}

TEST_F(TDRefnumIdentitySizesTest, IdentitiesThatDoNotFitGiveNoNamePosition) {
    Bytes flat = FlatOf(TDRDotNetRefnum(kCoreAssembly, "System.Object"));
    // Makes sure that index 8, overwritten below, exists.
    ASSERT_GT(flat.size(), 8u);
    // A .NET type name whose length runs past the descriptor.
    Bytes bad = flat;
    // 0xF0 claims 240 bytes for the name.
    bad[8] = 0xF0;
    EXPECT_LT(FlatTDPartsEnd(TDIter(bad.data(), static_cast<uint32_t>(bad.size())), 0), 0);
    // An event registration whose body size runs past the descriptor.
    Bytes reg = FlatOf(Registration({{1, FromFlat(I32())}}));
    // The body size is set to that of the whole descriptor. Counted from a point inside the
    // identity, it must reach past the end.
    PutU16(reg, kIdentityAt + 2, static_cast<uint32_t>(reg.size()));
    EXPECT_LT(FlatTDPartsEnd(TDIter(reg.data(), static_cast<uint32_t>(reg.size())), 0), 0);
}

}  // namespace ZB_FILE_LOCAL
