#include "manager/diag/TraceLogParser.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "manager/format/PrintfEntry.h"
#include "manager/numeric/ByteOrder.h"
#include "manager/report/DebugStream.h"
#include "platform/PlatformEventLog.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "manager/TraceLogParser";
constexpr uint16_t kUserLoggingOff = kWvEventUserBase + 4;
constexpr uint16_t kUserRename = kWvEventUserBase + 14;
constexpr uint16_t kUserThreadInfo = kWvEventUserBase + 20;
constexpr int32_t kHighestIntNumber = 497;
constexpr std::size_t kIsrNameSize = 64;
constexpr uint32_t kIsrSuffixLimit = 53;  // longest name field that still takes " (Int n)"

// Events that are read past, by id range and body length.
struct IgnoredSpan {
    uint16_t first;
    uint16_t last;
    uint8_t bytes;
};

constexpr IgnoredSpan kIgnored[] = {
    {48, 48, 0},         {607, 607, 0},       {615, 615, 0},       {635, 645, 0},       {10035, 10042, 0},
    {57, 59, 4},         {601, 603, 4},       {606, 606, 4},       {608, 614, 4},       {617, 632, 4},
    {10028, 10028, 4},   {10080, 10081, 4},   {10086, 10086, 4},   {10093, 10093, 4},   {53, 53, 8},
    {55, 55, 8},         {60, 60, 8},         {600, 600, 8},       {10004, 10004, 8},   {10016, 10017, 8},
    {10019, 10019, 8},   {10021, 10021, 8},   {10025, 10026, 8},   {10029, 10029, 8},   {10057, 10057, 8},
    {10060, 10061, 8},   {10074, 10075, 8},   {10079, 10079, 8},   {10085, 10085, 8},   {10095, 10095, 8},
    {10100, 10101, 8},   {10106, 10107, 8},   {604, 605, 12},      {10005, 10007, 12},  {10018, 10018, 12},
    {10024, 10024, 12},  {10027, 10027, 12},  {10032, 10032, 12},  {10034, 10034, 12},  {10058, 10059, 12},
    {10076, 10077, 12},  {10083, 10083, 12},  {10087, 10087, 12},  {10090, 10090, 12},  {10092, 10092, 12},
    {10096, 10096, 12},  {10099, 10099, 12},  {10102, 10105, 12},  {10201, 10201, 12},  {10203, 10203, 12},
    {61, 61, 16},        {10008, 10009, 16},  {10013, 10013, 16},  {10031, 10031, 16},  {10084, 10084, 16},
    {10088, 10089, 16},  {10094, 10094, 16},  {10097, 10098, 16},  {10202, 10202, 16},  {10010, 10011, 20},
    {10020, 10020, 20},  {10022, 10022, 20},  {10030, 10030, 20},  {10078, 10078, 20},  {10091, 10091, 20},
    {10023, 10023, 24},  {10033, 10033, 24},
};

IgnoredSpan const* FindIgnored(uint16_t id) {
    for (IgnoredSpan const& span : kIgnored)
        if (id >= span.first && id <= span.last)
            return &span;
    return nullptr;
}

// A name of at most `bytes` bytes that stops at its first NUL.
std::string NameOf(uint8_t const* p, std::size_t bytes) {
    auto const* text = reinterpret_cast<char const*>(p);
    return std::string(text, strnlen(text, bytes));
}

int32_t InterruptNumberOf(uint32_t isrId) {
    int32_t number = -1;
    if (isrInfoGet(isrId, &number) != OK || number < 0 || number > kHighestIntNumber)
        return -1;
    return number;
}

}  // namespace

// Reads one event (or header sub-record) at a time. Every read of the body is
// checked first with Fits.
class TraceLogParser::Reader {
public:
    Reader(uint8_t const* log, std::size_t size, std::size_t pos) : m_log(log), m_size(size), m_pos(pos) {}

