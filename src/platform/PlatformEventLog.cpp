/*
 * Records time-stamped events as big-endian bytes into rings of fixed-size buffers and copies a
 * finished or running log into a caller's memory block. A ring is created first, then a log is
 * laid over it in a list; evtLogPoint builds an event, RecordEvent puts any rollover, task-name
 * and task-switch events before it, and RingWrite places each one whole. The log's header is kept
 * outside the ring, so wrapping cannot overwrite it. All handles are raw pointers that are looked
 * up in the shared state, under its one mutex, before they are used.
 */
#include "platform/PlatformEventLog.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "platform/PlatformClock.h"
#include "platform/PlatformTasks.h"

// A byte budget, not an allocator: PartitionTake and PartitionGive move the count, while the
// buffers themselves come from the heap.
struct PlatformMemPartition {
    std::size_t limit = SIZE_MAX;
    std::size_t used = 0;
};

namespace {

PlatformMemPartition s_systemPartition;

}  // namespace

PART_ID memSysPartId = &s_systemPartition;
int32_t wvRBuffMgrPriorityDefault = 100;
int32_t wvMaximumLogs = 1;
std::atomic<int32_t> gRolloverFirstRun{0};

typedef std::vector<uint8_t> Bytes;

// The source partition is charged for Count() buffers of buffSize bytes each; code that adds or
// drops a buffer has to keep the charge in step, because DestroyRing gives back exactly that
// product.
struct PlatformRingBuffer {
    rBuffCreateParamsType params{};
    std::deque<Bytes> full;  // oldest first
    Bytes current;           // being filled
    std::vector<Bytes> spare;
    bool hasLog = false;

    // The 1 stands for current. A new ring with a minimum of 3 has no full buffers, the current
    // one and two spares, which makes 3.
    int32_t Count() const { return static_cast<int32_t>(full.size() + 1 + spare.size()); }
};

struct PlatformWvLog {
    BUFFER_ID buffer = nullptr;
    Bytes header;
    // Keeps a later start from building a second header over a log that already has events.
    bool headerWritten = false;
    std::set<int32_t> named;  // tasks the log has named
    int32_t lastTask = 0;
    // High word of the time up to which rollovers are accounted for in this log.
    uint32_t lastHigh = 0;
};

struct PlatformWvLogList {
    std::vector<std::unique_ptr<PlatformWvLog>> logs;  // oldest first
};

struct PlatformUploadPath {
    std::string device;
    char* base = nullptr;
    std::size_t length = 0;
    std::size_t pos = 0;
};

// Holds just the outcome, since the copying is over by the time wvUploadStart returns the handle.
struct PlatformUploadTask {
    STATUS status = OK;
};

namespace {

constexpr std::size_t kMaxTaskName = 255;  // longer names are cut in the log
// The longest task-named event takes 2 bytes of id, 28 of words and 255 of name, 285 in all, so it
// fits the smallest buffer.
constexpr int32_t kMinBuffSize = 512;      // room for any event but a large user event
constexpr int32_t kMaxObjClass = 31;
constexpr int32_t kHighestIntNumber = 497;
constexpr uint32_t kMaxRolloversLogged = 1024;  // per event; more means the clock jumped

struct MemDevice {
    std::string name;
    char* base;
    std::size_t length;
    int32_t openPaths;
};

struct Isr {
    uint32_t id;
    std::string name;
    int32_t interruptNumber;
};

// The sets hold the live handles: a call tests membership before it reads through a pointer, so an
// unknown handle gives an error return. The rings, paths and upload tasks in them are raw
// allocations that must be deleted when they are erased.
struct EventLogState {
    std::mutex mutex;
    PART_ID partition = nullptr;
    std::set<BUFFER_ID> buffers;
    std::vector<std::unique_ptr<PlatformWvLogList>> lists;
    WV_LOG_LIST_ID current = nullptr;
    bool on = false;
    uint32_t classes = 0;
    // Bit n stands for object class n.
    uint32_t instrumented = 0;
    std::vector<MemDevice> devices;
    std::set<UPLOAD_ID> paths;
    std::set<WV_UPLOAD_TASK_ID> uploads;
    std::vector<Isr> isrs;
    uint32_t lastIsrId = 0;
    int32_t uploadStackSize = 0;
    int32_t uploadPriority = 0;
};

// Never destroyed, so that threads still logging at exit find it intact.
EventLogState& State() {
    static EventLogState* const s_state = new EventLogState;
    return *s_state;
}

std::atomic<uint64_t (*)(void)> s_timestampSource{nullptr};

uint64_t ClockTicks() {
    // The start time is fixed on the first call, so the count begins near 0 then and not at
    // program start.
    static auto const s_start = std::chrono::steady_clock::now();
    auto elapsed = std::chrono::steady_clock::now() - s_start;
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count());
}

