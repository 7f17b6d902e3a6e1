// The in-memory PowerPC ELF linker: fixups, branch displacement checks,
// image checks before any allocation, section and common layout, linking
// at given addresses, symbol resolution and the entry points.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ElfTestImage.h"
#include "manager/app/ElfLinker.h"
#include "manager/memory/MemoryManager.h"
#include "support/CapturedReports.h"
#include "support/ProcessZone.h"

namespace ZB_FILE_LOCAL {

// The addresses the code is linked for, not where its bytes are: the linker fills its own buffers,
// which the tests read through Data() and Text(). The two areas lie 0x10000000 apart, out of reach
// of a 24-bit branch.
constexpr uint32_t kDataAt = 0x10000000;
constexpr uint32_t kTextAt = 0x20000000;

// Lays the words end to end, four bytes each, in the byte order of the test image.
std::vector<uint8_t> Words(std::initializer_list<uint32_t> words) {
    std::vector<uint8_t> bytes(words.size() * 4);
    std::size_t at = 0;
    for (uint32_t w : words) {
        ElfTestImage::Put32(bytes, at, w);
        at += 4;
    }
    return bytes;
}

class ElfLinkerTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(EnsureProcessZone(), mgNoErr);
    }

    // Gives the linker its system symbols from the map passed as context. 0 means unknown, and the
    // linker then treats the symbol as undefined.
    static uint32_t Lookup(char const* name, void* context) {
        auto* symbols = static_cast<std::map<std::string, uint32_t>*>(context);
        auto it = symbols->find(name);
        return it == symbols->end() ? 0 : it->second;
    }

    MgErr Link(std::vector<uint8_t> const& image, bool allowUndefined = false) {
        // Kept in the fixture so that the image bytes live as long as the linker that was given
        // their address.
        m_image = image;
        m_linker = std::make_unique<ElfLinker>(m_image.data(), static_cast<uint32_t>(m_image.size()), Lookup,
                                               &m_system, allowUndefined);
        // The three steps must run in this order, and the first error ends the link and is what
        // the test sees.
        MgErr err = m_linker->Prepare();
        if (!err)
            err = m_linker->Allocate();
        if (!err)
            err = m_linker->Link(kDataAt, kTextAt);
        return err;
    }

    uint32_t TextWord(uint32_t offset) const { return ElfTestImage::Get32(m_linker->Text() + offset); }
    uint32_t DataWord(uint32_t offset) const { return ElfTestImage::Get32(m_linker->Data() + offset); }

    // A header (version 3) in data, a main routine in text.
    static ElfTestImage Minimal(int32_t version = 3) {
        ElfTestImage image;
        // The two instructions are li r3,42 and blr. Other tests rely on the order of the calls
        // here: text is section 1, data is section 2.
        uint32_t text = image.AddText(Words({0x3860002A, 0x4E800020}));
        uint32_t data = image.AddData(ElfTestImage::HeaderBytes(version));
        image.AddSymbol("ZBSBHead", 0, 52, static_cast<uint16_t>(data));
        // The second symbol added, which later tests name by its index 2.
        image.AddSymbol("ZBSBMain", 0, 8, static_cast<uint16_t>(text));
        return image;
    }

    std::map<std::string, uint32_t> m_system;
    std::vector<uint8_t> m_image;
    // Declared after m_image and so destroyed before it.
    std::unique_ptr<ElfLinker> m_linker;
};

