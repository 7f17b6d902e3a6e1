/*
 * The queue is walked level by level through ExecQNext, and each element adds twelve bytes to the
 * end of the string. Nothing is unlinked, and no lock is taken here.
 */
#include "exec/sched/ExecQFlatten.h"

#include "exec/sched/ExecQueue.h"
#include "data/core/DataBuiltInTDs.h"
#include "data/flatten/FlattenEntryPoints.h"
#include "manager/memory/MemoryManager.h"

namespace {

constexpr int32_t kWordsPerElement = 3;
constexpr int32_t kFlatInt32 = 4;

// The highlight entry's two debugger words; the table holds three words per
// element index, index 0 being the list head.
void HighlightWords(QElement const* e, int32_t words[2]) {
    // Zeroed first, so every early return yields the pair 0, 0.
    words[0] = words[1] = 0;
    DSHeader const* const ds = e->ds;
    if (!ds || !ds->highlightTable || e->index < 0 || int64_t{e->index} > int64_t{ds->cloneCount} + 2)
        return;
    // Index 4 starts at word 12, so words 13 and 14 are copied.
    uint32_t const* const entry = ds->highlightTable + 3 * e->index;
    words[0] = static_cast<int32_t>(entry[1]);
    words[1] = static_cast<int32_t>(entry[2]);
}

}  // namespace

MgErr FlattenExecQ(ExecQ const* queue, LStrHandle string) {
    if (!string || !*string)
        return mgArgErr;
    // An unusable queue counts as an empty one: the string stays as it is and the call succeeds.
    if (!queue || queue->tag != kExecQTag)
        return mgNoErr;
    TDR const int32Type = DataBuiltInTD(kBuiltInInt32);
    for (int32_t level = 0; level < queue->levels && level < kExecQMaxLevels; ++level) {
        for (QElement const* e = queue->level[level].head; e; e = ExecQNext(e)) {
            int32_t highlight[2];
            HighlightWords(e, highlight);
            int32_t const values[kWordsPerElement] = {e->index, highlight[0], highlight[1]};
            int32_t const at = (*string)->cnt;
            // Summed in 64 bits because the string's count is an int32. With 100 bytes present the
            // total is 112, and the handle needs 116 with the count word.
            int64_t const total = int64_t{at} + int64_t{kWordsPerElement} * kFlatInt32;
            if (total > INT32_MAX || DSSetHandleSize(reinterpret_cast<UHandle>(string),
                                                     static_cast<uint32_t>(sizeof(int32_t) + total)) != mgNoErr)
                return mFullErr;
            // Taken after the resize, which may have moved the block. The count rises only once
            // all three words are written, so a later failure leaves whole elements behind.
            uint8_t* out = (*string)->str + at;
            for (int32_t v : values)
                out = FlattenDataTDR(out, kFlatInt32, int32Type, &v, 0, nullptr);
            (*string)->cnt = static_cast<int32_t>(out - (*string)->str);
        }
    }
    return mgNoErr;
}
