// Binding a code block to its VI: the header and code-end words, the
// verifiers that are reported but still bind, a code end outside the block,
// the relocation of the block and the VI's code marked unusable when that
// fails; unbinding.
#include <gtest/gtest.h>

#include <cstring>

#include "RelocationListImage.h"
#include "exec/code/CodeBlock.h"
#include "exec/sched/ExecVIServices.h"
#include "exec/sched/FakeHandleRecord.h"
#include "exec/sched/GenCallbacks.h"
#include "exec/code/RelocationSites.h"
#include "manager/app/ZBCodeABI.h"
#include "support/MemoryTestSupport.h"
#include "support/TestConfig.h"

namespace ZB_FILE_LOCAL {

using Bytes = std::vector<uint8_t>;
constexpr size_t kWord = CodeBlockImage::kWord;
// The code: a block-relative site delivered as 0x20 at code offset 0, a
// callback site of slot 9 at code offset 16.
constexpr size_t kCodeBytes = 32;
// Not zero, so that a relocated site, which holds the block's address plus 0x20, differs from an
// untouched one and also from one that received the bare address.
constexpr CodeWord kDelivered = 0x20;
constexpr uint32_t kSlot = 9;

// A site of the build's profile holding a value: an instruction pair
// (lis r3 / ori r3) on the PowerPC profile, a native word on the host one.
void PlantSite(uint8_t* site, CodeWord value) {
    if constexpr (kPowerPCCodeProfile) {
        // The upper 16 bits go into the last two bytes of the first instruction and the lower 16
        // into those of the second: 0x12345678 gives 3C 60 12 34 60 63 56 78.
        uint8_t const pair[8] = {0x3C, 0x60, uint8_t(value >> 24), uint8_t(value >> 16),
                                 0x60, 0x63, uint8_t(value >> 8),  uint8_t(value)};
        std::memcpy(site, pair, sizeof pair);
    } else {
        std::memcpy(site, &value, sizeof value);
    }
}

// The inverse of PlantSite. On the PowerPC profile it joins bytes 2, 3, 6 and 7 and skips the
// instruction bytes between them, so the tests can compare plain values on either profile.
CodeWord ReadSite(uint8_t const* site) {
    if constexpr (kPowerPCCodeProfile)
        return CodeWord{site[2]} << 24 | CodeWord{site[3]} << 16 | CodeWord{site[6]} << 8 | site[7];
    CodeWord value;
    std::memcpy(&value, site, sizeof value);
    return value;
}

// The code starts right behind the header, so code offset 0 is this offset from the start of the
// block, which is what the relocation records count from.
constexpr size_t kSite = kCodeHeaderWords * kWord;

// The records passed in are copied and the two usual sites added to them, so a test can put a bad
// record into an otherwise sound list.
CodeBlockImage Image(RelocationListImage const& extra = RelocationListImage()) {
    RelocationListImage list = extra;
    list.BlockRelative({{static_cast<uint16_t>(kSite)}}).Record(kSite + 16, static_cast<int32_t>(kSlot));
    CodeBlockImage image(kCodeBytes, list.Build());
    PlantSite(image.bytes.data() + kSite, kDelivered);
    return image;
}

// Gives BindCodeBlock a data space and a VI made of bare tags, and replaces the two VI flag
// services so that the flags it sets can be read back from s_flags.
class CodeBlockTest : public MemoryTest {
protected:
    void SetUp() override {
        MemoryTest::SetUp();
        m_saved = GetExecVIServices();
        s_flags = 0;
        // Another VI reads as 0 and writes to it are dropped, so marking the wrong VI shows up as
        // a flag missing from s_flags. The functions capture nothing, which is why Vi and s_flags
        // are static.
        GetExecVIServices().viFlags = [](VirtualInstrument const* vi) { return vi == Vi() ? s_flags : 0; };
        GetExecVIServices().setVIFlags = [](VirtualInstrument* vi, uint32_t flags) {
            if (vi == Vi())
                s_flags = flags;
        };
        m_header.vi = Vi();
        m_header.typeMap = &m_mapTag;
        // The configuration's start-up reports.
        m_reports.clear();
    }
    void TearDown() override {
        // The handles go first and the base class last, the reverse of the order in SetUp.
        for (UHandle h : m_handles)
            DisposeFakeHandle(h);
        GetExecVIServices() = m_saved;
        MemoryTest::TearDown();
    }

    // A fake handle holding exactly the image's bytes.
    UHandle Load(CodeBlockImage const& image) {
        UHandle const h = NewFakeHandle(static_cast<int32_t>(image.bytes.size()));
        EXPECT_NE(h, nullptr);
        std::memcpy(*h, image.bytes.data(), image.bytes.size());
        // From here on TearDown disposes of the handle, so a test must not do so itself.
        m_handles.push_back(h);
        return h;
    }

    static CodeWord Word(UHandle h, size_t at) { return CodeBlockImage::Load(*h, at); }
    CodeWord Address(void const* p) const { return reinterpret_cast<CodeWord>(p); }

