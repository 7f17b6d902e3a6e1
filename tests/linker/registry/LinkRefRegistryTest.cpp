// The registry of link-reference kinds and its compatibility map: what the
// linker's start-up registers, the order of the table, duplicates, the
// translations between codes and kinds, and reading a saved record's code.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "data/flatten/ZBDataReader.h"
#include "linker/LinkerInit.h"
#include "linker/base/LinkBuckets.h"
#include "linker/base/LinkGraphThread.h"
#include "linker/registry/LinkRefRegistry.h"
#include "linker/registry/LinkRefTypes.h"
#include "manager/memory/InputBuf.h"
#include "manager/numeric/ByteOrder.h"
#include "manager/report/FourCharCode.h"
#include "support/CapturedReports.h"
#include "support/HookSlotsRestored.h"
#include "support/ProcessZone.h"

namespace ZB_FILE_LOCAL {

constexpr uint32_t kCurrentVersion = 0x08208002;
// No library started by InitLinker registers this code or the next one, so the tests below expect
// both to be missing and skip them in their loops.
constexpr uint32_t kSharedVariableCode = FourCharCode("VIVr");
constexpr uint32_t kLibraryCode = FourCharCode("VILB");

// The registrations of the linker's libraries, made as the start-up makes them.
class LinkRefRegistryTest : public testing::Test {
protected:
    // The hooks as the test found them, put back after it.
    HookSlotsRestored const m_hooks;

