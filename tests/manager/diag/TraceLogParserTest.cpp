// The trace-log parser on hand-built logs: the header and its task table,
// time stamps, task switches, sleep and wake, interrupt routines, user events,
// the thread-information record, and logs that end early or lie about sizes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "manager/diag/TraceLogParser.h"
#include "platform/PlatformEventLog.h"
#include "support/CapturedReports.h"

namespace ZB_FILE_LOCAL {

typedef std::vector<uint8_t> Bytes;

// Builds a log as the target records it: big-endian ids and words.
class Log {
public:
    // High byte first: id 52 becomes the bytes 00 34.
    Log& Id(uint16_t id) {
        m_bytes.push_back(static_cast<uint8_t>(id >> 8));
        m_bytes.push_back(static_cast<uint8_t>(id));
        return *this;
    }
    // The shifts run 24, 16, 8, 0, so 0x61626364 is stored as 61 62 63 64 whatever the byte order
    // of the host.
    Log& W(uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            m_bytes.push_back(static_cast<uint8_t>(v >> shift));
        return *this;
    }
    Log& Text(std::string const& s) {
        m_bytes.insert(m_bytes.end(), s.begin(), s.end());
        return *this;
    }
    Log& Zeros(std::size_t n) {
        m_bytes.insert(m_bytes.end(), n, 0);
        return *this;
    }
    // A task record: the header's sub-record 3 or the task-named event.
    Log& Task(uint16_t id, int32_t priority, int32_t taskId, std::string const& name) {
        // Six words come before the name length, with the priority in the second and the task id
        // in the fourth. The name has no terminator; its length alone ends it.
        Id(id).W(0).W(static_cast<uint32_t>(priority)).W(0).W(static_cast<uint32_t>(taskId)).W(0).W(0);
        return W(static_cast<uint32_t>(name.size())).Text(name);
    }
    // The header with the clock and the tasks (priority, id, name).
    struct T {
        int32_t priority;
        int32_t id;
        std::string name;
    };
    // Gives the clock as 1000000 ticks, which the parser returns from TimestampFreq, and then one
    // sub-record per task. No end mark is written: the first event simply follows the table.
    Log& Header(std::vector<T> const& tasks) {
        Id(4).W(kWvHeaderRevision).Id(8).W(1000000).W(0xFFFFFFFF).W(1).W(1000);
        for (T const& t : tasks)
            Task(3, t.priority, t.id, t.name);
        return *this;
    }
    // User events lie at 40000 plus their number, so number 7 is id 40007, and the parser turns it
    // into code 0x80000007. A payload length is written even when it is 0.
    Log& User(uint16_t number, uint32_t time, int32_t taskId, std::string const& data = "") {
        Id(static_cast<uint16_t>(40000 + number)).W(time).W(static_cast<uint32_t>(taskId));
        return W(static_cast<uint32_t>(data.size())).Text(data);
    }
    Log& Switch(uint32_t time, int32_t taskId, int32_t priority) {
        return Id(52).W(time).W(static_cast<uint32_t>(taskId)).W(static_cast<uint32_t>(priority));
    }
    // The zeros that follow a log in the parse buffer.
    Bytes const& End() {
        // Adds 16 more zeros on each call, so call it once and use Raw for a second parse. The
        // reference points into this log, which must stay alive during the parse.
        Zeros(16);
        return m_bytes;
    }
    Bytes const& Raw() const { return m_bytes; }

private:
    Bytes m_bytes;
};

class TraceLogParserTest : public testing::Test {
protected:
    void SetUp() override {
        // The start high word is set before Restart, since an enumeration begins counting from it.
        // Entries therefore have high word 5 until a rollover, while the closing entry has the end
        // time 9 / 0xABCD.
        m_parser.SetStartHighWord(5);
        m_parser.SetLastTimestamp(9, 0xABCD);
        m_parser.Restart();
    }
    void TearDown() override {
        // The routines are registered with the platform and not with the fixture, so they would
        // otherwise outlast the test that made them.
        for (uint32_t isr : m_isrs)
            PlatformIsrDelete(isr);
    }
    // Runs the parser to its end. Next moves the offset itself and refills the same entry, so each
    // entry is copied before the next call.
    std::vector<TraceEntry> All(Bytes const& log) {
        std::vector<TraceEntry> entries;
        std::size_t offset = 0;
        TraceEntry e;
        while (m_parser.Next(log.data(), log.size(), offset, e)) {
            entries.push_back(e);
            // Stops a parse that no longer advances; without the limit such a failure would hang
            // the test run.
            if (entries.size() > 10000) {
                ADD_FAILURE() << "the parse does not end";
                break;
            }
        }
        return entries;
    }
    static std::vector<uint32_t> Codes(std::vector<TraceEntry> const& entries) {
        std::vector<uint32_t> codes;
        for (TraceEntry const& e : entries)
            codes.push_back(e.code);
        return codes;
    }
    // The names stand in table order, so a position here is the thread number that entries carry.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (TraceTask const& t : m_parser.Tasks())
            names.push_back(t.name);
        return names;
    }

