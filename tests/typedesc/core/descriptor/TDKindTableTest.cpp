// The kind table drives the factory: a code builds what its class builds,
// its selector is checked as its class says, and without a class the code
// is invalid.
#include <gtest/gtest.h>

#include <typeinfo>

#include "support/CapturedReports.h"
#include "typedesc/core/descriptor/TDDataReader.h"
#include "typedesc/core/descriptor/TDFactory.h"
#include "typedesc/core/descriptor/TDKindTable.h"
#include "typedesc/support/FlatTestSupport.h"
#include "typedesc/support/TestKinds.h"

namespace ZB_FILE_LOCAL {

using namespace flat;

// Codes that no family constructs.
constexpr uint8_t kScratchCode = 0xE0;
// The last code is inclusive: 0xE0 to 0xE2 are three codes, hence the + 1 in the size of m_saved.
constexpr uint8_t kLastScratchCode = 0xE2;

// Gives the scratch codes a class while it lives, then their classes back.
class ScratchKind {
public:
    // The table keeps the pointer itself, as FindTDKind returns the same address, so the class
    // must outlive this object. The tests use static classes for that.
    explicit ScratchKind(TDKindClass const* kind) {
        for (uint32_t code = kScratchCode; code <= kLastScratchCode; ++code)
            m_saved[code - kScratchCode] = FindTDKind(static_cast<int32_t>(code));
        // Must come after the loop above; registered first, the new class would be saved as the
        // old one and never leave the table.
        RegisterTDKinds(kScratchCode, kLastScratchCode, kind);
    }
    // Restores code by code, because the three may have had different classes or none; a null
    // pointer takes the class away again.
    ~ScratchKind() {
        for (uint32_t code = kScratchCode; code <= kLastScratchCode; ++code)
            RegisterTDKind(static_cast<uint8_t>(code), m_saved[code - kScratchCode]);
    }
    // A copy would restore the saved classes a second time, perhaps over a later registration.
    ScratchKind(ScratchKind const&) = delete;
    ScratchKind& operator=(ScratchKind const&) = delete;

private:
    TDKindClass const* m_saved[kLastScratchCode - kScratchCode + 1] = {};
};

// Sizes the block by the bytes the iterator can still reach, so a test can tell from the data size
// what the builder was given.
TDImpPtr BlockFromFlat(TDIter flat, uint32_t, uint32_t) {
    return new TestBlockImp(static_cast<int32_t>(flat.Avail()));
}

// Adds selector and word so that one number shows both arrived: selector 1 and word 6 give a block
// of 7 bytes.
TDImpPtr BlockForSaved(uint8_t, int32_t selector, int32_t word) {
    return new TestBlockImp(selector + word);
}

// Odd selectors pass and even ones fail, which lets a test place a good and a bad value side by
// side.
bool OddSelector(int32_t value) {
    return (value & 1) != 0;
}

// The validator is set even for kNone, where the factory has no selector to give it. Passing null
// for a builder makes a class that lacks that form.
TDKindClass Builders(TDKindSelector selector = TDKindSelector::kNone, TDKindFlatBuilder fromFlat = BlockFromFlat,
                     TDKindSavedBuilder forSaved = BlockForSaved) {
    TDKindClass kind;
    kind.fromFlat = fromFlat;
    kind.forSaved = forSaved;
    kind.selector = selector;
    kind.validSelector = OddSelector;
    kind.selectorName = "scratch kind";
    return kind;
}

// Takes the bytes by value, so the buffer under the iterator lives until the descriptor is built.
TDImpPtr Build(Bytes bytes) {
    TDIter at = It(bytes);
    TDImpPtr out;
    return ConstructEltTD(out, &at, 0, kFlatTDCurrentVersion);
}

// Overwrites error on each call, so a code left from an earlier read does not carry over.
TDImpPtr Read(Bytes const& record, MgErr* error) {
    MemInputBuf in(record.data(), static_cast<uint32_t>(record.size()));
    TDDataReader reader(&in, kFlatTDCurrentVersion, kBigEndianizer);
    TDImpPtr const td = ConstructEltTD(&reader);
    *error = reader.GetError();
    return td;
}

TEST(TDKindTableTest, CodesOutsideTheTableHaveNoClass) {
    EXPECT_EQ(FindTDKind(-1), nullptr);
    EXPECT_EQ(FindTDKind(256), nullptr);
    // Cut to one byte, 0x103 would be 0x03, the int32 code; the lookup has to test the range
    // before it indexes.
    EXPECT_EQ(FindTDKind(0x103), nullptr);
}

TEST(TDKindTableTest, ARangeSharesItsClassAndNullRemovesOne) {
    static TDKindClass const kind = Builders();
    ScratchKind const scratch(&kind);
    EXPECT_EQ(FindTDKind(kScratchCode), &kind);
    EXPECT_EQ(FindTDKind(kLastScratchCode), &kind);
    // Takes out the middle code alone; its neighbours keep the shared class.
    RegisterTDKind(kScratchCode + 1, nullptr);
    EXPECT_EQ(FindTDKind(kScratchCode + 1), nullptr);
    EXPECT_EQ(FindTDKind(kLastScratchCode), &kind);
}

TEST(TDKindTableTest, TheFactoryBuildsWhatTheClassBuilds) {
    Bytes const flat = Desc(kScratchCode, U32(0));
    {
        CapturedReports reports;
        EXPECT_FALSE(Build(flat));
        EXPECT_EQ(reports.last().text, "ConstructEltTD(): type code 224 is invalid.");
    }
    static TDKindClass const kind = Builders();
    ScratchKind const scratch(&kind);
    TDImpPtr const td = Build(flat);
    ASSERT_TRUE(td);
    EXPECT_EQ(typeid(*td), typeid(TestBlockImp));
    // The builder sees the whole descriptor, four header bytes and the four of U32(0), hence 8.
    EXPECT_EQ(td->DataSizeCore(0), 8);
}

TEST(TDKindTableTest, AClassWithoutAFlatBuilderMakesTheCodeInvalid) {
    static TDKindClass const kind = Builders(TDKindSelector::kNone, nullptr);
    ScratchKind const scratch(&kind);
    CapturedReports reports;
    EXPECT_FALSE(Build(Desc(kScratchCode)));
    EXPECT_EQ(reports.last().text, "ConstructEltTD(): type code 224 is invalid.");
    EXPECT_EQ(reports.last().file, "typedesc/TDUtility");
}

TEST(TDKindTableTest, TheSelectorIsCheckedWhereTheClassSaysItIs) {
    static TDKindClass const kind = Builders(TDKindSelector::kKind);
    static TDKindClass const sized = Builders(TDKindSelector::kSizedKind);
    {
        ScratchKind const scratch(&kind);
        CapturedReports reports;
        // For kKind the selector is the 16-bit value right after the header: 2 is even and
        // refused, 3 is accepted.
        EXPECT_FALSE(Build(Desc(kScratchCode, U16(2))));
        EXPECT_EQ(reports.last().text, "ConstructEltTD(): scratch kind 2 is invalid.");
        EXPECT_TRUE(Build(Desc(kScratchCode, U16(3))));
        // Too short to hold the selector: nothing, unreported.
        reports.clear();
        EXPECT_FALSE(Build(Desc(kScratchCode)));
        EXPECT_EQ(reports.count(), 0u);
    }
    ScratchKind const scratch(&sized);
    CapturedReports reports;
    // The size 3 would pass the odd check and the kind 4 does not, so the refusal shows that the
    // kind is what is checked. The next descriptor swaps the roles: size 4 is ignored and kind 5
    // accepted.
    EXPECT_FALSE(Build(Desc(kScratchCode, Cat({U32(3), U16(4)}))));
    EXPECT_EQ(reports.last().text, "ConstructEltTD(): scratch kind 4 is invalid.");
    EXPECT_TRUE(Build(Desc(kScratchCode, Cat({U32(4), U16(5)}))));
}

TEST(TDKindTableTest, ASavedRecordWithoutAClassIsInvalid) {
    // A saved record: the size 4, which counts itself, then the type word with the code in its low
    // byte.
    Bytes const record = {0x00, 0x04, 0x00, kScratchCode};
    MgErr error = mgNoErr;
    {
        CapturedReports reports;
        EXPECT_FALSE(Read(record, &error));
        EXPECT_EQ(error, bogusError);
        EXPECT_TRUE(reports.contains("ConstructEltTD(): type code 224 is invalid."));
    }
    static TDKindClass const flatOnly = Builders(TDKindSelector::kNone, BlockFromFlat, nullptr);
    {
        // A flat builder alone does not help here; a saved record needs forSaved.
        ScratchKind const scratch(&flatOnly);
        CapturedReports reports;
        EXPECT_FALSE(Read(record, &error));
        EXPECT_EQ(error, bogusError);
        EXPECT_TRUE(reports.contains("ConstructEltTD(): type code 224 is invalid."));
        EXPECT_FALSE(NewTDForSavedCode(kScratchCode));
    }
    static TDKindClass const kind = Builders(TDKindSelector::kSizedKind);
    ScratchKind const scratch(&kind);
    // A sized kind reads its size word and kind before the class's body.
    TDImpPtr const td = Read({0x00, 0x0A, 0x00, kScratchCode, 0, 0, 0, 6, 0, 1}, &error);
    EXPECT_EQ(error, mgNoErr);
    ASSERT_TRUE(td);
    EXPECT_EQ(typeid(*td), typeid(TestBlockImp));
    // The size word 6 and the kind 1 reach BlockForSaved, which adds them to 7.
    EXPECT_EQ(td->DataSizeCore(0), 7);
    // A class with a selector has no empty descriptor for the saved code alone.
    EXPECT_FALSE(NewTDForSavedCode(kScratchCode));
}

}  // namespace ZB_FILE_LOCAL
