// The clone constructor: what a clone copies from its source, what it clears
// and which descriptors it takes into its own context.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <memory>

#include "support/ZoneTest.h"
#include "typedesc/container/TDClusterHandles.h"
#include "typedesc/numeric/TDFloatingHandles.h"
#include "typedesc/numeric/TDIntegerHandles.h"
#include "vi/VirtualInstrument.h"

// Reaches the words of the VI that have no accessor.
class VIFieldsProbe {
public:
    // Gives every unnamed word the same non-zero seed, both those a clone copies and those it
    // clears, so that a word treated the wrong way shows up in the sums below. A new unnamed word
    // belongs here and in one of the sums.
    static void FillUnnamed(VirtualInstrument& vi, uint8_t seed) {
        vi.m_zeroWords1[0] = vi.m_zeroWords1[1] = seed;
        vi.m_copiedWord1 = seed;
        std::memset(vi.m_copiedBlock28, seed, sizeof vi.m_copiedBlock28);
        vi.m_zeroWord2 = seed;
        vi.m_copiedWord2 = seed;
        vi.m_copiedWords3[0] = vi.m_copiedWords3[1] = seed;
        vi.m_zeroWords3[0] = vi.m_zeroWords3[1] = seed;
        vi.m_zeroWord4 = seed;
        vi.m_zeroWords5[0] = vi.m_zeroWords5[1] = seed;
        vi.m_words6[0] = vi.m_words6[1] = vi.m_words6[2] = seed;
        vi.m_copiedByte7 = seed;
        vi.m_copiedWord7 = seed;
        vi.m_zeroWord8 = seed;
        vi.m_zeroWord9 = seed;
        vi.m_sharedWord = seed;
        vi.m_zeroWords10[0] = vi.m_zeroWords10[1] = vi.m_zeroWords10[2] = seed;
        vi.m_copiedWord10 = seed;
        vi.m_zeroWords11[0] = vi.m_zeroWords11[1] = seed;
        std::memset(vi.m_copiedBlock16, seed, sizeof vi.m_copiedBlock16);
        vi.m_cNum = seed;
    }
    // The unnamed words that a clone copies and those it starts without.
    static uint32_t CopiedSum(VirtualInstrument const& vi) {
        // With seed 5 the eight single words add up to 40, and each byte of the two blocks adds
        // another 5. The test compares this sum between clone and source, so it needs no fixed
        // total.
        uint32_t sum = vi.m_copiedWord1 + vi.m_copiedWord2 + vi.m_copiedWords3[0] + vi.m_copiedWords3[1] +
                       vi.m_copiedByte7 + static_cast<uint32_t>(vi.m_copiedWord7) + vi.m_sharedWord +
                       vi.m_copiedWord10;
        for (uint8_t b : vi.m_copiedBlock28)
            sum += b;
        for (uint8_t b : vi.m_copiedBlock16)
            sum += b;
        return sum;
    }
    // On the seeded source these 18 words add up to 90. A clone must give 0, and a single word
    // carried over would already leave 5. Of m_words6 only elements 0 and 2 are expected to be
    // cleared.
    static uint32_t ClearedSum(VirtualInstrument const& vi) {
        return vi.m_zeroWords1[0] + vi.m_zeroWords1[1] + vi.m_zeroWord2 + vi.m_zeroWords3[0] + vi.m_zeroWords3[1] +
               vi.m_zeroWord4 + vi.m_zeroWords5[0] + vi.m_zeroWords5[1] + vi.m_words6[0] + vi.m_words6[2] +
               vi.m_zeroWord8 + vi.m_zeroWord9 + vi.m_zeroWords10[0] + vi.m_zeroWords10[1] + vi.m_zeroWords10[2] +
               vi.m_zeroWords11[0] + vi.m_zeroWords11[1] + static_cast<uint32_t>(vi.m_cNum);
    }
};

