// The event log: ring buffers and their partition, logs and log lists, the
// recorded events byte for byte, the header, uploads into memory devices and
// the interrupt-routine table.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "platform/PlatformEventLog.h"
#include "platform/PlatformSemaphores.h"
#include "platform/PlatformTasks.h"

namespace ZB_FILE_LOCAL {

// An uploaded log as raw bytes.
typedef std::vector<uint8_t> Bytes;

// Reads a big-endian word whatever the byte order of the host. The caller must make sure that four
// bytes are left, as the index is not checked.
uint32_t Be32(Bytes const& b, std::size_t at) {
    return (uint32_t{b[at]} << 24) | (uint32_t{b[at + 1]} << 16) | (uint32_t{b[at + 2]} << 8) | b[at + 3];
}
uint16_t Be16(Bytes const& b, std::size_t at) {
    return static_cast<uint16_t>((b[at] << 8) | b[at + 1]);
}

// One recorded event or header sub-record: its id, the words of its fixed
// part and its trailing bytes.
struct Event {
    uint16_t id;
    std::vector<uint32_t> words;
    std::string bytes;
};

// The header event itself is the first entry of `events`; its sub-records are kept apart so that
// tests can count events without them.
struct Decoded {
    std::vector<Event> header;  // sub-records
    std::vector<Event> events;
};

// Reads the layout the event log writes (a header, then events).
Decoded Decode(Bytes const& b) {
    Decoded d;
    std::size_t pos = 0;
    // Reads one record after its id: `words` big-endian words and then, with hasBytes, as many
    // bytes as the word at lengthWord tells. For a user event with "abcdef" that is 3 words, of
    // which the last is 6, and 6 bytes, so pos moves on by 18. Without hasBytes, lengthWord is
    // ignored.
    auto take = [&](uint16_t id, std::size_t words, std::size_t lengthWord, bool hasBytes) {
        Event e{id, {}, {}};
        for (std::size_t i = 0; i < words; ++i)
            e.words.push_back(Be32(b, pos + 4 * i));
        pos += 4 * words;
        if (hasBytes) {
            std::size_t n = e.words[lengthWord];
            e.bytes.assign(reinterpret_cast<char const*>(b.data() + pos), n);
            pos += n;
        }
        return e;
    };
    while (pos + 2 <= b.size()) {
        uint16_t id = Be16(b, pos);
        pos += 2;
        // The end mark stops the decoding, so the unused rest of the device is not taken for
        // events.
        if (id == kWvEventEnd)
            break;
        if (id == kWvEventHeader) {
            d.events.push_back(take(id, 1, 0, false));
            // The header does not say how many sub-records follow. The next id is looked at
            // without moving pos, so that the first id that is no sub-record is left for the outer
            // loop.
            while (pos + 2 <= b.size()) {
                uint16_t sub = Be16(b, pos);
                if (sub == kWvHeaderConfig) {
                    pos += 2;
                    d.header.push_back(take(sub, 4, 0, false));
                } else if (sub == kWvHeaderTask) {
                    pos += 2;
                    d.header.push_back(take(sub, 7, 6, true));
                } else if (sub == kWvHeaderIsr) {
                    pos += 2;
                    d.header.push_back(take(sub, 3, 2, true));
                } else {
                    break;
                }
            }
        } else if (id == kWvEventRollover) {
            d.events.push_back(take(id, 1, 0, false));
        } else if (id == kWvEventTaskName) {
            d.events.push_back(take(id, 7, 6, true));
        } else if (id == kWvEventTaskSwitch) {
            d.events.push_back(take(id, 3, 0, false));
        } else if (id >= kWvEventUserBase) {
            d.events.push_back(take(id, 3, 2, true));
        } else {
            // Records carry no common length field, so after an unknown id the start of the next
            // one cannot be found.
            ADD_FAILURE() << "unexpected event " << id;
            break;
        }
    }
    return d;
}

// Read only by the logging thread of the tests that install it.
uint64_t gFakeTime = 0;
// Stands in for the high-resolution clock. The value is a full 64-bit time, of which an event
// records the low word.
uint64_t FakeTime() {
    return gFakeTime;
}

// Gives each test a log list of its own, which must be the current one because events go to the
// current log. The settings shared by the process are put back afterwards.
class PlatformEventLogTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(wvCurrentLogListGet(), nullptr) << "a log list was left behind";
        m_savedMaxLogs = wvMaximumLogs;
        // LogsOfAList fills the list up to exactly this limit.
        wvMaximumLogs = 5;
        m_list = wvLogListCreate();
        ASSERT_NE(m_list, nullptr);
        ASSERT_EQ(wvCurrentLogListGet(), m_list);
        // Makes the test thread known as a task before logging starts. It is then listed in the
        // header, and its first event is not preceded by a task name record, which would upset the
        // exact event lists below.
        taskIdSelf();
    }
    // Logging is stopped before the list goes, so no event can be written to a log that is being
    // deleted.
    void TearDown() override {
        wvEvtLogStop();
        wvEvtClassClear(WV_CLASS_1 | WV_CLASS_2 | WV_CLASS_3);
        EXPECT_EQ(wvLogListDelete(m_list), OK);
        // Otherwise these routines would appear in the headers of later tests.
        for (uint32_t isr : m_isrs)
            PlatformIsrDelete(isr);
        PlatformHighResTimestampSetSource(nullptr);
        PlatformPartitionSetLimit(memSysPartId, SIZE_MAX);
        wvMaximumLogs = m_savedMaxLogs;
    }

    // By default a ring of 512-byte buffers that overwrites its oldest events and has no error
    // handler. `size` fills two fields of the parameters.
    static rBuffCreateParamsType Params(int32_t min, int32_t max, int32_t size = 512,
                                        int32_t options = RBUFF_WRAPAROUND, RBuffErrorHandler handler = nullptr) {
        return rBuffCreateParamsType{memSysPartId, min, max, size, size, handler, options};
    }
    // Creating the log hands the ring over to it, so tests do not destroy the ring themselves. The
    // new log also becomes the current one.
    WV_LOG_ID NewLog(rBuffCreateParamsType const& params) {
        BUFFER_ID ring = rBuffCreate(&params);
        EXPECT_NE(ring, nullptr);
        WV_LOG_ID log = wvLogCreate(m_list, ring);
        EXPECT_NE(log, nullptr);
        return log;
    }
    WV_LOG_ID NewLog() { return NewLog(Params(2, 4, 4096)); }
    // The log as an upload into a memory device of `room` bytes gives it.
    static Bytes Upload(WV_LOG_ID log, std::size_t room = 1 << 16, STATUS* status = nullptr) {
        // The device writes straight into this vector, so the vector must stay in place until the
        // device is deleted.
        Bytes device(room, 0);
        EXPECT_EQ(memDevCreate("/tmpram/test", reinterpret_cast<char*>(device.data()), static_cast<int32_t>(room)),
                  OK);
        UPLOAD_ID path = wvFileUploadPathCreate("/tmpram/test/0", 0);
        EXPECT_NE(path, nullptr);
        WV_UPLOAD_TASK_ID task = wvUploadStart(log, path, 0);
        EXPECT_NE(task, nullptr);
        // The outcome of the upload is learned here and not at the start. A test that expects a
        // failure passes `status`; for the others a failed upload is a test failure.
        STATUS result = wvUploadStop(task);
        if (status)
            *status = result;
        else
            EXPECT_EQ(result, OK);
        // The path must be closed first, since a device with an open path cannot be deleted.
        EXPECT_EQ(wvFileUploadPathClose(path), OK);
        EXPECT_EQ(memDevDelete("/tmpram/test"), OK);
        return device;
    }
    // Drops the header, task name, task switch and rollover records.
    static std::vector<Event> UserEvents(Decoded const& d) {
        std::vector<Event> out;
        for (Event const& e : d.events)
            if (e.id >= kWvEventUserBase)
                out.push_back(e);
        return out;
    }

    WV_LOG_LIST_ID m_list = nullptr;
    std::vector<uint32_t> m_isrs;
    int32_t m_savedMaxLogs = 1;
};

