// The queue and notifier routines that compiled VIs call through callback
// slots 689 to 708. Operations that may wait answer 1170 when they finished
// at once and 0 when the record is parked: the compiled code then suspends
// the element until it is relaunched. Nothing here blocks its thread.
#pragma once

#include <cstdint>

#include "exec/sync/RelaunchData.h"
#include "manager/report/LStr.h"
#include "objmgr/sessions/RTCleanupProcs.h"

class DSTM;
class MechFactory;
class TDR;
class ZBContext;
struct DSHeader;

extern "C" {

MgErr NotifierObtain(DSHeader* ds, LStrHandle* name, DSTM const* map, int32_t index, int32_t create,
                     uint8_t* created, MagicCookie_t* refnum);
MgErr NotifierRelease1(DSHeader* ds, MagicCookie_t refnum, int32_t force, void* output, DSTM const* map,
                       int32_t index, LStrHandle* name);
MgErr NotifierStatus(DSHeader* ds, MagicCookie_t refnum, LStrHandle* name, int32_t* waiting, DSTM const* map,
                     int32_t index, void* output);
MgErr NotifierSend(DSHeader* ds, MagicCookie_t refnum, void* data, DSTM const* map, int32_t index);
MgErr NotifierWait(DSHeader* ds, MagicCookie_t refnum, void* destination, int32_t timeout, RelaunchData* record,
                   QElement* element, int32_t copy, int32_t ignorePrevious, uint32_t* sequence);
MgErr NotifierWaitMany(DSHeader* ds, MagicCookie_t const* refnums, int32_t count, QElement* element,
                       int32_t timeout, DSTM const* map, int32_t index, DSHandle* output, RelaunchData* record,
                       uint8_t ignorePrevious, uint32_t* sequence, UHandle refnumList, UHandle* outRefnumList);
MgErr NotifierCancel(DSHeader* ds, MagicCookie_t refnum, DSTM const* map, int32_t index, void* output);
MgErr NotifierTimeout(RelaunchData* record);
MgErr NotifierSpecialTimeoutForMultiple(MagicCookie_t refnum, MagicCookie_t occurrence);

MgErr QueueObtain(DSHeader* ds, LStrHandle* name, DSTM const* map, int32_t index, int32_t create,
                  uint8_t* created, MagicCookie_t* refnum, int32_t maximum);
MgErr QueueRelease1(DSHeader* ds, MagicCookie_t refnum, int32_t force, void* output, DSTM const* map,
                    int32_t index, LStrHandle* name);
MgErr QueueStatus(DSHeader* ds, MagicCookie_t refnum, LStrHandle* name, int32_t* readers, int32_t* writers,
                  int32_t* count, int32_t* maximum, DSTM const* map, int32_t index, void* output,
                  uint8_t returnElements);
MgErr QueueEnqueue(DSHeader* ds, MagicCookie_t refnum, QElement* element, int32_t mode, void* data,
                   int32_t timeout, RelaunchData* record);
MgErr QueuePreview(DSHeader* ds, MagicCookie_t refnum, void* destination, int32_t timeout, RelaunchData* record,
                   QElement* element, int32_t copy);
MgErr QueueDequeue(DSHeader* ds, MagicCookie_t refnum, void* destination, int32_t timeout, RelaunchData* record,
                   QElement* element, int32_t copy);
MgErr QueueFlush(DSHeader* ds, MagicCookie_t refnum, DSTM const* map, int32_t index, void* output);
MgErr QueueTimeoutRead(RelaunchData* record);
MgErr QueueTimeoutWrite(RelaunchData* record);

// The release procedures registered for every obtained refnum.
MgErr QueueRelease2(uint32_t refnum);
MgErr NotifierRelease2(uint32_t refnum);

// 1170 when there is no need to wait; else arms the handler on the
// occurrence and, for an aborting element, runs it at once, otherwise sets
// the time-out (0 ms or more).
MgErr ArmWait(int32_t mustWait, int32_t abort, MagicCookie_t occurrence, uintptr_t handler, int32_t timeout);

}  // extern "C"

// The status of a queue or notifier (factory null: 42; refnum 0: 1); the
// outputs as MechFactory::GetStatusOfMech gives them.
MgErr MechStatus(MechFactory* factory, ZBContext* context, MagicCookie_t refnum, LStrHandle* name,
                 int32_t* readers, int32_t* writers, int32_t* count, int32_t* maximum, TDR const& type, void* output,
                 int32_t all);

// The application context of the VI owning the data space; null for none.
ZBContext* MechContextOf(DSHeader const* ds);