    // A test that checks reports declares its own CapturedReports before it parses, because the
    // reports come during All and not while the log is built.
    CapturedReports m_quiet;  // reports a test does not look at
    TraceLogParser m_parser;
    std::vector<uint32_t> m_isrs;
};

TEST_F(TraceLogParserTest, AHeaderWithTwoTasksGivesThemAndTheIdleTask) {
    Log log;
    log.Header({{100, 11, "tA"}, {200, 12, "tB"}}).User(1, 50, 11);
    std::vector<TraceEntry> entries = All(log.End());
    ASSERT_EQ(m_parser.Tasks().size(), 3u);
    EXPECT_EQ(Names(), (std::vector<std::string>{"tA", "tB", kTraceIdleTaskName}));
    // The idle task is not in the log. The parser adds it after the header's tasks, here at index
    // 2, with priority 255. LookupThread returns such an index, or -1 for an unknown id.
    EXPECT_EQ(m_parser.LookupThread(kTraceIdleTaskId), 2);
    EXPECT_EQ(m_parser.Tasks()[2].priority, 255);
    EXPECT_EQ(m_parser.LookupThread(12), 1);
    EXPECT_EQ(m_parser.LookupThread(13), -1);
    EXPECT_EQ(m_parser.TimestampFreq(), 1000000u);
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries[0].code, 0x80000001u);
    EXPECT_EQ(entries[0].thread, 0);
    // The entry of a parse that started at offset 0 carries the end of logging.
    EXPECT_EQ(entries[0].timeHigh, 9u);
    EXPECT_EQ(entries[0].timeLow, 0xABCDu);
}

TEST_F(TraceLogParserTest, RolloversRaiseTheHighWordOfLaterEntries) {
    Log log;
    // Id 2 is a clock rollover. It gives no entry of its own, so the second switch is entry 1,
    // with high word 5 + 1 + 1 = 7.
    log.Header({{100, 11, "tA"}}).Switch(10, 11, 100).Id(2).W(0).Id(2).W(0).Switch(20, 11, 100);
    std::vector<TraceEntry> entries = All(log.End());
    ASSERT_GE(entries.size(), 2u);
    // Entry 1 is checked because the first entry of a parse has the end-of-logging time in place
    // of its own.
    EXPECT_EQ(entries[1].code, kTraceSwitch);
    EXPECT_EQ(entries[1].timeHigh, 7u);
    EXPECT_EQ(entries[1].timeLow, 20u);
    EXPECT_EQ(m_parser.HighWord(), 7u);

    // A new enumeration counts from the high word logging started with.
    m_parser.Restart();
    // Raw already ends in the zeros that End added. Without the restart the two rollovers would
    // count on from 7 to 9.
    entries = All(log.Raw());
    ASSERT_GE(entries.size(), 2u);
    EXPECT_EQ(entries[1].timeHigh, 7u);
}

