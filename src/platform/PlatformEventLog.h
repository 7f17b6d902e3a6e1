// The event log: ring buffers of events, logs and log lists, the event classes
// and the upload of a log into a memory device, with the high-resolution time
// stamps the events carry.
//
// Events are stored as the target stores them, every field big-endian: a
// 16-bit event id followed by its body of 32-bit words. A log holds a header
// (event 4, written when logging first starts into it) and a ring of buffers
// of whole events; an upload writes the header, then the buffers from the
// oldest to the newest, so the bytes uploaded are a target's log byte for byte.
//
// Events recorded while logging runs:
//   user event n (evtLogPoint)  id 40000 + n: time, task id, byte count, bytes
//   task named                  id 3: time, priority, 0, task id, 0, 0, name
//                               length, name; before a task's first event in a
//                               log that did not name it in its header
//   task switch                 id 52: time, task id, priority; before an
//                               event of a task other than the last one, while
//                               event class 1 is set
//   time-stamp rollover         id 2: time; once for each wrap of the low word
// The header body: a revision word, then sub-records (16-bit id, words): 8 the
// time-stamp frequency, period, auto-rollover flag and clock rate; 3 for each
// live task as in the task-named event; 9 for each interrupt routine: its id,
// 0, the length of its name with the NUL, then the name and its NUL.
//
// One lock guards the whole facility; every call may be made from any thread.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "platform/PlatformStatus.h"

struct PlatformMemPartition;
struct PlatformRingBuffer;
struct PlatformWvLog;
struct PlatformWvLogList;
struct PlatformUploadPath;
struct PlatformUploadTask;

typedef PlatformMemPartition* PART_ID;
typedef PlatformRingBuffer* BUFFER_ID;
typedef PlatformWvLog* WV_LOG_ID;
typedef PlatformWvLogList* WV_LOG_LIST_ID;
typedef PlatformUploadPath* UPLOAD_ID;
typedef PlatformUploadTask* WV_UPLOAD_TASK_ID;

// Event ids and layout of the recorded log.
enum : uint16_t {
    kWvEventEnd = 0,  // what an empty, zero-filled log reads as
    kWvEventRollover = 2,
    kWvEventTaskName = 3,
    kWvEventHeader = 4,
    kWvEventTaskSwitch = 52,
    kWvEventUserBase = 40000
};
enum : uint16_t { kWvHeaderConfig = 8, kWvHeaderTask = 3, kWvHeaderIsr = 9 };
inline constexpr uint32_t kWvHeaderRevision = 3;
inline constexpr int32_t kWvHighestUserEvent = 0xFFFF - kWvEventUserBase;
// Bytes a log header may take; live tasks beyond it are named by task-named events.
inline constexpr std::size_t kWvHeaderBudget = 4000;
// Ticks per second of the high-resolution time stamps.
inline constexpr uint32_t kHighResTimestampFreq = 1000000;

// Error numbers of the facility (errnoGet after ERROR or a null result).
enum : int32_t {
    S_wvLib_INVALID_ARGUMENT = 0x00C10001,
    S_wvLib_NO_ROOM = 0x00C10002,  // a full ring, log list or memory device
    S_wvLib_IN_USE = 0x00C10003    // a buffer that has a log, a device name taken or written to
};

inline constexpr int32_t RBUFF_WRAPAROUND = 0x1;  // a full ring reuses its oldest buffer

// Event-class masks.
inline constexpr uint32_t WV_CLASS_1 = 0x1;  // context switches
inline constexpr uint32_t WV_CLASS_2 = 0x2;  // task state transitions
inline constexpr uint32_t WV_CLASS_3 = 0x4;  // object and system libraries

typedef void (*RBuffErrorHandler)(void);

// The parameters of a ring buffer, in the order the target's record has them.
struct rBuffCreateParamsType {
    PART_ID sourcePartition;
    int32_t minimum;   // buffers made at once
    int32_t maximum;   // buffers the ring may grow to
    int32_t buffSize;  // bytes of one buffer
    int32_t threshold;
    RBuffErrorHandler errorHandler;  // called, without the lock, when a ring without wrap-around is full
    int32_t options;                 // RBUFF_WRAPAROUND or 0
};

struct rBuffInfoType {
    rBuffCreateParamsType params;
    int32_t currBuffs;     // buffers the ring holds now
    uint32_t dataContent;  // bytes of events held
};