template <typename T>
T Fail(int32_t error, T result) {
    errnoSet(error);
    return result;
}

STATUS Fail(int32_t error) {
    return Fail(error, ERROR);
}

// Big-endian event bytes.
class EventWriter {
public:
    explicit EventWriter(uint16_t id) { Put16(id); }
    void Put16(uint32_t v) {
        m_bytes.push_back(static_cast<uint8_t>(v >> 8));
        m_bytes.push_back(static_cast<uint8_t>(v));
    }
    void Put32(uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            m_bytes.push_back(static_cast<uint8_t>(v >> shift));
    }
    void PutBytes(void const* p, std::size_t n) {
        auto const* b = static_cast<uint8_t const*>(p);
        m_bytes.insert(m_bytes.end(), b, b + n);
    }
    Bytes const& Data() const { return m_bytes; }

private:
    Bytes m_bytes;
};

struct TaskFacts {
    int32_t priority = kTaskPriorityLowest;
    std::string name;
};

TaskFacts FactsOf(int32_t tid) {
    TaskFacts facts;
    taskPriorityGet(tid, &facts.priority);
    char name[kMaxTaskName + 1] = {};
    // A task whose name cannot be read is recorded with an empty name and a length of 0.
    if (taskNameGet(tid, name, sizeof name) == OK)
        facts.name = name;
    return facts;
}

// The body shared by the header's task records and the task-named event.
void PutTaskRecord(EventWriter& w, uint32_t first, int32_t tid, TaskFacts const& facts) {
    // The first word is the time in a task-named event and 0 in a header record. The name follows
    // its length without a NUL, unlike the interrupt records.
    w.Put32(first);
    w.Put32(static_cast<uint32_t>(facts.priority));
    w.Put32(0);
    w.Put32(static_cast<uint32_t>(tid));
    w.Put32(0);
    w.Put32(0);
    w.Put32(static_cast<uint32_t>(facts.name.size()));
    w.PutBytes(facts.name.data(), facts.name.size());
}

bool PartitionTake(PART_ID partition, std::size_t bytes) {
    // Written as a subtraction so that used + bytes cannot overflow. With a limit of 4096 and 3584
    // used, a request for 1024 fails because 3584 is above 3072. It also refuses correctly when
    // the limit was lowered below what is already used.
    if (bytes > partition->limit || partition->used > partition->limit - bytes)
        return false;
    partition->used += bytes;
    return true;
}

void PartitionGive(PART_ID partition, std::size_t bytes) {
    partition->used -= std::min(bytes, partition->used);
}

std::size_t BufferBytes(PlatformRingBuffer const& r) {
    return static_cast<std::size_t>(r.params.buffSize);
}

Bytes NewBuffer(PlatformRingBuffer const& r) {
    Bytes b;
    // RingWrite keeps a buffer within this size, so appending events to it does not reallocate.
    b.reserve(BufferBytes(r));
    return b;
}

// Appends one whole event to the ring; false when it is full and does not wrap.
bool RingWrite(PlatformRingBuffer& r, Bytes const& event) {
    // Events are not split across buffers, so one larger than a buffer is refused before the ring
    // changes, even when the ring wraps.
    if (event.size() > BufferBytes(r))
        return false;
    // With 512-byte buffers, 500 bytes held and an event of 20, the sum of 520 forces a change of
    // buffer. The 12 bytes left over are no gap in an upload, which copies each buffer's actual
    // size.
    if (r.current.size() + event.size() > BufferBytes(r)) {
        bool const wraps = (r.params.options & RBUFF_WRAPAROUND) != 0;
        Bytes next;
        bool sameBuffer = false;  // a ring of one buffer wraps onto itself
        // The order matters: spares go first, then growth up to the maximum, and a wrapping ring
        // discards its oldest events only when both fail. PartitionTake stands last in its
        // condition because it charges the partition as soon as it succeeds.
        if (!r.spare.empty()) {
            next = std::move(r.spare.back());
            r.spare.pop_back();
        } else if (r.Count() < r.params.maximum && PartitionTake(r.params.sourcePartition, BufferBytes(r))) {
            next = NewBuffer(r);
        } else if (!wraps) {
            return false;
        } else if (!r.full.empty()) {
            next = std::move(r.full.front());
            r.full.pop_front();
            // Clearing drops the oldest events but keeps the reserved capacity for reuse.
            next.clear();
        } else {
            sameBuffer = true;
        }
        if (sameBuffer) {
            // With no other buffer to turn to, everything the ring held is discarded at once.
            r.current.clear();
        } else {
            // The filled buffer joins at the back, which keeps full in oldest-first order for the
            // next wrap and for uploads.
            r.full.push_back(std::move(r.current));
            r.current = std::move(next);
        }
    }
    r.current.insert(r.current.end(), event.begin(), event.end());
    return true;
}

