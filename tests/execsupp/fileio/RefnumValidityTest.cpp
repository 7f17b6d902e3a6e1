// The validity test of refnums by kind, and the callback slots of the file
// primitives.
#include "execsupp/fileio/RefnumValidity.h"

#include <gtest/gtest.h>

#include <vector>

#include "FileIOTestSupport.h"
#include "execsupp/fileio/DatalogRecords.h"
#include "execsupp/fileio/FileIOServices.h"
#include "execsupp/fileio/FilePosition.h"
#include "execsupp/fileio/FileRead.h"
#include "execsupp/fileio/FileWrite.h"
#include "manager/threads/OccurrenceManager.h"
#include "support/CapturedReports.h"
#include "typedesc/core/descriptor/TDServices.h"
#include "support/SlotExpectations.h"

namespace ZB_FILE_LOCAL {

using RefnumValidityTest = FileIOTest;

// The same number can be valid for one kind and not for another, so each row pairs a value with a
// kind. The kinds answer by different means: some look the value up, some accept a nonzero value,
// and some have no test installed and say 0.
TEST_F(RefnumValidityTest, EachKindAsksItsOwnObjects) {
    Put("/c/f", Text("x"));
    uint32_t const file = Open("/c/f");
    Occurrence const occ = AllocOccur();
    ASSERT_NE(occ, 0u);
    struct Case {
        // Kind 2 looks for an open file and kind 4 for a live occurrence. Adding 0x100000 to an
        // occurrence keeps its low 20 bits, the slot, and changes the bits above, so the slot is
        // found but the number no longer matches and the answer is 0.
        int32_t kind;
        uint32_t value;
        int32_t answer;
    } const cases[] = {
        {0, file, 0},       {9, 1, 0},        {24, 1, 0},       {34, file, 0},   {34, 1, 0},
        {1, file, 1},       {2, file, 1},     {2, file + 1, 0}, {2, 0, 0},       {3, 1, 1},
        {3, 0xFFFFFFFF, 1}, {3, 0, 0},        {11, 7, 1},       {4, occ, 1},     {4, occ + 0x100000, 0},
        {5, 0x12345, 0},    {16, 0, 0},       {8, 1, 0},        {13, 1, 0},      {14, 1, 0},
        {17, 1, 0},         {20, 1, 0},       {23, 1, 0},       {25, 1, 0},      {33, 1, 0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind);
        EXPECT_EQ(FPIsARefnumDSP(m_vi.DS(), c.value, c.kind, 0), c.answer);
    }
    EXPECT_EQ(DeallocOccur(occ), mgNoErr);
    // The number has not changed, only the object behind it is gone. A stale refnum must not pass,
    // and the closed file below is held to the same rule.
    EXPECT_EQ(FPIsARefnumDSP(m_vi.DS(), occ, 4, 0), 0);
    EXPECT_EQ(RTFPClose(file), mgNoErr);
    EXPECT_EQ(FPIsARefnumDSP(m_vi.DS(), file, 2, 0), 0);
}

// The low 20 bits of a refnum are its slot index and the 12 bits above count generations, 4096 in
// all. For example 0x00300005 is slot 5 in generation 3.
uint32_t SlotIndex(uint32_t refnum) { return refnum & 0xFFFFF; }

// A file refnum and an occurrence at the same slot index, each renewed in turn
// for more than a full turn of generations: neither number passes as the other
// kind.
TEST_F(RefnumValidityTest, FileRefnumsAndOccurrencesNeverShareANumber) {
    Put("/c/f", Text("x"));
    std::vector<uint32_t> heldFiles;
    std::vector<Occurrence> heldOccs;
    uint32_t file = Open("/c/f");
    Occurrence occ = AllocOccur();
    ASSERT_NE(occ, 0u);
    // The numbers already obtained stay open, so the next open has to take another slot and the
    // index can climb to the occurrence's. The limit of 4000 ends the loop if it never gets there.
    while (SlotIndex(file) < SlotIndex(occ) && heldFiles.size() < 4000) {
        heldFiles.push_back(file);
        file = Open("/c/f");
    }
    // The same climb for the other side, in case the file's index is the higher one.
    while (SlotIndex(occ) < SlotIndex(file) && heldOccs.size() < 4000) {
        heldOccs.push_back(occ);
        occ = AllocOccur();
    }
    // With different slots the two numbers could never be equal and the rest of the test would
    // prove nothing.
    ASSERT_EQ(SlotIndex(file), SlotIndex(occ));
    // The capture is by reference, so each call sees the number renewed last. A failed expectation
    // does not end the test, which is why the result tells the loops to stop at the first equal
    // pair.
    auto neitherPasses = [&](char const* renewed, int turn) {
        EXPECT_EQ(FPIsARefnumDSP(m_vi.DS(), file, 4, 0), 0) << renewed << " " << turn << std::hex << " " << file;
        EXPECT_EQ(FPIsARefnumDSP(m_vi.DS(), occ, 2, 0), 0) << renewed << " " << turn << std::hex << " " << occ;
        return file != occ;
    };
    // 8192 turns are two full rounds of the 4096 generations. The file's number stands still
    // meanwhile, so an occurrence that could ever take that number would meet it.
    for (int turn = 0; turn < 2 * 4096 && neitherPasses("occurrence", turn); ++turn) {
        ASSERT_EQ(DeallocOccur(occ), mgNoErr);
        occ = AllocOccur();
    }
    // Now the roles are exchanged: the occurrence stays and the file is renewed.
    for (int turn = 0; turn < 2 * 4096 && neitherPasses("file", turn); ++turn) {
        ASSERT_EQ(RTFPClose(file), mgNoErr);
        file = Open("/c/f");
    }
    // Both numbers must still be valid for their own kinds. Otherwise the refusals above could
    // have come from dead numbers and not from keeping the kinds apart.
    EXPECT_EQ(FPIsARefnumDSP(m_vi.DS(), file, 2, 0), 1);
    EXPECT_EQ(FPIsARefnumDSP(m_vi.DS(), occ, 4, 0), 1);
    EXPECT_EQ(RTFPClose(file), mgNoErr);
    EXPECT_EQ(DeallocOccur(occ), mgNoErr);
    for (uint32_t f : heldFiles)
        EXPECT_EQ(RTFPClose(f), mgNoErr);
    for (Occurrence o : heldOccs)
        EXPECT_EQ(DeallocOccur(o), mgNoErr);
}

TEST_F(RefnumValidityTest, UnknownKindsAreReportedAndFalse) {
    for (int32_t kind : {6, 7, 10, 12, 22, 26, 28, 30, 32, 35, -1}) {
        // A new capture for each kind keeps a message about an earlier kind from satisfying this
        // one.
        CapturedReports reports;
        EXPECT_EQ(FPIsARefnumDSP(nullptr, 1, kind, 0), 0);
        EXPECT_TRUE(reports.contains("bad refnum kind " + std::to_string(kind))) << kind;
    }
}

// An object refnum of a class no one knows is reported and false, even
// where the object test would accept it; the application and VI classes,
// and those of the class table, go to the object test unreported.
TEST_F(RefnumValidityTest, ObjectRefnumsOfUnknownClassesAreReportedAndFalse) {
    // The class test is reached through a global table of services, so its pointer is saved here
    // and put back at the end.
    TDServices& services = GetTDServices();
    auto const savedHasInfo = services.zbObjClassHasInfo;
    RefnumValidityHooks& hooks = GetRefnumValidityHooks();
    hooks.zbObject.store([](ZBContext*, uint32_t value, int16_t) { return value == 7; });
    struct Case {
        // Classes 1 and 2 pass without a class table. Class 74 passes only while the table that
        // knows it is installed, and 9999 fails with or without the table.
        int16_t classId;
        bool classTable;  // a class table that knows class 74 is installed
        int32_t answer;
        bool reported;
    } const cases[] = {
        {1, false, 1, false},  {2, false, 1, false},    {74, true, 1, false}, {74, false, 0, true},
        {9999, false, 0, true}, {9999, true, 0, true},  {0, true, 0, true},   {-1, false, 0, true},
    };
    // The explicit function pointer type is needed because the choice between this and nullptr
    // further down does not compile with a bare lambda.
    bool (*const classTable)(uint16_t) = [](uint16_t id) { return id == 74; };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << "class " << c.classId << (c.classTable ? " with" : " without")
                                        << " the class table");
        services.zbObjClassHasInfo = c.classTable ? classTable : nullptr;
        CapturedReports reports;
        EXPECT_EQ(FPIsARefnumDSP(m_vi.DS(), 7, 8, c.classId), c.answer);
        EXPECT_EQ(reports.contains("bad kZBObjRefNumKind " + std::to_string(c.classId)), c.reported);
        // The message has to be the single warning of the call, and an accepted class must cause
        // none.
        EXPECT_EQ(reports.count(kDWarn), c.reported ? 1u : 0u);
    }
    hooks.zbObject.store(nullptr);
    services.zbObjClassHasInfo = savedHasInfo;
}

