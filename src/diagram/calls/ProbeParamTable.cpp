/*
 * Points the two parameter terminals of a probe VI at its indicator and control values.
 * RunCustomProbe asks for element size 4 before a run, UnhookProbeVI for 0 after its reset.
 */
#include "diagram/calls/ProbeServices.h"
#include "exec/dataspace/DCOAccess.h"
#include "manager/report/DebugStream.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kFile[] = "diagram/ProbeParamTable";

// The record's value at word 24 + eltSize x word 16.
void* ValueOf(DSHeader* own, DCORecord const* record, int32_t eltSize) {
    // With valueOffset 40 and eltOffset 3, size 4 gives 52 and size 0 gives 40. The 64-bit product
    // cannot overflow.
    return DSAddress(own, int64_t{record->valueOffset} + int64_t{eltSize} * record->eltOffset, 1);
}

void PointAt(ParamTableTerminal* terminal, void* value) {
    terminal->value = value;
    terminal->flags = 0;
}

}  // namespace

int32_t SetProbeVIParamTable(DSHeader* own, int32_t eltSize) {
    int32_t const indicator = DCOForTerminal(own, 1);
    int32_t const control = DCOForTerminal(own, 0);
    ParamTableTerminal* const in = ParamTerminal(own, 0);
    ParamTableTerminal* const out = ParamTerminal(own, 1);
    if (indicator < 0 || !in || !out)
        return -1;
    DCORecord const* const shown = DCOAt(own, indicator);
    DCORecord const* const given = control >= 0 ? DCOAt(own, control) : shown;
    // The mismatch is only logged; both terminals are still set below.
    if (eltSize == 4 && control >= 0 && (given->flags & kConnInPlace) && (given->flags & kConnPartnerMask) != 1)
        DebugStream(kFile, __LINE__, _rcsid_, kDWarnInternal) << "bad probe inplace situation";
    PointAt(out, ValueOf(own, shown, eltSize));
    PointAt(in, ValueOf(own, given, eltSize));
    return indicator;
}