TEST_F(PlatformEventLogTest, RingBufferParametersAreChecked) {
    // A minimum of 0, a maximum below the minimum, a buffer one byte under the smallest size of
    // 512, and no partition.
    rBuffCreateParamsType bad[] = {
        Params(0, 4), Params(3, 2), Params(1, 1, 511),
        rBuffCreateParamsType{nullptr, 1, 1, 512, 512, nullptr, 0},
    };
    for (auto const& p : bad) {
        EXPECT_EQ(rBuffCreate(&p), nullptr);
        EXPECT_EQ(errnoGet(), S_wvLib_INVALID_ARGUMENT);
    }
    EXPECT_EQ(rBuffCreate(nullptr), nullptr);

    rBuffCreateParamsType good = Params(3, 8, 1024, 0, wvRBuffErrorHandler);
    BUFFER_ID ring = rBuffCreate(&good);
    ASSERT_NE(ring, nullptr);
    rBuffInfoType info{};
    ASSERT_EQ(rBuffInfoGet(ring, &info), OK);
    // Only the minimum number of buffers exists at first; the ring may grow to 8 later.
    EXPECT_EQ(info.currBuffs, 3);
    EXPECT_EQ(info.params.maximum, 8);
    EXPECT_EQ(info.params.buffSize, 1024);
    EXPECT_EQ(info.params.errorHandler, &wvRBuffErrorHandler);
    EXPECT_EQ(info.dataContent, 0u);
    EXPECT_EQ(rBuffDestroy(ring), OK);
    // A destroyed ring is recognized by its id and refused with an error.
    EXPECT_EQ(rBuffDestroy(ring), ERROR);
    EXPECT_EQ(errnoGet(), S_objLib_OBJ_ID_ERROR);
}