    std::size_t Pos() const { return m_pos; }
    bool Has(std::size_t n) const { return m_pos <= m_size && m_size - m_pos >= n; }
    uint16_t PeekId() const { return static_cast<uint16_t>((m_log[m_pos] << 8) | m_log[m_pos + 1]); }
    uint16_t TakeId() {
        uint16_t id = PeekId();
        m_pos += 2;
        m_body = m_pos;
        return id;
    }
    // The body of the event just taken holds at least n bytes.
    bool Fits(uint64_t n) const { return m_size - m_body >= n; }
    uint32_t W(std::size_t n) const { return static_cast<uint32_t>(GetALong(m_log + m_body + 4 * n)); }
    uint8_t const* At(std::size_t offset) const { return m_log + m_body + offset; }
    // Moves past the body's first n bytes, which Fits has checked.
    void Consume(uint64_t n) { m_pos = m_body + static_cast<std::size_t>(n); }
    void ToEnd() { m_pos = m_size; }

private:
    uint8_t const* m_log;
    std::size_t m_size;
    std::size_t m_pos;
    std::size_t m_body = 0;
};

int32_t TracePriority(int32_t p) {
    if (p >= 255)
        return -15;
    if (p >= 110)
        return -2;
    if (p >= 100)
        return 0;
    if (p >= 80)
        return 1;
    if (p >= 7)
        return 2;
    return 15;
}

TraceLogParser::TraceLogParser() : m_threadInfo(kThreadInfoSize, 0) {}

void TraceLogParser::Restart() {
    m_tasks.clear();
    m_pending.reset();
    m_lastTaskId = 0;
    m_lastPharlapPrio = 0;
    m_currentIntNum = -1;
    m_highWord = m_startHighWord;
}

void TraceLogParser::SetStartHighWord(uint32_t high) {
    m_startHighWord = high;
    m_highWord = high;
}

void TraceLogParser::SetLastTimestamp(uint32_t high, uint32_t low) {
    m_lastHigh = high;
    m_lastLow = low;
}

void TraceLogParser::ResetFirstTimestamp() {
    m_firstHigh = 0xFFFFFFFF;
    m_firstLow = 0xFFFFFFFF;
}

void TraceLogParser::NoteTime(uint32_t high, uint32_t low) {
    if (high < m_firstHigh || (high == m_firstHigh && low < m_firstLow)) {
        m_firstHigh = high;
        m_firstLow = low;
    }
}

int32_t TraceLogParser::LookupThread(int32_t taskId) const {
    for (std::size_t i = 0; i < m_tasks.size(); ++i)
        if (m_tasks[i].id == taskId)
            return static_cast<int32_t>(i);
    return -1;
}

int32_t TraceLogParser::ServingThread() const {
    return m_currentIntNum != -1 ? LookupThread(m_currentIntNum) : CurrentThread();
}

void TraceLogParser::FillThreadInfo() {
    std::size_t used = 0;
    for (std::size_t i = 0; i < m_tasks.size(); ++i) {
        std::string const& name = m_tasks[i].name;
        std::size_t padded = (name.size() + 3) & ~std::size_t{3};
        if (12 + padded > kThreadInfoSize - used)
            break;
        uint8_t* p = m_threadInfo.data() + used;
        SetALong(p, static_cast<int32_t>(i));
        SetALong(p + 4, TracePriority(m_tasks[i].priority));
        SetALong(p + 8, static_cast<int32_t>(name.size()));
        std::memset(p + 12, 0, padded);
        std::memcpy(p + 12, name.data(), name.size());
        // Each group of four name bytes reversed, as a reader that swaps words expects.
        for (std::size_t g = 0; g < padded; g += 4) {
            SwapWL(p + 12 + g);
            SwapBW(p + 12 + g);
            SwapBW(p + 14 + g);
        }
        used += 12 + padded;
    }
    m_threadInfoUsed = used;
}