TEST_F(TraceLogParserTest, ASwitchToASleepingTaskWakesIt) {
    Log log;
    // Id 10002 puts the running task to sleep. The last switch goes back to that task and gives
    // two entries, the switch and then a wake with the same time, so four events become five
    // entries.
    log.Header({{100, 11, "tA"}, {90, 12, "tB"}})
        .Switch(10, 11, 100)
        .Id(10002).W(11).W(0)
        .Switch(12, 12, 90)
        .Switch(13, 11, 100);
    std::vector<TraceEntry> entries = All(log.End());
    ASSERT_GE(entries.size(), 5u);
    EXPECT_EQ(Codes({entries.begin(), entries.begin() + 5}),
              (std::vector<uint32_t>{kTraceSwitch, kTraceSleep, kTraceSwitch, kTraceSwitch, kTraceWake}));
    EXPECT_EQ(entries[1].thread, 0);
    EXPECT_EQ(entries[2].thread, 1);
    EXPECT_EQ(entries[3].thread, 0);
    EXPECT_EQ(entries[4].thread, 0);
    EXPECT_EQ(entries[4].timeLow, 13u);
    EXPECT_EQ(entries[4].timeHigh, entries[3].timeHigh);
    EXPECT_FALSE(m_parser.Tasks()[0].sleeping);
}

TEST_F(TraceLogParserTest, SleepingTwiceIsReported) {
    Log log;
    // No switch lies between the two sleeps, so the second meets a task already marked as
    // sleeping.
    log.Header({{100, 11, "tA"}}).Switch(1, 11, 100).Id(10002).W(2).W(0).Id(10002).W(3).W(0);
    CapturedReports reports;
    All(log.End());
    EXPECT_TRUE(reports.contains("Sleeping thread cannot go to sleep again!"));
}

TEST_F(TraceLogParserTest, AUserEventOfSixBytesGivesTwoWordsWithAZeroTail) {
    Log log;
    // User event 1 only takes the first place, whose time is replaced, so that the time of event 7
    // can be checked.
    log.Header({{100, 11, "tA"}}).User(1, 1, 11).User(7, 40, 11, "abcdef");
    std::vector<TraceEntry> entries = All(log.End());
    ASSERT_GE(entries.size(), 2u);
    EXPECT_EQ(entries[1].code, 0x80000007u);
    EXPECT_EQ(entries[1].timeLow, 40u);
    EXPECT_EQ(entries[1].timeHigh, 5u);
    EXPECT_EQ(entries[1].thread, 0);
    // Bytes are packed from the high end of each word: "abcd" gives 0x61626364, and "ef" gives
    // 0x6566 followed by two zero bytes.
    EXPECT_EQ(entries[1].payload, (std::vector<uint32_t>{0x61626364, 0x65660000}));
}

TEST_F(TraceLogParserTest, AnUnknownEventEndsTheTraceWithTheThreadInformationAndTheEnd) {
    Log log;
    // 1234 is 0x4d2, the number in the report. Its length is unknown, so nothing after it can be
    // read and the trace has to stop.
    log.Header({{100, 11, "tA"}}).Switch(1, 11, 100).Id(1234).W(0);
    CapturedReports reports;
    std::vector<TraceEntry> entries = All(log.End());
    EXPECT_EQ(reports.last().text, "Tracetool log parser: Unknown event ID 0x4d2.  Stopping trace.");
    EXPECT_EQ(reports.last().level, kDWarn);
    ASSERT_EQ(Codes(entries), (std::vector<uint32_t>{kTraceSwitch, kTraceThreadInfo, kTraceEndOfTrace}));
    // The thread information joins the starting high word, 5, to the low word of the end time.
    // Only the final entry has the whole end time, 9 / 0xABCD.
    EXPECT_EQ(entries[1].timeHigh, 5u);
    EXPECT_EQ(entries[1].timeLow, 0xABCDu);
    EXPECT_EQ(entries[1].thread, 0);
    EXPECT_EQ(entries[2].timeHigh, 9u);
    EXPECT_EQ(entries[2].timeLow, 0xABCDu);
    EXPECT_EQ(entries[2].thread, 0);
    // The entry before this one had a payload, and the same TraceEntry is refilled, so this also
    // shows that the old payload is cleared.
    EXPECT_TRUE(entries[2].payload.empty());
}

