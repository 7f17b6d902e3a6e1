// The trace-log parser: walks an uploaded event log (big-endian events, as
// the target records them) and turns the events it understands into trace
// entries, keeping a table of the tasks it has seen and the record that names
// them (the thread information).
//
// Nothing in the log is trusted: every length is checked against the bytes
// that are really there, and an event that runs past them ends the trace like
// an unknown one, with the thread-information entry and the end-of-trace entry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Entry codes.
enum : uint32_t {
    kTraceUserEventBase = 0x80000000,  // + the user event number
    kTraceLoggingOff = 0x80000004,
    kTraceThreadInfo = 0x80000014,
    kTraceEndOfTrace = 0x80000003,
    kTraceSwitch = 0x80000006,
    kTraceThreadCreated = 0x80000008,
    kTraceThreadEnded = 0x8000000A,
    kTraceSystemEvent = 0x8000000C,
    kTraceEvent500 = 0x80000500,
    kTraceEvent502 = 0x80000502,
    kTraceSleep = 0x80000506,
    kTraceWake = 0x80000508
};

inline constexpr int32_t kTraceIdleTaskId = -2;
inline constexpr char kTraceIdleTaskName[] = "VxWorks Null Thread";

struct TraceEntry {
    uint32_t timeHigh = 0;
    uint32_t timeLow = 0;
    int32_t thread = -1;  // index in the task table, -1 unknown
    uint32_t code = 0;
    std::vector<uint32_t> payload;  // logged bytes read as big-endian words
};

struct TraceTask {
    int32_t id;        // the system's task id, -2 idle, an interrupt number for an interrupt routine
    int32_t priority;  // the system's priority
    std::string name;
    bool sleeping;
};

// The trace tool's priority of a system priority.
int32_t TracePriority(int32_t osPriority);

class TraceLogParser {
public:
    static constexpr std::size_t kMaxTasks = 255;
    static constexpr std::size_t kThreadInfoSize = 16384;

    TraceLogParser();

    // A new enumeration: empties the task table and the pending entry and
    // restarts the time-stamp high word from the one logging started with.
    void Restart();

    // Parses from offset on to the next entry. False at the end of the trace
    // (offset at or beyond size with nothing pending); otherwise the entry is
    // in out and offset is past the events it consumed.
    bool Next(uint8_t const* log, std::size_t size, std::size_t& offset, TraceEntry& out);

    // -1 when the task is not in the table.
    int32_t LookupThread(int32_t taskId) const;
    std::vector<TraceTask> const& Tasks() const { return m_tasks; }

    // Rebuilds the thread-information record from the task table.
    void FillThreadInfo();
    uint8_t const* ThreadInfo() const { return m_threadInfo.data(); }
    std::size_t ThreadInfoSize() const { return m_threadInfoUsed; }

    // The time-stamp state shared with the tracing manager.
    void SetStartHighWord(uint32_t high);
    uint32_t HighWord() const { return m_highWord; }
    void SetLastTimestamp(uint32_t high, uint32_t low);
    void ResetFirstTimestamp();
    // Lowers the first time stamp to the given time when it is earlier.
    void NoteTime(uint32_t high, uint32_t low);
    uint32_t FirstHigh() const { return m_firstHigh; }
    uint32_t FirstLow() const { return m_firstLow; }
    uint32_t TimestampFreq() const { return m_timestampFreq; }

private:
    class Reader;
    enum class Step { kEntry, kNone, kEnd };

    Step Event(Reader& r, TraceEntry& out);
    Step Header(Reader& r);
    Step HeaderSub(Reader& r, uint16_t sub);
    Step UserEvent(Reader& r, uint16_t id, TraceEntry& out);
    void EndOfTrace(TraceEntry& out);
    void MakeUserEntry(uint16_t id, uint8_t const* body, uint8_t const* data, std::size_t bytes, TraceEntry& out);
    void MakeEntry(uint32_t code, uint32_t time, int32_t thread, TraceEntry& out) const;
    int32_t SwitchTask(int32_t taskId, int32_t osPriority);
    void AppendTask(int32_t osPriority, int32_t taskId, std::string name);
    void Inject(uint32_t code, uint32_t high, uint32_t low, int32_t thread);
    int32_t CurrentThread() const { return LookupThread(m_lastTaskId); }
    int32_t ServingThread() const;

    std::vector<TraceTask> m_tasks;
    int32_t m_lastTaskId = 0;
    int32_t m_lastPharlapPrio = 0;
    int32_t m_currentIntNum = -1;
    uint32_t m_timestampFreq = 0;
    uint32_t m_startHighWord = 0;
    uint32_t m_highWord = 0;
    uint32_t m_lastHigh = 0;
    uint32_t m_lastLow = 0;
    uint32_t m_firstHigh = 0xFFFFFFFF;
    uint32_t m_firstLow = 0xFFFFFFFF;
    std::optional<TraceEntry> m_pending;
    std::vector<uint8_t> m_threadInfo;
    std::size_t m_threadInfoUsed = 0;
};