PlatformWvLog* CurrentLog(EventLogState& s) {
    if (!s.current || s.current->logs.empty())
        return nullptr;
    // The newest log is the last in the list, so adding a log to the current list diverts events
    // to it, and deleting it hands them back to the one before.
    return s.current->logs.back().get();
}

// The handle is compared and not read through, so null or an already deleted log simply finds
// nothing.
PlatformWvLog* FindLog(EventLogState& s, WV_LOG_ID log, PlatformWvLogList** owner = nullptr) {
    for (auto const& list : s.lists) {
        for (auto const& l : list->logs) {
            if (l.get() == log) {
                if (owner)
                    *owner = list.get();
                return l.get();
            }
        }
    }
    return nullptr;
}

PlatformWvLogList* FindList(EventLogState& s, WV_LOG_LIST_ID list) {
    for (auto const& l : s.lists)
        if (l.get() == list)
            return l.get();
    return nullptr;
}

void WriteHeader(EventLogState& s, PlatformWvLog& log) {
    uint32_t high = 0, low = 0;
    GetHighResTimestamp(&high, &low);
    // Rollovers are counted from the header's time on; without this the first event would report
    // every wrap since the clock started.
    log.lastHigh = high;
    log.headerWritten = true;

    EventWriter w(kWvEventHeader);
    w.Put32(kWvHeaderRevision);
    w.Put16(kWvHeaderConfig);
    w.Put32(kHighResTimestampFreq);
    w.Put32(0xFFFFFFFF);
    w.Put32(1);
    w.Put32(static_cast<uint32_t>(sysClkRateGet()));

    std::vector<int32_t> ids(4096);
    ids.resize(static_cast<std::size_t>(taskIdListGet(ids.data(), static_cast<int32_t>(ids.size()))));
    for (int32_t tid : ids) {
        TaskFacts facts = FactsOf(tid);
        EventWriter record(kWvHeaderTask);
        PutTaskRecord(record, 0, tid, facts);
        // The fixed part takes 24 bytes and a task with a 10-letter name 2 + 28 + 10 = 40, so 99
        // such tasks fit into the 4000 bytes. The loop ends at the first record that does not fit.
        if (w.Data().size() + record.Data().size() > kWvHeaderBudget)
            break;
        w.PutBytes(record.Data().data(), record.Data().size());
        // Marked only once the record is in the header; a task left out stays unmarked and is
        // named by RecordEvent before its first event.
        log.named.insert(tid);
    }
    for (Isr const& isr : s.isrs) {
        EventWriter record(kWvHeaderIsr);
        record.Put32(isr.id);
        record.Put32(0);
        // The length counts the NUL: a name of three letters gives 4. These records share what the
        // tasks left of the budget, and a routine that does not fit is not named later in the log.
        record.Put32(static_cast<uint32_t>(isr.name.size() + 1));
        record.PutBytes(isr.name.c_str(), isr.name.size() + 1);
        if (w.Data().size() + record.Data().size() > kWvHeaderBudget)
            break;
        w.PutBytes(record.Data().data(), record.Data().size());
    }
    log.header = w.Data();
}

