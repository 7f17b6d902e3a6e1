/*
 * Turns a save record into a live VI. The head is read from the raw bytes while there is no object
 * yet, an object is made for the type found there, and the remaining settings then go in through
 * its setters. Fields sit at fixed byte offsets and lengths are not checked here, so the caller
 * must pass at least kSaveRecordSize bytes.
 */
#include "panel/load/VISaveRecord.h"

#include "exec/sched/ExecVIServices.h"
#include "linker/vihooks/VILifeHooks.h"
#include "manager/numeric/ByteOrder.h"
#include "manager/path/PathManager.h"
#include "manager/report/DebugStream.h"
#include "vi/VirtualInstrument.h"

static const char _rcsid_[] = "";

namespace {

uint32_t BE32(uint8_t const* p) {
    return static_cast<uint32_t>(GetALong(p));
}
uint16_t BE16(uint8_t const* p) {
    return static_cast<uint16_t>(GetAWord(p));
}

constexpr uint32_t kDebugCapable = 0x200;

}  // namespace

SaveRecordHead ReadSaveRecordHead(uint8_t const* record) {
    return {BE32(record), BE32(record + 8), int16_t(BE16(record + 34)), BE16(record + 16)};
}

VirtualInstrument* NewLoadedVI(int16_t viType, LinkIdentity const& identity, int32_t expectedType) {
    // A type above 13 is only reported here. It is refused below when a type from 0 to 13 is
    // expected, and otherwise goes on to the factory.
    if (viType > 13)
        DebugStream("panel/LoadInstrument", __LINE__, _rcsid_, kDWarnInternal)
            << "Bad VI type(" << int32_t(viType) << ") in " << identity.GetPath();
    if (expectedType >= 0 && expectedType <= 13) {
        // Types 0 and 2 fit each other, and the expected one wins: a file of type 0 loaded with 2
        // expected becomes a VI of type 2.
        bool const fits = viType == expectedType || (expectedType == 2 && viType == 0) ||
                          (expectedType == 0 && viType == 2);
        if (!fits)
            return nullptr;
        viType = int16_t(expectedType);
    }
    VirtualInstrument* const vi = NewVIOfType(viType, identity);
    // A standard VI is not made without its data-log record.
    if (vi && !GiveDatalogRec(vi)) {
        delete vi;
        return nullptr;
    }
    return vi;
}

void CopySaveRecordToVI(uint8_t const* record, VirtualInstrument* vi) {
    vi->SetFileVersion(BE32(record));
    vi->SetVIFlags(BE32(record + 4) & ~0x800000u);
    vi->SetVIFlags2(BE32(record + 8));
    vi->SetButtonsHidden(BE16(record + 20));
    vi->SetWindowFlags(BE16(record + 22));
    // The state stays in a local until the subroutine check below has had its chance to clear a
    // bit.
    uint32_t state = BE32(record + 24) & ~0x10000000u;
    vi->SetExecState(BE32(record + 28));
    vi->SetPriority(int16_t(BE16(record + 32)));
    // The type stays the one the VI was made as (a type-0 file loaded as a
    // standard VI stays standard).
    vi->SetPrefExecSystem(int32_t(BE32(record + 36)));
    // The 16 digest bytes start at 96 and end the 112-byte record.
    vi->SetPassword(MD5Digest(record + 96));
    // This reads back the state set above, so it must follow SetExecState. The other bits of the
    // third flag word are kept.
    if ((vi->GetExecState() & 0xF) == 0)
        vi->SetVIFlags3(vi->GetVIFlags3() | 0x2);
    // The flags are read back from the VI and must already be set. A subroutine's state of 0x201
    // becomes 0x1.
    if ((vi->GetVIFlags() & kVIFlagSubroutine) && (state & kDebugCapable)) {
        state &= ~kDebugCapable;
        DebugStream("panel/LoadInstrument", __LINE__, _rcsid_, kDPrintf)
            << "Fixing instrState, remove viDebugCapable from subroutine VI";
    }
    vi->SetVIInstrState(state);
}