TEST_F(PlatformEventLogTest, PartitionLimitBoundsRingBuffersAndIsGivenBack) {
    // Room for exactly four buffers of 1024 bytes. That four fit and five do not shows that the
    // limit counts the buffers' bytes and is inclusive.
    PlatformPartitionSetLimit(memSysPartId, 4 * 1024);
    rBuffCreateParamsType four = Params(4, 4, 1024);
    rBuffCreateParamsType five = Params(5, 5, 1024);
    EXPECT_EQ(rBuffCreate(&five), nullptr);
    EXPECT_EQ(errnoGet(), S_memLib_NOT_ENOUGH_MEMORY);
    BUFFER_ID ring = rBuffCreate(&four);
    ASSERT_NE(ring, nullptr);
    // The first ring has used up the limit, and destroying it must give the whole amount back for
    // the next one to fit.
    EXPECT_EQ(rBuffCreate(&four), nullptr);
    EXPECT_EQ(rBuffDestroy(ring), OK);
    ring = rBuffCreate(&four);
    EXPECT_NE(ring, nullptr);
    EXPECT_EQ(rBuffDestroy(ring), OK);
}

TEST_F(PlatformEventLogTest, UserEventIsRecordedBigEndianWithItsTimeAndTask) {
    // The high word is 1, but just the low word 0x12345678 may appear in the event.
    gFakeTime = 0x0000000112345678ull;
    PlatformHighResTimestampSetSource(FakeTime);
    WV_LOG_ID log = NewLog();
    ASSERT_EQ(wvEvtLogStart(), OK);
    int32_t self = taskIdSelf();
    // User event numbers are recorded from 40000 up, so 7 becomes 40007, or 0x9C47.
    ASSERT_EQ(evtLogPoint(7, self, 6, "abcdef"), OK);
    wvEvtLogStop();

    Bytes b = Upload(log);
    Decoded d = Decode(b);
    ASSERT_EQ(d.events.size(), 2u);  // the header and the user event, nothing else
    EXPECT_EQ(d.events[0].id, kWvEventHeader);
    EXPECT_EQ(d.events[0].words[0], kWvHeaderRevision);
    // The user event's bytes follow the header byte for byte.
    std::size_t headerBytes = 0;
    // Decode does not keep positions, so the event is searched for by its id and time. A position
    // of 0 would mean it was not found, as the header starts there.
    for (std::size_t i = 0; i + 2 <= b.size(); ++i) {
        if (Be16(b, i) == 40007 && Be32(b, i + 2) == 0x12345678) {
            headerBytes = i;
            break;
        }
    }
    ASSERT_NE(headerBytes, 0u);
    Bytes expected = {0x9C, 0x47, 0x12, 0x34, 0x56, 0x78};
    // The task id is shifted as an unsigned value, highest byte first.
    for (int shift = 24; shift >= 0; shift -= 8)
        expected.push_back(static_cast<uint8_t>(static_cast<uint32_t>(self) >> shift));
    // The length 6 and the six letters. The final 0 is already the byte behind the event, so a
    // longer payload would be noticed.
    Bytes const rest = {0, 0, 0, 6, 'a', 'b', 'c', 'd', 'e', 'f', 0};
    expected.insert(expected.end(), rest.begin(), rest.end());
    EXPECT_EQ(Bytes(b.begin() + static_cast<std::ptrdiff_t>(headerBytes),
                    b.begin() + static_cast<std::ptrdiff_t>(headerBytes + expected.size())),
              expected);
}