    void SetUp() override {
        // The thread is claimed before the linker starts because debug builds end the program when
        // the registry is used off the user-interface thread. A failed assertion here skips the
        // test body, but TearDown still runs.
        ASSERT_EQ(EnsureStartUpThread(), mgNoErr);
        ASSERT_EQ(InitLinker(), mgNoErr);
    }
    void TearDown() override { UnInitLinker(); }
};

TEST_F(LinkRefRegistryTest, TheLinkersLibrariesRegisterEveryKindButTheSharedVariablesAndTheLibraries) {
    std::vector<uint32_t> const missing = MissingLinkRefTypes();
    // Comparing whole vectors also fixes the order: VILB comes before VIVr, since 'L' is 0x4C and
    // 'V' is 0x56.
    EXPECT_EQ(missing, (std::vector<uint32_t>{kLibraryCode, kSharedVariableCode}));
    EXPECT_EQ(std::size(kLinkRefTypeCodes), 25u);
    for (uint32_t code : kLinkRefTypeCodes) {
        if (code == kSharedVariableCode || code == kLibraryCode)
            continue;
        ASSERT_NE(LinkRefReg::Find(code), nullptr) << code;
        EXPECT_NE(LinkRefReg::GetUnFlatten(code), nullptr);
        EXPECT_NE(LinkRefReg::Find(code)->SaveInfoReader(), nullptr);
    }
    CapturedReports reports;
    // The result is the number of missing codes, with one report for each. VIVr is reported last,
    // which matches the order of the list above.
    EXPECT_EQ(CheckLinkRefTypes(), 2);
    EXPECT_TRUE(reports.contains("Ref type(VILB) not registered"));
    EXPECT_EQ(reports.last().text, "Ref type(VIVr) not registered");
    EXPECT_EQ(reports.last().level, kDWarnInternal);
    // A second start-up registers nothing twice.
    UnInitLinker();
    // This start-up replaces the one just undone, so TearDown again has exactly one to undo. A
    // registration left behind by UnInitLinker would end the program here as a duplicate.
    ASSERT_EQ(InitLinker(), mgNoErr);
    EXPECT_EQ(MissingLinkRefTypes().size(), 2u);
}

TEST_F(LinkRefRegistryTest, TheTableIsSortedAsSignedNumbersSoHighBitCodesComeFirst) {
    MgErr (*const none)(ZBDataReader*, LinkObj*, LoadState*) = nullptr;
    // As a signed 32-bit number 0xC1C2C3C4 is negative, while codes made of ASCII letters are
    // positive. An unsigned comparison would put this entry last instead of first.
    LinkRefReg const high{0xC1C2C3C4u, none, nullptr};
    LinkRefReg const low{FourCharCode("AAAA"), none, nullptr};
    int32_t const before = LinkRefReg::Count();
    // The lower code in ASCII goes in first and the negative one second, so the order found
    // afterwards comes from sorting and not from the order of the calls.
    low.Register();
    high.Register();
    EXPECT_EQ(LinkRefReg::Count(), before + 2);
    // The table holds the address of the registration itself, not a copy. A registered object must
    // therefore stay alive and in place until it is unregistered.
    EXPECT_EQ(LinkRefReg::At(0), &high);
    EXPECT_LT(LinkRefReg::FindIndex(0xC1C2C3C4u), LinkRefReg::FindIndex(FourCharCode("AXVT")));
    EXPECT_LT(LinkRefReg::FindIndex(FourCharCode("AAAA")), LinkRefReg::FindIndex(FourCharCode("AXVT")));
    for (int32_t i = 1; i < LinkRefReg::Count(); ++i)
        EXPECT_LT(static_cast<int32_t>(LinkRefReg::At(i - 1)->Code()), static_cast<int32_t>(LinkRefReg::At(i)->Code()));
    // A miss gives the insertion point in one's complement.
    EXPECT_EQ(LinkRefReg::FindIndex(0x80000000u), ~0);
    // The search key 0x7FFFFFFF is the largest signed value, so it belongs after the last entry.
    // The key 0x80000000 is the smallest and belongs at 0, giving ~0, which is -1. The complement
    // keeps every miss negative, so a miss at position 0 differs from a hit there.
    EXPECT_EQ(LinkRefReg::FindIndex(0x7FFFFFFFu), ~LinkRefReg::Count());
    // Both objects are locals, so they must leave the table before the function returns, or the
    // table would keep pointers to dead stack memory.
    high.Unregister();
    low.Unregister();
    EXPECT_EQ(LinkRefReg::Count(), before);
    EXPECT_EQ(LinkRefReg::Find(0xC1C2C3C4u), nullptr);
    EXPECT_EQ(LinkRefReg::GetUnFlatten(FourCharCode("ZZZZ")), nullptr);
}

class LinkRefRegistryDeathTest : public LinkRefRegistryTest {
protected:
    // The child ends through abort: a fresh process, or under user-mode
    // emulation, which cannot run the program again, a fork.
    void SetUp() override {
        // The presence of the variable decides, not its value: even an empty ZB_EMULATED selects
        // the fork. The style has to be set before EXPECT_DEATH runs.
        GTEST_FLAG_SET(death_test_style, std::getenv("ZB_EMULATED") ? "fast" : "threadsafe");
        LinkRefRegistryTest::SetUp();
    }
};

TEST_F(LinkRefRegistryDeathTest, ACodeRegisteredTwiceEndsTheProgram) {
    // Constructing a registration does not enter it in the table; Register does. DSDS is already
    // there from SetUp, so the clash happens inside the child process and the parent's table stays
    // unchanged.
    LinkRefReg const again{FourCharCode("DSDS"), nullptr, nullptr};
    EXPECT_DEATH(again.Register(), "Ref type\\(DSDS\\) already registered");
}

#ifndef NDEBUG
TEST_F(LinkRefRegistryDeathTest, UseOffTheUserInterfaceThreadEndsTheProgram) {
    // The join makes the child wait for the lookup. Without it, destroying a joinable thread would
    // end the child for a different reason and perhaps before the expected message.
    EXPECT_DEATH(
        {
            std::thread other([] { LinkRefReg::Find(FourCharCode("DSDS")); });
            other.join();
        },
        "the link graph is used off the user-interface thread");
}
#endif

TEST_F(LinkRefRegistryTest, TheCompatibilityMapHasTheTwelveKindsOfThePairForm) {
    struct Row {
        char const code[5];
        char const refer[5];
        char const refee[5];
    };
    Row const rows[] = {
        {"DSDS", "VIDS", "VIDS"}, {"DSEF", "VIDS", "XFun"}, {"DSCN", "VIDS", "ZBSB"}, {"DSSC", "VIDS", "SFTB"},
        {"VIVI", "ZBIN", "ZBIN"}, {"VIPR", "ZBIN", "ZBPR"}, {"VIPV", "ZBIN", "POLY"}, {"VICC", "ZBIN", "ZBCC"},
        {"CCCC", "ZBCC", "ZBCC"}, {"BSVR", "ZBIN", "BSVR"}, {"AXVT", "ZBIN", "AXTL"}, {"DNVA", "ZBIN", "DNAS"},
    };
    EXPECT_EQ(LinkRefCompatMap::Count(), 12);
    for (Row const& row : rows) {
        // Both kinds are needed to find a code: VIDS with XFun gives DSEF, while ZBIN with XFun
        // has no entry. In the other direction the code alone is enough, so DSEF gives back XFun.
        EXPECT_EQ(LinkRefCompatMap::CodeForKinds(FourCharCode(row.refer), FourCharCode(row.refee)),
                  FourCharCode(row.code))
            << row.code;
        EXPECT_EQ(LinkRefCompatMap::RefeeKindForCode(FourCharCode(row.code)), FourCharCode(row.refee)) << row.code;
    }
    EXPECT_EQ(LinkRefCompatMap::CodeForKinds(FourCharCode("VIDS"), FourCharCode("XFun")), FourCharCode("DSEF"));
    // Without an entry: the refee kind, and the code itself.
    EXPECT_EQ(LinkRefCompatMap::CodeForKinds(FourCharCode("ZBIN"), FourCharCode("XFun")), FourCharCode("XFun"));
    EXPECT_EQ(LinkRefCompatMap::RefeeKindForCode(FourCharCode("DSCB")), FourCharCode("DSCB"));
    EXPECT_EQ(LinkRefCompatMap::RefeeKindForCode(FourCharCode("DSSV")), FourCharCode("DSSV"));
}

// Which registered function read the record.
uint32_t gReadBy = 0;

// The reading function's parameters do not carry the code, so the code is a template argument and
// each code gets a function of its own to identify itself with.
template <uint32_t Code>
MgErr RecordingUnFlatten(ZBDataReader*, LinkObj*, LoadState*) {
    gReadBy = Code;
    return mgNoErr;
}

// For its lifetime the code's registration is one that records its reads.
class RecordingReg {
public:
    template <uint32_t Code>
    static std::unique_ptr<RecordingReg> For() {
        // The object is made on the heap and handed out by pointer because the table keeps the
        // address of m_recording, which must not move while it is registered.
        return std::unique_ptr<RecordingReg>(new RecordingReg(Code, RecordingUnFlatten<Code>));
    }
    ~RecordingReg() {
        // The recording one has to go first: putting the original back while the code is still
        // taken would end the program as a duplicate.
        m_recording.Unregister();
        if (m_original)
            m_original->Register();
    }

private:
    RecordingReg(uint32_t code, LinkRefUnFlattenProc proc)
        : m_original(LinkRefReg::Find(code)), m_recording(code, proc, nullptr) {
        // The original is looked up in the initialiser list, before anything changes, and is null
        // for a code nobody registered. It must be out of the table before the recording one goes
        // in.
        if (m_original)
            m_original->Unregister();
        m_recording.Register();
    }
    LinkRefReg const* m_original;
    LinkRefReg m_recording;
};

MgErr ReadRecord(char const (&code)[5], uint32_t referKind, uint32_t version) {
    uint8_t bytes[4];
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<uint8_t>(code[i]);
    MemInputBuf input(bytes, sizeof bytes);
    ZBDataReader reader(&input, version, nullptr, 0, kBigEndianizer);
    // Zero stands for "no function ran", so a value left by an earlier record cannot pass for this
    // one's.
    gReadBy = 0;
    return UnFlattenLinkRef(&reader, nullptr, referKind, version, nullptr);
}

TEST_F(LinkRefRegistryTest, OldCodesAreTranslatedByTheKindOfTheBlocksObject) {
    // These four objects must live through the whole loop, since each one puts the original
    // registration back when it is destroyed.
    auto const dsef = RecordingReg::For<FourCharCode("DSEF")>();
    auto const dsds = RecordingReg::For<FourCharCode("DSDS")>();
    auto const vivi = RecordingReg::For<FourCharCode("VIVI")>();
    auto const vifl = RecordingReg::For<FourCharCode("VIFl")>();
    struct Case {
        char const code[5];
        char const referKind[5];
        uint32_t version;
        MgErr result;
        uint32_t readBy;
    };
    // Up to kLastRefeeKindCodeVersion a code is first translated with the block's kind: XFun in
    // VIDS becomes DSEF and is read. XFun in ZBIN has no pair, stays XFun, and ends in 74 with no
    // function run. One version later XFun fails even in VIDS, because the code is taken as it
    // stands.
    Case const cases[] = {
        {"XFun", "VIDS", kCurrentVersion, mgNoErr, FourCharCode("DSEF")},
        {"XFun", "ZBIN", kCurrentVersion, 74, 0},
        {"VIDS", "VIDS", kCurrentVersion, mgNoErr, FourCharCode("DSDS")},
        {"ZBIN", "ZBIN", kCurrentVersion, mgNoErr, FourCharCode("VIVI")},
        {"ZBIN", "ZBCC", kCurrentVersion, 74, 0},
        {"VIFl", "ZBIN", kCurrentVersion, mgNoErr, FourCharCode("VIFl")},
        {"XFun", "VIDS", kLastRefeeKindCodeVersion, mgNoErr, FourCharCode("DSEF")},
        // Newer files hold the kind's own code.
        {"XFun", "VIDS", kLastRefeeKindCodeVersion + 1, 74, 0},
        {"DSEF", "VIDS", kLastRefeeKindCodeVersion + 1, mgNoErr, FourCharCode("DSEF")},
        {"ZZZZ", "ZBIN", kCurrentVersion, 74, 0},
    };
    for (Case const& c : cases) {
        EXPECT_EQ(ReadRecord(c.code, FourCharCode(c.referKind), c.version), c.result)
            << c.code << " in " << c.referKind;
        EXPECT_EQ(gReadBy, c.readBy) << c.code << " in " << c.referKind;
    }
}

TEST_F(LinkRefRegistryTest, KindsNotBuiltYetRefuseTheirRecords) {
    for (uint32_t code : kLinkRefTypeCodes) {
        if (code == kSharedVariableCode || code == kLibraryCode)
            continue;
        LinkRefReg const* const reg = LinkRefReg::Find(code);
        ASSERT_NE(reg, nullptr);
        // Kinds that are built read their records (their own tests).
        if (reg->UnFlatten() != UnFlattenKindNotBuilt && reg->SaveInfoReader() != ReadKindNotBuilt)
            continue;
        EXPECT_EQ(reg->UnFlatten()(nullptr, nullptr, nullptr), 74);
        // Kinds whose saved records are built read them.
        if (reg->SaveInfoReader() != ReadKindNotBuilt)
            continue;
        // Starting from mgNoErr shows that the 74 checked below was written by the reader itself.
        MgErr err = mgNoErr;
        EXPECT_EQ(reg->SaveInfoReader()(&err, code, nullptr), nullptr);
        EXPECT_EQ(err, 74);
    }
}

TEST_F(LinkRefRegistryTest, ARecordTooShortForItsCodeGivesTheReadersError) {
    uint8_t bytes[2] = {'D', 'S'};
    MemInputBuf input(bytes, sizeof bytes);
    ZBDataReader reader(&input, kCurrentVersion, nullptr, 0, kBigEndianizer);
    gReadBy = 0;
    // Two of the code's four bytes are there, so the read fails before any registration can be
    // looked up. The test accepts any error, since the value belongs to the reader.
    MgErr const err = UnFlattenLinkRef(&reader, nullptr, FourCharCode("VIDS"), kCurrentVersion, nullptr);
    EXPECT_NE(err, mgNoErr);
    EXPECT_EQ(gReadBy, 0u);
    EXPECT_EQ(UnFlattenLinkRef(nullptr, nullptr, 0, kCurrentVersion, nullptr), mgArgErr);
}

}  // namespace ZB_FILE_LOCAL