extern "C" {

// The system memory partition: ring buffers are taken from a partition, which
// has no limit unless one is set.
extern PART_ID memSysPartId;
// Bytes the partition may hand out; SIZE_MAX for no limit.
void PlatformPartitionSetLimit(PART_ID partition, std::size_t bytes);

// Priority of the ring-buffer manager and the number of logs a list holds.
extern int32_t wvRBuffMgrPriorityDefault;
extern int32_t wvMaximumLogs;

// The high-resolution time: a 64-bit count at kHighResTimestampFreq since the
// source started, as its high and low words.
void GetHighResTimestamp(uint32_t* high, uint32_t* low);
// Set by whoever starts counting rollovers anew; the next read clears it.
extern std::atomic<int32_t> gRolloverFirstRun;
// Replaces the source of the time stamps (tests); null restores the clock.
void PlatformHighResTimestampSetSource(uint64_t (*source)(void));

STATUS wvPartitionSet(PART_ID partition);
PART_ID wvPartitionGet(void);

// A ring buffer of params->minimum buffers, or null for bad parameters or
// when the partition cannot supply them.
BUFFER_ID rBuffCreate(rBuffCreateParamsType const* params);
STATUS rBuffDestroy(BUFFER_ID buffer);
STATUS rBuffInfoGet(BUFFER_ID buffer, rBuffInfoType* info);
// The handler a ring buffer's owner names for a full ring: stops logging.
void wvRBuffErrorHandler(void);

// Log lists. Creating one makes it the current list when there is none.
WV_LOG_LIST_ID wvLogListCreate(void);
STATUS wvLogListDelete(WV_LOG_LIST_ID list);  // its logs are deleted with it
WV_LOG_LIST_ID wvCurrentLogListGet(void);

// A log over the ring buffer, appended to the list, which then owns the
// buffer; null when the list holds wvMaximumLogs logs or the buffer has a log.
WV_LOG_ID wvLogCreate(WV_LOG_LIST_ID list, BUFFER_ID buffer);
// Removes the log from the list and destroys it with its ring buffer.
STATUS wvLogDelete(WV_LOG_LIST_ID list, WV_LOG_ID log);
// The newest log of the current list, which events go into; null for none.
WV_LOG_ID wvCurrentLogGet(void);
WV_LOG_ID wvLogFirstGet(WV_LOG_LIST_ID list);
int32_t wvLogCountGet(WV_LOG_LIST_ID list);
BUFFER_ID wvLogBufferGet(WV_LOG_ID log);

// Starts and stops recording into the current log.
STATUS wvEvtLogStart(void);
STATUS wvEvtLogStop(void);
int32_t wvEvtLogIsOn(void);

STATUS wvEvtClassSet(uint32_t classes);
STATUS wvEvtClassClear(uint32_t classes);
uint32_t wvEvtClassGet(void);

// Instruments an object class (objId null) or one object; classes 0 to 31.
STATUS wvObjInst(int32_t objClass, void* objId, int32_t evtLoggingOn);
// 1 while the class as a whole is instrumented.
int32_t PlatformObjInstGet(int32_t objClass);

// Records user event `eventNumber` (0 to kWvHighestUserEvent) of the task with
// `nBytes` bytes while logging runs; OK without recording when it does not.
STATUS evtLogPoint(int32_t eventNumber, int32_t taskId, int32_t nBytes, void const* buffer);

// Memory devices: a named block of memory that upload paths write into.
STATUS memDevCreate(char const* name, char* base, int32_t length);
STATUS memDevDelete(char const* name);  // ERROR while an upload path writes to it

// An upload path to "<device>/<file>" on a memory device, writing from the
// device's first byte on.
UPLOAD_ID wvFileUploadPathCreate(char const* fileName, int32_t flags);
STATUS wvFileUploadPathClose(UPLOAD_ID path);
STATUS wvUploadTaskConfig(int32_t stackSize, int32_t priority);
// Uploads the log through the path (here, at once on the calling thread); the
// task handle is given back by wvUploadStop, which gives OK when everything
// was written and ERROR when the path ran out of room.
WV_UPLOAD_TASK_ID wvUploadStart(WV_LOG_ID log, UPLOAD_ID path, int32_t continuous);
STATUS wvUploadStop(WV_UPLOAD_TASK_ID task);

// Interrupt routines, which the host has none of: registered by name and
// interrupt number (0 to 497) so that logs can name them. The id, or 0.
uint32_t PlatformIsrCreate(char const* name, int32_t interruptNumber);
STATUS PlatformIsrDelete(uint32_t isrId);
STATUS isrInfoGet(uint32_t isrId, int32_t* interruptNumber);

}  // extern "C"