TEST_F(TraceLogParserTest, TheThreadInformationRecordNamesEveryTask) {
    Log log;
    log.Header({{100, 11, "tA"}, {200, 12, "abcde"}}).Id(1234);
    std::vector<TraceEntry> entries = All(log.End());
    ASSERT_EQ(entries.size(), 2u);
    // Each task gives its index, its trace level, the name length and the name. The levels come
    // from TracePriority: 100 gives 0, 200 gives -2 (0xFFFFFFFE) and 255 gives -15 (0xFFFFFFF1).
    // Names are padded with zeros to whole words, and each group of four bytes is reversed, so
    // "tA" becomes 0, 0, 'A', 't'.
    Bytes expected = {0, 0, 0, 0, 0, 0, 0, 0,    0, 0, 0, 2, 0,   0,   'A', 't',  // tA
                      0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFE, 0, 0, 0, 5, 'd', 'c', 'b', 'a',
                      0, 0, 0, 'e',                                                    // abcde
                      0, 0, 0, 2, 0xFF, 0xFF, 0xFF, 0xF1, 0, 0, 0, 19};                // idle
    // One zero pads the 19 characters of the idle name to 20, which makes five whole groups.
    for (char c : std::string(kTraceIdleTaskName) + '\0') {
        expected.push_back(static_cast<uint8_t>(c));
    }
    // The name was appended in reading order; this reverses its five groups of four to match the
    // record.
    for (std::size_t g = expected.size() - 20; g < expected.size(); g += 4)
        std::reverse(expected.begin() + static_cast<std::ptrdiff_t>(g),
                     expected.begin() + static_cast<std::ptrdiff_t>(g + 4));
    ASSERT_EQ(m_parser.ThreadInfoSize(), expected.size());
    EXPECT_EQ(Bytes(m_parser.ThreadInfo(), m_parser.ThreadInfo() + m_parser.ThreadInfoSize()), expected);
    // The entry carries the record as big-endian words.
    ASSERT_EQ(entries[0].payload.size(), expected.size() / 4);
    // Word 3 is the name of "tA", after its index, level and length. Word 7 is "abcd", after the
    // same three words of the second task.
    EXPECT_EQ(entries[0].payload[3], 0x00004174u);
    EXPECT_EQ(entries[0].payload[7], 0x64636261u);
}

TEST_F(TraceLogParserTest, AnInterruptRoutineBecomesAPseudoTaskNamedWithItsNumber) {
    uint32_t timer = PlatformIsrCreate("isrTimer", 5);
    uint32_t other = PlatformIsrCreate("tickRtn", 6);
    uint32_t longName = PlatformIsrCreate("isrX", 7);
    // Noted at once, before any check can end the test, so that TearDown deletes them.
    m_isrs = {timer, other, longName};
    // 3 + 50 characters and a terminator make 54 bytes, the length written in the log below.
    std::string fiftyFour = "isr" + std::string(50, 'y') + '\0';
    Log log;
    log.Header({{100, 11, "tA"}});
    // The length is given to the string constructor because it would otherwise stop at the zero,
    // which the recorded length of 9 includes.
    log.Id(9).W(timer).W(0).W(9).Text(std::string("isrTimer\0", 9));
    log.Id(9).W(other).W(0).W(8).Text(std::string("tickRtn\0", 8));
    log.Id(9).W(longName).W(0).W(54).Text(fiftyFour);
    log.Id(9).W(0xDEAD).W(0).W(5).Text(std::string("isrZ\0", 5));  // no such routine: skipped
    log.Switch(1, 11, 100);
    All(log.End());
    // Only the short name that begins with "isr" gets its interrupt number added. "tickRtn" stays
    // as it is, and so does the long name, without its terminator. The idle task still comes last.
    EXPECT_EQ(Names(), (std::vector<std::string>{"tA", "isrTimer (Int 5)", "tickRtn", fiftyFour.substr(0, 53),
                                                 kTraceIdleTaskName}));
    // The interrupt number serves as the task id of the pseudo task, so looking up 5 finds index
    // 1.
    EXPECT_EQ(m_parser.LookupThread(5), 1);
    EXPECT_EQ(m_parser.Tasks()[1].priority, 0);
}

