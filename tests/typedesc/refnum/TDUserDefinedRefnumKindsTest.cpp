// The user-defined refnum kinds: predicates, default identities, the
// narrowing and flat constructors of the handles, and the check-in of the
// tag and acquisition-driver classes, which share kind 21.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "typedesc/refnum/TDUserDefinedRefnumKinds.h"
#include "typedesc/support/ObjectClassTestSupport.h"

namespace ZB_FILE_LOCAL {

using namespace flat;

// A flat user-defined refnum of the kind and names.
Bytes UserDefined(uint16_t kind, std::string const& kindName, std::string const& className = "C") {
    // The kind name comes first and the class name second, both behind the kind word. The class
    // name has a default because most cases vary the kind name alone.
    Bytes body;
    AppendPadded(body, kindName);
    AppendPadded(body, className);
    return Refnum(kind, body);
}

// Narrows through a read handle, which keeps interned descriptors only. A private descriptor has
// to be checked in first or read through TDWUDRefnum, as the tests below do.
TDRUserDefinedRIDo RIDoOf(TDR const& td) {
    return TDRUDRefnum(td.GetTDImpPtr(), 1).GetRIDo();
}

using TDUserDefinedRefnumKindsTest = ObjectClassTest;

TEST_F(TDUserDefinedRefnumKindsTest, PredicatesAndDefaultIdentities) {
    // Expected predicates of the four default descriptors. The acquisition driver sets both tagRef
    // and samplix, because it has kind 21 in common with the tag refnum and is told apart by its
    // class.
    struct Case {
        char const* what;
        TDR td;
        int32_t kind;
        char const* kindName;
        char const* className;
        bool tag, plain, tagRef, flatten, samplix;
    } const cases[] = {
        {"plain", TDRUserDefinedRefnum(), 20, "", "Generic Thing", false, true, false, false, false},
        {"tag", TDRUserDefinedTagRefnum(), 21, "", "Generic Tag Thing", true, false, true, false, false},
        {"tag-flatten", TDRUserDefinedTagFlattenRefnum(), 29, "", "Generic Tag Thing", true, false, false, true, false},
        {"acquisition driver", TDRSamplixRefnum(), 21, "DIDOZ", "Task", true, false, true, false, true},
    };
    for (Case const& c : cases) {
        ASSERT_FALSE(c.td.IsEmpty()) << c.what;
        EXPECT_EQ(c.td.GetTDImpPtr()->GetRIDoKind(), c.kind) << c.what;
        EXPECT_STREQ(RIDoOf(c.td).GetUserDefinedKind(), c.kindName) << c.what;
        EXPECT_STREQ(RIDoOf(c.td).GetIOClass(), c.className) << c.what;
        EXPECT_TRUE(c.td.IsAnyUserDefinedRefKind()) << c.what;
        EXPECT_EQ(c.td.IsRefnumTag(), c.tag) << c.what;
        // For argument 0 the tag kinds give 2 and the plain kind 0; for argument 1 all of them
        // give 0.
        EXPECT_EQ(c.td.GetTDImpPtr()->DataShape(0), c.tag ? 2 : 0) << c.what;
        EXPECT_EQ(c.td.GetTDImpPtr()->DataShape(1), 0) << c.what;
        EXPECT_EQ(c.td.IsUserDefinedRef(), c.plain) << c.what;
        EXPECT_EQ(c.td.IsUserDefinedTagRef(), c.tagRef) << c.what;
        EXPECT_EQ(c.td.IsUserDefinedTagFlattenRef(), c.flatten) << c.what;
        EXPECT_EQ(c.td.IsSamplixRef(), c.samplix) << c.what;
        // The blank instance is the default one of the class.
        TDImpPtr const blank = c.td.GetTDImpPtr()->NewInstance();
        // The blank instance is private, so it is compared after check-in. Landing on the very
        // descriptor of the default handle shows that its kind and names are the defaults.
        EXPECT_EQ(CheckInTD(blank.get()), c.td.GetTDImpPtr()) << c.what;
    }
    // Defaults: one interned descriptor, a new private one each time.
    EXPECT_EQ(TDRUserDefinedRefnum().GetTDImpPtr(), TDRUserDefinedRefnum().GetTDImpPtr());
    // Both handles live until the end of the check, so the second descriptor cannot take over the
    // address of the first.
    EXPECT_NE(TDWUserDefinedRefnum().GetTDImpPtr(), TDWUserDefinedRefnum().GetTDImpPtr());
    // A null class name: "Task" for the handles, none for the descriptor.
    EXPECT_STREQ(RIDoOf(TDRSamplixRefnum(nullptr)).GetIOClass(), "Task");
    // The writable handle holds a private descriptor, so its identity is read through TDWUDRefnum
    // instead of RIDoOf.
    EXPECT_STREQ(TDWUDRefnum(TDWSamplixRefnum(nullptr).GetTDImpPtr(), 1).GetRIDo().GetIOClass(), "Task");
    EXPECT_STREQ(RIDoOf(TDRSamplixRefnum("Channel")).GetIOClass(), "Channel");
    // Building the descriptor directly goes past the handle constructor that puts "Task" in place
    // of null, so the identity ends up without a class name.
    TDImpPtr const bare(new TDSamplixRefnumImp(nullptr, gNullNameImpPtr, gNullTypedefImpPtr));
    EXPECT_FALSE(RIDoOf(TDR(CheckInTD(bare.get()), 1)).HasIOClass());
    // NewInstance of a VRQ tag is the default tag until the member copy.
    TDR const vrq = TDRUserDefinedTagRefnum("VRQ", "VRQ");
    TDImpPtr const blank = vrq.GetTDImpPtr()->NewInstance();
    EXPECT_STREQ(RIDoOf(TDR(CheckInTD(blank.get()), 1)).GetIOClass(), "Generic Tag Thing");
    // A clone, unlike a new instance, takes the names along and so checks in as the VRQ descriptor
    // itself.
    EXPECT_EQ(CheckInTD(CloneTD(vrq.GetTDImpPtr().get()).get()), vrq.GetTDImpPtr());
}

TEST_F(TDUserDefinedRefnumKindsTest, NarrowingMatrix) {
    // The last row is a queue refnum, a refnum that is not user-defined, which all four handles
    // have to refuse.
    std::vector<TDR> const tds = {TDRUserDefinedRefnum(), TDRUserDefinedTagRefnum(), TDRUserDefinedTagFlattenRefnum(),
                                  TDRSamplixRefnum(), FromFlat(Refnum(18, I32()))};
    // Rows: the descriptors above; columns: plain, tag, tag-flatten and
    // acquisition-driver handles.
    bool const kept[][4] = {
        {true, false, false, false}, {false, true, false, false}, {false, false, true, false},
        {false, true, false, true},  {false, false, false, false},
    };
    for (size_t i = 0; i < tds.size(); ++i) {
        TDImpPtr const& td = tds[i].GetTDImpPtr();
        // The order has to match the columns of kept. The fourth row is uneven: an
        // acquisition-driver descriptor narrows to the tag handle too, but the second row shows
        // that a tag descriptor does not narrow to the acquisition-driver handle.
        bool const got[4] = {!TDRUserDefinedRefnum(td, 1).IsEmpty(), !TDRUserDefinedTagRefnum(td, 1).IsEmpty(),
                             !TDRUserDefinedTagFlattenRefnum(td, 1).IsEmpty(), !TDRSamplixRefnum(td, 1).IsEmpty()};
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(got[j], kept[i][j]) << i << " " << j;
        // Keep 0 gives an empty handle even for the rows which the tag handle takes with keep 1.
        EXPECT_TRUE(TDRUserDefinedTagRefnum(td, 0).IsEmpty()) << i;
        EXPECT_TRUE(TDWUserDefinedTagRefnum(td, 1).IsEmpty()) << "interned " << i;
    }
    // The private counterpart: with the same kind, the writable handle accepts it and the read
    // handle does not.
    TDWUserDefinedTagRefnum const priv("K", "C");
    EXPECT_FALSE(TDWUserDefinedTagRefnum(priv.GetTDImpPtr(), 1).IsEmpty());
    EXPECT_TRUE(TDRUserDefinedTagRefnum(priv.GetTDImpPtr(), 1).IsEmpty()) << "private";
    // Clone and CheckIn between the two.
    TDWUserDefinedTagRefnum const copy = TDRUserDefinedTagRefnum("K", "C").Clone();
    ASSERT_FALSE(copy.IsEmpty());
    EXPECT_EQ(copy.CheckIn().GetTDImpPtr(), TDRUserDefinedTagRefnum("K", "C").GetTDImpPtr());
    EXPECT_TRUE(TDRUserDefinedTagRefnum(TDImpPtr(), 1).Clone().IsEmpty());
    EXPECT_TRUE(TDWUserDefinedTagRefnum(TDImpPtr(), 1).CheckIn().IsEmpty());
}

TEST_F(TDUserDefinedRefnumKindsTest, FlatDataChooseTheClassByKindAndKindName) {
    // The kind name matters for kind 21 only, and there "DIDOZ" has to match exactly: lower case
    // or a trailing blank gives the tag class. Kind 29 with "DIDOZ" is still tag-flatten. In the
    // last case the length byte promises 9 characters and one follows, so no handle takes it.
    struct Case {
        char const* what;
        Bytes flat;
        bool plain, tag, flatten, samplix;
    } const cases[] = {
        {"kind 20", UserDefined(20, "X"), true, false, false, false},
        {"kind 21 DIDOZ", UserDefined(21, "DIDOZ"), false, false, false, true},
        {"kind 21 didoz", UserDefined(21, "didoz"), false, true, false, false},
        {"kind 21 with a trailing blank", UserDefined(21, "DIDOZ "), false, true, false, false},
        {"kind 21 empty", UserDefined(21, ""), false, true, false, false},
        {"kind 29", UserDefined(29, "DIDOZ"), false, false, true, false},
        {"kind 2000", UserDefined(2000, "X"), false, false, false, false},
        {"a queue refnum", Refnum(18, I32()), false, false, false, false},
        {"a number", I32(), false, false, false, false},
        {"DIDOZ behind typedefs", Typedef(Typedef(UserDefined(21, "DIDOZ"), 1, "a.ctl"), 2, "b.ctl"), false, false,
         false, true},
        {"kind 29 behind a typedef", Typedef(UserDefined(29, "K"), 1, "a.ctl"), false, false, true, false},
        {"a kind name past the end", Refnum(21, {0x09, 'D'}), false, false, false, false},
    };
    for (Case const& c : cases) {
        // A copy that lasts for the round, since the iterator only points into these bytes.
        Bytes bytes = c.flat;
        TDIter const it(bytes.data(), static_cast<uint32_t>(bytes.size()));
        EXPECT_EQ(!TDRUserDefinedRefnum(it, 0).IsEmpty(), c.plain) << c.what;
        // Stricter than narrowing: the flat constructor of the tag handle refuses kind 21 with
        // "DIDOZ", although the same handle keeps a finished acquisition-driver descriptor.
        EXPECT_EQ(!TDRUserDefinedTagRefnum(it, 0).IsEmpty(), c.tag) << c.what;
        EXPECT_EQ(!TDRUserDefinedTagFlattenRefnum(it, 0).IsEmpty(), c.flatten) << c.what;
        EXPECT_EQ(!TDRSamplixRefnum(it, 0).IsEmpty(), c.samplix) << c.what;
        EXPECT_EQ(!TDWSamplixRefnum(it, 0).IsEmpty(), c.samplix) << c.what;
        // The descriptor factory chooses the same class.
        TDR const built = FromFlat(c.flat);
        // Both classes answer to IsUserDefinedTagRef, so IsSamplixRef decides which one the
        // factory chose.
        if (c.samplix || c.tag) {
            EXPECT_EQ(built.IsSamplixRef(), c.samplix) << c.what;
            EXPECT_TRUE(built.IsUserDefinedTagRef()) << c.what;
        }
    }
    Bytes wrapped = Typedef(UserDefined(29, "K"), 1, "a.ctl");
    TDRUserDefinedTagFlattenRefnum const typed(TDIter(wrapped.data(), static_cast<uint32_t>(wrapped.size())), 0);
    EXPECT_TRUE(typed.HasTypedef());
    // The handle constructor and the descriptor factory must end at the same interned descriptor,
    // typedef included.
    EXPECT_EQ(typed, FromFlat(wrapped));
    EXPECT_STREQ(RIDoOf(typed).GetUserDefinedKind(), "K");
}

TEST_F(TDUserDefinedRefnumKindsTest, TagAndAcquisitionDriverDescriptorsCheckInAsOne) {
    // The acquisition-driver descriptor first: the tag one checks in as it.
    TDRSamplixRefnum const first("First");
    ASSERT_TRUE(first.IsSamplixRef());
    // Interning goes by the identity and not by the class: kind 21, "DIDOZ" and "First" are
    // already there, so the tag handle receives a descriptor of the acquisition-driver class. Each
    // part of this test uses a class name of its own, because whichever class is checked in first
    // decides the outcome.
    TDRUserDefinedTagRefnum const later = TDWUserDefinedTagRefnum("DIDOZ", "First").CheckIn();
    EXPECT_EQ(later.GetTDImpPtr(), first.GetTDImpPtr());
    EXPECT_TRUE(later.IsSamplixRef());
    // The tag descriptor first: the acquisition-driver one checks in as it.
    TDRUserDefinedTagRefnum const tag("DIDOZ", "Second");
    ASSERT_FALSE(tag.IsSamplixRef());
    // The constructor keeps what check-in returns without narrowing it, so this handle is not
    // empty although its descriptor has the tag class. Passing the same descriptor through the
    // narrowing constructor, as done below, gives an empty handle.
    TDRSamplixRefnum const samplix("Second");
    EXPECT_EQ(samplix.GetTDImpPtr(), tag.GetTDImpPtr());
    EXPECT_FALSE(samplix.IsSamplixRef());
    EXPECT_TRUE(TDRSamplixRefnum(samplix.GetTDImpPtr(), 1).IsEmpty());
    // Identities of kind 21 always give the tag class.
    TDRRefnum const byRIDo(TDRUserDefinedRIDo(21, "DIDOZ", "Third"));
    // The names are those of an acquisition driver, but an identity handle carries no choice of
    // class, so the tag class results.
    EXPECT_TRUE(byRIDo.IsUserDefinedTagRef());
    EXPECT_FALSE(byRIDo.IsSamplixRef());
    // The saved form of the default of kind 21 is the tag class.
    std::vector<TDR> back;
    ASSERT_EQ(TypesOf(SavedOf({TDRUserDefinedTagRefnum("K", "Fourth")}), &back), mgNoErr);
    EXPECT_EQ(back.at(0), TDRUserDefinedTagRefnum("K", "Fourth"));
}

}  // namespace ZB_FILE_LOCAL