int32_t TraceLogParser::SwitchTask(int32_t taskId, int32_t osPriority) {
    if (osPriority == -1) {
        m_lastTaskId = taskId;
    } else if (osPriority < 254) {
        m_lastTaskId = taskId;
        m_lastPharlapPrio = TracePriority(osPriority);
    } else {
        m_lastTaskId = kTraceIdleTaskId;
        m_lastPharlapPrio = -15;
    }
    return CurrentThread();
}

void TraceLogParser::AppendTask(int32_t osPriority, int32_t taskId, std::string name) {
    if (LookupThread(taskId) >= 0) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn)
            << "VxWorksAppendThreadInfo: Cannot have duplicate tasks in the task list!";
        return;
    }
    if (m_tasks.size() >= kMaxTasks)
        return;
    m_tasks.push_back(TraceTask{taskId, osPriority, std::move(name), false});
}

void TraceLogParser::Inject(uint32_t code, uint32_t high, uint32_t low, int32_t thread) {
    if (m_pending)
        DebugStream(kModule, __LINE__, _rcsid_, kDWarnInternal)
            << "Blapping over previous event waiting to be injected into log.";
    m_pending.emplace();
    m_pending->code = code;
    m_pending->timeHigh = high;
    m_pending->timeLow = low;
    m_pending->thread = thread;
}

void TraceLogParser::MakeEntry(uint32_t code, uint32_t time, int32_t thread, TraceEntry& out) const {
    out.code = code;
    out.timeHigh = m_highWord;
    out.timeLow = time;
    out.thread = thread;
    out.payload.clear();
}

void TraceLogParser::MakeUserEntry(uint16_t id, uint8_t const* body, uint8_t const* data, std::size_t bytes,
                                   TraceEntry& out) {
    int32_t thread;
    uint32_t taskId = body ? static_cast<uint32_t>(GetALong(body + 4)) : 0;
    if (taskId != 0) {
        thread = SwitchTask(static_cast<int32_t>(taskId), -1);
    } else {
        thread = CurrentThread();
        if (body && m_lastTaskId == kTraceIdleTaskId)
            DebugStream(kModule, __LINE__, _rcsid_, kDWarn)
                << "VxWorksGetNextEntry: User event reported in the idle task.";
    }
    uint32_t const time = body ? static_cast<uint32_t>(GetALong(body)) : m_lastLow;
    MakeEntry(kTraceUserEventBase + (id - kWvEventUserBase), time, thread, out);
    out.payload.assign((bytes + 3) / 4, 0);
    for (std::size_t i = 0; i < bytes; ++i)
        out.payload[i / 4] |= uint32_t{data[i]} << (24 - 8 * (i % 4));
}

void TraceLogParser::EndOfTrace(TraceEntry& out) {
    FillThreadInfo();
    MakeUserEntry(kUserThreadInfo, nullptr, m_threadInfo.data(), m_threadInfoUsed, out);
    Inject(kTraceEndOfTrace, m_lastHigh, m_lastLow, CurrentThread());
}

bool TraceLogParser::Next(uint8_t const* log, std::size_t size, std::size_t& offset, TraceEntry& out) {
    if (m_pending) {
        out = std::move(*m_pending);
        m_pending.reset();
        return true;
    }
    if (!log || offset >= size)
        return false;
    Reader r(log, size, offset);
    while (Event(r, out) != Step::kEntry) {
    }
    if (offset == 0) {
        out.timeHigh = m_lastHigh;
        out.timeLow = m_lastLow;
    }
    offset = r.Pos();
    return true;
}

