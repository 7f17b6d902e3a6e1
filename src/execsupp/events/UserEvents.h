// User events: refnums of gUserEventRefJar naming a data type of the
// creating VI, and the post that hands each registered queue a private,
// deep copy of a value through the event oracle.
#pragma once

#include <atomic>
#include <cstdint>

#include "exec/sync/EventOracle.h"
#include "manager/report/MgErr.h"
#include "manager/threads/CookieJar.h"

class ZBContext;
class DSTM;

// A refnum of another context than the calling VI's.
inline constexpr MgErr kUserEventCtxtErr = 1500;

// The record a user-event cookie names. The cookie's count keeps it: the
// jar's own count while the refnum is live, one more for every operation
// that uses it, and the last release frees it with its count on the type
// record.
struct UserEventInfo {
    UserEventTypeRec* typeRec;
    ZBContext* context;  // of the creating VI
    std::atomic<int32_t> destroyed;
};

// Callback slot 762: a refnum for the data type of entry index of the
// caller's map; 0 for an empty type or without memory.
MagicCookie_t UserEventCreate(DSTM const* typeMap, int32_t index);
// Callback slot 763: 1500 from a VI of another context; the jar's error for
// a refnum that is not live.
MgErr UserEventDestroy(MagicCookie_t refnum);
// Callback slot 764: posts the datum of entry index of the caller's map,
// which must be the user event's type (1 otherwise). 0, the jar's error, 1
// without a type record, 1500 for another context, 2 without memory.
MgErr UserEventPost(MagicCookie_t refnum, DSTM const* typeMap, int32_t index, void const* data);
// UserEventDestroy; 0.
MgErr UserEventCleanupProc(uint32_t refnum);
// 1 when the refnum is a live user event of the context.
int32_t IsUserEventRefnumOf(MagicCookie_t refnum, ZBContext* context);
// Shutdown: frees the user events the jar still holds.
void DisposeLiveUserEvents();

extern "C" {

// External code's post, from any thread and for any context, with the user
// event's own type.
MgErr PostZBUserEvent(MagicCookie_t refnum, void const* data);

}  // extern "C"
