/*
 * Records engine and user events in the VxWorks event log and reads them back as parsed entries.
 * InitEventLoggingMgr creates the mutex and the settings, EventLoggingConfigure makes the log, and
 * EventLoggingEnable starts and stops recording. Once recording is off, EventLoggingEnumLogEntry
 * uploads the log into memory and hands out one entry per call, using gTraceLog as parser. The
 * mutex guards the shared state, and its pointer also tells whether the manager is up: while it is
 * null the other entry points do nothing.
 */
#include "manager/diag/EventTracing.h"

#include <atomic>
#include <climits>
#include <cstdarg>
#include <cstring>
#include <memory>
#include <new>

#include "manager/config/CfgValue.h"
#include "manager/config/ConfigAccess.h"
#include "manager/diag/TraceLogParser.h"
#include "manager/numeric/ByteOrder.h"
#include "manager/report/DebugStream.h"
#include "manager/report/ThMutex.h"
#include "manager/threads/ThreadManager.h"
#include "platform/PlatformEventLog.h"
#include "platform/PlatformTasks.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "manager/pheventlog";
constexpr int32_t kMaxUserArgs = 4;
constexpr std::size_t kParseSlack = 4096;
// The upload path below has to lie on this device, so the two texts must be changed together.
constexpr char kRamDisk[] = "/tmpram/ttlog";
constexpr char kUploadPath[] = "/tmpram/ttlog/0";
constexpr int32_t kUploadStackSize = 5000;
constexpr int32_t kUploadPriority = 150;
// Object classes instrumented while logging: tasks, semaphores, message queues
// (twice over, as the target does) and the class the target numbers 18.
constexpr int32_t kInstrumentedOn[] = {1, 2, 6, 6, 18};
constexpr int32_t kInstrumentedOff[] = {1, 2, 6, 18};

// The flag words of the callers are reduced to event classes through the four masks below.
// ClassMaskFor uses them in one direction and EventLoggingGetFlags in the other.
constexpr uint32_t kAllClasses = WV_CLASS_1 | WV_CLASS_2 | WV_CLASS_3;
constexpr uint32_t kSubsysAllBits = 0x70000;
constexpr uint32_t kRealtimeAllBits = 0xF8003FFD;
constexpr uint32_t kSubsysSwitchBits = 0x380000;
constexpr uint32_t kRealtimeSwitchBits = 0x2;

// A configuration key as a Pascal string.
template <std::size_t N>
struct Key {
    // N counts the ending zero of the literal, and the length byte takes up that room.
    // "EventLogging.BufferSize" has 23 characters, so N is 24 and bytes[0] is 23. The limit of 256
    // keeps the length within one byte.
    unsigned char bytes[N];
    constexpr Key(char const (&text)[N]) : bytes{} {
        static_assert(N <= 256, "a key is a Pascal string");
        bytes[0] = static_cast<unsigned char>(N - 1);
        for (std::size_t i = 0; i + 1 < N; ++i)
            bytes[i + 1] = static_cast<unsigned char>(text[i]);
    }
};

constexpr Key kThreadTracingKey("EventLogging.EnableThreadTracing");
constexpr Key kSubsysFlagsKey("EventLogging.SubsysFlags");
constexpr Key kRealtimeFlagsKey("EventLogging.RealtimeFlags");
constexpr Key kBufferSizeKey("EventLogging.BufferSize");

// Atomic because it is read before any lock can be held; a null value means the manager is not set
// up.
std::atomic<ThMutex> gEventLoggingMutex{nullptr};
// Atomic because the functions that log user events read it without the mutex.
std::atomic<int32_t> gLoggingEnabled{0};
int32_t gThreadLoggingEnabled = 0;
uint32_t gSubsysFlags = 0;
uint32_t gRealtimeFlags = 0;
int32_t gLogBufferSize = kEventLoggingDefaultBufferSize;
// Becomes 1 once EventLoggingConfigure has made a log; from then on the buffer size is fixed until
// UnInitEventLoggingMgr.
int32_t gLogBufferSizeSet = 0;
rBuffCreateParamsType ringBufParams{};