TraceLogParser::Step TraceLogParser::Event(Reader& r, TraceEntry& out) {
    auto endOfTrace = [&] {
        EndOfTrace(out);
        r.ToEnd();
        return Step::kEntry;
    };
    auto truncated = [&](uint16_t id) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn)
            << "Tracetool parser: Event 0x" << DbgFmtNum(static_cast<unsigned int>(id), "%x")
            << " runs past the end of the log.  Stopping trace.";
        return endOfTrace();
    };
    if (!r.Has(2)) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn)
            << "Tracetool Parser: Unexpected end of tracetool log encountered.";
        return endOfTrace();
    }
    uint16_t const id = r.TakeId();
    // Consumes a body of fixed length, or ends the trace when it is not all there.
    auto fixed = [&](uint64_t bytes) {
        if (!r.Fits(bytes))
            return false;
        r.Consume(bytes);
        return true;
    };
    // A body of `head` bytes that hold word `lengthWord`, then that many bytes more.
    auto variable = [&](uint64_t head, std::size_t lengthWord, uint64_t& total) {
        if (!r.Fits(std::max<uint64_t>(head, 4 * lengthWord + 4)))
            return false;
        total = head + r.W(lengthWord);
        if (!r.Fits(total))
            return false;
        r.Consume(total);
        return true;
    };
    uint64_t total = 0;

    if (id >= kWvEventUserBase) {
        Step step = UserEvent(r, id, out);
        return step == Step::kEnd ? truncated(id) : step;
    }
    if (id >= 102 && id <= 599) {
        if (!fixed(4))
            return truncated(id);
        m_currentIntNum = id - 102;
        MakeEntry(kTraceSwitch, r.W(0), LookupThread(m_currentIntNum), out);
        return Step::kEntry;
    }
    if (id >= 10065 && id <= 10073) {
        return fixed(6 + 4 * uint64_t{id - 10065u}) ? Step::kNone : truncated(id);
    }
    switch (id) {
    case kWvEventEnd:
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn)
            << "Tracetool Parser: Unexpected end of tracetool log encountered.";
        return endOfTrace();
    case kWvEventRollover:
        if (!fixed(4))
            return truncated(id);
        ++m_highWord;
        return Step::kNone;
    case kWvEventTaskName: {
        if (!variable(28, 6, total))
            return truncated(id);
        int32_t taskId = static_cast<int32_t>(r.W(3));
        int32_t priority = static_cast<int32_t>(r.W(1));
        std::string name = NameOf(r.At(28), r.W(6));
        int32_t index = LookupThread(taskId);
        if (index < 0) {
            AppendTask(priority, taskId, std::move(name));
        } else {
            TraceTask& task = m_tasks[static_cast<std::size_t>(index)];
            task.priority = priority;
            task.sleeping = false;
            task.name = std::move(name);
        }
        return Step::kNone;
    }
    case kWvEventHeader: {
        Step step = Header(r);
        return step == Step::kEnd ? truncated(id) : step;
    }
    case 7:
    case 8:
    case 9:
    case 16:
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn)
            << "Tracetool parser: Assumption violated about control events.";
        return endOfTrace();
    case 52:
    case 54: {
        if (!fixed(12))
            return truncated(id);
        int32_t thread = SwitchTask(static_cast<int32_t>(r.W(1)), static_cast<int32_t>(r.W(2)));
        MakeEntry(kTraceSwitch, r.W(0), thread, out);
        if (thread >= 0 && m_tasks[static_cast<std::size_t>(thread)].sleeping) {
            m_tasks[static_cast<std::size_t>(thread)].sleeping = false;
            Inject(kTraceWake, m_highWord, r.W(0), thread);
        }
        return Step::kEntry;
    }
    case 56:
        if (!fixed(4))
            return truncated(id);
        MakeEntry(kTraceSwitch, r.W(0), SwitchTask(kTraceIdleTaskId, 255), out);
        return Step::kEntry;
    case 100:
    case 101:
        if (!fixed(4))
            return truncated(id);
        m_currentIntNum = -1;
        MakeEntry(kTraceSwitch, r.W(0), CurrentThread(), out);
        return Step::kEntry;
    case 10000:
        if (!fixed(24))
            return truncated(id);
        MakeEntry(kTraceThreadCreated, r.W(0), CurrentThread(), out);
        out.payload = {static_cast<uint32_t>(LookupThread(static_cast<int32_t>(r.W(5)))), 0xFFFFFFFF,
                       static_cast<uint32_t>(TracePriority(static_cast<int32_t>(r.W(4))))};
        return Step::kEntry;
    case 10001:
        if (!fixed(12))
            return truncated(id);
        MakeEntry(kTraceThreadEnded, r.W(0), CurrentThread(), out);
        out.payload = {static_cast<uint32_t>(LookupThread(static_cast<int32_t>(r.W(2)))),
                       static_cast<uint32_t>(m_lastPharlapPrio), 0xFFFFFFFF};
        return Step::kEntry;
    case 10002: {
        if (!fixed(8))
            return truncated(id);
        int32_t thread = CurrentThread();
        MakeEntry(kTraceSleep, r.W(0), thread, out);
        if (thread >= 0) {
            TraceTask& task = m_tasks[static_cast<std::size_t>(thread)];
            if (task.sleeping)
                DebugStream(kModule, __LINE__, _rcsid_, kDWarnInternal) << "Sleeping thread cannot go to sleep again!";
            task.sleeping = true;
        }
        return Step::kEntry;
    }
    case 10003:
        if (!fixed(16))
            return truncated(id);
        MakeEntry(kTraceSystemEvent, r.W(0), CurrentThread(), out);
        return Step::kEntry;
    case 10012:
    case 10014:
    case 10015:
        if (!fixed(16))
            return truncated(id);
        MakeEntry(id == 10015 ? kTraceEvent502 : kTraceEvent500, r.W(0), ServingThread(), out);
        return Step::kEntry;
    case 10043:
        if (!fixed(8))
            return truncated(id);
        MakeEntry(kTraceEvent500, r.W(0), LookupThread(static_cast<int32_t>(r.W(1))), out);
        return Step::kEntry;
    case 10044:
        if (!fixed(12))
            return truncated(id);
        MakeEntry(kTraceEvent502, r.W(0), LookupThread(static_cast<int32_t>(r.W(2))), out);
        return Step::kEntry;
    case 10062:
        if (!fixed(24))
            return truncated(id);
        MakeEntry(kTraceThreadCreated, r.W(0), CurrentThread(), out);
        out.payload = {r.W(2), 0xFFFFFFFF, 15};
        return Step::kEntry;
    case 10064:
        if (!fixed(8))
            return truncated(id);
        MakeEntry(kTraceThreadEnded, r.W(0), CurrentThread(), out);
        out.payload = {static_cast<uint32_t>(InterruptNumberOf(r.W(1))), static_cast<uint32_t>(m_lastPharlapPrio),
                       0xFFFFFFFF};
        DebugStream(kModule, __LINE__, _rcsid_, kDWarnInternal)
            << "VxWorksGetNextEntry: ISR Destroy Events are ignored.";
        return Step::kEntry;
    case 10082: {
        // A first part of 8 + word 1 bytes, then one of 12 + its own word 2.
        if (!r.Fits(8))
            return truncated(id);
        uint64_t first = 8 + uint64_t{r.W(1)};
        if (!r.Fits(first + 12))
            return truncated(id);
        uint64_t second = 12 + uint64_t{static_cast<uint32_t>(GetALong(r.At(static_cast<std::size_t>(first) + 8)))};
        return fixed(first + second) ? Step::kNone : truncated(id);
    }
    case 10200:
        return variable(28, 7, total) ? Step::kNone : truncated(id);
    default:
        break;
    }
    if (IgnoredSpan const* span = FindIgnored(id))
        return fixed(span->bytes) ? Step::kNone : truncated(id);
    DebugStream(kModule, __LINE__, _rcsid_, kDWarn)
        << "Tracetool log parser: Unknown event ID 0x" << DbgFmtNum(static_cast<unsigned int>(id), "%x")
        << ".  Stopping trace.";
    return endOfTrace();
}