// Records the events that go before one of the task's, then the event; false
// when the ring ran out of room.
bool RecordEvent(EventLogState& s, PlatformWvLog& log, int32_t tid, Bytes event) {
    // The caller holds the lock and passes an event of at least 6 bytes, by value because its time
    // word is overwritten below. If the ring fills up part way, the events written before that
    // point stay in it.
    PlatformRingBuffer& ring = *log.buffer;
    uint32_t high = 0, low = 0;
    GetHighResTimestamp(&high, &low);
    // Going from a high word of 2 to 4 writes two rollover events. A clock that went back writes
    // none and leaves lastHigh alone, so the same wraps are not reported twice.
    if (high > log.lastHigh) {
        uint32_t count = std::min(high - log.lastHigh, kMaxRolloversLogged);
        for (uint32_t i = 0; i < count; ++i) {
            EventWriter rollover(kWvEventRollover);
            rollover.Put32(0);
            if (!RingWrite(ring, rollover.Data()))
                return false;
        }
        log.lastHigh = high;
    }
    if (!log.named.count(tid)) {
        TaskFacts facts = FactsOf(tid);
        EventWriter named(kWvEventTaskName);
        PutTaskRecord(named, low, tid, facts);
        if (!RingWrite(ring, named.Data()))
            return false;
        // Set after the write succeeded, so a name that found no room is tried again with the
        // task's next event.
        log.named.insert(tid);
    }
    // lastTask moves only when a switch event is written, so while the class is clear it keeps the
    // last task recorded that way.
    if ((s.classes & WV_CLASS_1) && log.lastTask != tid) {
        EventWriter sw(kWvEventTaskSwitch);
        sw.Put32(low);
        sw.Put32(static_cast<uint32_t>(tid));
        sw.Put32(static_cast<uint32_t>(FactsOf(tid).priority));
        if (!RingWrite(ring, sw.Data()))
            return false;
        log.lastTask = tid;
    }
    // The event's own time word follows its id.
    for (std::size_t i = 0; i < 4; ++i)
        event[2 + i] = static_cast<uint8_t>(low >> (24 - 8 * i));
    return RingWrite(ring, event);
}

void WriteToPath(PlatformUploadPath& path, Bytes const& bytes, STATUS& status) {
    // pos does not pass length, so the subtraction cannot wrap. With a length of 100 and pos at
    // 90, a 30-byte block has 10 bytes copied and sets ERROR; later blocks copy nothing. The
    // status is not reset here, so one short write marks the whole upload.
    std::size_t room = path.length - path.pos;
    std::size_t n = std::min(room, bytes.size());
    if (n > 0)
        std::memcpy(path.base + path.pos, bytes.data(), n);
    path.pos += n;
    if (n < bytes.size())
        status = ERROR;
}

}  // namespace

extern "C" void PlatformPartitionSetLimit(PART_ID partition, std::size_t bytes) {
    if (!partition)
        return;
    std::lock_guard<std::mutex> lock(State().mutex);
    // Lowering the limit below what is used takes no buffers back; it refuses new ones until
    // enough bytes are returned.
    partition->limit = bytes;
}

extern "C" void GetHighResTimestamp(uint32_t* high, uint32_t* low) {
    // Loaded once into a local, so the null test and the call see the same pointer even if another
    // thread replaces the source in between.
    auto source = s_timestampSource.load();
    uint64_t now = source ? source() : ClockTicks();
    gRolloverFirstRun.store(0);
    if (high)
        *high = static_cast<uint32_t>(now >> 32);
    if (low)
        *low = static_cast<uint32_t>(now);
}

extern "C" void PlatformHighResTimestampSetSource(uint64_t (*source)(void)) {
    s_timestampSource.store(source);
}

extern "C" STATUS wvPartitionSet(PART_ID partition) {
    if (!partition)
        return Fail(S_objLib_OBJ_ID_ERROR);
    std::lock_guard<std::mutex> lock(State().mutex);
    // This value is just remembered for wvPartitionGet; rBuffCreate charges the partition named in
    // its parameters.
    State().partition = partition;
    return OK;
}

extern "C" PART_ID wvPartitionGet(void) {
    std::lock_guard<std::mutex> lock(State().mutex);
    return State().partition;
}