TEST_F(PlatformEventLogTest, HeaderNamesTheClockTheLiveTasksAndTheInterruptRoutines) {
    uint32_t isr = PlatformIsrCreate("isrTimer", 5);
    ASSERT_NE(isr, 0u);
    // Noted at once, so that TearDown deletes the routine even if a later assertion ends the test.
    m_isrs.push_back(isr);
    // 0 means the calling task. Priority 90 is set before logging starts, since the header must
    // show it, and the default is put back because the thread goes on to run other tests.
    ASSERT_EQ(taskPrioritySet(0, 90), OK);
    WV_LOG_ID log = NewLog();
    ASSERT_EQ(wvEvtLogStart(), OK);
    wvEvtLogStop();
    taskPrioritySet(0, kTaskPriorityDefault);

    Decoded d = Decode(Upload(log));
    ASSERT_FALSE(d.header.empty());
    EXPECT_EQ(d.header[0].id, kWvHeaderConfig);
    EXPECT_EQ(d.header[0].words[0], kHighResTimestampFreq);
    bool sawSelf = false, sawIsr = false;
    for (Event const& e : d.header) {
        // In a task record word 1 is the priority and word 3 the task id.
        if (e.id == kWvHeaderTask && static_cast<int32_t>(e.words[3]) == taskIdSelf()) {
            sawSelf = true;
            EXPECT_EQ(e.words[1], 90u);
        }
        if (e.id == kWvHeaderIsr && e.words[0] == isr) {
            sawIsr = true;
            // The length of an interrupt routine's name includes the closing zero: 8 letters and 1
            // make 9. Task names are recorded without it.
            EXPECT_EQ(e.words[2], 9u);
            EXPECT_EQ(e.bytes, std::string("isrTimer\0", 9));
        }
    }
    EXPECT_TRUE(sawSelf);
    EXPECT_TRUE(sawIsr);
}

// A second task that logs a number of events under its own id. The task uses this object directly,
// so the object must live until Run has returned.
struct Logger {
    // Created empty, so that Run waits until Main gives it.
    SEM_ID done = semBCreate(SEM_Q_FIFO, SEM_EMPTY);
    int32_t tid = 0;
    int events = 1;
    static void Main(void* p) {
        auto* self = static_cast<Logger*>(p);
        // Written before the semaphore is given and read by the test after it was taken, so no
        // lock is needed.
        self->tid = taskIdSelf();
        for (int i = 0; i < self->events; ++i)
            evtLogPoint(9, self->tid, 0, nullptr);
        semGive(self->done);
    }
    ~Logger() { semDelete(done); }
    // Spawns the task and waits until it has logged.
    bool Run(char const* name, int32_t priority) {
        int32_t id = taskSpawn(name, priority, 0, 0, Main, this);
        // Waits at most 10000 ticks, which are 10 seconds.
        if (id == ERROR || semTake(done, 10000) != OK)
            return false;
        // The semaphore is given shortly before Main returns. Waiting until the task is no longer
        // ready keeps taskDelete from hitting it while it still runs.
        while (taskIsReady(id))
            taskDelay(1);
        taskDelete(id);
        return true;
    }
};