namespace ZB_FILE_LOCAL {

// Builds a cluster descriptor from the given elements in their order. A failed append is reported
// but does not stop the test, so SetUp checks afterwards that the result is not empty.
TDR PaneOf(std::initializer_list<TDR> elts) {
    TDWCluster cluster;
    for (TDR const& elt : elts)
        EXPECT_EQ(cluster.AppendEltTD(elt), mgNoErr);
    return TDR(cluster);
}

unsigned char const kName[] = "\x04" "r.vi";
unsigned char const kCloneName[] = "\x06" "r.vi:1";

// The addresses of two array elements give two contexts that are non-null and surely different.
int g_contexts[2];
ZBContext* const kHome = reinterpret_cast<ZBContext*>(&g_contexts[0]);
ZBContext* const kAway = reinterpret_cast<ZBContext*>(&g_contexts[1]);

// Turns a number into a handle that can be compared but never opened. Each field gets its own
// number, so a mix-up between two fields is visible.
UHandle H(uintptr_t n) {
    return reinterpret_cast<UHandle>(n);
}

// Holds a source VI with a recognisable value in nearly every field; the tests then look at what
// each way of cloning makes of it.
class VICloneTest : public ZoneTest {
protected:
    void SetUp() override {
        ZoneTest::SetUp();
        // Type 2 is made as a StandardVI, which the cast relies on to reach the setters of that
        // class.
        m_source.reset(static_cast<StandardVI*>(NewVIOfType(2, LinkIdentity(kName, kHome, nullptr, 1))));
        ASSERT_NE(m_source, nullptr);
        StandardVI& s = *m_source;
        s.SetFileVersion(0x08208002);
        s.SetVIFlags(0x20 | 0x4000);
        s.SetVIFlags2(0x10C1 | 0x100);
        // Flag words 3 and 4 are set so that their zero in a clone proves they were cleared.
        s.SetVIFlags3(0x1000);
        s.SetVIFlags4(0x4000);
        // All eight low bits are set to expose the mask: a clone keeps 0xFF & 0x9 = 0x9.
        s.SetVIFlags5(0xFF);
        s.SetButtonsHidden(7);
        // The constructor copies this value as it is. CreateClone goes on to drop 0x480000 and add
        // 0x800000, leaving 0x800200.
        s.SetVIInstrState(0x480200);
        s.SetExecState(6);
        s.SetPriority(3);
        s.SetPrefExecSystem(2);
        s.SetPanelHeap(H(0x10));
        s.SetCodeHandle(H(0x20));
        s.SetExtraHandle(H(0x30));
        s.SetIcon(H(0x40));
        s.SetAuxHandle(H(0x50));
        s.SetHoldBadState(1);
        s.SetProbeRec(H(0x60));
        s.SetProbeWordsHandle(H(0x70));
        s.SetPathHandle(H(0x80));
        s.SetVIRefs(H(0x90));
        s.SetDisplayNameHandle(H(0xA0));
        s.SetThisVIRef(H(0xB0));
        s.SetWindowFlags(0x1C);
        s.SetLocalObserver(reinterpret_cast<FPObserver*>(0xC0));
        s.SetDisposalBlock(H(0xD0));
        s.SetLinkObj(reinterpret_cast<VILinkObj*>(0xE0));
        s.SetOwningLibrary(reinterpret_cast<ZBLibrary*>(0xF0));
        s.SetDatalogRec(H(0x100));
        s.SetDatalogHandle(H(0x110));
        s.PurgeProtection().store(3);
        unsigned char const pw[16] = {1, 2, 3};
        s.SetPassword(MD5Digest(pw));
        // The panes differ in their elements, so swapping the two descriptors would fail the
        // comparison.
        m_pane = PaneOf({TDRInt32()});
        m_second = PaneOf({TDRFloat64(), TDRInt32()});
        ASSERT_FALSE(m_pane.IsEmpty());
        ASSERT_FALSE(m_second.IsEmpty());
        s.SetConPaneTD(m_pane);
        s.SetSecondTD(m_second);
        VIFieldsProbe::FillUnnamed(s, 5);
    }
    void TearDown() override {
        // The handles above are marks, not blocks.
        m_source->SetCPTM(nullptr);
        // The source was told to forget this handle on the line before, so it is disposed of here
        // and not a second time with the VI. It stays null in tests that never call Clone.
        DSDisposeHandle(m_cptm);
        ZoneTest::TearDown();
    }
    // Calls the clone constructor directly, without CreateClone, so the tests see the
    // constructor's work alone. The source's CPTM handle is fetched after the constructor has run
    // and remembered for TearDown.
    std::unique_ptr<StandardVI> Clone(ZBContext* context) {
        auto clone = std::make_unique<StandardVI>(*m_source, LinkIdentity(kCloneName, context, nullptr, 1));
        m_cptm = m_source->GetCPTM();
        return clone;
    }