extern "C" BUFFER_ID rBuffCreate(rBuffCreateParamsType const* params) {
    if (!params || !params->sourcePartition || params->minimum < 1 || params->maximum < params->minimum ||
        params->buffSize < kMinBuffSize)
        return Fail(S_wvLib_INVALID_ARGUMENT, static_cast<BUFFER_ID>(nullptr));
    EventLogState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    std::size_t size = static_cast<std::size_t>(params->buffSize);
    std::size_t count = static_cast<std::size_t>(params->minimum);
    // The division rules out an overflow of count * size before the product is used. The minimum
    // number of buffers is charged up front, and growth is charged later, one buffer at a time, in
    // RingWrite.
    if (count > SIZE_MAX / size || !PartitionTake(params->sourcePartition, count * size))
        return Fail(S_memLib_NOT_ENOUGH_MEMORY, static_cast<BUFFER_ID>(nullptr));
    try {
        auto ring = std::make_unique<PlatformRingBuffer>();
        ring->params = *params;
        ring->current = NewBuffer(*ring);
        for (std::size_t i = 1; i < count; ++i)
            ring->spare.push_back(NewBuffer(*ring));
        BUFFER_ID id = ring.get();
        // The unique_ptr keeps ownership until the insert has succeeded; if that throws, the ring
        // is freed and the handler below returns the charge.
        s.buffers.insert(id);
        ring.release();
        return id;
    } catch (std::bad_alloc const&) {
        PartitionGive(params->sourcePartition, count * size);
        return Fail(S_memLib_NOT_ENOUGH_MEMORY, static_cast<BUFFER_ID>(nullptr));
    }
}

namespace {

// Callers hold the lock.
void DestroyRing(EventLogState& s, BUFFER_ID buffer) {
    // The charge has to be worked out before the delete, as it needs the ring's buffer count. The
    // source partition must therefore outlive its rings.
    PartitionGive(buffer->params.sourcePartition, static_cast<std::size_t>(buffer->Count()) * BufferBytes(*buffer));
    s.buffers.erase(buffer);
    delete buffer;
}

}  // namespace

extern "C" STATUS rBuffDestroy(BUFFER_ID buffer) {
    EventLogState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.buffers.count(buffer))
        return Fail(S_objLib_OBJ_ID_ERROR);
    // A ring with a log belongs to that log and goes with wvLogDelete or wvLogListDelete;
    // destroying it here would leave the log with a dangling pointer.
    if (buffer->hasLog)
        return Fail(S_wvLib_IN_USE);
    DestroyRing(s, buffer);
    return OK;
}

extern "C" STATUS rBuffInfoGet(BUFFER_ID buffer, rBuffInfoType* info) {
    EventLogState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.buffers.count(buffer) || !info)
        return Fail(S_objLib_OBJ_ID_ERROR);
    info->params = buffer->params;
    info->currBuffs = buffer->Count();
    // Counts event bytes only: unused buffer tails and the log's header are not included, and
    // spares are empty.
    std::size_t content = buffer->current.size();
    for (Bytes const& b : buffer->full)
        content += b.size();
    info->dataContent = static_cast<uint32_t>(content);
    return OK;
}

extern "C" void wvRBuffErrorHandler(void) {
    // Stopping takes the lock, which is not recursive, so this handler must be called with the
    // lock released, as evtLogPoint does.
    wvEvtLogStop();
}

extern "C" WV_LOG_LIST_ID wvLogListCreate(void) {
    EventLogState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    try {
        s.lists.push_back(std::make_unique<PlatformWvLogList>());
    } catch (std::bad_alloc const&) {
        return Fail(S_memLib_NOT_ENOUGH_MEMORY, static_cast<WV_LOG_LIST_ID>(nullptr));
    }
    WV_LOG_LIST_ID list = s.lists.back().get();
    if (!s.current)
        s.current = list;
    return list;
}

extern "C" STATUS wvLogListDelete(WV_LOG_LIST_ID list) {
    EventLogState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    auto it = std::find_if(s.lists.begin(), s.lists.end(), [&](auto const& l) { return l.get() == list; });
    if (it == s.lists.end())
        return Fail(S_objLib_OBJ_ID_ERROR);
    // A log does not free its ring itself, so the rings go before the list is erased.
    for (auto const& log : list->logs)
        DestroyRing(s, log->buffer);
    // No other list moves up: there is no current list until wvLogListCreate makes a new one, and
    // events are dropped meanwhile.
    if (s.current == list)
        s.current = nullptr;
    s.lists.erase(it);
    return OK;
}

extern "C" WV_LOG_LIST_ID wvCurrentLogListGet(void) {
    std::lock_guard<std::mutex> lock(State().mutex);
    return State().current;
}