TEST_F(PlatformEventLogTest, ATaskNotInTheHeaderIsNamedBeforeItsFirstEvent) {
    WV_LOG_ID log = NewLog();
    ASSERT_EQ(wvEvtLogStart(), OK);
    // The test thread is listed in the header, so no name record may come before this event.
    evtLogPoint(1, taskIdSelf(), 0, nullptr);
    Logger logger;
    // Two events, to show that the name is recorded before the first and not repeated before the
    // second.
    logger.events = 2;
    ASSERT_TRUE(logger.Run("tTracer", 120));
    wvEvtLogStop();

    Decoded d = Decode(Upload(log));
    std::vector<uint16_t> ids;
    for (Event const& e : d.events)
        ids.push_back(e.id);
    EXPECT_EQ(ids, (std::vector<uint16_t>{kWvEventHeader, 40001, kWvEventTaskName, 40009, 40009}));
    Event const& named = d.events[2];
    EXPECT_EQ(static_cast<int32_t>(named.words[3]), logger.tid);
    EXPECT_EQ(named.words[1], 120u);
    EXPECT_EQ(named.bytes, "tTracer");
    // Word 1 of a user event is the task id.
    EXPECT_EQ(static_cast<int32_t>(d.events[3].words[1]), logger.tid);
}

TEST_F(PlatformEventLogTest, TaskSwitchesAreRecordedOnlyWithClassOne) {
    // Each round uses a new log, which becomes the current one, so the two rounds do not mix.
    for (bool switches : {false, true}) {
        SCOPED_TRACE(switches);
        WV_LOG_ID log = NewLog();
        if (switches)
            wvEvtClassSet(WV_CLASS_1);
        ASSERT_EQ(wvEvtLogStart(), OK);
        int32_t self = taskIdSelf();
        // The events come from self, self, tOther and self. With class 1 a switch is recorded
        // where the task differs from that of the event before, and for the first event too: three
        // switches for four events, none for the second.
        evtLogPoint(1, self, 0, nullptr);
        evtLogPoint(1, self, 0, nullptr);
        Logger logger;
        ASSERT_TRUE(logger.Run("tOther", 100));
        evtLogPoint(1, self, 0, nullptr);
        wvEvtLogStop();
        wvEvtClassClear(WV_CLASS_1);

        std::vector<int32_t> switchedTo;
        for (Event const& e : Decode(Upload(log)).events)
            if (e.id == kWvEventTaskSwitch)
                switchedTo.push_back(static_cast<int32_t>(e.words[1]));
        if (switches)
            EXPECT_EQ(switchedTo, (std::vector<int32_t>{self, logger.tid, self}));
        else
            EXPECT_TRUE(switchedTo.empty());
        EXPECT_EQ(wvLogDelete(m_list, log), OK);
    }
}

TEST_F(PlatformEventLogTest, EachWrapOfTheLowWordIsRecordedBeforeTheNextEvent) {
    // The high word 5 is in place when logging starts, so the first event needs no rollover
    // record.
    gFakeTime = (uint64_t{5} << 32) | 100;
    PlatformHighResTimestampSetSource(FakeTime);
    uint32_t high = 0, low = 0;
    GetHighResTimestamp(&high, &low);
    EXPECT_EQ(high, 5u);
    EXPECT_EQ(low, 100u);

    WV_LOG_ID log = NewLog();
    ASSERT_EQ(wvEvtLogStart(), OK);
    evtLogPoint(1, taskIdSelf(), 0, nullptr);
    // The high word goes from 5 to 7, so two rollover records are due. Comparing just the low
    // words, 100 and then 3, would find one.
    gFakeTime = (uint64_t{7} << 32) | 3;
    evtLogPoint(1, taskIdSelf(), 0, nullptr);
    wvEvtLogStop();

    std::vector<uint16_t> ids;
    for (Event const& e : Decode(Upload(log)).events)
        ids.push_back(e.id);
    EXPECT_EQ(ids, (std::vector<uint16_t>{kWvEventHeader, 40001, kWvEventRollover, kWvEventRollover, 40001}));
}