TEST(ElfFixupTest, HighAdjustedHalfWordCarriesBitFifteen) {
    struct Case {
        uint32_t value;
        uint16_t expected;
    };
    // The low half is later added as a signed number, so the high half has to be one more when bit
    // 15 is set: 0x12348000 gives 0x1235, and 0x12347FFF stays at 0x1234. 0xFFFF8000 wraps round
    // to 0.
    Case const cases[] = {{0x12348000, 0x1235}, {0x12347FFF, 0x1234}, {0xFFFF8000, 0x0000}, {0x00008000, 0x0001}};
    for (Case const& c : cases) {
        // Filled with 0xAA to show that both bytes are replaced.
        uint8_t half[2] = {0xAA, 0xAA};
        EXPECT_TRUE(ApplyElfFixupAt(R_PPC_ADDR16_HA, half, 0x1000, c.value, 0));
        EXPECT_EQ(c.expected, (half[0] << 8) | half[1]) << std::hex << c.value;
    }
    // The addend counts: S + A = 0x12348000.
    uint8_t half[2] = {};
    // This form takes the symbol value and the addend without an address, and returns 1 on
    // success.
    EXPECT_EQ(1, ApplyElfFixup(R_PPC_ADDR16_HA, half, 0x12340000, 0x8000));
    EXPECT_EQ(0x1235, (half[0] << 8) | half[1]);
}

TEST(ElfFixupTest, AbsoluteAndRelativeWordsAndHalfWords) {
    struct Case {
        uint32_t type;
        uint32_t value;
        int32_t addend;
        uint32_t address;
        std::vector<uint8_t> before;
        std::vector<uint8_t> after;
    };
    // The relative cases compute value + addend - address: 0x1000 - 4 - 0x2000 is -0x1004, stored
    // as FF FF EF FC. In the last case the displacement is -0x100, of which the branch takes only
    // its 24-bit field, so the opcode bits of 0x48 survive in 0x4B.
    Case const cases[] = {
        {R_PPC_ADDR32, 0x12345678, 0, 0, {0, 0, 0, 0}, {0x12, 0x34, 0x56, 0x78}},
        {R_PPC_UADDR32, 0x12345670, 8, 0, {9, 9, 9, 9}, {0x12, 0x34, 0x56, 0x78}},
        {R_PPC_ADDR16_LO, 0x12345678, 0, 0, {0, 0}, {0x56, 0x78}},
        {R_PPC_ADDR16_HI, 0x12345678, 0, 0, {0, 0}, {0x12, 0x34}},
        {R_PPC_REL32, 0x1000, -4, 0x2000, {0, 0, 0, 0}, {0xFF, 0xFF, 0xEF, 0xFC}},
        // The displacement is ORed into the branch opcode.
        {R_PPC_REL24, 0x2100, 0, 0x2000, {0x48, 0, 0, 1}, {0x48, 0, 0x01, 0x01}},
        {R_PPC_LOCAL24PC, 0x1F00, 0, 0x2000, {0x48, 0, 0, 0}, {0x4B, 0xFF, 0xFF, 0x00}},
    };
    for (Case const& c : cases) {
        std::vector<uint8_t> bytes = c.before;
        EXPECT_TRUE(ApplyElfFixupAt(c.type, bytes.data(), c.address, c.value, c.addend)) << ElfFixupName(c.type);
        EXPECT_EQ(c.after, bytes) << ElfFixupName(c.type);
    }
}

TEST(ElfFixupTest, BranchesThatCannotBeEncodedLeaveTheWordUnchanged) {
    struct Case {
        int32_t displacement;
        char const* report;
    };
    // The last two are the first displacements beyond either end of the range: the reach is from
    // -0x02000000 to 0x01FFFFFC.
    Case const cases[] = {
        {2, "BadLow24: lower 2 bits not 0"},
        {0x02000000, "BadLow24: upper 7 bits not all same"},
        {-0x02000004, "BadLow24: upper 7 bits not all same"},
    };
    for (Case const& c : cases) {
        CapturedReports reports;
        uint8_t word[4] = {0x48, 0, 0, 1};
        // The sum is unsigned, so a negative displacement wraps to a target below the branch:
        // -0x02000004 gives 0x3DFFFFFC.
        uint32_t target = 0x40000000u + static_cast<uint32_t>(c.displacement);
        EXPECT_FALSE(ApplyElfFixupAt(R_PPC_REL24, word, 0x40000000, target, 0)) << c.displacement;
        EXPECT_EQ(0, std::memcmp(word, "\x48\0\0\x01", 4)) << c.displacement;
        EXPECT_TRUE(reports.contains(c.report)) << c.displacement;
    }
}