extern "C" WV_LOG_ID wvLogCreate(WV_LOG_LIST_ID list, BUFFER_ID buffer) {
    EventLogState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    PlatformWvLogList* l = FindList(s, list);
    if (!l || !s.buffers.count(buffer))
        return Fail(S_objLib_OBJ_ID_ERROR, static_cast<WV_LOG_ID>(nullptr));
    if (buffer->hasLog)
        return Fail(S_wvLib_IN_USE, static_cast<WV_LOG_ID>(nullptr));
    // The limit is read on each call. At its default of 1, a second log is refused until the first
    // is deleted.
    if (static_cast<int32_t>(l->logs.size()) >= wvMaximumLogs)
        return Fail(S_wvLib_NO_ROOM, static_cast<WV_LOG_ID>(nullptr));
    try {
        auto log = std::make_unique<PlatformWvLog>();
        log->buffer = buffer;
        l->logs.push_back(std::move(log));
    } catch (std::bad_alloc const&) {
        return Fail(S_memLib_NOT_ENOUGH_MEMORY, static_cast<WV_LOG_ID>(nullptr));
    }
    // Set once the log is in the list, so a failed allocation leaves the ring free for another
    // try.
    buffer->hasLog = true;
    PlatformWvLog* log = l->logs.back().get();
    // While recording is on, wvEvtLogStart has already run, so a new current log must get its
    // header here, before its first event.
    if (s.on && CurrentLog(s) == log)
        WriteHeader(s, *log);
    return log;
}

extern "C" STATUS wvLogDelete(WV_LOG_LIST_ID list, WV_LOG_ID log) {
    EventLogState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    PlatformWvLogList* owner = nullptr;
    if (!FindLog(s, log, &owner) || owner != list)
        return Fail(S_objLib_OBJ_ID_ERROR);
    // The ring must go first, because its pointer is read from the log that the erase destroys.
    DestroyRing(s, log->buffer);
    auto& logs = owner->logs;
    logs.erase(std::find_if(logs.begin(), logs.end(), [&](auto const& l) { return l.get() == log; }));
    return OK;
}

extern "C" WV_LOG_ID wvCurrentLogGet(void) {
    std::lock_guard<std::mutex> lock(State().mutex);
    return CurrentLog(State());
}

extern "C" WV_LOG_ID wvLogFirstGet(WV_LOG_LIST_ID list) {
    EventLogState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    PlatformWvLogList* l = FindList(s, list);
    if (!l || l->logs.empty())
        return nullptr;
    return l->logs.front().get();
}

extern "C" int32_t wvLogCountGet(WV_LOG_LIST_ID list) {
    EventLogState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    PlatformWvLogList* l = FindList(s, list);
    return l ? static_cast<int32_t>(l->logs.size()) : 0;
}

extern "C" BUFFER_ID wvLogBufferGet(WV_LOG_ID log) {
    EventLogState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    PlatformWvLog* l = FindLog(s, log);
    return l ? l->buffer : nullptr;
}

extern "C" STATUS wvEvtLogStart(void) {
    EventLogState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Recording turns on even without a current log; wvLogCreate then writes the header when one
    // appears.
    s.on = true;
    if (PlatformWvLog* log = CurrentLog(s)) {
        if (!log->headerWritten)
            WriteHeader(s, *log);
        // Makes the first event after a start record a task switch again, even if the same task
        // logged last before the stop.
        log->lastTask = 0;
    }
    return OK;
}

extern "C" STATUS wvEvtLogStop(void) {
    std::lock_guard<std::mutex> lock(State().mutex);
    // The log keeps its header and events, and a later start continues in the same ring.
    State().on = false;
    return OK;
}

extern "C" int32_t wvEvtLogIsOn(void) {
    std::lock_guard<std::mutex> lock(State().mutex);
    return State().on ? 1 : 0;
}

extern "C" STATUS wvEvtClassSet(uint32_t classes) {
    std::lock_guard<std::mutex> lock(State().mutex);
    State().classes |= classes;
    return OK;
}

extern "C" STATUS wvEvtClassClear(uint32_t classes) {
    std::lock_guard<std::mutex> lock(State().mutex);
    State().classes &= ~classes;
    return OK;
}

extern "C" uint32_t wvEvtClassGet(void) {
    std::lock_guard<std::mutex> lock(State().mutex);
    return State().classes;
}

extern "C" STATUS wvObjInst(int32_t objClass, void* objId, int32_t evtLoggingOn) {
    if (objClass < 0 || objClass > kMaxObjClass)
        return Fail(S_wvLib_INVALID_ARGUMENT);
    if (objId)
        return OK;  // single objects are not told apart here
    std::lock_guard<std::mutex> lock(State().mutex);
    // An unsigned 1 lets class 31 use the top bit without shifting into a sign bit.
    uint32_t bit = uint32_t{1} << objClass;
    if (evtLoggingOn)
        State().instrumented |= bit;
    else
        State().instrumented &= ~bit;
    return OK;
}

