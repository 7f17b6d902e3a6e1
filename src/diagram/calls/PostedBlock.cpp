/*
 * Helpers for the parameter block of a posted procedure, whose words hold pointers, indexes and
 * handles alike. Some read the caller's context or a type from the block, one writes the error
 * text back. The last two frame a completion: TakeCompletedBlock yields the block or gives the
 * record back itself, and EndCompletion finishes a record whose block was taken.
 */
#include "diagram/calls/PostedBlock.h"

#include <cstring>

#include "context/app/ZBContext.h"
#include "exec/sync/PostedProc.h"
#include "manager/memory/MemoryManager.h"
#include "manager/report/DebugStream.h"
#include "manager/report/LStr.h"
#include "typedesc/core/dstm/DSTM.h"
#include "vi/VirtualInstrument.h"

static const char _rcsid_[] = "";

namespace {
constexpr char kFile[] = "diagram/calls/PostedBlock";
}  // namespace

// A gap at any link, from block to element, data space or VI, gives null.
ZBContext* PostedCallerContext(ExecPostedProcPB const* block) {
    QElement const* const e = block ? block->element : nullptr;
    auto const* const vi = e && e->ds ? static_cast<VirtualInstrument const*>(e->ds->vi) : nullptr;
    return vi ? vi->GetContext() : nullptr;
}

TDR PostedType(ExecPostedProcPB* block, int32_t mapWord, int32_t indexWord) {
    auto const* const map = reinterpret_cast<DSTM const*>(PostedWord(block, mapWord));
    uintptr_t const index = PostedWord(block, indexWord);
    // The index is unsigned, so a negative number stored in the word appears as a huge one and
    // fails the same bound test.
    if (!map || index >= map->GetNumEntries())
        return TDR();
    return map->GetEntry(static_cast<uint32_t>(index)).GetTD();
}

// The text starts with its length byte: 3 followed by "abc" makes a 7-byte handle, 4 for the count
// and 3 for the characters. An empty text leaves the handle already in the block as it was.
void SetPostedErrorText(ExecPostedProcPB* block, unsigned char const* text) {
    if (!text || text[0] == 0)
        return;
    auto handle = reinterpret_cast<UHandle>(PostedWord(block, kPostedErrSourceWord));
    if (DSSetHandleSizeOrNewHandle(&handle, static_cast<uint32_t>(4 + text[0])) != mgNoErr)
        return;
    auto const s = reinterpret_cast<LStrHandle>(handle);
    (*s)->cnt = text[0];
    std::memcpy((*s)->str, text + 1, text[0]);
    // Stored back because the sizing call may have made a new handle; the word would otherwise
    // keep the old value.
    PostedWord(block, kPostedErrSourceWord) = reinterpret_cast<uintptr_t>(handle);
}

ExecPostedProcPB* TakeCompletedBlock(ExecPostedProcRec* record, void const* async, char const* callback) {
    if (!ExecPostedProcPBIsValid(record)) {
        // The record is released here without a done signal, so after a null result the caller
        // must not use it or call EndCompletion.
        ExecPostedProcRec::ReleasePB(record);
        return nullptr;
    }
    ExecPostedProcPB* const block = record->block;
    if (callback && PostedWord(block, kPostedPendingWord) != reinterpret_cast<uintptr_t>(async))
        DebugStream(kFile, __LINE__, _rcsid_, kDAbort) << callback << " : async ref mismatch";
    // Cleared so that the block no longer names the finished operation as pending.
    PostedWord(block, kPostedPendingWord) = 0;
    return block;
}

void EndCompletion(ExecPostedProcRec* record) {
    // The signal comes first because it still needs the record, which must not be used after its
    // release.
    ExecPostedProcRec::SignalDone(record);
    ExecPostedProcRec::ReleasePB(record);
}