TEST(ElfFixupTest, BadLow24AcceptsTwentySixSignedBits) {
    CapturedReports reports;
    struct Case {
        int32_t d;
        int32_t bad;
    };
    // A displacement is accepted when its two low bits are 0 and its top seven bits are all alike.
    // -0x02000000 is 0xFE000000, seven ones, and passes; 0x02000000 has only the lowest of the
    // seven set and fails.
    Case const cases[] = {{0, 0},          {4, 0},          {0x01FFFFFC, 0}, {-0x02000000, 0}, {-4, 0},
                          {0x02000000, 1}, {0x7FFFFFFC, 1}, {-0x02000004, 1}, {1, 1},          {-1, 1}};
    for (Case const& c : cases)
        EXPECT_EQ(c.bad, BadLow24(c.d)) << c.d;
}

TEST(ElfFixupTest, UnhandledTypesAreReportedAndFail) {
    CapturedReports reports;
    uint8_t word[4] = {1, 2, 3, 4};
    EXPECT_FALSE(ApplyElfFixupAt(R_PPC_GOT16, word, 0x100, 0x20, 0x30));
    EXPECT_EQ(0, std::memcmp(word, "\x01\x02\x03\x04", 4));
    // The match stops after "loc 0x", so the printed location itself is left open.
    EXPECT_TRUE(reports.contains("Unhandled fixup type 14 \"R_PPC_GOT16\", loc 0x"));
    EXPECT_TRUE(reports.contains(", sym 0x20, addend 0x30"));
}

TEST(ElfFixupTest, Names) {
    EXPECT_STREQ("R_PPC_NONE", ElfFixupName(0));
    EXPECT_STREQ("R_PPC_ADDR16_HA", ElfFixupName(6));
    EXPECT_STREQ("R_PPC_REL24", ElfFixupName(10));
    // 36 is the last type with a name; 37 is the first number past the end and must not be looked
    // up.
    EXPECT_STREQ("R_PPC_SECTOFF_HA", ElfFixupName(36));
    EXPECT_STREQ("invalid type", ElfFixupName(37));
    EXPECT_STREQ("invalid type", ElfFixupName(0xFFFFFFFF));
}

TEST_F(ElfLinkerTest, ImagesThatAreNotPowerPCRelocatablesFailBeforeAnyAllocation) {
    std::vector<uint8_t> const good = Minimal().Build();
    struct Case {
        char const* what;
        std::size_t at;
        std::vector<uint8_t> bytes;
    };
    // Each case overwrites a field of the ELF header at the given offset in an otherwise good
    // image, so just one thing is wrong at a time.
    Case const cases[] = {
        {"magic", 1, {'X'}},
        {"64-bit class", 4, {2}},
        {"little-endian", 5, {1}},
        {"identification version", 6, {0}},
        {"executable", 16, {0, 2}},
        {"x86 machine", 18, {0, 3}},
        {"version", 20, {0, 0, 0, 2}},
        {"no section headers", 32, {0, 0, 0, 0}},
        {"flags", 36, {0, 0, 0, 1}},
        {"section header size", 46, {0, 64}},
        {"no sections", 48, {0, 0}},
        {"section headers beyond the image", 32, {0x7F, 0xFF, 0xFF, 0x00}},
    };
    for (Case const& c : cases) {
        std::vector<uint8_t> image = good;
        std::copy(c.bytes.begin(), c.bytes.end(), image.begin() + static_cast<std::ptrdiff_t>(c.at));
        // Makes the next allocation fail. If the linker allocated before it had checked the image,
        // the result would be mFullErr instead of kElfNotLoadable.
        MemInjectAllocFailures(1);
        EXPECT_EQ(kElfNotLoadable, Link(image)) << c.what;
        // Takes back the failure that was not used up, so it cannot hit a later allocation.
        MemInjectAllocFailures(0);
    }
    // A 32-bit ELF header has 52 bytes, so 51 is one byte short of it.
    for (std::size_t size : {std::size_t{0}, std::size_t{4}, std::size_t{51}}) {
        std::vector<uint8_t> image(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(size));
        EXPECT_EQ(kElfNotLoadable, Link(image)) << size;
    }
    // The unchanged image links, which shows that the refusals above came from the changes.
    EXPECT_EQ(mgNoErr, Link(good));
}