// The parser's task table, thread-information record and time stamps.
TraceLogParser gTraceLog;
// The enumeration: the uploaded log and the offset of its next event.
std::unique_ptr<uint8_t[]> pParsingBuffer;
std::size_t gParsingBufferSize = 0;
// Has a meaning only while pParsingBuffer is set; EndEnumeration resets the buffer, its size and
// this offset together.
std::size_t nextEntryOff = 0;

void Warn(int line, char const* text) {
    DebugStream(kModule, line, _rcsid_, kDWarn) << text;
}

// A size below the minimum is raised to it, with a report.
int32_t CheckedBufferSize(int32_t size) {
    if (size >= kEventLoggingMinBufferSize)
        return size;
    DebugStream(kModule, __LINE__, _rcsid_, kDWarn)
        << "User supplied buffer size is below the minimum " << kEventLoggingMinBufferSize
        << " bytes.  Rounding up to minimum size.";
    return kEventLoggingMinBufferSize;
}

void VxWorksAllocateLogBuffer() {
    BUFFER_ID buffer = rBuffCreate(&ringBufParams);
    if (!buffer)
        Warn(__LINE__, "Out of memory - Failed to recreate ring buffer");
    // A log that could not be created has not taken over the buffer, so the buffer is destroyed
    // here.
    if (!wvLogCreate(wvCurrentLogListGet(), buffer)) {
        if (buffer)
            rBuffDestroy(buffer);
        Warn(__LINE__, "VxWorksAllocateLogBuffer: Failed to create wvLog");
    }
}

void VxWorksClearLogBuffer() {
    // A failed deletion is reported, and a new log is created all the same.
    if (wvLogDelete(wvCurrentLogListGet(), wvCurrentLogGet()) != OK)
        Warn(__LINE__, "VxWorksClearLogBuffer: Error deleting wvLog");
    VxWorksAllocateLogBuffer();
}

void VxWorksEnableLogging(bool on) {
    uint32_t high = 0, low = 0;
    if (on) {
        // The time is taken before recording starts, so the parser has a high word that is no
        // later than the first event. The objects are instrumented before the start as well.
        GetHighResTimestamp(&high, &low);
        gTraceLog.SetStartHighWord(high);
        gRolloverFirstRun.store(1);
        for (int32_t c : kInstrumentedOn)
            wvObjInst(c, nullptr, 1);
        wvEvtLogStart();
    } else {
        gTraceLog.ResetFirstTimestamp();
        // Recording stops before the closing time is taken, so that time is not earlier than the
        // last event.
        wvEvtLogStop();
        GetHighResTimestamp(&high, &low);
        gTraceLog.SetLastTimestamp(high, low);
        for (int32_t c : kInstrumentedOff)
            wvObjInst(c, nullptr, 0);
    }
}

uint32_t ClassMaskFor(uint32_t subsys, uint32_t realtime) {
    // The wider masks are tested first and win. A realtime value of 0x2 is not in 0xF8003FFD and
    // selects class 1 alone; 0x3 also has bit 0x1 and selects all three classes.
    if ((subsys & kSubsysAllBits) || (realtime & kRealtimeAllBits))
        return kAllClasses;
    if ((subsys & kSubsysSwitchBits) || (realtime & kRealtimeSwitchBits))
        return WV_CLASS_1;
    return 0;
}

