// Object-reference identities: both flat forms with strict types and class
// names, the refusal of class-name blocks that do not fit, the saved form
// with its renumbering, and the comparison rules for one class and for two.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "manager/memory/InputBuf.h"
#include "manager/memory/OutputBuf.h"
#include "support/CapturedReports.h"
#include "typedesc/core/descriptor/TDDataReader.h"
#include "typedesc/core/descriptor/TDDataWriter.h"
#include "typedesc/refnum/TDZBObjRIDo.h"
#include "typedesc/support/AttributeTestSupport.h"
#include "typedesc/support/FlatTestSupport.h"
#include "typedesc/support/RIDoTestSupport.h"
#include "typedesc/support/ObjectClassTestSupport.h"

namespace ZB_FILE_LOCAL {

using namespace flat;

// A version at which the older flat form applies: the strict type follows the class id directly,
// with no flags word between them.
constexpr uint32_t kFormVersion = 0x08002126;
// The four characters as one big-endian number: 0x5A 0x42 0x58 0x43 is "ZBXC". Reversed it is
// 0x4358425A, "CXBZ", which the tests of older versions use.
constexpr uint32_t kZBXC = 0x5A425843;
constexpr uint32_t kXNDI = 0x584E4449;

// Null for a null identity or one of another class. The pointer is borrowed, so the identity has
// to outlive it, and callers assert the identity before they follow the result.
TDZBObjRIDoImp const* ZBObj(TDOMIdImpPtr const& id) {
    return dynamic_cast<TDZBObjRIDoImp const*>(id.get());
}

// The bare characters, with neither length byte nor terminator; callers put the length in front
// where the form needs one.
Bytes Text(std::string const& s) {
    return Bytes(s.begin(), s.end());
}

// A strict type that is a connector pane of the elements.
TDR Pane(std::vector<Bytes> const& elts) {
    return FromFlat(Function(elts));
}

// The saved parts of the identity written at the version.
Bytes SavedParts(TDROMId const& id, uint32_t version, MgErr* err = nullptr) {
    // Returns the bytes even when writing fails; the error goes to err if the caller passed one.
    HandleOutputBuf buf(0);
    TDDataWriter writer(&buf, version, kBigEndianizer);
    MgErr const e = id.GetTDOMIdImpPtr()->FlattenRIDoPartsForSaving(&writer);
    if (err)
        *err = e;
    return HandleBytes(buf);
}

// The identity of saved parts (kind first) read at the version.
TDOMIdImpPtr FromSaved(Bytes const& parts, uint32_t version) {
    // The reader works straight on the bytes of parts. The result is null when they do not make up
    // an identity, for example when they are cut short.
    MemInputBuf in(parts.data(), static_cast<uint32_t>(parts.size()));
    TDDataReader reader(&in, version, kBigEndianizer);
    return NewRIDoFromReader(&reader);
}

// Saved parts without strict type: kind, flag 0, the class id, then the rest.
Bytes SavedBody(uint16_t classId, Bytes const& rest = {0x00, 0x00}) {
    // Identity kind 8, strict-type flag 0 and the class id. The default rest is a zero flag word,
    // meaning no class name: class 122 gives 00 08 00 00 00 7A 00 00.
    return Cat({{0x00, 0x08, 0x00, 0x00}, U16(classId), rest});
}

using TDZBObjRIDoTest = ObjectClassTest;

TEST_F(TDZBObjRIDoTest, FlatFormsOfBothVersionsReadBackEqual) {
    // Two names of different total length. With "a" and "bc" the block takes 4 bytes for the
    // count, 5 for the type code with its length, then 2 and 3 for the segments, 14 in all. With
    // "a" and "b" it takes 13, and a zero byte makes it even.
    CPStrList abc;
    SetSegments(&abc, {"a", "bc"});
    CPStrList ab;
    SetSegments(&ab, {"a", "b"});
    TDR const int32 = FromFlat(I32());
    // In the newer form the word after the class id holds flags: 1 for a strict type, 2 for a
    // class name, 3 for both, with the type first. The count in the name block includes the type
    // code, so two segments give 3 and a type code alone gives 1. In the older form a VI without a
    // strict type still needs a descriptor in that place, the 4-byte void one.
    struct Case {
        char const* what;
        TDRZBObjRIDo id;
        uint32_t version;
        Bytes flat;
    } const cases[] = {
        {"application", TDRZBObjRIDo(1, TDR()), 0, {0x00, 0x08, 0x00, 0x01, 0x00, 0x00}},
        {"application, older form", TDRZBObjRIDo(1, TDR()), kFormVersion, {0x00, 0x08, 0x00, 0x01, 0x00, 0x00}},
        {"VI without strict type, older form: the void descriptor", TDRZBObjRIDo(2, TDR()), kFormVersion,
         {0x00, 0x08, 0x00, 0x02, 0x00, 0x04, 0x00, 0x00}},
        {"a and bc of ZBXC: the 14-byte block, no zero byte", TDRZBObjRIDo(2, TDR(), kZBXC, abc), 0,
         Cat({{0x00, 0x08, 0x00, 0x02, 0x00, 0x02, 0x00, 0x00, 0x00, 0x03, 0x04}, Text("ZBXC"),
              {0x01, 'a', 0x02, 'b', 'c'}})},
        {"a and b: 13 bytes and the zero byte", TDRZBObjRIDo(2, TDR(), kXNDI, ab), 0,
         Cat({{0x00, 0x08, 0x00, 0x02, 0x00, 0x02, 0x00, 0x00, 0x00, 0x03, 0x04}, Text("XNDI"),
              {0x01, 'a', 0x01, 'b', 0x00}})},
        {"a type code alone is kept", TDRZBObjRIDo(2, TDR(), kZBXC, CPStrList()), 0,
         Cat({{0x00, 0x08, 0x00, 0x02, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x04}, Text("ZBXC"), {0x00}})},
        {"strict type at byte 6", TDRZBObjRIDo(2, int32), 0, Cat({{0x00, 0x08, 0x00, 0x02, 0x00, 0x01}, I32()})},
        {"strict type and class name", TDRZBObjRIDo(kControlClass, int32, kZBXC, ab), 0,
         Cat({{0x00, 0x08, 0x01, 0xF4, 0x00, 0x03}, I32(), {0x00, 0x00, 0x00, 0x03, 0x04}, Text("ZBXC"),
              {0x01, 'a', 0x01, 'b', 0x00}})},
        {"strict type, older form", TDRZBObjRIDo(2, int32), kFormVersion, Cat({{0x00, 0x08, 0x00, 0x02}, I32()})},
        {"second range", TDRZBObjRIDo(16469, TDR()), 0, {0x00, 0x08, 0x40, 0x55, 0x00, 0x00}},
    };
    for (Case const& c : cases) {
        ASSERT_TRUE(c.id.HasRIDo()) << c.what;
        EXPECT_EQ(FlatOfRIDo(c.id, c.version), c.flat) << c.what;
        // The size is computed apart from the writing, so it has to agree with the bytes really
        // written, padding included.
        EXPECT_EQ(c.id.GetFlatTDSize(c.version), static_cast<int32_t>(c.flat.size())) << c.what;
        TDOMIdImpPtr const back = FromFlatRIDo(c.flat, c.version);
        ASSERT_TRUE(back) << c.what;
        // Reading gives an identity equal by content; checking that in must then lead to the very
        // object the handle holds.
        EXPECT_TRUE(back->IsSameAs(*c.id.GetTDOMIdImpPtr())) << c.what;
        EXPECT_EQ(back->CheckIn(), c.id.GetTDOMIdImpPtr()) << c.what;
    }
}

TEST_F(TDZBObjRIDoTest, OlderFlatFormsReverseTheTypeCode) {
    // The count of 2 covers the type code and one segment. The block is 4 + 5 + 2 = 11 bytes long,
    // so a zero byte follows.
    Bytes const reversed = Cat({{0x00, 0x08, 0x00, 0x02, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x04}, Text("CXBZ"),
                                {0x01, 'a', 0x00}});
    Bytes const other = Cat({{0x00, 0x08, 0x00, 0x02, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x04}, Text("ABCD"),
                             {0x01, 'a', 0x00}});
    // The versions lie on both sides of the change: 0x08006116 still reverses the code, 0x08006117
    // no longer does. Version 0 reads as the current form and leaves the code as it is. The flat
    // member is a reference, so the byte strings above have to outlive the table.
    struct Case {
        Bytes const& flat;
        uint32_t version;
        uint32_t code;
    } const cases[] = {
        {reversed, 0x08006116, kZBXC},
        {other, 0x08006116, 0x44434241},  // any code, not only the two
        {reversed, 0x08006117, 0x4358425A},
        {reversed, 0, 0x4358425A},
    };
    for (Case const& c : cases) {
        TDOMIdImpPtr const id = FromFlatRIDo(c.flat, c.version);
        ASSERT_TRUE(id) << std::hex << c.version;
        EXPECT_EQ(ZBObj(id)->GetClassTypeCode(), c.code) << std::hex << c.version;
        // The type code is counted in the flat block but is not a segment, so a flat count of 2
        // leaves one.
        EXPECT_EQ(ZBObj(id)->GetClassName().Count(), 1);
    }
}

TEST_F(TDZBObjRIDoTest, AClassNameBlockThatDoesNotFitIsRefused) {
    // Kind 8, class 2 and flag 2, so what follows has to be a class-name block.
    Bytes const head = {0x00, 0x08, 0x00, 0x02, 0x00, 0x02};
    Bytes const code = Cat({{0x04}, Text("ZBXC")});
    // Each block breaks one bound. A count of 3 stands for the type code and two segments, but
    // only one segment follows; a segment length of 5 has two bytes behind it; a strict type
    // claims 0x40, or 64, bytes that are not there. A count of 0 is refused as well, because the
    // type code itself takes up one.
    struct Case {
        char const* what;
        Bytes flat;
    } const cases[] = {
        {"count past the identity", Cat({head, {0x00, 0x00, 0x00, 0x03}, code, {0x01, 'a'}})},
        {"huge count", Cat({head, {0x7F, 0xFF, 0xFF, 0xFF}, code})},
        {"segment length past the identity", Cat({head, {0x00, 0x00, 0x00, 0x02}, code, {0x05, 'a', 'b'}})},
        {"type code cut short", Cat({head, {0x00, 0x00, 0x00, 0x01, 0x04, 'Z', 'B'}})},
        {"no count", Cat({head, {0x00, 0x00}})},
        {"count 0: no type code", Cat({head, {0x00, 0x00, 0x00, 0x00}, code})},
        {"strict type reaching past the identity", Cat({{0x00, 0x08, 0x00, 0x02, 0x00, 0x03, 0x00, 0x40}, I32()})},
        {"no flags word", {0x00, 0x08, 0x00, 0x02}},
    };
    for (Case const& c : cases)
        EXPECT_FALSE(FromFlatRIDo(c.flat)) << c.what;
    // The same block with room for it reads.
    EXPECT_TRUE(FromFlatRIDo(Cat({head, {0x00, 0x00, 0x00, 0x02}, code, {0x01, 'a'}})));
}

TEST_F(TDZBObjRIDoTest, FlatStrictTypesOfTypelessClassesAndVoidAreNotKept) {
    // Each case must still give an identity: a strict type that cannot be kept is dropped without
    // failing the read. That holds for classes that carry no type, such as 1 and 82 (0x52), and
    // for void, also behind a typedef. In the older form the bytes 00 04 00 00 are a void
    // descriptor that only fills the place.
    struct Case {
        char const* what;
        Bytes flat;
        uint32_t version;
        bool typed;
    } const cases[] = {
        {"a VI's strict type", Cat({{0x00, 0x08, 0x00, 0x02, 0x00, 0x01}, I32()}), 0, true},
        {"the application carries none", Cat({{0x00, 0x08, 0x00, 0x01, 0x00, 0x01}, I32()}), 0, false},
        {"void", Cat({{0x00, 0x08, 0x00, 0x02, 0x00, 0x01}, Desc(0x00)}), 0, false},
        {"void behind a typedef", Cat({{0x00, 0x08, 0x00, 0x02, 0x00, 0x01}, Typedef(Desc(0x00), 1, "v.ctl")}), 0,
         false},
        {"void after a small word", Cat({{0x00, 0x08, 0x00, 0x02, 0x00, 0x01, 0x00, 0x01}, Desc(0x00)}), 0, false},
        {"older form: the placeholder", {0x00, 0x08, 0x00, 0x02, 0x00, 0x04, 0x00, 0x00}, kFormVersion, false},
        {"older form: a type", Cat({{0x00, 0x08, 0x00, 0x02}, I32()}), kFormVersion, true},
        {"older form, typeless class: none", Cat({{0x00, 0x08, 0x00, 0x52}, I32()}), kFormVersion, false},
    };
    for (Case const& c : cases) {
        TDOMIdImpPtr const id = FromFlatRIDo(c.flat, c.version);
        ASSERT_TRUE(id) << c.what;
        // Tests the stored type itself, so a void descriptor that was kept would count as typed
        // and fail.
        EXPECT_EQ(ZBObj(id)->ContainedTD() != nullptr, c.typed) << c.what;
    }
}

TEST_F(TDZBObjRIDoTest, SavedClassIdsAreRenumberedByVersion) {
    // Most rows pair a version that renumbers with the next one that does not: 16494 changes at
    // 0x08006009 but not at 0x08006008, 16493 at 0x08006026 but not at 0x08006027, and 16469 at
    // 0x08206013 but not at 0x08206014. An id is mapped once: in the first row 16494 stops at
    // 16492 and does not go on to 101.
    struct Case {
        uint32_t version;
        uint16_t saved;
        uint16_t read;
    } const cases[] = {
        {0x08006009, 16494, 16492}, {0x08006026, 16493, 2},     {0x08006010, 16492, 101},
        {0x08006008, 16494, 16494}, {0x08006027, 16493, 16493}, {0x08006010, 16469, 122},
        {0x08206013, 16469, 122},   {0x08206014, 16469, 16469}, {kFormVersion, 16469, 122},
    };
    for (Case const& c : cases) {
        TDOMIdImpPtr const id = FromSaved(SavedBody(c.saved), c.version);
        ASSERT_TRUE(id) << std::hex << c.version;
        EXPECT_EQ(ZBObj(id)->GetClassId(), c.read) << std::hex << c.version << " " << std::dec << c.saved;
    }
    // Class 122 is written as 16469 for the older writers only.
    TDRZBObjRIDo const c122(122, TDR());
    // The counterpart of the reading rule: an older version gets 16469, which reads back as 122 at
    // that version. Changing one direction alone would break the round trip.
    EXPECT_EQ(SavedParts(c122, 0x08206013), SavedBody(16469));
    EXPECT_EQ(SavedParts(c122, 0x08208002), SavedBody(122));
}

TEST_F(TDZBObjRIDoTest, SavedTypeCodesAreReversedOnlyForTheTwoCodes) {
    // Unlike the older flat form, which reverses any code, the saved form turns only "CXBZ" and
    // "IDNX" around. "DCBA" stays as stored, and so does "ZBXC", which already has the right order
    // at the same version.
    struct Case {
        char const* code;
        uint32_t version;
        uint32_t read;
    } const cases[] = {
        {"CXBZ", 0x08006116, kZBXC}, {"IDNX", 0x08006116, kXNDI}, {"DCBA", 0x08006116, 0x44434241},
        {"CXBZ", 0x08006117, 0x4358425A}, {"ZBXC", 0x08006116, kZBXC},
    };
    for (Case const& c : cases) {
        // The saved name block differs from the flat one: a flag word of 1, the four code
        // characters without a length byte, then a count that covers the segments alone, here 1.
        Bytes const body = SavedBody(kControlClass, Cat({{0x00, 0x01}, Text(c.code), {0x00, 0x00, 0x00, 0x01, 0x01, 'a'}}));
        TDOMIdImpPtr const id = FromSaved(body, c.version);
        ASSERT_TRUE(id) << c.code;
        EXPECT_EQ(ZBObj(id)->GetClassTypeCode(), c.read) << c.code;
        EXPECT_EQ(ZBObj(id)->GetClassName().Count(), 1) << c.code;
    }
}

TEST_F(TDZBObjRIDoTest, SavedFormsRoundTripAndReportTheirErrors) {
    CPStrList name;
    SetSegments(&name, {"lib.zblib", "Thing.zbclass"});
    TDR const int32 = FromFlat(I32());
    // Covers the parts in different mixtures: neither type nor name, a connector pane, a type with
    // a name, class 122 with a name, and a type code without segments.
    std::vector<TDR> const refnums = {
        TDRZBObjRefnum(1), TDRZBObjRefnum(2, Pane({I32()}), nullptr),
        TDRZBObjRefnum(kControlClass, int32, kZBXC, name, nullptr), TDRZBObjRefnum(122, TDR(), kXNDI, name, nullptr),
        TDRZBObjRefnum(2, TDR(), kZBXC, CPStrList(), nullptr)};
    CapturedReports reports;
    std::vector<TDR> back;
    // The bytes are written and read back through the type list, so the identities pass through
    // their saved form inside whole refnum descriptors.
    ASSERT_EQ(TypesOf(SavedOf(refnums), &back), mgNoErr);
    ASSERT_EQ(back.size(), refnums.size());
    for (size_t i = 0; i < back.size(); ++i)
        EXPECT_EQ(back[i], refnums[i]) << i;
    EXPECT_EQ(reports.count(), 0u) << "sizes as written";

    // The parts of the named one, and the bytes sizing claims.
    TDRZBObjRIDo const named(kControlClass, TDR(), kZBXC, name);
    // The bytes add up to 40: 6 for kind, flag and class id, 2 for the name flag, 4 for the type
    // code, 4 for the count, then 1 + 9 and 1 + 13 for the segments. No zero byte is added for
    // evenness inside the block.
    Bytes const parts = SavedParts(named, kFlatTDCurrentVersion);
    EXPECT_EQ(parts, SavedBody(kControlClass, Cat({{0x00, 0x01}, Text("ZBXC"), {0x00, 0x00, 0x00, 0x02, 0x09},
                                                   Text("lib.zblib"), {0x0D}, Text("Thing.zbclass")})));
    // Sizing needs a writer for its version, but the result comes back through size, so the buffer
    // behind it is separate from the one that took the bytes.
    HandleOutputBuf sizing(0);
    TDDataWriter sizer(&sizing, kFlatTDCurrentVersion, kBigEndianizer);
    int32_t size = 0;
    ASSERT_EQ(named.GetTDOMIdImpPtr()->GetFlatSizeForSaving(&size, &sizer), mgNoErr);
    // A sizing rule that left out a length byte or the flag word would show here as a difference
    // from the bytes written.
    EXPECT_EQ(size, static_cast<int32_t>(parts.size()));
    EXPECT_TRUE(FromSaved(parts, kFlatTDCurrentVersion)->IsSameAs(*named.GetTDOMIdImpPtr()));

    // A writer that runs out of room after the kind and the flag.
    uint8_t room[6];
    StaticOutputBuf small(room, sizeof room);
    {
        TDDataWriter writer(&small, kFlatTDCurrentVersion, kBigEndianizer);
        EXPECT_NE(named.GetTDOMIdImpPtr()->FlattenRIDoPartsForSaving(&writer), mgNoErr);
    }
    // A reader that runs out inside the class id or the class name.
    for (size_t cut : {size_t{5}, parts.size() - 1})
        EXPECT_FALSE(FromSaved(Bytes(parts.begin(), parts.begin() + static_cast<long>(cut)), kFlatTDCurrentVersion))
            << cut;
}

TEST_F(TDZBObjRIDoTest, EqualityHashAndOrdering) {
    CPStrList a;
    SetSegments(&a, {"a"});
    CPStrList b;
    SetSegments(&b, {"b"});
    // Writable handles give each identity an object of its own, so the equality checks have to
    // compare contents and cannot succeed by address.
    TDWZBObjRIDo const plain(kControlClass, TDR());
    TDWZBObjRIDo const named(kControlClass, TDR(), kZBXC, a);
    TDWZBObjRIDo const same(kControlClass, TDR(), kZBXC, a);
    // References into the objects held by the two handles. The setter at the end of the test
    // changes the object behind p.
    TDOMIdImp const& p = *plain.GetTDOMIdImpPtr();
    TDOMIdImp const& n = *named.GetTDOMIdImpPtr();
    EXPECT_TRUE(n.IsSameAs(*same.GetTDOMIdImpPtr()));
    EXPECT_EQ(n.GetHashValue(), same.GetTDOMIdImpPtr()->GetHashValue());
    // Against the plain identity, the named one adds its type code and 1 for the name "a". The
    // check pins the formula, so a change in how the hash is built fails here.
    EXPECT_EQ(n.GetHashValue(), p.GetHashValue() + kZBXC + 1);
    EXPECT_FALSE(n.IsSameAs(p));
    EXPECT_FALSE(n.IsSameAs(*TDWZBObjRIDo(kControlClass, TDR(), kXNDI, a).GetTDOMIdImpPtr()));
    EXPECT_FALSE(n.IsSameAs(*TDWZBObjRIDo(kControlClass, TDR(), kZBXC, b).GetTDOMIdImpPtr()));
    EXPECT_FALSE(p.IsSameAs(*TDWZBObjRIDo(kDerivedControlClass, TDR()).GetTDOMIdImpPtr()));
    // The sign expected when x is compared with y. The type codes 0xFFFFFFFF and 1 show that the
    // comparison is unsigned: as a signed number the first would be -1 and sort in front.
    struct Case {
        char const* what;
        TDWZBObjRIDo x;
        TDWZBObjRIDo y;
        int sign;
    } const cases[] = {
        {"class ids unsigned", TDWZBObjRIDo(16494, TDR()), TDWZBObjRIDo(2, TDR()), 1},
        {"a strict type after none", TDWZBObjRIDo(2, FromFlat(I32())), TDWZBObjRIDo(2, TDR()), 1},
        {"names", TDWZBObjRIDo(2, TDR(), 0, a), TDWZBObjRIDo(2, TDR(), 0, b), -1},
        {"type codes unsigned", TDWZBObjRIDo(2, TDR(), 0xFFFFFFFF, a), TDWZBObjRIDo(2, TDR(), 1, a), 1},
        {"equal", TDWZBObjRIDo(2, TDR(), kZBXC, a), TDWZBObjRIDo(2, TDR(), kZBXC, a), 0},
    };
    for (Case const& c : cases) {
        int32_t const d = c.x.GetTDOMIdImpPtr()->CompareForSorting(c.y.GetTDOMIdImpPtr().get());
        // Only the sign of the result matters, so it is reduced to -1, 0 or 1. Comparing the other
        // way round must give the opposite sign, without which sorting could not be consistent.
        EXPECT_EQ((d > 0) - (d < 0), c.sign) << c.what;
        int32_t const r = c.y.GetTDOMIdImpPtr()->CompareForSorting(c.x.GetTDOMIdImpPtr().get());
        EXPECT_EQ((r > 0) - (r < 0), -c.sign) << c.what;
    }
    // Setters drop the cached hash.
    uint32_t const before = p.GetHashValue();
    // The hash was read just before, so a cached value would still be there if the setter did not
    // drop it. The type code goes from 0 to 7, and the hash rises by the same amount.
    plain.SetClassTypeCode(7);
    EXPECT_EQ(p.GetHashValue(), before + 7);
}

TEST_F(TDZBObjRIDoTest, ClassFamiliesComeFromTheClassTable) {
    // Class 600 is entered with 91 as its parent. Its row expects the target family, which holds
    // only if the family test climbs the class table instead of comparing ids.
    AddZBObjClass({600, 91, 0});
    // Every class listed belongs to one family, except kUnknownClass, which has no record in the
    // table and belongs to none.
    struct Case {
        uint16_t classId;
        bool app, vi, project, scene, target, control;
    } const cases[] = {
        {1, true, false, false, false, false, false},    {2, false, true, false, false, false, false},
        {73, false, false, true, false, false, false},   {82, false, false, true, false, false, false},
        {104, false, false, false, true, false, false},  {111, false, false, false, true, false, false},
        {91, false, false, false, false, true, false},   {600, false, false, false, false, true, false},
        {kDerivedControlClass, false, false, false, false, false, true}, {kUnknownClass, false, false, false, false, false, false},
    };
    for (Case const& c : cases) {
        TDRZBObjRIDo const id(c.classId, TDR());
        EXPECT_EQ(id.IsZBObjAppRIDo(), c.app) << c.classId;
        EXPECT_EQ(id.IsZBObjVIOMId(), c.vi) << c.classId;
        EXPECT_EQ(id.IsZBObjProjectRIDo(), c.project) << c.classId;
        EXPECT_EQ(id.IsZBObjSceneRIDo(), c.scene) << c.classId;
        EXPECT_EQ(id.IsZBObjZBTargetRIDo(), c.target) << c.classId;
        EXPECT_EQ(id.IsZBObjControlRIDo(), c.control) << c.classId;
    }
    // The class table outlasts this block, so the added class is taken out again once its row has
    // been checked.
    RemoveZBObjClass(600);
    // Strict only with a connector pane (VI) or a non-void type (control).
    EXPECT_TRUE(TDRZBObjRIDo(2, Pane({I32()})).IsZBObjStrictVIOMId());
    // An ordinary type does not make a VI reference strict; it has to be a connector pane.
    EXPECT_FALSE(TDRZBObjRIDo(2, FromFlat(I32())).IsZBObjStrictVIOMId());
    EXPECT_TRUE(TDRZBObjRIDo(kControlClass, FromFlat(I32())).IsZBObjStrictControlRIDo());
    EXPECT_FALSE(TDRZBObjRIDo(kControlClass, TDR()).IsZBObjStrictControlRIDo());
    // Typeless classes and their descendants.
    AddZBObjClass({601, 104, 0});
    // Class 601 has no rule of its own and is refused through its parent 104.
    for (uint16_t const id : {1, 80, 85, 93, 99, 104, 106, 110, 118, 601})
        EXPECT_FALSE(IsNonProjectZBObjClass(id)) << id;
    // A class without a record counts as one that may carry a type. The list mixes constants of
    // different types, so its elements are brought to int and narrowed again for the call.
    for (int const id : {2, 79, 83, 100, 119, int{kControlClass}, int{kUnknownClass}})
        EXPECT_TRUE(IsNonProjectZBObjClass(static_cast<uint16_t>(id))) << id;
    RemoveZBObjClass(601);
}

TEST_F(TDZBObjRIDoTest, OneClassComparesByStrictTypesAndNames) {
    CPStrList a;
    SetSegments(&a, {"a"});
    CPStrList b;
    SetSegments(&b, {"b"});
    TDR const int32 = FromFlat(I32());
    TDR const dbl = FromFlat(Num(0x0A));
    // Flag word 3 throughout. 0 means no difference that counts, and 0x10 appears where only the
    // other side has a strict type or a name. 0x40 appears where only this side has one, or where
    // names or control types differ; different connector panes give 0x2000. Two rows give 0
    // despite a difference: an int32 is no connector pane, so neither VI is strict, and a typeless
    // class ignores its names.
    struct Case {
        char const* what;
        TDRZBObjRIDo x;
        TDRZBObjRIDo y;
        int32_t result;
    } const cases[] = {
        {"VI, only the other strict", TDRZBObjRIDo(2, TDR()), TDRZBObjRIDo(2, Pane({I32()})), 0x10},
        {"VI, only this strict", TDRZBObjRIDo(2, Pane({I32()})), TDRZBObjRIDo(2, TDR()), 0x40},
        {"VI, other connector panes", TDRZBObjRIDo(2, Pane({I32()})), TDRZBObjRIDo(2, Pane({I32(), I32()})), 0x2000},
        {"VI, one connector pane", TDRZBObjRIDo(2, Pane({I32()})), TDRZBObjRIDo(2, Pane({I32()})), 0},
        {"VI, neither strict", TDRZBObjRIDo(2, TDR()), TDRZBObjRIDo(2, int32), 0},
        {"typeless class", TDRZBObjRIDo(1, TDR(), 0, a), TDRZBObjRIDo(1, TDR(), 0, b), 0},
        {"names differ", TDRZBObjRIDo(kControlClass, TDR(), 0, a), TDRZBObjRIDo(kControlClass, TDR(), 0, b), 0x40},
        {"only this named", TDRZBObjRIDo(kControlClass, TDR(), 0, a), TDRZBObjRIDo(kControlClass, TDR()), 0x40},
        {"only the other named", TDRZBObjRIDo(kControlClass, TDR()), TDRZBObjRIDo(kControlClass, TDR(), 0, a), 0x10},
        {"controls of other data", TDRZBObjRIDo(kControlClass, int32), TDRZBObjRIDo(kControlClass, dbl), 0x40},
        {"only this strict control", TDRZBObjRIDo(kControlClass, int32), TDRZBObjRIDo(kControlClass, TDR()), 0x40},
        {"only the other strict control", TDRZBObjRIDo(kControlClass, TDR()), TDRZBObjRIDo(kControlClass, int32),
         0x10},
        {"named, the other strict", TDRZBObjRIDo(kControlClass, TDR()), TDRZBObjRIDo(kControlClass, int32, 0, a), 0x10},
    };
    for (Case const& c : cases) {
        // Both sides are dereferenced next, so an identity that could not be built has to end the
        // test.
        ASSERT_TRUE(c.x.HasRIDo() && c.y.HasRIDo()) << c.what;
        EXPECT_EQ(c.x.GetTDOMIdImpPtr()->RIDoCmpCore(c.y.GetTDOMIdImpPtr().get(), 3), c.result) << c.what;
    }
    // A private identity is the same as itself, also when its strict type
    // holds a container refnum without a type, which compares apart from
    // every other identity object.
    TDWZBObjRIDo const own(2, Private(Function({Refnum(1), I32()})));
    ASSERT_TRUE(own.HasRIDo());
    // Both sides are the same object, so the answer has to be 0 before the contents are looked at.
    // Comparing the parts would meet the refnum without a type and report a difference.
    EXPECT_EQ(own.GetTDOMIdImpPtr()->RIDoCmpCore(own.GetTDOMIdImpPtr().get(), 0), 0);
    TDWZBObjRIDo const control(kControlClass, Private(Cluster({Refnum(18), I32()})));
    ASSERT_TRUE(control.HasRIDo());
    EXPECT_EQ(control.GetTDOMIdImpPtr()->RIDoCmpCore(control.GetTDOMIdImpPtr().get(), 0), 0);
    // A class without a record.
    CapturedReports reports;
    TDRZBObjRIDo const unknown(kUnknownClass, TDR());
    // The class ids are equal, and still the result is 0x40: without a class record the identities
    // cannot be compared, and one internal warning names the id, 0x2bc for 700.
    EXPECT_EQ(unknown.GetTDOMIdImpPtr()->RIDoCmpCore(TDWZBObjRIDo(kUnknownClass, TDR()).GetTDOMIdImpPtr().get(), 0),
              0x40);
    ASSERT_EQ(reports.count(kDWarnInternal), 1u);
    EXPECT_TRUE(reports.contains("RIDoCmp: unreconginzed RIDoZBClass 0x2bc"));
}

TEST_F(TDZBObjRIDoTest, TwoClassesCompareThroughTheClassRelations) {
    TDR const int32 = FromFlat(I32());
    TDRZBObjRIDo const parent(kControlClass, TDR());
    TDRZBObjRIDo const child(kDerivedControlClass, TDR());
    // Sets up the relation that the comparisons below climb: child belongs to parent, and parent
    // has none above it. The objects have to stay alive while the comparisons run.
    RegisteredClass const owned(child, parent);
    RegisteredClass const root(parent, TDROMId());
    // The comparison has a direction: x is the side that compares and y the other one, so swapping
    // the arguments may change the result.
    auto cmp = [](TDROMId const& x, TDROMId const& y, int32_t flags) {
        return x.GetTDOMIdImpPtr()->RIDoCmpCore(y.GetTDOMIdImpPtr().get(), flags);
    };
    // The other class descends from this one, which gives 0x10 when parents are accepted. Flag
    // word 1 lacks the bit of value 2 and gives 0x40 for the same pair.
    EXPECT_EQ(cmp(parent, child, 3), 0x10);
    EXPECT_EQ(cmp(parent, child, 1), 0x40) << "parents not accepted";
    EXPECT_EQ(cmp(parent, child, 0), 0x40);
    EXPECT_EQ(cmp(child, parent, 3), 0x40) << "the other is no descendant";
    // Strict control references of different classes, whatever their types,
    // differ under flag word 0.
    TDRZBObjRIDo const a(kControlClass, int32);
    TDRZBObjRIDo const b(kDerivedControlClass, int32);
    // The strict types are equal here, so the 0x40 comes from the classes.
    EXPECT_EQ(cmp(a, b, 0), 0x40);
    // Under flag word 3 their parents decide: a's parent is an ancestor of
    // b's.
    RegisteredClass const aOwned(a, parent);
    RegisteredClass const bOwned(b, child);
    // The parent of a is the class parent, that of b is child, and child descends from parent.
    // Swapped, the ancestor is on the other side and the result is 0x40.
    EXPECT_EQ(cmp(a, b, 3), 0x10);
    EXPECT_EQ(cmp(b, a, 3), 0x40);
    EXPECT_EQ(cmp(a, TDRZBObjRIDo(kDerivedControlClass, FromFlat(Num(0x0A))), 3), 0x40) << "types differ";
    // Without the object managers no class is another's parent.
    GetTDServices().ridoIsParent = nullptr;
    GetTDServices().ridoGetParent = nullptr;
    // The same call gave 0x10 above. Clearing the two services comes last because the comparisons
    // before it depend on them.
    EXPECT_EQ(cmp(parent, child, 3), 0x40);
}

TEST_F(TDZBObjRIDoTest, HandlesOfBothKinds) {
    // An empty handle answers its getters with 0 and an empty name, so callers may ask without
    // testing HasRIDo first.
    TDRZBObjRIDo const null;
    EXPECT_EQ(null.GetClassId(), 0);
    EXPECT_EQ(null.GetClassTypeCode(), 0u);
    EXPECT_EQ(null.GetClassName().Count(), 0);
    EXPECT_FALSE(null.HasClassName());
    // The class id arrives as an unsigned int too: 16 bits are kept.
    TDRZBObjRIDo const wide(0x10002u, TDR());
    // 0x10002 loses its upper half and becomes class 2.
    EXPECT_EQ(wide.GetClassId(), 2);
    // Two read handles built from equal parts share one interned identity.
    EXPECT_EQ(TDRZBObjRIDo(2, TDR()).GetTDOMIdImpPtr(), TDRZBObjRIDo(2, TDR()).GetTDOMIdImpPtr());
    // Writable: setters, a private copy, and the interned form.
    TDWZBObjRIDo const w(TDRZBObjRIDo(2, TDR()));
    ASSERT_TRUE(w.HasRIDo());
    // The writable handle was made from an interned identity but holds a copy, so changing the
    // class id leaves the interned identity of class 2 as it was.
    w.SetClassId(kControlClass);
    CPStrList name;
    SetSegments(&name, {"x"});
    EXPECT_EQ(w.SetClassName(name), mgNoErr);
    EXPECT_TRUE(w.HasClassName());
    TDRZBObjRIDo const r(w);
    EXPECT_EQ(r.GetClassId(), kControlClass);
    // A read handle made from a writable one holds the interned form, the same object that
    // building it directly from these parts gives.
    EXPECT_EQ(r.GetTDOMIdImpPtr(), TDRZBObjRIDo(kControlClass, TDR(), 0, name).GetTDOMIdImpPtr());
    TDWZBObjRIDo const other(3, TDR());
    // This form takes the name from another identity. It needs one that can have a class name: the
    // container identity of kind 18 below gives mgArgErr, as does setting a name on an empty
    // handle.
    EXPECT_EQ(other.SetClassName(r), mgNoErr);
    EXPECT_TRUE(other.GetClassName() == name);
    EXPECT_EQ(other.SetClassName(TDRContainerRIDo(18, TDR())), mgArgErr);
    EXPECT_EQ(TDWZBObjRIDo().SetClassName(name), mgArgErr);
    // Narrowing goes one way: a container identity of kind 18 is not an object reference, but the
    // base handle below accepts an object reference.
    EXPECT_FALSE(TDRZBObjRIDo(TDRContainerRIDo(18, TDR()).GetTDOMIdImpPtr()).HasRIDo());
    EXPECT_TRUE(TDRContainerRIDoBase(r.GetTDOMIdImpPtr()).HasRIDo());
}

}  // namespace ZB_FILE_LOCAL
