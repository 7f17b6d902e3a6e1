// The real-time log: an in-memory list of entries that any thread may write,
// each with a position that only grows. Readers copy the entries after a
// position and learn the position after the last one copied. The log keeps
// the newest kRtLogCapacity entries; older ones are dropped.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr uint32_t kRtLogCapacity = 8192;
// The longest text or context kept of one entry.
inline constexpr uint32_t kRtLogTextLimit = 4096;

// The words of an entry's record: 0 its position, 1 the record's word
// count, 2 the code, 3 the severity, 4 the source, 5 and 6 the high and low
// words of its time in seconds since 1970, 7 the nanoseconds, 8 the id of
// the thread that wrote it.
inline constexpr int kRtLogMessageWords = 9;
struct RtLogMessage {
    uint32_t words[kRtLogMessageWords];
};

struct RtLogList;

extern "C" {

// Writes one entry (null texts are empty): 0, or -1 when memory is short.
int32_t RtLog_listLog(int32_t severity, int32_t code, int32_t source, char const* text, char const* context);
// The entries after *position, which becomes the position of the last one
// (unchanged when there are none); null when memory is short.
RtLogList* RtLog_listCopy(uint32_t* position);
uint32_t RtLog_listMessageCount(RtLogList const* list);
// The record of entry index: 0, or -1 out of range.
int32_t RtLog_listMessage(RtLogList const* list, uint32_t index, RtLogMessage* message);
// The entry's text and context text and their lengths; null out of range.
char const* RtLog_listMessageInfo(RtLogList const* list, uint32_t index, uint32_t* length);
char const* RtLog_listMessageContext(RtLogList const* list, uint32_t index, uint32_t* length);
// The length of the longest text or context of the list.
uint32_t RtLog_listStringCount(RtLogList const* list);
void RtLog_listDelete(RtLogList* list);

}  // extern "C"

// Empties the log; positions go on growing.
void PlatformRtLogClear();