// Copies the current log into a new parse buffer through a memory device.
bool ReadLog() {
    WV_LOG_ID log = wvCurrentLogGet();
    if (!log || !wvLogBufferGet(log)) {
        Warn(__LINE__, "Tracetool Parser: Null Ring Buffer!");
        return false;
    }
    // Room for the ring buffer at its full number of parts, plus some slack. The cast comes before
    // the multiplication, so the product is formed in size_t.
    std::size_t size = static_cast<std::size_t>(ringBufParams.maximum) * kEventLoggingRingBufferSize + kParseSlack;
    std::unique_ptr<uint8_t[]> buffer;
    // memDevCreate takes the size as an int32_t. A larger one leaves the buffer null and ends in
    // the out-of-memory report below.
    if (size <= INT32_MAX)
        buffer.reset(new (std::nothrow) uint8_t[size]());
    if (!buffer) {
        Warn(__LINE__, "Tracetool parser: Out of memory - Unable to create parsing buffer");
        return false;
    }
    // Without a device of our own nothing is uploaded, and the zeros read as the end of the trace.
    if (memDevCreate(kRamDisk, reinterpret_cast<char*>(buffer.get()), static_cast<int32_t>(size)) != OK) {
        Warn(__LINE__, "Tracetool Parser: Error creating RAM disk");
    } else {
        UPLOAD_ID path = wvFileUploadPathCreate(kUploadPath, 0);
        if (!path) {
            Warn(__LINE__, "Tracetool Parser: Failure to create SV upload path");
            // The device is removed on this way out too, since it refers to the buffer that is
            // freed on return and its name is needed again by the next upload.
            memDevDelete(kRamDisk);
            return false;
        }
        wvUploadTaskConfig(kUploadStackSize, kUploadPriority);
        WV_LOG_LIST_ID list = wvCurrentLogListGet();
        // An empty list or several logs are reported but do not stop the upload; the current log
        // is the one sent.
        if (!wvLogFirstGet(list))
            Warn(__LINE__, "Tracetool Parser: Emtpy log from system viewer.");
        if (wvLogCountGet(list) > 1)
            Warn(__LINE__, "Tracetool Parser: receiving multiple logs!");
        WV_UPLOAD_TASK_ID task = wvUploadStart(log, path, 0);
        if (!task)
            Warn(__LINE__, "Tracetool Parser: Failure to create upload task");
        else if (wvUploadStop(task) != OK)
            Warn(__LINE__, "Tracetool Parser: Error sending data to host");
        // The path and the device go after the upload has been stopped, because the upload task
        // writes through both.
        wvFileUploadPathClose(path);
        memDevDelete(kRamDisk);
    }
    // The globals are set at the very end. After a failure they stay as EndEnumeration left them,
    // and the next call tries the upload again.
    pParsingBuffer = std::move(buffer);
    gParsingBufferSize = size;
    return true;
}

void EndEnumeration() {
    pParsingBuffer.reset();
    gParsingBufferSize = 0;
    nextEntryOff = 0;
}

bool VxWorksEnumLogEntries(bool restart, TraceEntry& entry) {
    // A missing buffer counts as a restart. Since the end of the trace drops the buffer, a further
    // call uploads the log again and begins with its first event, so a caller must stop at the
    // first failure.
    if (restart || !pParsingBuffer) {
        EndEnumeration();
        gTraceLog.Restart();
        if (!ReadLog())
            return false;
    }
    // The parser moves a local offset, and the shared one follows once an entry has been read.
    std::size_t offset = nextEntryOff;
    if (!gTraceLog.Next(pParsingBuffer.get(), gParsingBufferSize, offset, entry)) {
        EndEnumeration();
        return false;
    }
    nextEntryOff = offset;
    gTraceLog.NoteTime(entry.timeHigh, entry.timeLow);
    return true;
}

// Makes room for the entry's words in the payload handle: its size and its
// count word must both cover them.
bool FitPayload(UHandle payload, uint32_t words) {
    // One count word and four bytes for each payload word: 3 words need 16 bytes. The sum is
    // formed in size_t, where a large count does not wrap as it would in 32 bits.
    std::size_t needed = 4 + 4 * std::size_t{words};
    int32_t size = DSGetHandleSize(payload);
    int32_t count = 0;
    if (size >= 4)
        std::memcpy(&count, *payload, sizeof count);
    // A handle that is large enough is left alone, including a count word above what is needed.
    // The number of words in the entry is therefore what wordCount reports, not the count word.
    if (size >= 4 && static_cast<std::size_t>(size) >= needed && count >= 0 && static_cast<uint32_t>(count) >= words)
        return true;
    if (DSSetHandleSize(payload, static_cast<uint32_t>(needed)) != mgNoErr)
        return false;
    count = static_cast<int32_t>(words);
    // The handle is dereferenced again here because resizing may have moved its data.
    std::memcpy(*payload, &count, sizeof count);
    return true;
}

}  // namespace