    std::unique_ptr<StandardVI> m_source;
    TDR m_pane;
    TDR m_second;
    UHandle m_cptm = nullptr;
};

TEST_F(VICloneTest, CopiesClearsAndSharesAsTheFieldTableSays) {
    // The fields must come out alike in both contexts; only the sharing of the descriptors depends
    // on the context. Each clone is gone before the next is made.
    for (ZBContext* context : {kHome, kAway}) {
        SCOPED_TRACE(context == kHome ? "same context" : "other context");
        std::unique_ptr<StandardVI> clone = Clone(context);
        StandardVI const& s = *m_source;
        StandardVI const& c = *clone;

        // Both sides are widened to 64 bits, so flags, numbers and pointers fit in one table and a
        // failure names its field.
        struct Word {
            char const* name;
            uint64_t clone;
            uint64_t expected;
        };
        auto const p = [](void const* q) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(q)); };
        // Most copied fields are checked against the literal from SetUp, so a source changed by
        // cloning would not hide a wrong copy. Fields SetUp gave no fixed value, such as dstm, are
        // compared with the source.
        Word const words[] = {
            // copied
            {"fileVersion", c.GetFileVersion(), 0x08208002},
            {"viFlags", c.GetVIFlags(), s.GetVIFlags()},
            {"viFlags2", c.GetVIFlags2(), s.GetVIFlags2()},
            {"buttonsHidden", c.GetButtonsHidden(), 7},
            {"instrState", c.GetVIInstrState(), 0x480200},
            {"execState", c.GetExecState(), 6},
            {"priority", static_cast<uint64_t>(c.GetPriority()), 3},
            {"viType", static_cast<uint64_t>(c.GetVIType()), 2},
            {"prefExecSystem", static_cast<uint64_t>(c.GetPrefExecSystem()), 2},
            {"codeHandle", p(c.GetCodeHandle()), 0x20},
            {"extraHandle", p(c.GetExtraHandle()), 0x30},
            {"icon", p(c.GetIcon()), 0x40},
            {"auxHandle", p(c.GetAuxHandle()), 0x50},
            {"probe words handle", p(c.GetProbeWordsHandle()), 0x70},
            {"path handle", p(c.GetPathHandle()), 0x80},
            {"displayName", p(c.GetDisplayName()), 0xA0},
            {"windowFlags", c.GetWindowFlags(), 0x1C},
            {"linkObj", p(c.GetLinkObj()), 0xE0},
            {"dstm", p(c.GetDSTM()), p(s.GetDSTM())},
            {"datalogRec", p(c.GetDatalogRec()), 0x100},
            {"datalogHandle", p(c.GetDatalogHandle()), 0x110},
            {"unnamed copied words", VIFieldsProbe::CopiedSum(c), VIFieldsProbe::CopiedSum(s)},
            // masked
            {"viFlags5", c.GetVIFlags5(), 0x9},
            // cleared
            {"viFlags3", c.GetVIFlags3(), 0},
            {"viFlags4", c.GetVIFlags4(), 0},
            {"panelHeap", p(c.GetPanelHeap()), 0},
            {"cptm", p(c.GetCPTM()), 0},
            {"rsrcReader", p(c.GetResourceReader()), 0},
            {"holdBadState", c.GetHoldBadState(), 0},
            {"rsrcFile", static_cast<uint64_t>(c.GetResourceFile()), 0},
            {"test-set links", p(c.NextInTestSet()) | p(c.PrevInTestSet()), 0},
            {"probeRec", p(c.GetProbeRec()), 0},
            {"nextClone", p(c.NextClone()), 0},
            {"viRefs", p(c.GetVIRefs()), 0},
            {"thisVIRef", p(c.GetThisVIRef()), 0},
            {"purgeProtection", static_cast<uint64_t>(c.GetPurgeProtection()), 0},
            {"localObserver", p(c.GetLocalObserver()), 0},
            {"disposal block", p(c.GetDisposalBlock()), 0},
            {"cloneSource", p(c.CloneSource()), 0},
            {"cloneNameMap", p(c.GetCloneNameMap()), 0},
            {"owningLibrary", p(c.GetOwningLibrary()), 0},
            {"unnamed cleared words", VIFieldsProbe::ClearedSum(c), 0},
        };
        for (Word const& w : words)
            EXPECT_EQ(w.clone, w.expected) << w.name;
        // Neither size can be negative, so a sum of 0 means both lists are empty.
        EXPECT_EQ(c.Callers().Size() + c.Callees().Size(), 0);
        EXPECT_TRUE(c.GetPassword() == s.GetPassword());
        EXPECT_EQ(c.Identity().GetContext(), context);

        // In either context the descriptors must be equal in content and checked in, even where
        // the clone cannot share the source's object.
        EXPECT_EQ(c.GetConPaneTD().CmpTD(m_pane, 0), 0);
        EXPECT_EQ(c.GetSecondTD().CmpTD(m_second, 0), 0);
        EXPECT_TRUE(c.GetConPaneTD().GetTDImpPtr()->IsCheckedIn());
        EXPECT_TRUE(c.GetSecondTD().GetTDImpPtr()->IsCheckedIn());
        // Within one context equality is not enough: the clone must refer to the very same
        // descriptor.
        if (context == kHome) {
            EXPECT_TRUE(c.GetConPaneTD() == m_pane) << "shared in the same context";
            EXPECT_TRUE(c.GetSecondTD() == m_second);
        }
    }
}