TEST_F(TraceLogParserTest, InterruptsAreEnteredAndLeft) {
    uint32_t timer = PlatformIsrCreate("isrTimer", 5);
    m_isrs = {timer};
    Log log;
    log.Header({{100, 11, "tA"}});
    log.Id(9).W(timer).W(0).W(9).Text(std::string("isrTimer\0", 9));
    // An interrupt's entry id is 102 plus its number, so 107 switches to the pseudo task at index
    // 1. Id 100 leaves it, and the trace switches back to the interrupted task at index 0.
    log.Switch(1, 11, 100)
        .Id(102 + 5).W(2)
        .Id(10012).W(3).W(0).W(0).W(0)
        .Id(100).W(4)
        .Id(10015).W(5).W(0).W(0).W(0)
        .Id(10043).W(6).W(5)
        .Id(10044).W(7).W(0).W(11);
    std::vector<TraceEntry> entries = All(log.End());
    ASSERT_GE(entries.size(), 7u);
    EXPECT_EQ(Codes({entries.begin(), entries.begin() + 7}),
              (std::vector<uint32_t>{kTraceSwitch, kTraceSwitch, kTraceEvent500, kTraceSwitch, kTraceEvent502,
                                     kTraceEvent500, kTraceEvent502}));
    std::vector<int32_t> threads;
    for (std::size_t i = 0; i < 7; ++i)
        threads.push_back(entries[i].thread);
    // Events 10012 and 10015 carry no task and go to whatever is running: the interrupt, then the
    // task. Events 10043 and 10044 name theirs, interrupt 5 at index 1 and task 11 at index 0.
    EXPECT_EQ(threads, (std::vector<int32_t>{0, 1, 1, 0, 0, 1, 0}));
}

TEST_F(TraceLogParserTest, ThreadCreationAndEndCarryTheirPayloads) {
    uint32_t timer = PlatformIsrCreate("isrTimer", 5);
    m_isrs = {timer};
    Log log;
    // The switch records priority 80 for the running task, although the table has 100 for it.
    log.Header({{100, 11, "tA"}, {120, 12, "tB"}}).Switch(1, 11, 80);
    // Creates task 12, which is already in the table, so the payload has its index 1 and the level
    // of priority 120, which is -2.
    log.Id(10000).W(2).W(0).W(0).W(0).W(120).W(12);
    log.Id(10001).W(3).W(0).W(12);
    // Interrupt routines are not looked up in the task table here: the recorded 77 goes into the
    // payload as it is, with level 15.
    log.Id(10062).W(4).W(0).W(77).W(0).W(0).W(0);
    log.Id(10064).W(5).W(timer);
    CapturedReports reports;
    std::vector<TraceEntry> entries = All(log.End());
    ASSERT_GE(entries.size(), 5u);
    EXPECT_EQ(entries[1].code, kTraceThreadCreated);
    EXPECT_EQ(entries[1].payload, (std::vector<uint32_t>{1, 0xFFFFFFFF, static_cast<uint32_t>(-2)}));
    EXPECT_EQ(entries[2].code, kTraceThreadEnded);
    EXPECT_EQ(entries[2].payload, (std::vector<uint32_t>{1, 1, 0xFFFFFFFF}));  // priority 80 traces as 1
    EXPECT_EQ(entries[3].payload, (std::vector<uint32_t>{77, 0xFFFFFFFF, 15}));
    EXPECT_EQ(entries[4].code, kTraceThreadEnded);
    // The log holds the routine's handle, and the payload its interrupt number, 5. The entry is
    // produced even though the event is also reported as ignored.
    EXPECT_EQ(entries[4].payload, (std::vector<uint32_t>{5, 1, 0xFFFFFFFF}));
    EXPECT_TRUE(reports.contains("VxWorksGetNextEntry: ISR Destroy Events are ignored."));
}

