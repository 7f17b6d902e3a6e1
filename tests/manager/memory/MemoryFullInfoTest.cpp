// The memory-full notification and its alert.

#include <cstring>
#include <string>
#include <vector>

#include "support/MemoryTestSupport.h"

namespace ZB_FILE_LOCAL {

// The alert procedure is a plain function without a context argument, so what it receives is kept
// in a global that SetUp empties.
std::vector<std::string> gAlerts;

int32_t RecordAlert(uChar const* text, int32_t flag) {
    // The text is a Pascal string: byte 0 is the length and the characters follow. "first" shown
    // with flag 1 is recorded as "first/1".
    gAlerts.push_back(std::string(reinterpret_cast<char const*>(text) + 1, text[0]) + "/" + std::to_string(flag));
    return 0;
}

// A concatenated Pascal-string list: int32 count in native order, then the strings.
UHandle TextList(std::vector<std::string> const& texts, int32_t count) {
    // The count is passed apart from the texts, so a test can claim more strings than it supplies.
    // "a" and "b" give 4 + 2 + 2 = 8 bytes.
    std::string bytes(reinterpret_cast<char const*>(&count), sizeof count);
    for (auto const& t : texts)
        bytes += char(t.size()) + t;
    UHandle h = nullptr;
    EXPECT_EQ(DSNewHandleFromPtr(bytes.data(), &h, static_cast<uint32_t>(bytes.size())), mgNoErr);
    return h;
}

class MemoryFullInfoTest : public MemoryTest {
protected:
    void SetUp() override {
        MemoryTest::SetUp();
        gAlerts.clear();
        MMSetMemFullAlertProc(RecordAlert);
    }
    void TearDown() override {
        // The texts and the procedure are removed before the base fixture is torn down, the
        // reverse of SetUp. Tests that installed no texts come through here too.
        MMDisposeMemFullMessages();
        MMSetMemFullAlertProc(nullptr);
        MemoryTest::TearDown();
    }
};

TEST_F(MemoryFullInfoTest, KeepsTheFirstCountUntilCleared) {
    // Starts at a value other than zero, to show that the query writes 0 when nothing is pending.
    uint32_t pending = 99;
    EXPECT_EQ(MMGetMemFullInfo(&pending), 0);
    EXPECT_EQ(pending, 0u);
    MMSetMemFullInfo(10);
    MMSetMemFullInfo(20);
    EXPECT_EQ(MMGetMemFullInfo(&pending), 1);
    EXPECT_EQ(pending, 10u);
    // A null argument is allowed and asks only whether a failure is pending.
    EXPECT_EQ(MMGetMemFullInfo(nullptr), 1);
    MMClearMemFullInfo();
    EXPECT_EQ(MMGetMemFullInfo(&pending), 0);
    MMSetMemFullInfo(30);
    EXPECT_EQ(MMGetMemFullInfo(&pending), 1);
    EXPECT_EQ(pending, 30u);
}

TEST_F(MemoryFullInfoTest, AlertShowsOnlyWhenAFailureIsPending) {
    MMShowMemFullAlert(0);
    EXPECT_TRUE(gAlerts.empty());
    EXPECT_EQ(m_reports.count(), 0u);
    MMSetMemFullInfo(1);
    MMShowMemFullAlert(0);
    // With no texts installed, the built-in message is shown.
    ASSERT_EQ(gAlerts, std::vector<std::string>{"Not enough memory to complete this operation./1"});
    EXPECT_EQ(m_reports.count(), 1u);
    EXPECT_EQ(m_reports.last().level, kDPrintf);
    EXPECT_EQ(m_reports.last().text, "Not enough memory to complete this operation.");
    EXPECT_EQ(MMGetMemFullInfo(nullptr), 0);
}

TEST_F(MemoryFullInfoTest, InstalledTextsAreIndexedAndPinned) {
    MMSetMemFullMessages(TextList({"first", "second", "third"}, 3));
    // An index past the end takes the last text, so 7 gives "third". A negative one takes the
    // first and adds an abort report.
    struct Case {
        int32_t index;
        char const* alert;
        size_t abortReports;
    } const cases[] = {{0, "first/1", 0}, {1, "second/1", 0}, {2, "third/1", 0}, {7, "third/1", 0}, {-1, "first/1", 1}};
    for (auto const& c : cases) {
        SCOPED_TRACE(c.index);
        gAlerts.clear();
        m_reports.clear();
        // Each alert clears the pending failure, so it must be set again for every case.
        MMSetMemFullInfo(5);
        MMShowMemFullAlert(c.index);
        EXPECT_EQ(gAlerts, std::vector<std::string>{c.alert});
        EXPECT_EQ(m_reports.count(kDAbort), c.abortReports);
    }
}

TEST_F(MemoryFullInfoTest, TextListThatClaimsTooMuchFallsBack) {
    // Five strings claimed, two there; the third would lie past the end.
    MMSetMemFullMessages(TextList({"a", "b"}, 5));
    MMSetMemFullInfo(5);
    // Index 4 lies within the claimed count of 5, so the count alone does not rule it out. The end
    // of the data does, and the built-in message appears.
    MMShowMemFullAlert(4);
    EXPECT_EQ(gAlerts, std::vector<std::string>{"Not enough memory to complete this operation./1"});
    gAlerts.clear();
    MMSetMemFullInfo(5);
    // The same list still serves the strings it really holds.
    MMShowMemFullAlert(1);
    EXPECT_EQ(gAlerts, std::vector<std::string>{"b/1"});
    gAlerts.clear();
    // A list of no strings is only its four-byte count; index 0 falls back as well.
    MMSetMemFullMessages(TextList({}, 0));
    MMSetMemFullInfo(5);
    MMShowMemFullAlert(0);
    EXPECT_EQ(gAlerts, std::vector<std::string>{"Not enough memory to complete this operation./1"});
}

TEST_F(MemoryFullInfoTest, ReplacedAndDisposedTextsAreFreed) {
    UHandle first = TextList({"x"}, 1);
    MMSetMemFullMessages(first);
    UHandle second = TextList({"y"}, 1);
    MMSetMemFullMessages(second);
    // The manager owns an installed list and frees it on replacement, so callers must not dispose
    // it themselves.
    EXPECT_EQ(DSCheckHandle(first), mZoneErr);
    EXPECT_EQ(DSCheckHandle(second), mgNoErr);
    MMDisposeMemFullMessages();
    EXPECT_EQ(DSCheckHandle(second), mZoneErr);
    // A second disposal finds nothing installed and must do no harm.
    MMDisposeMemFullMessages();
}

}  // namespace ZB_FILE_LOCAL
