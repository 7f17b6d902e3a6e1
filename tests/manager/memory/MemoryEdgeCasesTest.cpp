// The memory manager's edge cases, one table row each.

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

#include "manager/memory/MemZone.h"
#include "support/MemoryTestSupport.h"

namespace ZB_FILE_LOCAL {

// One row of the table. The name becomes part of the test's name, so it must be unique and hold
// only letters, digits and underscores. The function is a plain pointer, so only lambdas without
// captures fit.
struct EdgeCase {
    char const* name;
    void (*run)(CapturedReports& reports);
};

// Lets the test framework print a row by its name when a case fails.
std::ostream& operator<<(std::ostream& os, EdgeCase const& c) {
    return os << c.name;
}

// The handle must be live, because its current size decides how much is written.
void FillHandle(UHandle h, uChar value) {
    std::memset(*h, value, DSGetHandleSize(h));
}

std::string LiveHandleReport(UHandle h, int size) {
    char text[96];
    // The star takes the field width from the argument: two digits for each pointer byte, so 16
    // where pointers have 8 bytes. The result is compared with the zone's report character by
    // character.
    std::snprintf(text, sizeof text, "handle 0x%0*" PRIxPTR ", size %d still allocated.", int(2 * sizeof(void*)),
                  reinterpret_cast<uintptr_t>(h), size);
    return text;
}

int32_t TextAlert(uChar const*, int32_t) {
    return 0;
}

const EdgeCase kEdgeCases[] = {
    {"NewHandleOfZeroBytesIsValid",
     [](CapturedReports&) {
         UHandle h = DSNewHandle(0);
         ASSERT_NE(h, nullptr);
         EXPECT_EQ(DSCheckHandle(h), mgNoErr);
         EXPECT_EQ(DSGetHandleSize(h), 0);
         EXPECT_EQ(DSDisposeHandle(h), mgNoErr);
         // Even a pointer block of zero bytes must have one byte that can be written.
         UPtr p = DSNewPtr(0);
         ASSERT_NE(p, nullptr);
         *p = 0x5A;
         EXPECT_EQ(DSDisposePtr(p), mgNoErr);
     }},
    {"DisposeOfNull",
     [](CapturedReports&) {
         // The two calls differ on null: a null handle is accepted, a null pointer is an argument
         // error.
         EXPECT_EQ(DSDisposeHandle(nullptr), mgNoErr);
         EXPECT_EQ(DSDisposePtr(nullptr), mgArgErr);
     }},
    {"DisposeTwiceGives3AndFreesNothing",
     [](CapturedReports& reports) {
         UHandle h = DSNewHandle(8);
         ASSERT_EQ(DSDisposeHandle(h), mgNoErr);
         EXPECT_EQ(DSDisposeHandle(h), mZoneErr);
         EXPECT_EQ(reports.count(), 0u);
         // Had the master pointer gone back twice, the next two handles would share it.
         UHandle a = DSNewHandle(1);
         UHandle b = DSNewHandle(1);
         // The master pointer given back last is handed out first, so the first new handle has the
         // old address. The second must then get another one.
         EXPECT_EQ(a, h);
         EXPECT_NE(b, a);
         DSDisposeHandle(a);
         DSDisposeHandle(b);
     }},
    {"SizeOfDisposedHandleIsZeroWithOneAbortReport",
     [](CapturedReports& reports) {
         UHandle h = DSNewHandle(8);
         DSDisposeHandle(h);
         // The size query makes the single report; disposing the handle adds none.
         EXPECT_EQ(DSGetHandleSize(h), 0);
         EXPECT_EQ(reports.count(), 1u);
         EXPECT_EQ(reports.count(kDAbort), 1u);
     }},
    {"ResizeToSameSizeTouchesNoCounter",
     [](CapturedReports&) {
         UHandle h = DSNewHandle(12);
         // The snapshot is taken after the handle is made and compared before it is disposed, so
         // only the two resizes lie between.
         auto before = Counters();
         EXPECT_EQ(DSSetHandleSize(h, 12), mgNoErr);
         EXPECT_EQ(DSSetHSzClr(h, 12), mgNoErr);
         EXPECT_EQ(Counters(), before);
         DSDisposeHandle(h);
     }},
    {"HighWaterMarksKeepTheLargerSize",
     [](CapturedReports&) {
         UHandle h = DSNewHandle(20);
         // With this switch on, a shrink is accepted but the size stays: 20 asked down to 5
         // remains 20, while growing to 40 takes effect. The switch is global and must be off
         // again for the tests that follow.
         gCheckHighWaterMarks = true;
         EXPECT_EQ(DSSetHandleSize(h, 5), mgNoErr);
         EXPECT_EQ(DSGetHandleSize(h), 20);
         EXPECT_EQ(DSSetHandleSize(h, 40), mgNoErr);
         EXPECT_EQ(DSGetHandleSize(h), 40);
         gCheckHighWaterMarks = false;
         DSDisposeHandle(h);
     }},
    {"ResizeWhoseBlockSizeWrapsGives2",
     [](CapturedReports&) {
         UHandle h = DSNewHandle(6);
         FillHandle(h, 0x33);
         // Kept to show that a refused resize does not move the data. Size and contents must stay
         // as they were too.
         UPtr data = *h;
         EXPECT_EQ(DSSetHandleSize(h, kMemMaxDataSize + 1), mFullErr);
         EXPECT_EQ(DSSetHandleSize(h, UINT32_MAX), mFullErr);
         EXPECT_EQ(*h, data);
         EXPECT_EQ(DSGetHandleSize(h), 6);
         EXPECT_EQ(std::string(reinterpret_cast<char*>(*h), 6), std::string(6, '\x33'));
         DSDisposeHandle(h);
     }},
    {"SetHSzClrFrom3To10KeepsThreeAndZeroesSeven",
     [](CapturedReports&) {
         UHandle h = DSNewHandle(10);
         // Fills all ten bytes with a value other than zero before the shrink. Otherwise bytes 3
         // to 9 might be zero by chance and the clearing would go untested.
         FillHandle(h, 0xAA);
         ASSERT_EQ(DSSetHandleSize(h, 3), mgNoErr);
         std::memcpy(*h, "xyz", 3);
         ASSERT_EQ(DSSetHSzClr(h, 10), mgNoErr);
         ASSERT_EQ(DSGetHandleSize(h), 10);
         // The length of 10 is needed because the literal holds zero bytes; without it the string
         // would end after "xyz".
         EXPECT_EQ(std::string(reinterpret_cast<char*>(*h), 10), std::string("xyz\0\0\0\0\0\0\0", 10));
         DSDisposeHandle(h);
     }},
    {"CopyHandleOntoItselfIsReportedAndIgnored",
     [](CapturedReports& reports) {
         UHandle h = DSNewHandle(4);
         UHandle var = h;
         EXPECT_EQ(DSCopyHandle(&var, h), mgNoErr);
         EXPECT_EQ(var, h);
         EXPECT_EQ(reports.count(kDWarnInternal), 1u);
         EXPECT_EQ(reports.last().text, "Should call DSHandToHand. This is a no-op");
         // Copying null into the variable disposes the handle it held and clears it, so h needs no
         // disposal here.
         EXPECT_EQ(DSCopyHandle(&var, nullptr), mgNoErr);
         EXPECT_EQ(var, nullptr);
         EXPECT_EQ(DSCheckHandle(h), mZoneErr);
     }},
    {"HandToHandCopiesIntoANewHandle",
     [](CapturedReports&) {
         UHandle original = DSNewHandle(5);
         std::memcpy(*original, "hello", 5);
         // The call takes the variable's address and puts the copy there. The original stays live,
         // so both are disposed at the end.
         UHandle var = original;
         ASSERT_EQ(DSHandToHand(&var), mgNoErr);
         EXPECT_NE(var, original);
         EXPECT_EQ(DSGetHandleSize(var), 5);
         EXPECT_EQ(std::memcmp(*var, "hello", 5), 0);
         EXPECT_EQ(DSCheckHandle(original), mgNoErr);
         // A null variable is no error and stays null.
         UHandle none = nullptr;
         EXPECT_EQ(DSHandToHand(&none), mgNoErr);
         EXPECT_EQ(none, nullptr);
         DSDisposeHandle(var);
         DSDisposeHandle(original);
     }},
    {"RecoverHandleOfLiveData",
     [](CapturedReports& reports) {
         UHandle h = DSNewHandle(24);
         // Goes back from the data address to the handle that owns it, without a report.
         EXPECT_EQ(DSRecoverHandle(*h), h);
         EXPECT_EQ(reports.count(), 0u);
         DSDisposeHandle(h);
     }},
    {"HeapCheckDuringHeapCheckReturnsAtOnce",
     [](CapturedReports& reports) {
         // Under memory checking the check's own 2-byte pointer asks for a nested
         // check; only the outer one may run, or it would never end.
         gMemoryDebugger = true;
         auto before = Counters();
         EXPECT_EQ(DSHeapCheck(1), mgNoErr);
         gMemoryDebugger = false;
         // Exactly one allocation more: a nested check that really ran would have made a pointer
         // of its own.
         EXPECT_EQ(Counters()[MemZoneRec::kAllocations], before[MemZoneRec::kAllocations] + 1);
         EXPECT_EQ(reports.count(kDPrintf), 3u);
         EXPECT_EQ(reports.count(kDAbort), 0u);
     }},
    {"FirstOfTwoFailuresIsPendingUntilTheAlert",
     [](CapturedReports&) {
         MMSetMemFullAlertProc(TextAlert);
         // The two failures are used up by the pointer of 100 bytes and the handle of 200. The
         // size kept is the first, 100.
         MemInjectAllocFailures(2);
         EXPECT_EQ(DSNewPtr(100), nullptr);
         EXPECT_EQ(DSNewHandle(200), nullptr);
         uint32_t pending = 0;
         EXPECT_EQ(MMGetMemFullInfo(&pending), 1);
         EXPECT_EQ(pending, 100u);
         // Showing the alert also clears the pending failure, so the next query answers 0 and
         // writes 0.
         MMShowMemFullAlert(0);
         EXPECT_EQ(MMGetMemFullInfo(&pending), 0);
         EXPECT_EQ(pending, 0u);
         MMSetMemFullAlertProc(nullptr);
     }},
    {"BlockCmp",
     [](CapturedReports&) {
         EXPECT_LT(BlockCmp("abc", "abd", 3), 0);
         // The result is the difference of the first unequal bytes, here -1, and not merely a
         // sign.
         EXPECT_EQ(BlockCmp("abc", "abd", 3), 'c' - 'd');
         EXPECT_EQ(BlockCmp("abc", "abd", 2), 0);
         EXPECT_EQ(BlockCmp("abc", "abd", 0), 0);
         // Bytes compare as unsigned: 255 - 1 is 254. As signed values they would give -2.
         EXPECT_EQ(BlockCmp("\xff", "\x01", 1), 0xFE);
     }},
    {"TeardownReportsAndFreesLiveHandles",
     [](CapturedReports& reports) {
         MemZoneRec* zone = MemZoneRec::New(nullptr, 1);
         ASSERT_NE(zone, nullptr);
         UHandle four = zone->NewHandle(4, false);
         UHandle six = zone->NewHandle(6, true);
         ASSERT_TRUE(four && six);
         // Deleting the zone frees both handles, so from here on they serve only as addresses in
         // the expected texts.
         MemZoneRec::Delete(zone);
         auto all = reports.all();
         // One report for each live handle, then the total: 4 + 6 = 10 bytes.
         ASSERT_EQ(all.size(), 3u);
         // In address order: the first handle took the lower master pointer.
         EXPECT_EQ(all[0].text, LiveHandleReport(four, 4));
         EXPECT_EQ(all[1].text, LiveHandleReport(six, 6));
         // Handles left are warnings, which a quiet console shows too.
         EXPECT_EQ(all[0].level, kDWarn);
         EXPECT_EQ(all[2].text, "Recovered 2 Handles for 10 bytes.");
         EXPECT_EQ(all[2].level, kDWarn);
     }},
};

// Each row runs as a test of its own, with the fixture set up anew and its own captured reports.
class MemoryEdgeCase : public MemoryTest, public ::testing::WithParamInterface<EdgeCase> {};

TEST_P(MemoryEdgeCase, Holds) {
    GetParam().run(m_reports);
}

// The last argument names each test after its row instead of its index, so moving rows does not
// rename tests.
INSTANTIATE_TEST_SUITE_P(Table, MemoryEdgeCase, ::testing::ValuesIn(kEdgeCases),
                         [](::testing::TestParamInfo<EdgeCase> const& info) { return std::string(info.param.name); });

}  // namespace ZB_FILE_LOCAL