extern "C" void InitEventLoggingMgr(int32_t viTracing) {
    // A second call changes nothing until UnInitEventLoggingMgr has run.
    if (gEventLoggingMutex.load())
        return;
    ThMutex mutex = nullptr;
    if (ThMutexCreate(&mutex, "EventLoggingMutex") != mgNoErr)
        return;
    int32_t threadTracing = 0;
    {
        // The mutex is held before its pointer is published, so another thread that sees it waits
        // until the settings are complete.
        ThMutexLock lock(mutex);
        gEventLoggingMutex.store(mutex);
        // Preset because the results of the four reads are not tested.
        int32_t subsys = 0, realtime = 0, size = kEventLoggingDefaultBufferSize;
        CfgGetDefault(kCfgBoolean, kThreadTracingKey.bytes, &threadTracing);
        CfgGetDefault(kCfgLong, kSubsysFlagsKey.bytes, &subsys);
        CfgGetDefault(kCfgLong, kRealtimeFlagsKey.bytes, &realtime);
        CfgGetDefault(kCfgLong, kBufferSizeKey.bytes, &size);
        gSubsysFlags = static_cast<uint32_t>(subsys);
        gRealtimeFlags = static_cast<uint32_t>(realtime);
        gLogBufferSize = CheckedBufferSize(size);

        wvPartitionSet(memSysPartId);
        // The maximum is a number of parts, the log size divided by the part size and rounded
        // down. With RBUFF_WRAPAROUND a full buffer overwrites its oldest events instead of
        // stopping.
        ringBufParams = rBuffCreateParamsType{wvPartitionGet(),
                                              4,
                                              gLogBufferSize / kEventLoggingRingBufferSize,
                                              kEventLoggingRingBufferSize,
                                              kEventLoggingRingBufferSize,
                                              wvRBuffErrorHandler,
                                              RBUFF_WRAPAROUND};
        wvRBuffMgrPriorityDefault = 100;
        wvMaximumLogs = 5;
        // An existing log list is used as it is.
        if (!wvCurrentLogListGet() && !wvLogListCreate()) {
            Warn(__LINE__, "InitEventLoggingMgr: Failed to create log list");
            return;
        }
    }
    // Called after the block has released the mutex; EventLoggingConfigure takes it itself. The
    // null buffer size keeps the configured one.
    EventLoggingConfigure(0, viTracing, threadTracing, nullptr);
}

extern "C" void UnInitEventLoggingMgr(void) {
    ThMutex mutex = gEventLoggingMutex.load();
    if (!mutex)
        return;
    {
        ThMutexLock lock(mutex);
        // Both flags go down first, so that no new user event is started while the logs are being
        // taken apart.
        gThreadLoggingEnabled = 0;
        gLoggingEnabled.store(0);
        VxWorksEnableLogging(false);
        if (WV_LOG_LIST_ID list = wvCurrentLogListGet()) {
            // A log that cannot be deleted would stay the current one, so without the break the
            // loop would not end.
            while (WV_LOG_ID log = wvCurrentLogGet())
                if (wvLogDelete(list, log) != OK)
                    break;
            wvLogListDelete(list);
        }
        EndEnumeration();
        gTraceLog.Restart();
        // Back to the start values, so that a later InitEventLoggingMgr may choose the buffer size
        // anew.
        gSubsysFlags = gRealtimeFlags = 0;
        gLogBufferSize = kEventLoggingDefaultBufferSize;
        gLogBufferSizeSet = 0;
        gEventLoggingMutex.store(nullptr);
    }
    // Destroyed after the block, because the lock must release the mutex before it goes away.
    ThMutexDestroy(mutex);
}