TEST_F(PlatformEventLogTest, AWrappingRingKeepsTheNewestEvents) {
    // An event takes 2 + 12 + 40 = 54 bytes, so 100 of them need 5400 bytes, far more than the two
    // buffers of 512 hold.
    WV_LOG_ID log = NewLog(Params(1, 2, 512));
    ASSERT_EQ(wvEvtLogStart(), OK);
    int32_t self = taskIdSelf();
    for (int32_t i = 0; i < 100; ++i) {
        uint8_t payload[40] = {};
        // The running number in the first payload byte tells later which events have survived.
        payload[0] = static_cast<uint8_t>(i);
        ASSERT_EQ(evtLogPoint(3, self, sizeof payload, payload), OK);
    }
    wvEvtLogStop();
    rBuffInfoType info{};
    ASSERT_EQ(rBuffInfoGet(wvLogBufferGet(log), &info), OK);
    // The ring grew from one buffer to its maximum before it began to overwrite.
    EXPECT_EQ(info.currBuffs, 2);
    EXPECT_LE(info.dataContent, 1024u);

    std::vector<Event> events = UserEvents(Decode(Upload(log)));
    ASSERT_FALSE(events.empty());
    EXPECT_GT(static_cast<uint8_t>(events.front().bytes[0]), 0);
    EXPECT_EQ(static_cast<uint8_t>(events.back().bytes[0]), 99);
    // What remains must be an unbroken run up to 99: the oldest events are lost, never one from
    // the middle.
    for (std::size_t i = 1; i < events.size(); ++i)
        EXPECT_EQ(static_cast<uint8_t>(events[i].bytes[0]), static_cast<uint8_t>(events[i - 1].bytes[0]) + 1);
}

TEST_F(PlatformEventLogTest, AFullRingWithoutWrapAroundCallsItsHandlerWhichStopsLogging) {
    // One buffer that cannot grow, and no wrap-around.
    NewLog(Params(1, 1, 512, 0, wvRBuffErrorHandler));
    ASSERT_EQ(wvEvtLogStart(), OK);
    uint8_t payload[100] = {};
    STATUS last = OK;
    int logged = 0;
    // Each event takes 2 + 12 + 100 = 114 bytes, so at most four fit in 512 and the limit of 20
    // merely guards against an endless loop. The failing call ends the loop before the increment,
    // so `logged` counts the successful ones.
    for (; logged < 20 && (last = evtLogPoint(3, taskIdSelf(), sizeof payload, payload)) == OK; ++logged) {
    }
    EXPECT_EQ(last, ERROR);
    EXPECT_EQ(errnoGet(), S_wvLib_NO_ROOM);
    EXPECT_GT(logged, 0);
    // The handler turned logging off from inside the failing call.
    EXPECT_EQ(wvEvtLogIsOn(), 0);
}

TEST_F(PlatformEventLogTest, BadEventsAreRefusedAndNothingIsRecordedWhileStopped) {
    WV_LOG_ID log = NewLog(Params(1, 1, 512));
    uint8_t big[512] = {};
    // Arguments are checked even while logging is off: bytes announced without a pointer, event
    // numbers on both sides of the range and a negative length. A valid event is accepted then,
    // but leaves no trace.
    EXPECT_EQ(evtLogPoint(1, 1, 4, nullptr), ERROR);
    EXPECT_EQ(evtLogPoint(-1, 1, 0, nullptr), ERROR);
    EXPECT_EQ(evtLogPoint(kWvHighestUserEvent + 1, 1, 0, nullptr), ERROR);
    EXPECT_EQ(evtLogPoint(1, 1, -4, big), ERROR);
    EXPECT_EQ(evtLogPoint(1, taskIdSelf(), 4, big), OK);  // logging is off
    ASSERT_EQ(wvEvtLogStart(), OK);
    // With its 14 bytes of id and words the event is larger than a whole buffer, so overwriting
    // old events could not make room for it.
    EXPECT_EQ(evtLogPoint(1, taskIdSelf(), sizeof big, big), ERROR);
    EXPECT_EQ(errnoGet(), S_wvLib_NO_ROOM);
    // The highest number gives the id 0xFFFF, the last that fits in 16 bits.
    EXPECT_EQ(evtLogPoint(kWvHighestUserEvent, taskIdSelf(), 0, nullptr), OK);
    wvEvtLogStop();
    std::vector<Event> events = UserEvents(Decode(Upload(log)));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].id, 0xFFFF);
}