extern "C" int32_t PlatformObjInstGet(int32_t objClass) {
    if (objClass < 0 || objClass > kMaxObjClass)
        return 0;
    std::lock_guard<std::mutex> lock(State().mutex);
    return (State().instrumented >> objClass) & 1;
}

extern "C" STATUS evtLogPoint(int32_t eventNumber, int32_t taskId, int32_t nBytes, void const* buffer) {
    // Arguments are checked even while logging is off. The highest event number is 65535 - 40000 =
    // 25535, so the id still fits its 16 bits.
    if (eventNumber < 0 || eventNumber > kWvHighestUserEvent || nBytes < 0 || (nBytes > 0 && !buffer))
        return Fail(S_wvLib_INVALID_ARGUMENT);
    EventLogState& s = State();
    RBuffErrorHandler handler = nullptr;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        PlatformWvLog* log = CurrentLog(s);
        if (!s.on || !log)
            return OK;
        std::size_t size = static_cast<std::size_t>(nBytes);
        // The 14 bytes are the id and three words, so a 512-byte buffer takes up to 498 bytes of
        // data. The minimum buffer size keeps the subtraction from wrapping. An oversized event is
        // refused without calling the error handler, and logging goes on.
        if (size > BufferBytes(*log->buffer) - 14)
            return Fail(S_wvLib_NO_ROOM);
        EventWriter event(static_cast<uint16_t>(kWvEventUserBase + eventNumber));
        event.Put32(0);  // the time, stamped when recorded
        event.Put32(static_cast<uint32_t>(taskId));
        event.Put32(static_cast<uint32_t>(nBytes));
        event.PutBytes(buffer, size);
        if (RecordEvent(s, *log, taskId, event.Data()))
            return OK;
        // Copied under the lock, because another thread may delete the ring once the lock is
        // released, and called after it, because a handler may call back into the log.
        handler = log->buffer->params.errorHandler;
    }
    if (handler)
        handler();
    return Fail(S_wvLib_NO_ROOM);
}

extern "C" STATUS memDevCreate(char const* name, char* base, int32_t length) {
    if (!name || !*name || !base || length <= 0)
        return Fail(S_wvLib_INVALID_ARGUMENT);
    EventLogState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    for (MemDevice const& d : s.devices)
        if (d.name == name)
            return Fail(S_wvLib_IN_USE);
    // The block is not copied or cleared: it stays the caller's and must outlive the device and
    // its open paths.
    s.devices.push_back(MemDevice{name, base, static_cast<std::size_t>(length), 0});
    return OK;
}

extern "C" STATUS memDevDelete(char const* name) {
    if (!name)
        return Fail(S_wvLib_INVALID_ARGUMENT);
    EventLogState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    auto it = std::find_if(s.devices.begin(), s.devices.end(), [&](MemDevice const& d) { return d.name == name; });
    if (it == s.devices.end())
        return Fail(S_objLib_OBJ_ID_ERROR);
    if (it->openPaths > 0)
        return Fail(S_wvLib_IN_USE);
    s.devices.erase(it);
    return OK;
}

extern "C" UPLOAD_ID wvFileUploadPathCreate(char const* fileName, int32_t) {
    if (!fileName)
        return Fail(S_wvLib_INVALID_ARGUMENT, static_cast<UPLOAD_ID>(nullptr));
    std::string file(fileName);
    EventLogState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    for (MemDevice& d : s.devices) {
        // For a device "/log", the name "/log/a" matches; "/log/" has no file part, "/logs/a"
        // lacks the slash after the device name and "/log/a/b" has one too many. The length test
        // comes first so that the index stays in range.
        if (file.size() <= d.name.size() + 1 || file.compare(0, d.name.size(), d.name) != 0 ||
            file[d.name.size()] != '/' || file.find('/', d.name.size() + 1) != std::string::npos)
            continue;
        auto* path = new (std::nothrow) PlatformUploadPath{d.name, d.base, d.length, 0};
        if (!path)
            return Fail(S_memLib_NOT_ENOUGH_MEMORY, static_cast<UPLOAD_ID>(nullptr));
        s.paths.insert(path);
        // Holds off memDevDelete, since the path keeps its own pointer to the block.
        ++d.openPaths;
        return path;
    }
    return Fail(S_objLib_OBJ_ID_ERROR, static_cast<UPLOAD_ID>(nullptr));
}

