#include "exec/sched/VIEntryRecord.h"

#include <cstring>

#include "exec/sched/ExecQueue.h"
#include "manager/memory/MemoryManager.h"
#include "manager/report/DebugStream.h"
#include "manager/report/ProcessorGlue.h"
#include "manager/report/ThMutex.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kFile[] = "exec/VIEntryRecord";

}  // namespace

MgErr InitVIEntry(VIEntry* entry, int32_t lockWord) {
    if (!entry)
        return mgArgErr;
    std::memset(entry, 0, sizeof *entry);
    MgErr err = ThMutexCreate(&entry->dsRights, "dsRights");
    if (!err && lockWord) {
        entry->waiting.lockWord = reinterpret_cast<uint32_t*>(DSNewPClr(sizeof(uint32_t)));
        if (entry->waiting.lockWord)
            AtomicFetchAndClear(entry->waiting.lockWord);
        else
            err = mFullErr;
    } else if (!err) {
        err = NewExecQ(&entry->waiting.queue, kExecQMaxLevels);
    }
    if (err) {
        DisposeVIEntry(entry, lockWord);
        return err;
    }
    entry->tag = kVIEntryTag;
    return mgNoErr;
}

void DisposeVIEntry(VIEntry* entry, int32_t lockWord) {
    if (!entry)
        return;
    ThMutexDestroy(entry->dsRights);
    entry->dsRights = nullptr;
    if (lockWord)
        DSDisposePtr(reinterpret_cast<UPtr>(entry->waiting.lockWord));
    else
        DisposeExecQ(entry->waiting.queue);
    entry->waiting.queue = nullptr;
    entry->owner = nullptr;
    std::memset(&entry->element, 0, sizeof entry->element);
}

QElement* QEFromIdx(DSHeader* ds, int32_t index) {
    if (!ds || index <= 0)
        return nullptr;
    QElement* found = nullptr;
    if (index == 1)
        found = &ds->topElement;
    else if (index == 2)
        found = &ds->viEntry.element;
    else if (ds->clones && index - 3 < ds->cloneCount)
        found = &ds->clones[index - 3];
    if (found && found->index != index)
        DebugStream(kFile, __LINE__, _rcsid_, kDWarn) << "wacky qeIndex in QEFromIdx";
    return found;
}

bool QElementIsValid(QElement const* element) {
    if (!element || !element->ds || element->ds->verifier != kDataSpaceTag)
        return false;
    DSHeader* const ds = element->ds;
    int32_t const index = element->index;
    if (index < 1 || int64_t{index} > int64_t{ds->cloneCount} + 2)
        return false;
    QElement const* at = index == 1 ? &ds->topElement
                         : index == 2 ? &ds->viEntry.element
                         : ds->clones ? &ds->clones[index - 3]
                                      : nullptr;
    return at == element;
}