// Kind 33 asks whatever function is stored in its hook. With none stored the answer is 0, so the
// value 5 passes, then fails again once the hook is cleared.
TEST_F(RefnumValidityTest, InstalledTestsAnswerForTheirKinds) {
    RefnumValidityHooks& hooks = GetRefnumValidityHooks();
    hooks.fifo.store([](uint32_t value) { return value == 5; });
    EXPECT_EQ(FPIsARefnumDSP(nullptr, 5, 33, 0), 1);
    EXPECT_EQ(FPIsARefnumDSP(nullptr, 6, 33, 0), 0);
    hooks.fifo.store(nullptr);
    EXPECT_EQ(FPIsARefnumDSP(nullptr, 5, 33, 0), 0);
}

// These are the slots for the open, read, write and position primitives. The installation is the
// same one that fills the folder and path slots, so both sets have to fit in one table.
TEST_F(RefnumValidityTest, TheSlotsAreRowsOfTheOneTable) {
    ASSERT_EQ(InstallFileIOServices(), mgNoErr);
    ExpectInstalledSlotRows({
        ZB_EXPECTED_SLOT(391, RTFPClose),      ZB_EXPECTED_SLOT(394, FPEOF),
        ZB_EXPECTED_SLOT(396, FPFlush),        ZB_EXPECTED_SLOT(399, FPLockRange),
        ZB_EXPECTED_SLOT(401, RTFPNewFile),    ZB_EXPECTED_SLOT(403, RTFPOpen),
        ZB_EXPECTED_SLOT(407, FPSeek),         ZB_EXPECTED_SLOT(412, FPWrite),
        ZB_EXPECTED_SLOT(414, FPOpenFilePrim), ZB_EXPECTED_SLOT(415, FPReadBinary),
        ZB_EXPECTED_SLOT(416, FPReadDatalog),  ZB_EXPECTED_SLOT(419, FPReadConvert),
        ZB_EXPECTED_SLOT(420, FPIsARefnumDSP), ZB_EXPECTED_SLOT(423, FPSetNumRecords),
        ZB_EXPECTED_SLOT(425, FPReadText),     ZB_EXPECTED_SLOT(426, FPWriteBinary),
        ZB_EXPECTED_SLOT(428, FPWriteText),    ZB_EXPECTED_SLOT(430, FPGetOrSetFileSize),
        ZB_EXPECTED_SLOT(432, FPDenyAccess),
    });
}

}  // namespace ZB_FILE_LOCAL