TraceLogParser::Step TraceLogParser::UserEvent(Reader& r, uint16_t id, TraceEntry& out) {
    uint64_t head = id == kUserRename ? 20 : 12;
    std::size_t lengthWord = id == kUserRename ? 4 : 2;
    if (!r.Fits(head) || !r.Fits(head + r.W(lengthWord)))
        return Step::kEnd;
    uint32_t bytes = r.W(lengthWord);
    r.Consume(head + bytes);
    switch (id) {
    case kUserRename: {
        int32_t index = LookupThread(static_cast<int32_t>(r.W(3)));
        if (index < 0) {
            DebugStream(kModule, __LINE__, _rcsid_, kDWarn)
                << "Cannot rename a thread that is not already in gTaskList";
        } else {
            m_tasks[static_cast<std::size_t>(index)].name = NameOf(r.At(20), bytes);
        }
        return Step::kNone;
    }
    case kUserThreadInfo:
        FillThreadInfo();
        MakeUserEntry(id, r.At(0), m_threadInfo.data(), m_threadInfoUsed, out);
        return Step::kEntry;
    case kUserLoggingOff:
        MakeUserEntry(id, r.At(0), r.At(12), bytes, out);
        m_firstHigh = out.timeHigh;
        m_firstLow = out.timeLow;
        r.ToEnd();
        return Step::kEntry;
    default:
        MakeUserEntry(id, r.At(0), r.At(12), bytes, out);
        return Step::kEntry;
    }
}

