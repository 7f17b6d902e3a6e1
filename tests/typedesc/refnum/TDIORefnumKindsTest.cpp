// The image-session, VISA and IVI refnum kinds: tags and data shapes, the
// default classes of the handles, the flat constructors, the saved form of
// IVI refnums and the comparison of related IVI classes.
#include <gtest/gtest.h>

#include "typedesc/core/descriptor/TMTypeList.h"
#include "typedesc/refnum/TDBasicRIDo.h"
#include "typedesc/refnum/TDIORefnumKinds.h"
#include "typedesc/support/ObjectClassTestSupport.h"

namespace ZB_FILE_LOCAL {

using namespace flat;

// Passes 1 to accept the descriptor; with 0 the handle would stay empty. A descriptor of the wrong
// kind is not reported here: the handle is then empty, and an empty IVI handle answers with the
// default "IVI" identity. Check the kind first where it matters.
template <class Handle>
auto RIDoOf(TDR const& td) {
    return Handle(td.GetTDImpPtr(), 1).GetRIDo();
}

// An IVI identity with one record (3, the basic identity of kind 5).
TDRIVIOMId WithRecord(char const* ioClass) {
    TDWIVIOMId id(ioClass);
    EXPECT_EQ(id.AddSubType(TDRIVISubTypeConst(3, TDRBasicRIDo(5u))), mgNoErr);
    // The record is added while the identity is still private. Making the read-only handle then
    // interns it, which lets the tests compare identities by pointer.
    return TDRIVIOMId(id);
}

// The interned IVI refnum type carrying the identity.
TDR IVIRefnum(TDROMId const& rido) {
    return TDRRefnum(rido);
}

// An identity whose registration pass for the saved form fails.
class UnsavableRIDo final : public TDOMIdImp {
public:
    UnsavableRIDo() : TDOMIdImp(5) {}
    // The copy must be of this class too. A record put into an IVI identity is copied, and a copy
    // of a plain identity would save without the error that the test needs.
    TDOMIdImpPtr CloneOrCheckOut() const override { return TDOMIdImpPtr(new UnsavableRIDo); }
    // Gives a new private copy and does not intern, so this object never takes the place of the
    // ordinary basic identity of kind 5.
    TDOMIdImpPtr CheckIn() const override { return CloneOrCheckOut(); }
    MgErr FlattenRIDoForSaving(TDDataWriter*) const override { return bogusError; }
};

using TDIORefnumKindsTest = ObjectClassTest;

TEST_F(TDIORefnumKindsTest, TagsShapesAndDefaultClasses) {
    struct Case {
        char const* what;
        TDR td;
        // The same kind built by hand with a null identity, to show which answers come from the
        // type alone and which need the identity.
        TDImpPtr withoutIdentity;
        int32_t kind;
        char const* ioClass;
        bool tag;
    } const cases[] = {
        {"Pictra", TDRPictraRefnum(), new TDPictraRefnumImp(TDOMIdImpPtr(), gNullNameImpPtr, gNullTypedefImpPtr),
         11, "PICTRA", false},
        {"VISA", TDRVisaRefnum(), new TDVisaRefnumImp(TDOMIdImpPtr(), gNullNameImpPtr, gNullTypedefImpPtr), 14,
         "Instr", true},
        {"IVI", TDRIVIRefnum(), new TDIVIRefnumImp(TDOMIdImpPtr(), gNullNameImpPtr, gNullTypedefImpPtr), 15, "IVI",
         true},
    };
    for (Case const& c : cases) {
        ASSERT_FALSE(c.td.IsEmpty()) << c.what;
        EXPECT_EQ(c.td.GetTDImpPtr()->GetRIDoKind(), c.kind) << c.what;
        EXPECT_STREQ(TDRIOBaseRIDo(AsRefnumImp(c.td.GetTDImpPtr().get())->GetRIDo()).GetIOClass(), c.ioClass)
            << c.what;
        // Runs the same checks over the default descriptor and the one with no identity: the tag
        // property and the data shape must not depend on an identity being there.
        for (TDImp const* td : {c.td.GetTDImpPtr().get(), c.withoutIdentity.get()}) {
            EXPECT_EQ(td->IsRefnumTag(), c.tag) << c.what;
            // With argument 0 a tag has shape 2 and the plain Pictra refnum shape 0; with argument
            // 1 the difference disappears and both give 0.
            EXPECT_EQ(td->DataShape(0), c.tag ? 2 : 0) << c.what;
            EXPECT_EQ(td->DataShape(1), 0) << c.what;
        }
        EXPECT_EQ(c.td.IsPictraRef(), c.kind == 11) << c.what;
        EXPECT_EQ(c.td.IsVisaRef(), c.kind == 14) << c.what;
        EXPECT_EQ(c.td.IsIVIRef(), c.kind == 15) << c.what;
        // The blank instance is the default descriptor; the flat and saved
        // forms read back to the same one.
        EXPECT_EQ(CheckInTD(c.td.GetTDImpPtr()->NewInstance().get()), c.td.GetTDImpPtr()) << c.what;
        EXPECT_EQ(FromFlat(FlatOf(c.td)), c.td) << c.what;
        std::vector<TDR> back;
        ASSERT_EQ(TypesOf(SavedOf({c.td}), &back), mgNoErr) << c.what;
        EXPECT_EQ(back.at(0), c.td) << c.what;
        // A tag compared with a string is related.
        EXPECT_EQ(c.td.CmpTD(FromFlat(String()), 0), c.tag ? 0x10 : 0x100) << c.what;
    }
    // A null class name stands for the default of the kind, "Instr" here and "IVI" below, and not
    // for a refnum without a class.
    EXPECT_EQ(TDRVisaRefnum(nullptr), TDRVisaRefnum("Instr"));
    EXPECT_NE(TDRVisaRefnum("Generic Event"), TDRVisaRefnum());
    EXPECT_EQ(TDRIVIRefnum(nullptr), TDRIVIRefnum("IVI"));
    EXPECT_EQ(TDRIVIRefnum(), TDRIVIRefnum("IVI"));
    EXPECT_STREQ(RIDoOf<TDRIVIRefnum>(TDRIVIRefnum("Scope")).GetIOClass(), "Scope");
    EXPECT_FALSE(TDWIVIRefnum().Clone().IsEmpty());
}

TEST_F(TDIORefnumKindsTest, HandlesNarrowToTheirKind) {
    Bytes visa = Refnum(14, {0x05, 'I', 'n', 's', 't', 'r'});
    Bytes pictra = Refnum(11, {0x06, 'P', 'I', 'C', 'T', 'R', 'A', 0x00});
    // The part length 5 counts the class length byte, three characters and the record count. VISA
    // and Pictra carry just a length byte and the name, padded to even: "PICTRA" takes a zero,
    // "Instr" does not.
    Bytes ivi = Refnum(15, {0x05, 0x03, 'I', 'V', 'I', 0x00, 0x00});
    Bytes wrapped = Typedef(visa, 7, "instr.ctl");
    EXPECT_EQ(TDRVisaRefnum(It(visa), kFlatTDCurrentVersion), TDRVisaRefnum());
    // A flat form of another kind gives an empty handle; nothing is converted, so callers must ask
    // IsEmpty before use.
    EXPECT_TRUE(TDRVisaRefnum(It(ivi), kFlatTDCurrentVersion).IsEmpty());
    EXPECT_TRUE(TDRVisaRefnum(It(pictra), kFlatTDCurrentVersion).IsEmpty());
    // The constructor looks through the typedef for the kind but keeps the wrapper: the handle
    // still has its typedef, and writing it gives back the full wrapped bytes.
    TDRVisaRefnum const typed(It(wrapped), kFlatTDCurrentVersion);
    ASSERT_FALSE(typed.IsEmpty());
    EXPECT_TRUE(typed.HasTypedef());
    EXPECT_EQ(FlatOf(typed), wrapped);
    EXPECT_EQ(TDRIVIRefnum(It(ivi), nullptr, kFlatTDCurrentVersion), TDRIVIRefnum());
    EXPECT_EQ(TDRPictraRefnum(It(pictra), kFlatTDCurrentVersion), TDRPictraRefnum());
    EXPECT_TRUE(TDRPictraRefnum(It(visa), kFlatTDCurrentVersion).IsEmpty());
    // The narrowing constructor: the kind, accept and, read-only, interned.
    TDR const visaTD = TDRVisaRefnum();
    EXPECT_FALSE(TDRVisaRefnum(visaTD.GetTDImpPtr(), 1).IsEmpty());
    EXPECT_TRUE(TDRVisaRefnum(visaTD.GetTDImpPtr(), 0).IsEmpty());
    EXPECT_TRUE(TDRIVIRefnum(visaTD.GetTDImpPtr(), 1).IsEmpty());
    // The descriptor of a writable handle is private, and a read-only handle takes just interned
    // ones. CheckIn, on the next line, is the way from one to the other.
    EXPECT_TRUE(TDRVisaRefnum(TDWVisaRefnum().GetTDImpPtr(), 1).IsEmpty()) << "private";
    EXPECT_EQ(TDWVisaRefnum("Instr").CheckIn(), visaTD);
}

TEST_F(TDIORefnumKindsTest, IVIRefnumsCarryTheirRecords) {
    TDRIVIOMId const rido = WithRecord("IVI");
    TDR const td = IVIRefnum(rido);
    // Must hold before RIDoOf is used: for another kind that helper would quietly answer with the
    // default identity.
    ASSERT_TRUE(td.IsIVIRef());
    EXPECT_EQ(RIDoOf<TDRIVIRefnum>(td).GetTDOMIdImpPtr(), rido.GetTDOMIdImpPtr());
    EXPECT_EQ(RIDoOf<TDRIVIRefnum>(td).GetSubTypeCount(), 1u);
    Bytes const flat = FlatOf(td);
    // The part length 9 is 1 + 3 for the class, 1 for the count and 4 for the record, which is its
    // code 3 and the identity kind 5 in two bytes each.
    EXPECT_EQ(flat, Refnum(15, {0x09, 0x03, 'I', 'V', 'I', 0x01, 0x00, 0x03, 0x00, 0x05}));
    EXPECT_EQ(FromFlat(flat), td);
    Bytes const named = FlatOf(FromFlat(Named(flat, "session")));
    EXPECT_EQ(named, Named(flat, "session"));
    std::vector<TDR> back;
    ASSERT_EQ(TypesOf(SavedOf({td}), &back), mgNoErr);
    EXPECT_EQ(back.at(0), td);
    // An identity whose flat part cannot be written fails the flat form.
    std::string const tooLong(126, 'c');
    EXPECT_TRUE(FlatOf(IVIRefnum(TDRIVIOMId(tooLong.c_str()))).empty());
    // A null handle gives the interned default identity, each time the same.
    TDRIVIOMId const fallback = TDRIVIRefnum(TDImpPtr(), 1).GetRIDo();
    EXPECT_STREQ(fallback.GetIOClass(), "IVI");
    EXPECT_EQ(fallback.GetTDOMIdImpPtr(), TDRIVIRefnum(TDImpPtr(), 1).GetRIDo().GetTDOMIdImpPtr());
    EXPECT_EQ(fallback.GetTDOMIdImpPtr(), TDRIVIOMId("IVI").GetTDOMIdImpPtr());
    // A writable handle may be changed by its owner, so its default identity has to be a copy of
    // its own. Handing out the interned one would let a change reach its other users.
    EXPECT_NE(TDWIVIRefnum(TDImpPtr(), 1).GetRIDo().GetTDOMIdImpPtr(), fallback.GetTDOMIdImpPtr()) << "private";
}

TEST_F(TDIORefnumKindsTest, TheIVISavedFormStopsAtTheIdentitysError) {
    TDWIVIOMId rido("IVI");
    TDIVISubTypeImpPtr const record(new TDIVISubTypeImp(3, TDOMIdImpPtr(new UnsavableRIDo)));
    // Adds the record through the implementation, since it was built around the failing identity
    // directly. The refnum below is likewise built by hand, so the private identity is used as it
    // is.
    ASSERT_EQ(static_cast<TDIVIOMIdImp*>(rido.GetTDOMIdImpPtr().get())->AddSubType(record), mgNoErr);
    TDImpPtr const failing(new TDIVIRefnumImp(rido.GetTDOMIdImpPtr(), gNullNameImpPtr, gNullTypedefImpPtr));
    HandleOutputBuf buf(0);
    TDDataWriter writer(&buf, kFlatTDCurrentVersion, kBigEndianizer);
    int32_t index = -1;
    EXPECT_EQ(failing->FlattenTDForSaving(&writer, &index), bogusError);
    // The index must stay as it was: a caller that got an error has no descriptor to refer to.
    EXPECT_EQ(index, -1);
    TDR const fine = TDRIVIRefnum();
    // Uses the same writer again on purpose: the failed descriptor must leave it fit to save the
    // next one.
    EXPECT_EQ(fine.GetTDImpPtr()->FlattenTDForSaving(&writer, &index), mgNoErr);
}

TEST_F(TDIORefnumKindsTest, IVIComparisonAcceptsRelatedClasses) {
    TDR const ivi = TDRIVIRefnum();
    TDR const parent = TDRIVIRefnum("Scope");
    TDR const child = TDRIVIRefnum("Agilent Scope");
    // The child comes first and its parent second. Before this call the two classes are unrelated
    // names and would compare as 0x40.
    ASSERT_EQ(RIDoRegisterClass(RIDoOf<TDRIVIRefnum>(child), RIDoOf<TDRIVIRefnum>(parent)), mgNoErr);
    TDImpPtr const missing(new TDIVIRefnumImp(TDOMIdImpPtr(), gNullNameImpPtr, gNullTypedefImpPtr));
    // Calls the refnum comparison without going through CmpTD, to choose the options freely. The
    // static_casts are unchecked, so both sides must be refnum descriptors.
    auto refnumCmp = [](TDR const& a, TDImp const* b, int32_t options) {
        return static_cast<TDRefnumImp const*>(a.GetTDImpPtr().get())
            ->RefnumCmpTD(static_cast<TDRefnumImp const*>(b), options);
    };
    struct Case {
        char const* what;
        TDR a;
        TDR b;
        int32_t result;
    } const cases[] = {
        {"the same identity", ivi, TDRIVIRefnum("IVI"), 0},
        {"classes alike but for case", ivi, TDRIVIRefnum("ivi"), 0},
        {"unrelated classes", ivi, parent, 0x40},
        {"a child against its parent", child, parent, 0x10},
        {"a parent against its child", parent, child, 0x10},
    };
    for (Case const& c : cases) {
        // The same result is expected under all three option words: neither 0x2000 nor 0x40000 may
        // alter how IVI classes are compared.
        for (int32_t options : {0, 0x2000, 0x40000})
            EXPECT_EQ(refnumCmp(c.a, c.b.GetTDImpPtr().get(), options), c.result) << c.what << " " << options;
        EXPECT_EQ(c.a.CmpTD(c.b, 0), c.result) << c.what;
    }
    // With an identity on one side only there are no classes to compare, and the result is 0x100
    // whichever side lacks it.
    EXPECT_EQ(refnumCmp(ivi, missing.get(), 0), 0x100);
    EXPECT_EQ(refnumCmp(TDR(missing, 1), ivi.GetTDImpPtr().get(), 0), 0x100);
    // VISA refnums relate parent classes only through the I/O identity.
    EXPECT_EQ(TDRVisaRefnum("Instr").CmpTD(TDRVisaRefnum("Generic Event"), 0), 0x40);
    // Takes back the registration made at the top. The same pair then drops from 0x10 to 0x40,
    // which shows that the relation was looked up at comparison time and not stored in the
    // descriptors.
    RIDoUnregisterClass(RIDoOf<TDRIVIRefnum>(child));
    EXPECT_EQ(child.CmpTD(parent, 0), 0x40);
}

}  // namespace ZB_FILE_LOCAL