TEST_F(VICloneTest, ControlVICloneDropsItsFlag) {
    std::unique_ptr<VirtualInstrument> control(NewVIOfType(6, LinkIdentity(kName, kHome, nullptr, 1)));
    // Two flags, one to be dropped and one to be kept: 0x804000 becomes 0x4000 in the clone.
    control->SetVIFlags(0x800000 | 0x4000);
    auto& source = static_cast<ControlVI&>(*control);
    source.SetAddedWord(0, 11);
    // Both added words are non-zero, which shows that the clone copies the first and starts the
    // second at 0.
    source.SetAddedWord(1, 12);
    // Built on the stack through the constructor, and destroyed before control, which owns the
    // source.
    ControlVI clone(source, LinkIdentity(kCloneName, kHome, nullptr, 1));
    EXPECT_EQ(clone.GetVIFlags(), 0x4000u);
    EXPECT_EQ(clone.AddedWord(0), 11u);
    EXPECT_EQ(clone.AddedWord(1), 0u);
    EXPECT_TRUE(clone.IsControlVI());
}

TEST_F(VICloneTest, CreateCloneSetsTheCloneUpAndHangsItOnTheSource) {
    // The clone copies these two handles; the marks of SetUp are no blocks.
    m_source->SetDisplayNameHandle(nullptr);
    // CreateClone makes real copies of these two handles, so a mark such as 0x30 would be read as
    // a block. Null leaves nothing to copy.
    m_source->SetExtraHandle(nullptr);
    std::unique_ptr<VirtualInstrument> clone(m_source->CreateClone(LinkIdentity(kCloneName, kHome, nullptr, 1), 4));
    ASSERT_NE(clone, nullptr);
    EXPECT_TRUE(clone->IsClone());
    EXPECT_EQ(clone->CloneSource(), m_source.get());
    EXPECT_EQ(clone->GetCNum(), 4);
    // The plain constructor leaves the owning library null, so this value can only come from the
    // later setup step.
    EXPECT_EQ(clone->GetOwningLibrary(), m_source->GetOwningLibrary()) << "copied by CloneVIInit";
    EXPECT_EQ(clone->GetVIFlags() & VirtualInstrument::kReentrant, 0u);
    // The source has 0x11C1 in this word, so the bits tested here were really there to be removed.
    EXPECT_EQ(clone->GetVIFlags2() & 0x10C1u, 0u);
    EXPECT_EQ(clone->GetVIInstrState(), 0x800200u);
    // The source's 6 is not kept, unlike with the constructor alone.
    EXPECT_EQ(clone->GetExecState(), 1u);
    ASSERT_NE(m_source->Clones(), nullptr);
    // Find gives a position, so 0 means the first entry and not a failure.
    EXPECT_EQ(m_source->Clones()->Find(clone.get()), 0);
    EXPECT_TRUE(m_source->HasClones());
    EXPECT_FALSE(clone->HasClones());

    // Takes the clone off the source. As it was the only one, the source's clone list goes away
    // too. The clone must also let go of the data-log record and the probe words, whose values are
    // marks copied from the source.
    clone->CloneVIUninit();
    EXPECT_EQ(static_cast<StandardVI&>(*clone).GetDatalogRec(), nullptr) << "the source's data-log record";
    EXPECT_EQ(m_source->Clones(), nullptr);
    EXPECT_EQ(clone->GetProbeWordsHandle(), nullptr);
}

// The type has to survive cloning: 10 stays 10 though it also counts as a standard VI, and 12
// stays a facade.
TEST_F(VICloneTest, SubSystemAndFacadeClonesKeepTheirKind) {
    std::unique_ptr<VirtualInstrument> sub(NewVIOfType(10, LinkIdentity(kName, kHome, nullptr, 1)));
    std::unique_ptr<VirtualInstrument> subClone(sub->CreateClone(LinkIdentity(kCloneName, kHome, nullptr, 1), 1));
    ASSERT_NE(subClone, nullptr);
    EXPECT_EQ(subClone->GetVIType(), 10);
    EXPECT_TRUE(subClone->IsStandardVI());
    std::unique_ptr<VirtualInstrument> facade(NewVIOfType(12, LinkIdentity(kName, kHome, nullptr, 1)));
    std::unique_ptr<VirtualInstrument> facadeClone(facade->CreateClone(LinkIdentity(kCloneName, kHome, nullptr, 1), 1));
    ASSERT_NE(facadeClone, nullptr);
    EXPECT_TRUE(facadeClone->IsFacadeVI());
    EXPECT_EQ(facadeClone->GetVIFlags() & VirtualInstrument::kReentrant, 0u) << "a clone is never reentrant";
    // Both clones are destroyed while their sources still exist.
    facadeClone.reset();
    subClone.reset();
}

}  // namespace ZB_FILE_LOCAL