TraceLogParser::Step TraceLogParser::Header(Reader& r) {
    if (!r.Fits(4))
        return Step::kEnd;
    r.Consume(4);
    while (r.Has(2)) {
        uint16_t sub = r.PeekId();
        if (sub != 0 && sub != kWvHeaderTask && sub != 7 && sub != kWvHeaderConfig && sub != kWvHeaderIsr &&
            sub != 16)
            break;
        r.TakeId();
        if (HeaderSub(r, sub) == Step::kEnd)
            return Step::kEnd;
    }
    AppendTask(255, kTraceIdleTaskId, kTraceIdleTaskName);
    return Step::kNone;
}

TraceLogParser::Step TraceLogParser::HeaderSub(Reader& r, uint16_t sub) {
    // (head, length word): the body is head bytes plus the length word's value.
    uint64_t head = 0;
    std::size_t lengthWord = 0;
    bool fixedLength = false;
    switch (sub) {
    case 0: head = 16, lengthWord = 1; break;
    case kWvHeaderTask: head = 28, lengthWord = 6; break;
    case 7: head = 4, lengthWord = 0; break;
    case kWvHeaderConfig: head = 16, fixedLength = true; break;
    case kWvHeaderIsr: head = 12, lengthWord = 2; break;
    default: head = 16, lengthWord = 3; break;  // 16
    }
    if (!r.Fits(std::max<uint64_t>(head, 4 * lengthWord + 4)))
        return Step::kEnd;
    uint32_t extra = fixedLength ? 0 : r.W(lengthWord);
    if (!r.Fits(head + extra))
        return Step::kEnd;
    r.Consume(head + extra);

    switch (sub) {
    case 0:
        m_lastTaskId = static_cast<int32_t>(r.W(1) + 8);
        break;
    case kWvHeaderTask:
        if (r.W(1) <= 253)
            AppendTask(static_cast<int32_t>(r.W(1)), static_cast<int32_t>(r.W(3)), NameOf(r.At(28), extra));
        break;
    case kWvHeaderConfig:
        m_timestampFreq = r.W(0);
        break;
    case kWvHeaderIsr: {
        int32_t number = InterruptNumberOf(r.W(0));
        if (number < 0)
            break;
        char text[kIsrNameSize] = {};
        std::size_t n = std::min<std::size_t>(extra, kIsrNameSize - 1);
        std::memcpy(text, r.At(12), n);
        if (extra <= kIsrSuffixLimit && std::strncmp(text, "isr", 3) == 0)
            SNPrintf(reinterpret_cast<unsigned char*>(text + extra - 1),
                     static_cast<int32_t>(kIsrNameSize - (extra - 1)),
                     reinterpret_cast<unsigned char const*>(" (Int %d)"), number);
        AppendTask(0, number, text);
        break;
    }
    default:
        break;
    }
    return Step::kNone;
}
