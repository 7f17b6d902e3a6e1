#include "execsupp/fileio/RefnumValidity.h"

#include "exec/dataspace/DataSpaceContext.h"
#include "execsupp/fileio/FileRefNums.h"
#include "manager/net/NCRecords.h"
#include "manager/report/DebugStream.h"
#include "manager/threads/OccurrenceManager.h"

static const char _rcsid_[] = "";

namespace {

template <class Fn, class... Args>
bool Ask(HookSlot<Fn> const& slot, Args... args) {
    Fn const fn = slot.load();
    return fn && fn(args...);
}

}  // namespace

// Made with the static objects, so that the census of hooks sees its slots.
RefnumValidityHooks gRefnumValidityHooks;

RefnumValidityHooks& GetRefnumValidityHooks() { return gRefnumValidityHooks; }

int32_t IsARefnumOfKind(ZBContext* context, uint32_t value, int32_t kind, int16_t classId) {
    RefnumValidityHooks const& h = GetRefnumValidityHooks();
    switch (kind) {
        case 0: case 9: case 24: case 34:
            return 0;
        case 1: case 2:
            return FIsARefNum(value) ? 1 : 0;
        case 3: case 11:
            return value != 0;
        case 4:
            return value && OccurrenceIsLive(value);
        case 5: case 16: case 19: case 31:
            return value && gNCJar.IsACookie(value);
        case 8:
            return Ask(h.zbObject, context, value, classId);
        case 13:
            return Ask(h.sharewire, value);
        case 14: case 15:
            return Ask(h.instrumentSession, value);
        case 17: case 18:
            return Ask(h.queueOrNotifier, context, value);
        case 20: case 21: case 29:
            return Ask(h.genericSession, value);
        case 23: case 27:
            return Ask(h.dynEventReg, value);
        case 25:
            return Ask(h.userEvent, context, value);
        case 33:
            return Ask(h.fifo, value);
        default:
            DebugStream("execsupp/fileio/RefnumValidity", __LINE__, _rcsid_, kDWarn) << "bad refnum kind " << kind;
            return 0;
    }
}

extern "C" {

int32_t FPIsARefnumDSP(DataSpace* ds, uint32_t value, int32_t kind, int16_t classId) {
    return IsARefnumOfKind(ds ? DataSpaceContext(ds) : nullptr, value, kind, classId);
}

}  // extern "C"