TEST_F(ElfLinkerTest, AFailedTableOrAreaAllocationGivesMemoryFull) {
    std::vector<uint8_t> const image = Minimal().Build();
    ElfLinker linker(image.data(), static_cast<uint32_t>(image.size()), Lookup, &m_system, false);
    MemInjectAllocFailures(1);
    EXPECT_EQ(mFullErr, linker.Prepare());
    MemInjectAllocFailures(0);
    // A second linker is needed because Allocate can be tested only after a Prepare that
    // succeeded.
    ElfLinker areas(image.data(), static_cast<uint32_t>(image.size()), Lookup, &m_system, false);
    ASSERT_EQ(mgNoErr, areas.Prepare());
    MemInjectAllocFailures(1);
    EXPECT_EQ(mFullErr, areas.Allocate());
    MemInjectAllocFailures(0);
    // A failed Allocate leaves no data area behind.
    EXPECT_EQ(nullptr, areas.Data());
}

TEST_F(ElfLinkerTest, AnImageWithoutSymbolTableIsRefused) {
    std::vector<uint8_t> image = Minimal().Build();
    // Turn the symbol table into a plain section.
    uint32_t shoff = ElfTestImage::Get32(image.data() + 32);
    // Section headers are 40 bytes long with the type at offset 4. The symbol table is header 3,
    // after the null, text and data sections, and type 1 marks plain program data.
    ElfTestImage::Put32(image, shoff + 3 * 40 + 4, 1);
    EXPECT_EQ(kElfNotLoadable, Link(image));
}

TEST_F(ElfLinkerTest, SectionsAreAlignedInTheirArea) {
    ElfTestImage image = Minimal();
    image.AddText({1, 2, 3, 4, 5}, 1);
    image.AddText({0xAB}, 16);
    ASSERT_EQ(mgNoErr, Link(image.Build()));
    // Main routine (8 bytes), five bytes, then the section aligned at 16.
    EXPECT_EQ(17u, m_linker->TextSize());
    EXPECT_EQ(0xAB, m_linker->Text()[16]);
    EXPECT_EQ(0, std::memcmp(m_linker->Text() + 8, "\x01\x02\x03\x04\x05", 5));
}

TEST_F(ElfLinkerTest, AlignmentIsRoundedUpAfterFiveBytes) {
    ElfTestImage image;
    image.AddText({1, 2, 3, 4, 5}, 1);
    uint32_t text = image.AddText(Words({0x4E800020}), 16);
    uint32_t data = image.AddData(ElfTestImage::HeaderBytes(3));
    image.AddSymbol("ZBSBHead", 0, 52, static_cast<uint16_t>(data));
    image.AddSymbol("ZBSBMain", 0, 4, static_cast<uint16_t>(text));
    ASSERT_EQ(mgNoErr, Link(image.Build()));
    // The five bytes come first here, so the main routine moves to offset 16 and the entry address
    // must follow it.
    EXPECT_EQ(kTextAt + 16, m_linker->Entry().address);
    EXPECT_EQ(0x4E800020u, TextWord(16));
}