TEST_F(TraceLogParserTest, IgnoredEventsAreReadPastByTheirLengths) {
    // An event id and the number of bytes that follow it.
    struct Ignored {
        uint16_t id;
        std::size_t bytes;
    } const cases[] = {
        {48, 0},     {10040, 0},  {57, 4},     {632, 4},    {53, 8},     {10107, 8},  {604, 12},  {10203, 12},
        {61, 16},    {10202, 16}, {10010, 20}, {10091, 20}, {10023, 24}, {10033, 24}, {10065, 6}, {10069, 22},
        {10073, 38},
    };
    for (Ignored const& c : cases) {
        SCOPED_TRACE(c.id);
        m_parser.Restart();
        Log log;
        // The ignored event stands between two user events. If the parser skipped too few or too
        // many bytes, it would miss the start of the second one and its code would not appear.
        log.Header({{100, 11, "tA"}}).User(1, 1, 11).Id(c.id).Zeros(c.bytes).User(2, 2, 11);
        EXPECT_EQ(Codes(All(log.End())),
                  (std::vector<uint32_t>{0x80000001, 0x80000002, kTraceThreadInfo, kTraceEndOfTrace}));
    }
    // Events of variable length: 10082 (8 + word 1, then 12 + word 2) and 10200 (28 + word 7).
    m_parser.Restart();
    Log log;
    log.Header({{100, 11, "tA"}}).User(1, 1, 11);
    // The first length, 3, counts only the bytes after its own word: 8 + 3. The second part is
    // three words, the last being the length 5, and then 5 bytes: 12 + 5.
    log.Id(10082).W(0).W(3).Zeros(3).W(0).W(0).W(5).Zeros(5);
    // Here the length counts its own word: 28 bytes come before it, and the 6 covers its four
    // bytes and the two that follow, 34 in all.
    log.Id(10200).W(0).W(0).W(0).W(0).W(0).W(0).W(0).W(6).Zeros(2);
    log.User(2, 2, 11);
    EXPECT_EQ(Codes(All(log.End())),
              (std::vector<uint32_t>{0x80000001, 0x80000002, kTraceThreadInfo, kTraceEndOfTrace}));
}

TEST_F(TraceLogParserTest, LoggingOffEndsTheLogAndSetsTheFirstTime) {
    Log log;
    // User event 4 marks the end of logging. The event at time 40 is never read, and neither the
    // thread information nor the end-of-trace entry follows.
    log.Header({{100, 11, "tA"}}).User(1, 1, 11).User(4, 30, 11).User(1, 40, 11);
    m_parser.ResetFirstTimestamp();
    std::vector<TraceEntry> entries = All(log.End());
    EXPECT_EQ(Codes(entries), (std::vector<uint32_t>{0x80000001, kTraceLoggingOff}));
    EXPECT_EQ(m_parser.FirstHigh(), 5u);
    // The first time comes from the logging-off event at 30, not from the user event at 1.
    EXPECT_EQ(m_parser.FirstLow(), 30u);
}