extern "C" STATUS wvFileUploadPathClose(UPLOAD_ID path) {
    EventLogState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Erasing from the set proves the path is open before it is read, and a second close gets an
    // error.
    if (!s.paths.erase(path))
        return Fail(S_objLib_OBJ_ID_ERROR);
    // The device is found by name, as its place in the vector can change; names are unique and an
    // open device cannot be deleted.
    for (MemDevice& d : s.devices)
        if (d.name == path->device)
            --d.openPaths;
    delete path;
    return OK;
}

extern "C" STATUS wvUploadTaskConfig(int32_t stackSize, int32_t priority) {
    if (stackSize <= 0 || priority < kTaskPriorityHighest || priority > kTaskPriorityLowest)
        return Fail(S_wvLib_INVALID_ARGUMENT);
    std::lock_guard<std::mutex> lock(State().mutex);
    State().uploadStackSize = stackSize;
    State().uploadPriority = priority;
    return OK;
}

extern "C" WV_UPLOAD_TASK_ID wvUploadStart(WV_LOG_ID log, UPLOAD_ID path, int32_t) {
    EventLogState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    PlatformWvLog* l = FindLog(s, log);
    if (!l || !s.paths.count(path))
        return Fail(S_objLib_OBJ_ID_ERROR, static_cast<WV_UPLOAD_TASK_ID>(nullptr));
    auto* task = new (std::nothrow) PlatformUploadTask;
    if (!task)
        return Fail(S_memLib_NOT_ENOUGH_MEMORY, static_cast<WV_UPLOAD_TASK_ID>(nullptr));
    // The lock is held for the whole copy, so no event slips in between buffers. The log is not
    // emptied, and a second upload through the same path goes on where this one ended. A shortage
    // of room does not fail this call; it is kept in the task for wvUploadStop.
    WriteToPath(*path, l->header, task->status);
    for (Bytes const& b : l->buffer->full)
        WriteToPath(*path, b, task->status);
    WriteToPath(*path, l->buffer->current, task->status);
    s.uploads.insert(task);
    return task;
}

extern "C" STATUS wvUploadStop(WV_UPLOAD_TASK_ID task) {
    EventLogState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.uploads.erase(task))
        return Fail(S_objLib_OBJ_ID_ERROR);
    // Read before the task is freed. The handle is gone after this call even when the result is
    // ERROR.
    STATUS status = task->status;
    delete task;
    return status == OK ? OK : Fail(S_wvLib_NO_ROOM);
}

extern "C" uint32_t PlatformIsrCreate(char const* name, int32_t interruptNumber) {
    if (!name || interruptNumber < 0 || interruptNumber > kHighestIntNumber)
        return Fail(S_wvLib_INVALID_ARGUMENT, 0u);
    EventLogState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Skips 0, which means failure to the caller, and, once the counter has wrapped, any id still
    // in use: after 4294967295 it passes 0 and tries 1.
    do {
        ++s.lastIsrId;
    } while (s.lastIsrId == 0 ||
             std::any_of(s.isrs.begin(), s.isrs.end(), [&](Isr const& i) { return i.id == s.lastIsrId; }));
    s.isrs.push_back(Isr{s.lastIsrId, std::string(name).substr(0, kMaxTaskName), interruptNumber});
    return s.lastIsrId;
}

extern "C" STATUS PlatformIsrDelete(uint32_t isrId) {
    EventLogState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    auto it = std::find_if(s.isrs.begin(), s.isrs.end(), [&](Isr const& i) { return i.id == isrId; });
    if (it == s.isrs.end())
        return Fail(S_objLib_OBJ_ID_ERROR);
    // Headers already written keep the routine's record; it is missing from those written
    // afterwards.
    s.isrs.erase(it);
    return OK;
}

extern "C" STATUS isrInfoGet(uint32_t isrId, int32_t* interruptNumber) {
    EventLogState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    auto it = std::find_if(s.isrs.begin(), s.isrs.end(), [&](Isr const& i) { return i.id == isrId; });
    if (it == s.isrs.end() || !interruptNumber)
        return Fail(S_objLib_OBJ_ID_ERROR);
    *interruptNumber = it->interruptNumber;
    return OK;
}
