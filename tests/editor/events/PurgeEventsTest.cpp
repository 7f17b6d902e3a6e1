// The purge predicates of a VI and of a data space: which queued events
// refer to them, which matches are reported, and the purge of the queue.
#include <gtest/gtest.h>

#include <string>

#include "editor/ShellTestSupport.h"
#include "editor/events/PurgeEvents.h"
#include "exec/dataspace/DataSpace.h"

namespace ZB_FILE_LOCAL {

// Installed as the noisy close service. Only its address matters, since the predicates look at the
// procedure named in an event and do not run it.
int32_t CloseNoisily(intptr_t, intptr_t, intptr_t, intptr_t) {
    return 0;
}

// Same signature and behaviour as the close procedure, so only its identity can keep it from
// matching.
int32_t OtherProc(intptr_t, intptr_t, intptr_t, intptr_t) {
    return 0;
}

class PurgeEventsTest : public ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        // Must be set before any predicate runs: a posted call counts as a VI's close when it
        // names this procedure.
        GetMainEventServices().closeVINoisilyProc = CloseNoisily;
        MgErr err = mgNoErr;
        m_ds = DataSpace::CreateDefault(&err, nullptr, 8, static_cast<int32_t>(sizeof(DSHeader)), nullptr);
        ASSERT_NE(m_ds, nullptr) << err;
    }
    void TearDown() override {
        DataSpace::Free(m_ds);
        ShellFixture::TearDown();
    }

    // A made-up address. The predicates only compare it with the words of an event, so no real VI
    // is needed, whereas the data space must be real because its header is asked for.
    VirtualInstrument* VI() { return reinterpret_cast<VirtualInstrument*>(0x5150); }
    DataSpace* DS() { return m_ds; }
    intptr_t VIWord() { return reinterpret_cast<intptr_t>(VI()); }
    intptr_t DSWord() { return reinterpret_cast<intptr_t>(DS()); }
    intptr_t HeaderWord() { return reinterpret_cast<intptr_t>(m_ds->Header()); }

    // data[0] holds the procedure and data[1] its first argument, which is the word that names the
    // VI in a posted close.
    static WEvent ProcCall(WPostedProc proc, intptr_t a1) {
        WEvent e{};
        e.what = kWEvProcCall;
        e.who = wAPPWIND;
        e.flags = 1;
        e.data[0] = reinterpret_cast<intptr_t>(proc);
        e.data[1] = a1;
        return e;
    }

    DataSpace* m_ds = nullptr;
};

struct Expect {
    bool matches;
    bool reported;
};

// Each message with the VI in a1, a2 and a3, against PurgeVIEvents.
TEST_F(PurgeEventsTest, AVIsEventsAreTheMessagesNamingItInTheirPlace) {
    struct Row {
        intptr_t number;
        int place;  // the argument that names the VI; 0: none does
        bool reported;
    };
    // Read {8, 2, true} as: message 8 names the VI in a2, and a match is reported. A place of 0,
    // as for message 6, means that no argument counts as the VI.
    Row const rows[] = {{1, 1, false},  {2, 1, false},  {5, 1, false},  {6, 0, false},  {7, 0, false},
                        {8, 2, true},   {9, 1, false},  {10, 1, false}, {11, 0, false}, {12, 2, true},
                        {13, 1, false}, {14, 1, false}, {18, 0, false}, {21, 1, false}, {23, 1, false},
                        {25, 1, false}, {48, 1, false}, {55, 1, false}};
    for (Row const& row : rows) {
        // The VI is tried in each place, not just the right one. For message 8, a1 and a3 must
        // give 0 and only a2 gives 1, so a wrong argument index in the predicate shows up.
        for (int place = 1; place <= 3; ++place) {
            SCOPED_TRACE("message " + std::to_string(row.number) + ", VI in a" + std::to_string(place));
            // Cleared for each case, so that the count below is 0 or 1 for this event alone.
            m_reports.clear();
            WEvent e = Message(row.number, {});
            e.data[place] = VIWord();
            bool const match = place == row.place;
            EXPECT_EQ(PurgeVIEvents(&e, VI()), match ? 1 : 0);
            EXPECT_EQ(m_reports.count(), match && row.reported ? 1u : 0u);
            if (match && row.reported) {
                // The number is printed in hexadecimal, padded to the width of a pointer. With
                // 8-byte pointers that is fifteen zeros and one digit: 8 for message 8 and c for
                // message 12, the only two rows that are reported.
                EXPECT_EQ(m_reports.last().text, "PurgeVIEvents: Got rid of user event 0x" +
                                                     std::string(2 * sizeof(void*) - 1, '0') +
                                                     (row.number == 8 ? "8" : "c"));
            }
        }
    }
}