TEST_F(TraceLogParserTest, TasksAreRenamedAndNamedByEvents) {
    Log log;
    log.Header({{100, 11, "tA"}});
    // Renames task 11. The task record with the same id further down replaces the name again, so
    // "tAgain" is what remains.
    log.Id(40014).W(1).W(0).W(0).W(11).W(4).Text("tNew");
    // After the header, id 3 is an event. An unknown task is appended behind the idle task, so
    // indexes already handed out stay valid; a known one gets the new name and priority in place.
    log.Task(3, 90, 13, "tLate");
    log.Task(3, 95, 11, "tAgain");
    CapturedReports reports;
    // Task 99 is in no table, so the rename is reported and adds no task.
    log.Id(40014).W(1).W(0).W(0).W(99).W(1).Text("x");
    All(log.End());
    EXPECT_EQ(Names(), (std::vector<std::string>{"tAgain", kTraceIdleTaskName, "tLate"}));
    EXPECT_EQ(m_parser.Tasks()[0].priority, 95);
    EXPECT_TRUE(reports.contains("Cannot rename a thread that is not already in gTaskList"));
}

TEST_F(TraceLogParserTest, DuplicateAndSurplusTasksAreNotAdded) {
    Log dup;
    // Neither the second record with id 11 nor the task with priority 254 gets into the table; the
    // first name of task 11 stays.
    dup.Header({{100, 11, "tA"}, {100, 11, "tA2"}, {254, 12, "tHigh"}}).User(1, 1, 11);
    CapturedReports reports;
    All(dup.End());
    EXPECT_EQ(Names(), (std::vector<std::string>{"tA", kTraceIdleTaskName}));
    EXPECT_TRUE(reports.contains("VxWorksAppendThreadInfo: Cannot have duplicate tasks in the task list!"));

    m_parser.Restart();
    std::vector<Log::T> many;
    for (int32_t i = 0; i < 300; ++i)
        many.push_back({100, 1000 + i, ""});
    Log full;
    full.Header(many).User(1, 1, 11);
    All(full.End());
    EXPECT_EQ(m_parser.Tasks().size(), TraceLogParser::kMaxTasks);
    // The idle task is added after the header's tasks, so a header that fills the table leaves no
    // room for it.
    EXPECT_EQ(m_parser.LookupThread(kTraceIdleTaskId), -1);
}

TEST_F(TraceLogParserTest, ControlEventsAndZerosEndTheTrace) {
    struct Case {
        uint16_t id;
        char const* report;
    } const cases[] = {
        {7, "Tracetool parser: Assumption violated about control events."},
        {16, "Tracetool parser: Assumption violated about control events."},
        {0, "Tracetool Parser: Unexpected end of tracetool log encountered."},
    };
    for (Case const& c : cases) {
        m_parser.Restart();
        Log log;
        // Ids 7 and 16 are control events, which are not expected after the header. Id 0 is what
        // the zeros behind a log read as. All three still produce the two closing entries.
        log.Header({{100, 11, "tA"}}).User(1, 1, 11).Id(c.id);
        CapturedReports reports;
        EXPECT_EQ(Codes(All(log.End())), (std::vector<uint32_t>{0x80000001, kTraceThreadInfo, kTraceEndOfTrace}));
        EXPECT_TRUE(reports.contains(c.report)) << c.id;
    }
}

TEST_F(TraceLogParserTest, AUserEventWithoutATaskInTheIdleTaskIsReported) {
    Log log;
    // With no tasks in the header the idle task takes index 0. The user event names task id 0,
    // which is not in the table, and is put down to the idle task.
    log.Header({}).Id(56).W(1).User(3, 2, 0);
    CapturedReports reports;
    std::vector<TraceEntry> entries = All(log.End());
    ASSERT_GE(entries.size(), 2u);
    EXPECT_EQ(entries[1].thread, 0);  // the idle task
    EXPECT_TRUE(reports.contains("VxWorksGetNextEntry: User event reported in the idle task."));
}

