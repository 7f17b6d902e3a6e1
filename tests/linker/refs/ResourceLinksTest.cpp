// The links of a VI to ActiveX type libraries and .NET assemblies: what the
// references and objects answer, their matching, and the identity
// information they carry.

#include <gtest/gtest.h>

#include <memory>

#include "dotnet/DNAssemblyName.h"
#include "linker/base/LinkObjTypes.h"
#include "linker/refs/ResourceLinkSaveInfo.h"
#include "linker/refs/ResourceLinks.h"
#include "linker/refs/SetAsideBlockFixture.h"
#include "manager/path/AutoPath.h"
#include "support/PathTestSupport.h"

namespace ZB_FILE_LOCAL {

using ResourceLinksTest = SetAsideBlockTest;

// Makes a Pascal string: a length byte, then the characters, so "first" is 5 and five letters.
// Four buffers are used in turn; the fifth call overwrites the first result, so don't keep a
// pointer for long. The text must be at most 255 characters, as the length is one byte.
unsigned char const* P(char const* text) {
    static unsigned char buffer[4][256];
    static int next = 0;
    unsigned char* p = buffer[next++ % 4];
    p[0] = uint8_t(std::strlen(text));
    std::memcpy(p + 1, text, p[0]);
    return p;
}

// The assembly name is owned here and deleted on return, after the information has been built from
// it. The 9 is the extra word that DotNetIdentityCopiesAndRecords reads back.
std::unique_ptr<DNLinkIdentInfo> DotNetInfo(char const* file) {
    DNAssemblyName* name = nullptr;
    EXPECT_EQ(CreateDNAssemblyName("Asm", "1.0", nullptr, nullptr, &name), mgNoErr);
    std::unique_ptr<DNAssemblyName> const owned(name);
    return std::make_unique<DNLinkIdentInfo>(file, name, nullptr, 9u);
}

TEST_F(ResourceLinksTest, TheKindsAnswerTheirCodes) {
    auto* ax = new ActiveXVIToTypeLibRef(Ident("Lib.tlb", A()), holder);
    auto* dn = new DotNetVIToAsmRef(Ident("Asm.dll", A()), holder, DotNetInfo("Asm"));
    // Each kind is paired with the code of the other, so the loop can check that neither claims to
    // be its sibling although both descend from the resource kind.
    struct Case {
        LinkRef* ref;
        uint32_t own;
        uint32_t other;
    } const cases[] = {{ax, kLinkRefActiveXVIToTypeLib, kLinkRefDotNetVIToAsm},
                       {dn, kLinkRefDotNetVIToAsm, kLinkRefActiveXVIToTypeLib}};
    for (Case const& c : cases) {
        EXPECT_EQ(c.ref->GetType(), c.own);
        EXPECT_TRUE(c.ref->InheritsFrom(c.own));
        EXPECT_TRUE(c.ref->InheritsFrom(kLinkRefVIToResource));
        EXPECT_TRUE(c.ref->InheritsFrom(FourCharCode("BASE")));
        EXPECT_FALSE(c.ref->InheritsFrom(c.other));
        EXPECT_TRUE(c.ref->DoesBadRefeeCauseBadRefer());
        EXPECT_EQ(c.ref->GetRefer(), holder);
        EXPECT_EQ(c.ref->GetRefee(), nullptr);
        EXPECT_EQ(c.ref->LoadRefeeInternal(nullptr), mgNotSupported);
    }
    auto* tlib = new ActiveXTLibLinkObj(Ident("Lib.tlb", A()));
    EXPECT_EQ(LinkObj::CompleteCreation(tlib, nullptr), mgNoErr);
    EXPECT_TRUE(tlib->InheritsFrom(kLinkObjActiveXTLib));
    EXPECT_TRUE(tlib->InheritsFrom(kLinkObjExtResource));
    EXPECT_TRUE(tlib->InheritsFrom(FourCharCode("BASE")));
    EXPECT_FALSE(tlib->InheritsFrom(kLinkObjDotNetAsm));
    // The identities never agree, so nothing matches.
    EXPECT_EQ(ax->LinkObjMatch(tlib, nullptr), kLinkRefNoMatch);
    // These two references were not put through CompleteCreation, and the test deletes them
    // itself.
    delete ax;
    delete dn;
}

// With information that agrees with everything, the identity check can't be the reason for a
// refusal. What remains to decide is the object's kind and its context.
TEST_F(ResourceLinksTest, AnObjectThatIsNoResourceOrOfAnotherContextDoesNotMatch) {
    // An identity information that agrees with every other one.
    class AgreeingInfo final : public OMLinkIdentInfo {
    public:
        bool Equal(OMLinkIdentInfo const*) const override { return true; }
        bool IsDotNetIdentInfo() const override { return false; }
        bool IsActiveXIdentInfo() const override { return false; }
    };
    class AgreeingRef final : public OMVIToResourceRef {
    public:
        AgreeingRef(LinkIdentity const& refee, LinkObj* refer) : OMVIToResourceRef(refee, refer) {}
        // The overrides down to LoadRefeeInternal only make the class concrete; matching and
        // patching are what this test looks at.
        LinkRefSaveInfo* CreateSaveInfo(MgErr* err, uint32_t) const override {
            *err = mgNotSupported;
            return nullptr;
        }
        MgErr RefeeChanged() override { return mgNoErr; }
        MgErr LoadRefeeInternal(LoadState*) override { return mgNotSupported; }
        OMLinkIdentInfo const* GetLinkIdentInfo() const override { return &info; }
        // Held by value, so the pointer from GetLinkIdentInfo stays good as long as the reference
        // lives.
        AgreeingInfo info;
    };
    class AgreeingObj final : public OMExtResLinkObj {
    public:
        explicit AgreeingObj(LinkIdentity const& id) : OMExtResLinkObj(id) {}
        OMLinkIdentInfo const* GetLinkIdentInfo() const override { return &info; }
        AgreeingInfo info;
    };
    AgreeingRef ref(Ident("Lib.tlb", A()), holder);
    auto* same = new AgreeingObj(Ident("Lib.tlb", A()));
    // Same name as the first object but in context B, so only the context can make it fail.
    auto* elsewhere = new AgreeingObj(Ident("Lib.tlb", B()));
    for (LinkObj* obj : {static_cast<LinkObj*>(same), static_cast<LinkObj*>(elsewhere)})
        EXPECT_EQ(LinkObj::CompleteCreation(obj, nullptr), mgNoErr);
    // Name and context fit here, but the object is of a kind that is no resource and so has no
    // identity information to compare.
    LinkObj* plain = Make("Lib.tlb", A(), FourCharCode("XXXX"));
    EXPECT_EQ(ref.LinkObjMatch(same, nullptr), kLinkRefMatches);
    EXPECT_EQ(ref.LinkObjMatch(elsewhere, nullptr), kLinkRefNoMatch);
    EXPECT_EQ(ref.LinkObjMatch(plain, nullptr), kLinkRefNoMatch);
    // Patching sets the refee straight away, without loading anything.
    EXPECT_EQ(ref.PatchCore(same), mgNoErr);
    EXPECT_EQ(ref.GetRefee(), same);
}

TEST_F(ResourceLinksTest, TheIdentityNameIsOneSegment) {
    AXLinkIdentInfo info;
    EXPECT_EQ(info.GetIdentityName(), nullptr);
    EXPECT_EQ(info.SetIdentityName(P("first")), mgNoErr);
    EXPECT_EQ(FromPStr(info.GetIdentityName()), "first");
    // Setting the name again replaces it. If it were added as a second segment, the name read back
    // would not be just "second".
    EXPECT_EQ(info.SetIdentityName(P("second")), mgNoErr);
    EXPECT_EQ(FromPStr(info.GetIdentityName()), "second");
    EXPECT_TRUE(info.IsActiveXIdentInfo());
    EXPECT_FALSE(info.IsDotNetIdentInfo());
    // Equal is false even for the very same object, which is why an ActiveX reference matches no
    // library.
    EXPECT_FALSE(info.Equal(&info));
}

TEST_F(ResourceLinksTest, IdentityInformationReadsAnOffsetRecord) {
    RecordBytes const bytes = setaside::RecordOf([](Golden& b) {
        b.Code("AXVT");
        setaside::OffsetRecord(b, setaside::kCurrent);
    });
    MemInputBuf input(const_cast<uint8_t*>(bytes.data()), uint32_t(bytes.size()));
    ZBDataReader reader(&input, setaside::kCurrent, nullptr, 0, kBigEndianizer);
    // Takes the 4-byte code off first, since UnFlatten expects to start right after it.
    reader.ReadU32();
    AXLinkIdentInfo info;
    ASSERT_EQ(info.UnFlatten(&reader), mgNoErr);
    EXPECT_EQ(FromPStr(info.GetIdentityName()), setaside::kResource);
    AutoPath const expected(AbsPath({"c", setaside::kResource}));
    EXPECT_EQ(FPathCmp(info.GetIdentityPath(), expected.Get()), 0);
    ASSERT_EQ(info.GetOffsets().Size(), 2);
    EXPECT_EQ(info.GetOffsets()[1], 12);
    // Cut short: the error, and the information as it was.
    MemInputBuf shortInput(const_cast<uint8_t*>(bytes.data()), uint32_t(bytes.size() - 3));
    ZBDataReader shortReader(&shortInput, setaside::kCurrent, nullptr, 0, kBigEndianizer);
    shortReader.ReadU32();
    AXLinkIdentInfo untouched;
    EXPECT_NE(untouched.UnFlatten(&shortReader), mgNoErr);
    // No name is kept from the failed read: the information is filled in completely or not at all.
    EXPECT_EQ(untouched.GetIdentityName(), nullptr);
}

TEST_F(ResourceLinksTest, DotNetIdentityCopiesAndRecords) {
    std::unique_ptr<DNLinkIdentInfo> const info = DotNetInfo("Asm");
    // The helper was given "Asm"; the extension is added when the information is built.
    EXPECT_STREQ(info->AssemblyFileName(), "Asm.dll");
    EXPECT_EQ(FromPStr(info->GetIdentityName()), "Asm.dll");
    DNLinkIdentInfo const copy(*info);
    EXPECT_STREQ(copy.AssemblyFileName(), "Asm.dll");
    EXPECT_EQ(copy.ExtraWord(), 9u);
    EXPECT_TRUE(copy.Matches(info.get(), 0));
    // A null partner is allowed and simply does not match.
    EXPECT_FALSE(copy.Matches(nullptr, 0));
    DNLinkSaveInfo const record(kLinkRefDotNetVIToAsm, info.get());
    EXPECT_STREQ(record.AssemblyFileName(), "Asm.dll");
    EXPECT_EQ(record.m_extraWord, 9u);
    DNLinkSaveInfo const empty(kLinkRefDotNetVIToAsm);
    // A record made without identity information can't be turned into one, and the constructor
    // reports this by throwing. The braces matter: with parentheses the statement would declare a
    // new variable called empty and test something else.
    EXPECT_THROW(DNLinkIdentInfo{empty}, MgErr);
    // A .NET assembly object holds a copy of the information.
    auto* assembly = new DotNetAsmLinkObj(Ident("Asm.dll", A()), *info);
    EXPECT_EQ(LinkObj::CompleteCreation(assembly, nullptr), mgNoErr);
    ASSERT_NE(assembly->GetLinkIdentInfo(), nullptr);
    EXPECT_TRUE(assembly->GetLinkIdentInfo()->IsDotNetIdentInfo());
}

TEST_F(ResourceLinksTest, ADotNetReferenceStaysUnresolved) {
    // The information passed here is a temporary that is gone after this statement, so the object
    // can't keep a pointer to it.
    auto* assembly = new DotNetAsmLinkObj(Ident("Asm.dll", A()), *DotNetInfo("Asm"));
    EXPECT_EQ(LinkObj::CompleteCreation(assembly, nullptr), mgNoErr);
    DotNetVIToAsmRef ref(Ident("Asm.dll", A()), holder, DotNetInfo("Asm"));
    LoadState ls(0, A());
    // Resolve reports success and yet sets no refee, although an assembly of the same name and
    // context is in memory. Callers can't take mgNoErr to mean that the reference is resolved.
    EXPECT_EQ(ref.Resolve(&ls), mgNoErr);
    EXPECT_EQ(ref.GetRefee(), nullptr);
    // The load state is required; null is refused with an error of its own.
    EXPECT_EQ(ref.Resolve(nullptr), mgArgErr);
    MgErr err = mgNoErr;
    // The caller owns the record that CreateSaveInfo returns, hence the unique_ptr.
    std::unique_ptr<LinkRefSaveInfo> const saved(ref.CreateSaveInfo(&err, 0));
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(err, mgNoErr);
    EXPECT_EQ(saved->m_typeCode, kLinkRefDotNetVIToAsm);
    // The cast relies on the type code checked just above.
    EXPECT_STREQ(static_cast<DNLinkSaveInfo*>(saved.get())->AssemblyFileName(), "Asm.dll");
}

}  // namespace ZB_FILE_LOCAL
