// What the VI-server nodes' posted procedures share: the block's words
// (target offset / 4, one pointer-sized word each on the host), the caller
// behind the block, the error-source text, and the start and end of a
// completion that comes later.
#pragma once

#include <cstdint>

#include "manager/app/ZBCodeABI.h"
#include "manager/report/MgErr.h"

class TDR;
class ZBContext;
struct ExecPostedProcRec;

// Words of the header every procedure uses.
inline constexpr int32_t kPostedPendingWord = 4;
inline constexpr int32_t kPostedResultWord = 6;
inline constexpr int32_t kPostedErrSourceWord = 7;
// The reference that names the caller's own VI, application or control.
inline constexpr uint32_t kAllOnesRef = 0xFFFFFFFFu;
// A server operation that completes later.
inline constexpr MgErr kPostedPending = 55;
// An operation this target does not serve.
inline constexpr MgErr kPostedNotSupported = 53;

inline uintptr_t& PostedWord(ExecPostedProcPB* block, int32_t i) {
    return reinterpret_cast<uintptr_t*>(block)[i];
}
inline uint32_t PostedRef(ExecPostedProcPB* block, int32_t i) {
    return static_cast<uint32_t>(PostedWord(block, i));
}

// The context of the VI of the posting element's data space; null when the
// block names none.
ZBContext* PostedCallerContext(ExecPostedProcPB const* block);
// The type of entry index of the map in word mapWord (the null type
// without a map or for an index outside it).
TDR PostedType(ExecPostedProcPB* block, int32_t mapWord, int32_t indexWord);

// A nonempty Pascal text into the block's error-source handle, made or
// resized; an empty one leaves the handle as it is.
void SetPostedErrorText(ExecPostedProcPB* block, unsigned char const* text);

// The block of a completion still its caller's; null (and the record
// released) when it is not. With a name, a pending word other than async
// is reported as the mismatch of that callback. The pending word is
// cleared either way.
ExecPostedProcPB* TakeCompletedBlock(ExecPostedProcRec* record, void const* async, char const* callback);
// Wakes the caller and releases the record.
void EndCompletion(ExecPostedProcRec* record);