TEST_F(PurgeEventsTest, APostedNoisyCloseOfTheVIIsItsOtherCallsAreNot) {
    WEvent close = ProcCall(CloseNoisily, VIWord());
    EXPECT_EQ(PurgeVIEvents(&close, VI()), 1);
    // The right procedure with a different VI word: both have to agree for a match.
    WEvent otherVI = ProcCall(CloseNoisily, VIWord() + 8);
    EXPECT_EQ(PurgeVIEvents(&otherVI, VI()), 0);
    WEvent other = ProcCall(OtherProc, VIWord());
    EXPECT_EQ(PurgeVIEvents(&other, VI()), 0);
    // An event that is no internal message, with the VI in its words.
    WEvent timer{};
    // The word sits where a message would name its VI, but the event code is not that of a
    // message, so the word is not looked at.
    timer.what = kWEvTimer;
    timer.data[1] = VIWord();
    EXPECT_EQ(PurgeVIEvents(&timer, VI()), 0);
    EXPECT_EQ(m_reports.count(), 0u);
}

// Each message with the data space or its header in a1, a2 and a3.
TEST_F(PurgeEventsTest, ADataSpacesEventsNameItOrItsHeader) {
    struct Row {
        intptr_t number;
        char const* places;  // for a1 ... a3: 'd' the data space matches there, 'h' the header, '.' neither
        bool reported;
    };
    // Read {10, ".hh", true} as: the header matches in a2 or a3, nothing matches in a1, and a
    // match is reported. Message 12 matches the data space in a1 but is removed silently.
    Row const rows[] = {{1, "..h", true},  {2, "..h", true},  {5, "...", false}, {6, "d..", true},
                        {7, "h..", true},  {8, "d..", true},  {9, "...", false}, {10, ".hh", true},
                        {11, "h..", true}, {12, "d..", false}, {13, "...", false}, {14, "...", false},
                        {18, "d..", true}, {21, "...", false}, {23, "...", false}, {25, "...", false},
                        {48, "..h", true}, {55, "...", false}};
    for (Row const& row : rows) {
        for (int place = 1; place <= 3; ++place) {
            // The data space and its header are different words, and a place accepts only one of
            // them. For message 6, the data space in a1 gives 1 while the header in a1 gives 0.
            for (char kind : {'d', 'h'}) {
                SCOPED_TRACE("message " + std::to_string(row.number) + ", " + kind + " in a" + std::to_string(place));
                m_reports.clear();
                WEvent e = Message(row.number, {});
                e.data[place] = kind == 'd' ? DSWord() : HeaderWord();
                bool const match = row.places[place - 1] == kind;
                EXPECT_EQ(PurgeDSHeaderEvents(&e, DS()), match ? 1 : 0);
                EXPECT_EQ(m_reports.count(), match && row.reported ? 1u : 0u);
                if (match && row.reported) {
                    // Finding the text at position 0 makes this a test of the beginning only; the
                    // number that follows is left open.
                    EXPECT_EQ(m_reports.last().text.rfind("PurgeDSHeaderEvents: Got rid of user event 0x", 0), 0u);
                }
            }
        }
    }
    // A posted noisy close belongs to VIs, so the data space in its argument is no match.
    WEvent close = ProcCall(CloseNoisily, DSWord());
    EXPECT_EQ(PurgeDSHeaderEvents(&close, DS()), 0);
}

TEST_F(PurgeEventsTest, PurgingTheQueueRemovesExactlyTheMatches) {
    // Message 12 names both the data space and the VI, so whichever purge comes first takes it.
    // Here the data space purge removes 12 and 48, which leaves only 9 for the VI purge: 2, then
    // 1. In the other order the counts would be swapped.
    ASSERT_EQ(WPostZBMessage(-2, 12, DSWord(), VIWord(), 0, 0, 0, 0, 0, 0), mgNoErr);
    ASSERT_EQ(WPostZBMessage(-2, 48, 0, 1, HeaderWord(), 5, 0, 0, 3, 0), mgNoErr);
    ASSERT_EQ(WPostZBMessage(-2, 9, VIWord(), 0, 0, 0, 0, 0, 0, 0), mgNoErr);
    ASSERT_EQ(WPostZBMessage(-2, 29, 0, 0, 0, 0, 0, 0, 0, 0), mgNoErr);
    EXPECT_EQ(WPurgeDSHeaderEvents(DS()), 2);
    EXPECT_EQ(WPurgeVIEvents(VI()), 1);
    EXPECT_EQ(WPurgeVIEvents(VI()), 0);
    // Message 29 names neither and must survive both purges; the service call below proves that it
    // was still delivered.
    Pump();
    EXPECT_EQ(ServiceCalls(), std::vector<std::string>{"disposeProfileRecords"});
}

}  // namespace ZB_FILE_LOCAL