TEST_F(ElfLinkerTest, RelocatesForTheGivenAddresses) {
    ElfTestImage image;
    // lis r3,hi; addi r3,r3,lo; bl helper; blr; helper: blr
    uint32_t text = image.AddText(Words({0x3C600000, 0x38630000, 0x48000001, 0x4E800020, 0x4E800020}));
    std::vector<uint8_t> dataBytes = ElfTestImage::HeaderBytes(3);
    // Adds two words after the 52-byte header, at offsets 52 and 56, as targets for the data
    // relocations.
    dataBytes.resize(60, 0);
    uint32_t data = image.AddData(dataBytes);
    // Takes no bytes in the image but 16 in the data area, where the linker has to make room for
    // it.
    uint32_t bss = image.AddSection(ElfTestImage::kNoBits, ElfTestImage::kAlloc | ElfTestImage::kWrite, 8, {}, 16);
    image.AddSymbol("ZBSBHead", 0, 52, static_cast<uint16_t>(data));
    image.AddSymbol("ZBSBMain", 0, 16, static_cast<uint16_t>(text));
    uint32_t helper = image.AddSymbol("helper", 16, 4, static_cast<uint16_t>(text));
    uint32_t counter = image.AddSymbol("counter", 52, 4, static_cast<uint16_t>(data));
    uint32_t buffer = image.AddSymbol("buffer", 0, 16, static_cast<uint16_t>(bss));
    uint32_t fixed = image.AddSymbol("fixed", 0x00ABCDEF, 0, ElfTestImage::kAbs);
    // The offsets 2 and 6 point at the second half-word of each instruction, which holds the
    // immediate in big-endian code.
    image.AddRela(text, 2, counter, R_PPC_ADDR16_HA, 0);
    image.AddRela(text, 6, counter, R_PPC_ADDR16_LO, 0);
    image.AddRela(text, 8, helper, R_PPC_REL24, 0);
    image.AddRela(data, 52, buffer, R_PPC_ADDR32, 4);
    image.AddRela(data, 56, fixed, R_PPC_ADDR32, 0);
    ASSERT_EQ(mgNoErr, Link(image.Build()));

    // Data: header and two words (60 bytes), the bss section at 64.
    EXPECT_EQ(80u, m_linker->DataSize());
    EXPECT_EQ(0x3C601000u, TextWord(0));  // ha(0x10000034)
    EXPECT_EQ(0x38630034u, TextWord(4));
    EXPECT_EQ(0x48000009u, TextWord(8));  // branch of +8, link bit kept
    EXPECT_EQ(kDataAt + 64 + 4, DataWord(52));
    // An absolute symbol keeps its value; no area address is added.
    EXPECT_EQ(0x00ABCDEFu, DataWord(56));
    EXPECT_EQ(kDataAt, m_linker->Header().address);
    EXPECT_EQ(m_linker->Data(), m_linker->Header().bytes);
    EXPECT_EQ(kTextAt, m_linker->Entry().address);
    EXPECT_EQ(3, m_linker->Version());
}

TEST_F(ElfLinkerTest, CommonSymbolsArePlacedInTheDataArea) {
    ElfTestImage image = Minimal();
    // For a common symbol the value field is the alignment, here 16, and the size is 8.
    uint32_t common = image.AddSymbol("shared", 16, 8, ElfTestImage::kCommon);
    uint32_t data = image.AddData(Words({0}));
    image.AddRela(data, 0, common, R_PPC_ADDR32, 0);
    ASSERT_EQ(mgNoErr, Link(image.Build()));
    // Header (52) and a word at 52, the common aligned to 16.
    EXPECT_EQ(72u, m_linker->DataSize());
    EXPECT_EQ(kDataAt + 64, DataWord(52));
}

TEST_F(ElfLinkerTest, UndefinedSymbolsFailTheLinkUnlessAllowed) {
    ElfTestImage image = Minimal();
    uint32_t data = image.AddData(Words({0x11111111, 0x22222222}));
    // Section index 0 marks a symbol as undefined in the image, so both names go to Lookup; only
    // the first is in m_system.
    uint32_t known = image.AddSymbol("knownRoutine", 0, 0, 0);
    uint32_t missing = image.AddSymbol("missingRoutine", 0, 0, 0);
    image.AddRela(data, 0, known, R_PPC_ADDR32, 0);
    image.AddRela(data, 4, missing, R_PPC_ADDR32, 0);
    std::vector<uint8_t> const bytes = image.Build();
    m_system["knownRoutine"] = 0x00C0FFEE;
    {
        CapturedReports reports;
        // One missing symbol fails the link even though the other was found, and both are
        // reported.
        EXPECT_EQ(kElfNotLoadable, Link(bytes));
        EXPECT_TRUE(reports.contains("PrepElfResource: found system symbol \"knownRoutine\" at 0xc0ffee"));
        EXPECT_TRUE(reports.contains("PrepElfResource: undefined symbol missingRoutine"));
    }
    CapturedReports reports;
    ASSERT_EQ(mgNoErr, Link(bytes, true));
    EXPECT_TRUE(reports.contains("PrepElfResource: undefined symbol missingRoutine (ignored)"));
    EXPECT_EQ(0x00C0FFEEu, DataWord(52));
    // The word of an ignored symbol keeps what the image had there; it is not set to 0.
    EXPECT_EQ(0x22222222u, DataWord(56));
}