TEST_F(PlatformEventLogTest, LogsOfAList) {
    std::vector<WV_LOG_ID> logs;
    // Fills the list up to the limit that SetUp has set.
    for (int i = 0; i < 5; ++i)
        logs.push_back(NewLog(Params(1, 1)));
    EXPECT_EQ(wvLogCountGet(m_list), 5);
    EXPECT_EQ(wvLogFirstGet(m_list), logs.front());
    EXPECT_EQ(wvCurrentLogGet(), logs.back());

    rBuffCreateParamsType p = Params(1, 1);
    BUFFER_ID extra = rBuffCreate(&p);
    // A refused log does not take over the ring, which is why `extra` can be used again below.
    EXPECT_EQ(wvLogCreate(m_list, extra), nullptr);
    EXPECT_EQ(errnoGet(), S_wvLib_NO_ROOM);
    EXPECT_EQ(wvLogDelete(m_list, logs.back()), OK);
    // Deleting the current log makes the one before it current.
    EXPECT_EQ(wvCurrentLogGet(), logs[3]);
    EXPECT_EQ(wvLogDelete(m_list, logs.back()), ERROR);
    // A ring belongs to one log at a time and cannot be destroyed while the log has it.
    EXPECT_EQ(wvLogCreate(m_list, wvLogBufferGet(logs[0])), nullptr);
    EXPECT_EQ(errnoGet(), S_wvLib_IN_USE);
    EXPECT_EQ(rBuffDestroy(wvLogBufferGet(logs[0])), ERROR);
    EXPECT_EQ(wvLogCreate(nullptr, extra), nullptr);
    // Works now because the deletion above has freed a place in the list.
    WV_LOG_ID last = wvLogCreate(m_list, extra);
    EXPECT_NE(last, nullptr);
    EXPECT_EQ(wvCurrentLogGet(), last);

    // A second list does not become the current one.
    WV_LOG_LIST_ID other = wvLogListCreate();
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(wvCurrentLogListGet(), m_list);
    EXPECT_EQ(wvLogFirstGet(other), nullptr);
    // A log can be deleted only through the list that holds it.
    EXPECT_EQ(wvLogDelete(other, last), ERROR);
    EXPECT_EQ(wvLogListDelete(other), OK);
    EXPECT_EQ(wvLogListDelete(other), ERROR);
}

TEST_F(PlatformEventLogTest, ALogCreatedWhileLoggingRunsStartsWithItsHeader) {
    // No log exists yet, so there is nothing a header could be written to. The log must get it
    // when it is created, or the upload could not be decoded from its start.
    ASSERT_EQ(wvEvtLogStart(), OK);
    WV_LOG_ID log = NewLog();
    evtLogPoint(1, taskIdSelf(), 0, nullptr);
    wvEvtLogStop();
    Decoded d = Decode(Upload(log));
    ASSERT_EQ(d.events.size(), 2u);
    EXPECT_EQ(d.events[0].id, kWvEventHeader);
    EXPECT_EQ(d.events[1].id, 40001);
}

TEST_F(PlatformEventLogTest, AnUploadThatRunsOutOfRoomFillsTheDeviceAndFails) {
    WV_LOG_ID log = NewLog();
    ASSERT_EQ(wvEvtLogStart(), OK);
    uint8_t payload[200];
    std::memset(payload, 0xAB, sizeof payload);
    evtLogPoint(1, taskIdSelf(), sizeof payload, payload);
    wvEvtLogStop();
    STATUS status = OK;
    // The 200-byte payload cannot fit into 64 bytes. The part that does fit is still written,
    // beginning with the header.
    Bytes b = Upload(log, 64, &status);
    EXPECT_EQ(status, ERROR);
    EXPECT_EQ(Be16(b, 0), kWvEventHeader);
}