TEST_F(TraceLogParserTest, LengthsThatRunPastTheLogEndTheTrace) {
    // Each case starts from a fresh log with one valid event, so the parse is already past the
    // header when it meets the bad length.
    auto header = [] {
        Log log;
        log.Header({{100, 11, "tA"}}).User(1, 1, 11);
        return log;
    };
    std::vector<Log> cases;
    cases.push_back(header().Id(3).W(0).W(100));                                   // fixed part cut
    // Lengths this close to the top of 32 bits would wrap to a small number if added to a 32-bit
    // offset, and so seem to fit.
    cases.push_back(header().Id(3).W(0).W(0).W(0).W(12).W(0).W(0).W(0xFFFFFFF0));  // name beyond the end
    cases.push_back(header().Id(40007).W(0).W(11).W(0x7FFFFFFF).Text("ab"));       // payload beyond the end
    cases.push_back(header().Id(40014).W(0).W(0).W(0).W(11).W(1000));
    cases.push_back(header().Id(40020).W(0).W(11));
    cases.push_back(header().Id(10082).W(0).W(0xFFFFFFFF));
    cases.push_back(header().Id(10082).W(0).W(0).W(0).W(0).W(0xFFFFFFF0));
    cases.push_back(header().Id(10200).W(0).W(0).W(0).W(0).W(0).W(0).W(0).W(0xFFFFFFFF));
    cases.push_back(header().Id(52).W(0).W(11));
    // One byte less than the 38 that this event needs.
    cases.push_back(header().Id(10073).Zeros(37));
    cases.push_back(header().Id(2));
    Log badHeader;
    // The same kind of length inside the header, before any event has been read.
    badHeader.Id(4).W(0).Id(3).W(0).W(1).W(0).W(11).W(0).W(0).W(0xFFFFFFFF);
    cases.push_back(badHeader);
    Log badIsr;
    // As a signed 32-bit number this length is negative, so a signed comparison would take it for
    // a short one.
    badIsr.Id(4).W(0).Id(9).W(1).W(0).W(0x80000000);
    cases.push_back(badIsr);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        m_parser.Restart();
        CapturedReports reports;
        Bytes bytes = cases[i].Raw();  // no zeros after it: the lengths meet the real end
        std::vector<TraceEntry> entries = All(bytes);
        ASSERT_GE(entries.size(), 2u);
        // Even a log that breaks off in its header ends with both closing entries.
        EXPECT_EQ(entries[entries.size() - 2].code, kTraceThreadInfo);
        EXPECT_EQ(entries.back().code, kTraceEndOfTrace);
        EXPECT_TRUE(reports.contains("runs past the end of the log.  Stopping trace.")) << reports.last().text;
    }
    // An odd byte at the end reads as an early end.
    m_parser.Restart();
    Log odd = header();
    // An id takes two bytes, so a single one left over can't be read as an event.
    odd.Text("x");
    CapturedReports reports;
    EXPECT_EQ(Codes(All(odd.Raw())), (std::vector<uint32_t>{0x80000001, kTraceThreadInfo, kTraceEndOfTrace}));
    EXPECT_TRUE(reports.contains("Unexpected end of tracetool log encountered."));
}

TEST_F(TraceLogParserTest, AnEmptyOrMissingLogHasNoEntries) {
    TraceEntry e;
    std::size_t offset = 0;
    // With nothing to read at the start, whether the log is missing or the offset already stands
    // at its end, there are no closing entries either.
    EXPECT_FALSE(m_parser.Next(nullptr, 0, offset, e));
    uint8_t one = 0;
    offset = 1;
    EXPECT_FALSE(m_parser.Next(&one, 1, offset, e));
}

TEST(TracePriorityTest, SystemPrioritiesMapToTraceLevels) {
    struct Case {
        int32_t os, trace;
    } const cases[] = {{255, -15}, {254, -2}, {110, -2}, {109, 0}, {100, 0}, {99, 1},
                       {80, 1},    {79, 2},   {7, 2},    {6, 15},  {0, 15}};
    for (Case const& c : cases)
        EXPECT_EQ(TracePriority(c.os), c.trace) << c.os;
}

}  // namespace ZB_FILE_LOCAL