TEST_F(ElfLinkerTest, RelocationsThatCannotBeAppliedFailTheLink) {
    struct Case {
        char const* what;
        uint32_t offset;
        uint32_t symbol;  // 0: the main routine's symbol; 1: an absolute symbol far away
        uint32_t type;
        int32_t addend;
    };
    // The text section has 8 bytes, so a word at 6 or a half-word at 7 would run over its end. For
    // the huge offset, 0xFFFFFFFC + 4 wraps to 0 in 32 bits, so a check on that sum alone would
    // let it through.
    Case const cases[] = {
        {"past the section", 8, 0, R_PPC_ADDR32, 0},
        {"straddling the end", 6, 0, R_PPC_ADDR32, 0},
        {"half-word past the end", 7, 0, R_PPC_ADDR16_LO, 0},
        {"huge offset", 0xFFFFFFFC, 0, R_PPC_ADDR32, 0},
        {"symbol index beyond the table", 0, 99, R_PPC_ADDR32, 0},
        {"branch too far", 4, 1, R_PPC_REL24, 0},
        {"branch to an address that is not a word", 4, 0, R_PPC_REL24, 2},
        {"unhandled type", 0, 0, R_PPC_GOT16, 0},
    };
    for (Case const& c : cases) {
        ElfTestImage image = Minimal();
        uint32_t far = image.AddSymbol("far", 0x7FFFFFF0, 0, ElfTestImage::kAbs);
        // 0 stands for ZBSBMain, which Minimal adds as symbol 2; any value other than 0 and 1 is
        // used as the index itself, as with 99.
        uint32_t symbol = c.symbol == 0 ? 2 : c.symbol == 1 ? far : c.symbol;
        image.AddRela(1, c.offset, symbol, c.type, c.addend);
        CapturedReports reports;
        EXPECT_EQ(kElfNotLoadable, Link(image.Build())) << c.what;
    }
    // A branch that cannot be encoded leaves the instruction as it was.
    ElfTestImage image = Minimal();
    // The target is text offset 2 and the branch is at offset 4, so the displacement is -2, which
    // is not a multiple of 4.
    image.AddRela(1, 4, 2, R_PPC_REL24, 2);
    std::vector<uint8_t> bytes = image.Build();
    ElfLinker linker(bytes.data(), static_cast<uint32_t>(bytes.size()), Lookup, &m_system, false);
    ASSERT_EQ(mgNoErr, linker.Prepare());
    ASSERT_EQ(mgNoErr, linker.Allocate());
    CapturedReports reports;
    EXPECT_EQ(kElfNotLoadable, linker.Link(kDataAt, kTextAt));
    // Text can still be read after the failed link, and the blr is untouched.
    EXPECT_EQ(0x4E800020u, ElfTestImage::Get32(linker.Text() + 4));
    EXPECT_TRUE(reports.contains("PrepElfResource: fixup failed: type 10, location 0x"));
}

TEST_F(ElfLinkerTest, SymbolsInReservedOrMissingSectionsFail) {
    // The first two lie in the range ELF reserves for special section indexes; 40 is an ordinary
    // index beyond the sections of this image.
    for (uint16_t section : {uint16_t{0xFF00}, uint16_t{0xFFFF}, uint16_t{40}}) {
        ElfTestImage image = Minimal();
        uint32_t odd = image.AddSymbol("odd", 0, 0, section);
        // Relocates the last word of the 52-byte header, a place inside the section, so only the
        // symbol can be the reason for the failure.
        image.AddRela(2, 52 - 4, odd, R_PPC_ADDR32, 0);
        CapturedReports reports;
        EXPECT_EQ(kElfNotLoadable, Link(image.Build())) << section;
        EXPECT_TRUE(reports.contains("PrepElfResource: bad section index")) << section;
    }
}