    // The VI of the data space, its flag word 1 kept here.
    static VirtualInstrument* Vi() {
        // Only the address matters, as the identity of the VI. There is no VirtualInstrument
        // behind it, so its flags can be reached only through the services.
        static char tag;
        return reinterpret_cast<VirtualInstrument*>(&tag);
    }
    static inline uint32_t s_flags = 0;

    TestConfig m_config;
    ExecVIServices m_saved;
    // Its address is the type map that the code-end record must receive.
    char m_mapTag = 0;
    DSHeader m_header{};
    DSHeader* m_dataSpace = &m_header;
    std::vector<UHandle> m_handles;
};

TEST_F(CodeBlockTest, VerifierFaultsAreReportedAndTheBlockIsStillBound) {
    struct Case {
        char const* what;
        void (*spoil)(CodeBlockImage& image);
        char const* report;
        // Whether the header's VI word is filled in; only the wrong entry verifier prevents that.
        bool viWritten;
        // Whether the three words of the code-end record are filled in. An end that merely does
        // not lead back is reported but still written.
        bool endWritten;
    };
    // The two ends outside the block test different limits. The first leaves only two words of
    // room for the record. The second is so large that adding 9 bytes wraps round to 0, so a
    // bounds check that adds the record's size to it would let it through.
    Case const cases[] = {
        {"a sound block", [](CodeBlockImage&) {}, nullptr, true, true},
        {"a wrong entry verifier", [](CodeBlockImage& i) { i.SetHeader(kCodeVerifierWord, FourCharCode("CODE")); },
         "CodeEntry has wrong verifirer", false, false},
        {"a wrong end verifier", [](CodeBlockImage& i) { i.SetEnd(kCodeEndVerifierWord, kCodeEntryVerifier); },
         "CodeEnd has wrong verifier", true, false},
        {"an end that does not lead back", [](CodeBlockImage& i) { i.SetEnd(kCodeEndOffsetWord, i.endOffset + 8); },
         "CodeEnd does not look right!", true, true},
        {"an end reaching past the block",
         [](CodeBlockImage& i) { i.SetHeader(kCodeEndWord, i.bytes.size() - 2 * kWord); },
         "CodeEnd lies outside the code block: ", true, false},
        {"an end far past the block", [](CodeBlockImage& i) { i.SetHeader(kCodeEndWord, UINTPTR_MAX - 8); },
         "CodeEnd lies outside the code block: ", true, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        m_reports.clear();
        CodeBlockImage image = Image();
        c.spoil(image);
        UHandle const h = Load(image);
        FakeHandleRecord const* const record = FakeHandleOf(h);
        // Every one of these faults is only reported; the return value stays mgNoErr.
        ASSERT_EQ(BindCodeBlock(h, &m_dataSpace), mgNoErr);

        uint8_t const* const block = *h;
        EXPECT_EQ(CodeBlockImage::Header(block, kCodeLoadAddressWord), Address(block));
        EXPECT_EQ(CodeBlockImage::Header(block, kCodeVIWord), c.viWritten ? Address(Vi()) : 0);
        // Taken from the image and not from the header, whose code-end word some cases spoil, so
        // the record is read where it really lies.
        size_t const end = image.endOffset;
        EXPECT_EQ(Word(h, end + kCodeEndVIWord * kWord), c.endWritten ? Address(Vi()) : 0);
        EXPECT_EQ(Word(h, end + kCodeEndTableWord * kWord), c.endWritten ? Address(gGenCallbacks) : 0);
        EXPECT_EQ(Word(h, end + kCodeEndTypeMapWord * kWord), c.endWritten ? Address(&m_mapTag) : 0);
        // Relocated in every case.
        EXPECT_EQ(ReadSite(block + kSite), Address(block) + kDelivered);
        // The site receives the routine address stored in slot 9, not the address of the slot.
        EXPECT_EQ(ReadSite(block + kSite + 16), gGenCallbacks[kSlot]);
        EXPECT_EQ(s_flags, 0u);
        // Nothing past the block.
        for (int32_t i = record->Size(); i < record->Capacity(); ++i)
            ASSERT_EQ(block[i], 0) << "byte " << i;
        if (c.report) {
            // Exactly one report: a wrong entry verifier does not bring a second one about the
            // code end, which is left unwritten in that case.
            EXPECT_EQ(m_reports.count(), 1u);
            EXPECT_TRUE(m_reports.contains(c.report));
        } else {
            EXPECT_EQ(m_reports.count(), 0u);
        }
    }
}

TEST_F(CodeBlockTest, ABadRelocationListMarksTheVIsCodeUnusable) {
    // A bit set beforehand shows that the failure adds its flags to the existing ones: 0x20000
    // with 0x10000 and 0x80000 makes 0xB0000.
    s_flags = 0x20000;
    // The callback table ends at slot 857, so a record for slot 900 cannot be resolved.
    UHandle const h = Load(Image(RelocationListImage().Record(8, 900)));
    // The failed relocation does not show in the return value; a caller has to look at the VI's
    // flags.
    EXPECT_EQ(BindCodeBlock(h, &m_dataSpace), mgNoErr);
    EXPECT_EQ(s_flags, 0x20000u | 0x10000u | 0x80000u);
    EXPECT_TRUE(m_reports.contains("PatchZBRTRefs: Bad rtIdx: 900"));
    EXPECT_EQ(CodeBlockImage::Header(*h, kCodeLoadAddressWord), Address(*h));
}

TEST_F(CodeBlockTest, CodeAlreadyUnusableIsNotRelocated) {
    // One of the two bits a failed relocation sets; this one alone is enough for the relocation to
    // be skipped.
    s_flags = 0x10000;
    UHandle const h = Load(Image());
    EXPECT_EQ(BindCodeBlock(h, &m_dataSpace), mgNoErr);
    EXPECT_EQ(ReadSite(*h + kSite), kDelivered);
    // Skipping the relocation does not skip the binding: the load address is still entered.
    EXPECT_EQ(CodeBlockImage::Header(*h, kCodeLoadAddressWord), Address(*h));
    EXPECT_EQ(s_flags, 0x10000u);
}

TEST_F(CodeBlockTest, ABlockWithoutListIsBoundAsItIs) {
    // Built by hand, because Image always adds the records of its two sites.
    CodeBlockImage image(kCodeBytes, {});
    PlantSite(image.bytes.data() + kSite, kDelivered);
    UHandle const h = Load(image);
    EXPECT_EQ(BindCodeBlock(h, &m_dataSpace), mgNoErr);
    EXPECT_EQ(ReadSite(*h + kSite), kDelivered);
    EXPECT_EQ(CodeBlockImage::Header(*h, kCodeVIWord), Address(Vi()));
    EXPECT_EQ(m_reports.count(), 0u);
}

TEST_F(CodeBlockTest, UnbindingClearsOnlyTheLoadAddress) {
    UHandle const h = Load(Image());
    ASSERT_EQ(BindCodeBlock(h, &m_dataSpace), mgNoErr);
    // The bound block with its load address zeroed is the expected result, so the VI, table and
    // type map words have to survive the unbinding.
    Bytes bound(*h, *h + FakeHandleSize(h));
    EXPECT_EQ(UnbindCodeBlock(h), mgNoErr);
    CodeWord const zero = 0;
    std::memcpy(bound.data() + kCodeLoadAddressWord * kWord, &zero, kWord);
    EXPECT_EQ(Bytes(*h, *h + FakeHandleSize(h)), bound);
}

TEST_F(CodeBlockTest, AnOrdinaryHandleHoldsACodeBlockToo) {
    CodeBlockImage const image = Image();
    // Not entered in m_handles, whose members are disposed of as fake handles; this one is
    // released at the end of the test.
    UHandle const h = DSNewHClr(static_cast<uint32_t>(image.bytes.size()));
    ASSERT_NE(h, nullptr);
    std::memcpy(*h, image.bytes.data(), image.bytes.size());
    EXPECT_EQ(BindCodeBlock(h, &m_dataSpace), mgNoErr);
    EXPECT_EQ(ReadSite(*h + kSite), Address(*h) + kDelivered);
    EXPECT_EQ(UnbindCodeBlock(h), mgNoErr);
    EXPECT_EQ(CodeBlockImage::Header(*h, kCodeLoadAddressWord), 0u);
    DSDisposeHandle(h);
}

TEST_F(CodeBlockTest, MissingHandlesAndShortBlocksAreRefused) {
    // One byte less than the header needs, the largest size that must still be refused.
    UHandle const shortBlock = NewFakeHandle(static_cast<int32_t>(kCodeHeaderWords * kWord - 1));
    ASSERT_NE(shortBlock, nullptr);
    m_handles.push_back(shortBlock);
    UHandle const h = Load(Image());
    Bytes const before(*h, *h + FakeHandleSize(h));
    // A data space whose handle exists but leads to no header, which is a different case from the
    // null handle tested before it.
    DSHeader* none = nullptr;
    EXPECT_EQ(BindCodeBlock(nullptr, &m_dataSpace), mgArgErr);
    EXPECT_EQ(BindCodeBlock(shortBlock, &m_dataSpace), mgArgErr);
    EXPECT_EQ(BindCodeBlock(h, nullptr), mgArgErr);
    EXPECT_EQ(BindCodeBlock(h, &none), mgArgErr);
    EXPECT_EQ(UnbindCodeBlock(nullptr), mgArgErr);
    EXPECT_EQ(UnbindCodeBlock(shortBlock), mgArgErr);
    // The calls refused for their data space were given this sound block, and they must not have
    // written a byte of it.
    EXPECT_EQ(Bytes(*h, *h + FakeHandleSize(h)), before);
    EXPECT_EQ(m_reports.count(), 0u);
}

}  // namespace ZB_FILE_LOCAL
