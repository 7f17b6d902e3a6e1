/*
 * Decides whether a refnum is live by finding the test for its kind in a table and calling it.
 * Files, occurrences and connections are looked up with their own managers, while most other tests
 * ask a hook that another layer fills. FPIsARefnumDSP only turns a data space into its context and
 * hands over to IsARefnumOfKind.
 */
#include "execsupp/fileio/RefnumValidity.h"

#include "exec/dataspace/DataSpaceContext.h"
#include "execsupp/fileio/FileRefNums.h"
#include "manager/net/NCRecords.h"
#include "manager/report/DebugStream.h"
#include "manager/threads/OccurrenceManager.h"
#include "typedesc/core/descriptor/TDServices.h"

static const char _rcsid_[] = "";

// Made with the static objects, so that the census of hooks sees its slots.
RefnumValidityHooks gRefnumValidityHooks;

namespace {

constexpr char kModule[] = "execsupp/fileio/RefnumValidity";

template <class Fn, class... Args>
bool Ask(HookSlot<Fn> const& slot, Args... args) {
    // Loads the slot once, so the pointer tested is the one called even if the slot changes in
    // between.
    Fn const fn = slot.load();
    return fn && fn(args...);
}

// The application and VI classes, and those of the class table once it is
// installed; without the table no other class is known.
bool IsKnownZBObjClass(int16_t classId) {
    if (classId == 1 || classId == 2)
        return true;
    auto const hasInfo = GetTDServices().zbObjClassHasInfo;
    // The sign is tested before the cast, which would turn a negative id into a large positive
    // one.
    return classId > 0 && hasInfo && hasInfo(static_cast<uint16_t>(classId));
}

using KindTest = bool (*)(ZBContext* context, uint32_t value, int16_t classId);

bool Never(ZBContext*, uint32_t, int16_t) { return false; }
bool FileRefnum(ZBContext*, uint32_t value, int16_t) { return FIsARefNum(value); }
// No lookup is made for these kinds; only zero is refused.
bool NonZero(ZBContext*, uint32_t value, int16_t) { return value != 0; }
bool LiveOccurrence(ZBContext*, uint32_t value, int16_t) { return value && OccurrenceIsLive(value); }
bool LiveConnection(ZBContext*, uint32_t value, int16_t) { return value && gNCJar.IsACookie(value); }
bool ZBObject(ZBContext* context, uint32_t value, int16_t classId) {
    // The class is checked first, so the hook is asked only about known classes.
    if (!IsKnownZBObjClass(classId)) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "bad kZBObjRefNumKind " << classId;
        return false;
    }
    return Ask(gRefnumValidityHooks.zbObject, context, value, classId);
}
bool Sharewire(ZBContext*, uint32_t value, int16_t) { return Ask(gRefnumValidityHooks.sharewire, value); }
bool InstrumentSession(ZBContext*, uint32_t value, int16_t) { return Ask(gRefnumValidityHooks.instrumentSession, value); }
bool Notifier(ZBContext* context, uint32_t value, int16_t) {
    // Notifiers and queues share a hook, so each test passes its own kind along to tell them
    // apart.
    return Ask(gRefnumValidityHooks.queueOrNotifier, context, value, int32_t{17});
}
bool Queue(ZBContext* context, uint32_t value, int16_t) {
    return Ask(gRefnumValidityHooks.queueOrNotifier, context, value, int32_t{18});
}
bool GenericSession(ZBContext*, uint32_t value, int16_t) { return Ask(gRefnumValidityHooks.genericSession, value); }
bool DynEventReg(ZBContext*, uint32_t value, int16_t) { return Ask(gRefnumValidityHooks.dynEventReg, value); }
bool UserEvent(ZBContext* context, uint32_t value, int16_t) { return Ask(gRefnumValidityHooks.userEvent, context, value); }
bool Fifo(ZBContext*, uint32_t value, int16_t) { return Ask(gRefnumValidityHooks.fifo, value); }

// The kinds each test answers for; -1 ends a shorter list.
struct KindRow {
    // Unused elements must be written as -1: elements left out become 0, which is a kind of its
    // own.
    int32_t kinds[4];
    KindTest test;
};
// A kind in no row, such as 6 or 7, counts as unknown and is logged, whereas the kinds of the
// Never row answer false without a warning.
constexpr KindRow kKinds[] = {
    {{0, 9, 24, 34}, Never},
    {{1, 2, -1, -1}, FileRefnum},
    {{3, 11, -1, -1}, NonZero},
    {{4, -1, -1, -1}, LiveOccurrence},
    {{5, 16, 19, 31}, LiveConnection},
    {{8, -1, -1, -1}, ZBObject},
    {{13, -1, -1, -1}, Sharewire},
    {{14, 15, -1, -1}, InstrumentSession},
    {{17, -1, -1, -1}, Notifier},
    {{18, -1, -1, -1}, Queue},
    {{20, 21, 29, -1}, GenericSession},
    {{23, 27, -1, -1}, DynEventReg},
    {{25, -1, -1, -1}, UserEvent},
    {{33, -1, -1, -1}, Fifo},
};

KindTest TestOfKind(int32_t kind) {
    // Negative kinds must be refused before the search, because -1 is the filler: it would match
    // the second row and run FileRefnum.
    if (kind < 0)
        return nullptr;
    for (KindRow const& row : kKinds)
        for (int32_t k : row.kinds)
            if (k == kind)
                return row.test;
    return nullptr;
}

}  // namespace

RefnumValidityHooks& GetRefnumValidityHooks() { return gRefnumValidityHooks; }

int32_t IsARefnumOfKind(ZBContext* context, uint32_t value, int32_t kind, int16_t classId) {
    KindTest const test = TestOfKind(kind);
    if (!test) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "bad refnum kind " << kind;
        return 0;
    }
    return test(context, value, classId) ? 1 : 0;
}

extern "C" {

int32_t FPIsARefnumDSP(DataSpace* ds, uint32_t value, int32_t kind, int16_t classId) {
    // A null data space is allowed; the tests then get a null context, which many of them ignore.
    return IsARefnumOfKind(ds ? DataSpaceContext(ds) : nullptr, value, kind, classId);
}

}  // extern "C"