extern "C" void EventLoggingConfigure(int32_t previouslyEnabled, int32_t viTracing, int32_t threadTracing,
                                      int32_t* bufferSize) {
    ThMutex mutex = gEventLoggingMutex.load();
    if (!mutex)
        return;
    ThMutexLock lock(mutex);
    bool const wanted = viTracing || threadTracing;
    // Reads the old thread setting, so it has to come before the next line overwrites it.
    bool const was = previouslyEnabled || gThreadLoggingEnabled;
    gThreadLoggingEnabled = threadTracing;
    // Works in both directions: a positive request is taken while no log has been made, and the
    // size in force is handed back either way. A request below the minimum comes back as the
    // minimum.
    if (bufferSize) {
        if (*bufferSize > 0 && !gLogBufferSizeSet) {
            gLogBufferSize = CheckedBufferSize(*bufferSize);
            ringBufParams.maximum = gLogBufferSize / kEventLoggingRingBufferSize;
        }
        *bufferSize = gLogBufferSize;
    }
    // Turning tracing off also replaces the log with an empty one. If tracing was off and stays
    // off, nothing happens.
    if (was && !wanted) {
        gLoggingEnabled.store(0);
        VxWorksEnableLogging(false);
        VxWorksClearLogBuffer();
    } else if (wanted) {
        // The first time there is no log yet to delete; later calls swap the old one for a new
        // one. Recording itself does not start here but in EventLoggingEnable.
        if (!gLogBufferSizeSet)
            VxWorksAllocateLogBuffer();
        else
            VxWorksClearLogBuffer();
        // This takes the mutex that is already held here, so the mutex must allow the same thread
        // to lock it again.
        EventLoggingSetFlags(gSubsysFlags, gRealtimeFlags);
        gLogBufferSizeSet = 1;
    }
}

extern "C" void EventLoggingEnable(int32_t on) {
    ThMutex mutex = gEventLoggingMutex.load();
    if (!mutex)
        return;
    ThMutexLock lock(mutex);
    // Compared as yes or no, so 5 is the same as 1. A repeated call does not start or stop the log
    // twice.
    if ((on != 0) == (gLoggingEnabled.load() != 0))
        return;
    if (on) {
        // EventLoggingLogUserEvent drops events while gLoggingEnabled is 0. The "on" event
        // therefore comes after the flag is set and the "off" event before it is cleared, and both
        // end up in the log.
        VxWorksEnableLogging(true);
        gLoggingEnabled.store(1);
        EventLoggingLogUserEvent(kEventLoggingOnEvent, 0);
    } else {
        EventLoggingLogUserEvent(kEventLoggingOffEvent, 0);
        gLoggingEnabled.store(0);
        VxWorksEnableLogging(false);
    }
}

extern "C" void EventLoggingGetFlags(uint32_t* subsysFlags, uint32_t* realtimeFlags) {
    uint32_t subsys = 0, realtime = 0;
    if (ThMutex mutex = gEventLoggingMutex.load()) {
        ThMutexLock lock(mutex);
        // Derived from the classes in force, not from the stored flags, and therefore coarser than
        // what was set. With class 1 alone the results are 0x3F0000 and 0xF8003FFF.
        subsys = ((wvEvtClassGet() & WV_CLASS_1) ? kSubsysSwitchBits : 0) |
                 ((wvEvtClassGet() & kAllClasses) ? kSubsysAllBits : 0);
        realtime = ((wvEvtClassGet() & WV_CLASS_1) ? kRealtimeSwitchBits : 0) |
                   ((wvEvtClassGet() & kAllClasses) ? kRealtimeAllBits : 0);
    }
    if (subsysFlags)
        *subsysFlags = subsys;
    if (realtimeFlags)
        *realtimeFlags = realtime;
}

extern "C" void EventLoggingSetFlags(uint32_t subsysFlags, uint32_t realtimeFlags) {
    ThMutex mutex = gEventLoggingMutex.load();
    if (!mutex)
        return;
    ThMutexLock lock(mutex);
    // The old classes are cleared first because setting adds to them. A mask of 0 leaves them off.
    wvEvtClassClear(kAllClasses);
    if (uint32_t mask = ClassMaskFor(subsysFlags, realtimeFlags))
        wvEvtClassSet(mask);
    // The flags are stored as given, not as reduced to classes, so that EventLoggingConfigure can
    // apply them again to a new log.
    gSubsysFlags = subsysFlags;
    gRealtimeFlags = realtimeFlags;
}

extern "C" void EventLoggingClearLog(void) {
    ThMutex mutex = gEventLoggingMutex.load();
    if (!mutex)
        return;
    ThMutexLock lock(mutex);
    // The buffer of a running enumeration is not touched; a reader has to restart to see the
    // emptied log.
    VxWorksClearLogBuffer();
}