TEST_F(ElfLinkerTest, RelocationsOfSectionsThatAreNotLoadedAreSkipped) {
    ElfTestImage image = Minimal();
    // Without the alloc flag the section gets no place in either area.
    uint32_t debug = image.AddSection(ElfTestImage::kProgBits, 0, 1, {0, 0, 0, 0});
    // 0x1000 is far beyond the section's four bytes, so the link would fail if this relocation
    // were checked at all.
    image.AddRela(debug, 0x1000, 2, R_PPC_ADDR32, 0);
    ASSERT_EQ(mgNoErr, Link(image.Build()));
    // Both sizes are those of the minimal image alone.
    EXPECT_EQ(8u, m_linker->TextSize());
    EXPECT_EQ(52u, m_linker->DataSize());
}

TEST_F(ElfLinkerTest, TheEntryPointFollowsTheHeadersVersion) {
    {
        ElfTestImage image;
        image.AddData(ElfTestImage::HeaderBytes(3));
        // No text was added, so the data section is number 1 here.
        image.AddSymbol("ZBSBHead", 0, 52, 1);
        CapturedReports reports;
        EXPECT_EQ(kElfNotLoadable, Link(image.Build()));
        EXPECT_TRUE(reports.contains("PrepElfResource: missing ZBSBMain or dispatch table"));
    }
    // From version 4 the entry is the dispatch table in the data area, and no ZBSBMain is needed.
    for (int32_t version : {4, 5}) {
        ElfTestImage image;
        std::vector<uint8_t> data = ElfTestImage::HeaderBytes(version);
        data.resize(60, 0);
        uint32_t section = image.AddData(data);
        image.AddSymbol("ZBSBHead", 0, 52, static_cast<uint16_t>(section));
        image.AddSymbol("gZBExtCodeDispatchTable", 52, 8, static_cast<uint16_t>(section));
        ASSERT_EQ(mgNoErr, Link(image.Build())) << version;
        EXPECT_EQ(kDataAt + 52, m_linker->Entry().address) << version;
        EXPECT_EQ(version, m_linker->Version());
    }
}

TEST_F(ElfLinkerTest, AHeaderThatDoesNotFitItsSectionIsNotAHeader) {
    ElfTestImage image;
    uint32_t text = image.AddText(Words({0x4E800020}));
    uint32_t data = image.AddData(std::vector<uint8_t>(60, 0));
    // 12 + 52 = 64 runs past the 60 bytes of the section. The main routine is there, so the link
    // fails on the header alone.
    image.AddSymbol("ZBSBHead", 12, 52, static_cast<uint16_t>(data));
    image.AddSymbol("ZBSBMain", 0, 4, static_cast<uint16_t>(text));
    EXPECT_EQ(kElfNotLoadable, Link(image.Build()));
}

TEST_F(ElfLinkerTest, HugeSectionsAreRefused) {
    ElfTestImage image = Minimal();
    // Added to the 52 bytes of data, this size wraps to 0x24 in 32 bits, which would pass for a
    // small area.
    image.AddSection(ElfTestImage::kNoBits, ElfTestImage::kAlloc | ElfTestImage::kWrite, 4, {}, 0xFFFFFFF0);
    CapturedReports reports;
    EXPECT_EQ(kElfNotLoadable, Link(image.Build()));
    ElfTestImage aligned = Minimal();
    // Here the size is small, but rounding 52 up to this alignment would put the section at
    // 0x80000000.
    aligned.AddSection(ElfTestImage::kNoBits, ElfTestImage::kAlloc | ElfTestImage::kWrite, 0x80000000, {}, 4);
    EXPECT_EQ(kElfNotLoadable, Link(aligned.Build()));
}

}  // namespace ZB_FILE_LOCAL