TEST_F(PlatformEventLogTest, MemoryDevicesAndUploadPathNames) {
    char block[64];
    EXPECT_EQ(memDevCreate("/tmpram/ttlog", block, sizeof block), OK);
    EXPECT_EQ(memDevCreate("/tmpram/ttlog", block, sizeof block), ERROR);
    EXPECT_EQ(errnoGet(), S_wvLib_IN_USE);
    EXPECT_EQ(memDevCreate("/tmpram/x", nullptr, 4), ERROR);
    EXPECT_EQ(memDevCreate("/tmpram/x", block, 0), ERROR);
    // A path needs an existing device, a slash and one plain file name. These are the bare device,
    // an empty file name, a longer device name with the same beginning, a nested name and an
    // unknown device.
    for (char const* bad : {"/tmpram/ttlog", "/tmpram/ttlog/", "/tmpram/ttlogx/0", "/tmpram/ttlog/a/b", "/tmpram/0"})
        EXPECT_EQ(wvFileUploadPathCreate(bad, 0), nullptr) << bad;
    UPLOAD_ID path = wvFileUploadPathCreate("/tmpram/ttlog/0", 0);
    ASSERT_NE(path, nullptr);
    // The open path keeps the device in use; deleting it succeeds once the path is closed.
    EXPECT_EQ(memDevDelete("/tmpram/ttlog"), ERROR);
    EXPECT_EQ(errnoGet(), S_wvLib_IN_USE);
    EXPECT_EQ(wvUploadStart(nullptr, path, 0), nullptr);
    EXPECT_EQ(wvUploadStop(nullptr), ERROR);
    EXPECT_EQ(wvFileUploadPathClose(path), OK);
    EXPECT_EQ(wvFileUploadPathClose(path), ERROR);
    EXPECT_EQ(memDevDelete("/tmpram/ttlog"), OK);
    EXPECT_EQ(memDevDelete("/tmpram/ttlog"), ERROR);
    EXPECT_EQ(wvUploadTaskConfig(5000, 150), OK);
    EXPECT_EQ(wvUploadTaskConfig(0, 150), ERROR);
}

TEST_F(PlatformEventLogTest, InterruptRoutinesByIdAndNumber) {
    // Interrupt numbers run from 0 to 497, so these are the nearest values outside, followed by a
    // missing name. The two valid routines below use the limits themselves.
    EXPECT_EQ(PlatformIsrCreate("isrBad", 498), 0u);
    EXPECT_EQ(PlatformIsrCreate("isrBad", -1), 0u);
    EXPECT_EQ(PlatformIsrCreate(nullptr, 1), 0u);
    uint32_t a = PlatformIsrCreate("isrA", 0);
    uint32_t b = PlatformIsrCreate("isrB", 497);
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    EXPECT_NE(a, b);
    int32_t number = -1;
    EXPECT_EQ(isrInfoGet(b, &number), OK);
    EXPECT_EQ(number, 497);
    EXPECT_EQ(isrInfoGet(a, nullptr), ERROR);
    EXPECT_EQ(PlatformIsrDelete(a), OK);
    // The id is no longer valid after the first deletion, neither for deleting nor for a lookup.
    EXPECT_EQ(PlatformIsrDelete(a), ERROR);
    EXPECT_EQ(isrInfoGet(a, &number), ERROR);
    EXPECT_EQ(PlatformIsrDelete(b), OK);
}

TEST_F(PlatformEventLogTest, EventClassesAndObjectInstrumentation) {
    // Relies on TearDown having cleared the classes set by earlier tests.
    EXPECT_EQ(wvEvtClassGet(), 0u);
    wvEvtClassSet(WV_CLASS_1 | WV_CLASS_3);
    // Clearing removes the named class and leaves the others set.
    wvEvtClassClear(WV_CLASS_1);
    EXPECT_EQ(wvEvtClassGet(), WV_CLASS_3);

    EXPECT_EQ(wvObjInst(18, nullptr, 1), OK);
    EXPECT_EQ(PlatformObjInstGet(18), 1);
    EXPECT_EQ(wvObjInst(18, nullptr, 0), OK);
    EXPECT_EQ(PlatformObjInstGet(18), 0);
    // 32 is too large for an object type and setting it fails, while asking about an invalid type
    // such as -1 simply answers 0.
    EXPECT_EQ(wvObjInst(32, nullptr, 1), ERROR);
    EXPECT_EQ(PlatformObjInstGet(-1), 0);
}

TEST_F(PlatformEventLogTest, TasksAreListedWithTheirNames) {
    int32_t ids[4096];
    int32_t n = taskIdListGet(ids, 4096);
    int32_t self = taskIdSelf();
    EXPECT_NE(std::find(ids, ids + n, self), ids + n);
    // The ids come in ascending order, whatever order the tasks were created in.
    EXPECT_TRUE(std::is_sorted(ids, ids + n));
    // With no room in the array the count is 0, not the number of tasks.
    EXPECT_EQ(taskIdListGet(ids, 0), 0);
    char name[8];
    EXPECT_EQ(taskNameGet(self, name, sizeof name), OK);
    EXPECT_STREQ(name, "");  // adopted threads have no name
    EXPECT_EQ(taskNameGet(-5, name, sizeof name), ERROR);
}

}  // namespace ZB_FILE_LOCAL