extern "C" void EventLoggingLogUserEvent(int32_t number, uint32_t count, ...) {
    // Takes no lock, so logging an event does not wait for a thread that is configuring or reading
    // the log.
    if (!gEventLoggingMutex.load() || !gLoggingEnabled.load())
        return;
    // The args array holds four values. Further arguments are reported and dropped, and the first
    // four are still logged.
    if (count > static_cast<uint32_t>(kMaxUserArgs)) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarnInternal)
            << "EventLoggingLogUserEvent: Too many arguments passed in";
        count = kMaxUserArgs;
    }
    // The arguments as the target lays out an int32 array: big-endian.
    uint8_t args[4 * kMaxUserArgs] = {};
    va_list ap;
    va_start(ap, count);
    for (uint32_t i = 0; i < count; ++i)
        SetALong(args + 4 * i, va_arg(ap, int32_t));
    va_end(ap);
    // The event number is cut to 16 bits, so 0x12345 is logged as 0x2345. The size covers the
    // values passed and not the whole array: two arguments give 8 bytes.
    evtLogPoint(number & 0xFFFF, taskIdSelf(), static_cast<int32_t>(4 * count), args);
}

extern "C" void EventLoggingLogUserBuffer(int32_t number, int32_t size, void const* bytes) {
    if (!gEventLoggingMutex.load() || !gLoggingEnabled.load() || !bytes)
        return;
    // The bytes go out as they are, without the big-endian conversion that
    // EventLoggingLogUserEvent does, so their layout is up to the caller.
    evtLogPoint(number & 0xFFFF, taskIdSelf(), size, bytes);
}

extern "C" void EventLoggingLogThreadInfo(void) {
    ThMutex mutex = gEventLoggingMutex.load();
    if (!mutex)
        return;
    ThMutexLock lock(mutex);
    // Depends on the thread setting of EventLoggingConfigure. The lock is needed because the
    // record belongs to gTraceLog, which the enumeration uses too.
    if (!gThreadLoggingEnabled)
        return;
    evtLogPoint(kEventLoggingThreadInfoEvent, taskIdSelf(), static_cast<int32_t>(gTraceLog.ThreadInfoSize()),
                gTraceLog.ThreadInfo());
}

extern "C" int32_t EventLoggingEnumLogEntry(int32_t restart, uint32_t* eventCode, uint32_t* timeHigh,
                                            uint32_t* timeLow, int32_t* threadIndex, uint32_t* wordCount,
                                            UHandle payload) {
    ThMutex mutex = gEventLoggingMutex.load();
    if (!mutex || !payload)
        return 0;
    ThMutexLock lock(mutex);
    // The log can be read only while recording is off; until then the answer is the same 0 as at
    // the end of the trace.
    if (gLoggingEnabled.load())
        return 0;
    TraceEntry entry;
    if (!VxWorksEnumLogEntries(restart != 0, entry))
        return 0;
    uint32_t words = static_cast<uint32_t>(entry.payload.size());
    // These results may be left out by passing null, but the payload handle is required.
    if (eventCode)
        *eventCode = entry.code;
    if (timeHigh)
        *timeHigh = entry.timeHigh;
    if (timeLow)
        *timeLow = entry.timeLow;
    if (threadIndex)
        *threadIndex = entry.thread;
    if (wordCount)
        *wordCount = words;
    // The entry already counts as read at this point, so a failure to enlarge the handle does not
    // make the next call return it again.
    if (!FitPayload(payload, words))
        return 0;
    // The words go behind the four bytes of the count word.
    if (words)
        std::memcpy(*payload + 4, entry.payload.data(), 4 * std::size_t{words});
    return 1;
}

extern "C" int32_t LookupThreadIdFromTaskId(int32_t taskId) {
    ThMutex mutex = gEventLoggingMutex.load();
    if (!mutex)
        return -1;
    ThMutexLock lock(mutex);
    // Asks the parser's task table; -1 above stands for a manager that is not set up.
    return gTraceLog.LookupThread(taskId);
}
