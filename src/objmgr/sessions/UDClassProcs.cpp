/*
 * Answers the calls that compiled code makes for user-defined class instances. The routines ignore
 * their arguments and keep no state, so instances and output pointers stay as the caller left
 * them. InstallUDClassGenCallbacks enters ten of them in slots 802 to 811, while the three history
 * routines stay out of the table and give their error without a warning.
 */
#include "objmgr/sessions/UDClassProcs.h"

#include "manager/app/GenCallbackSlots.h"
#include "manager/report/DebugStream.h"

static const char _rcsid_[] = "";

namespace {

// The caller passes its own __LINE__, because the macro used in here would name this helper in
// every warning and hide which routine was called.
void ReportUnsupported(int line, char const* text = "Why calling this function when not supported?") {
    DebugStream("objmgr/UDClassProcs", line, _rcsid_, kDWarn) << text;
}

}  // namespace

extern "C" {

MgErr UDClassInstCopy(uint8_t*, uint8_t*) {
    ReportUnsupported(__LINE__);
    return mgNotSupported;
}

MgErr UDClassInstSeparateFromDefaultDefault(uint8_t*) {
    ReportUnsupported(__LINE__);
    return mgNotSupported;
}

// Unlike the instance version above, this succeeds silently, so a caller that separates data
// holding such an instance carries on.
MgErr DataContainingUDClassInstSeparateFromDefaultDefault(DSTM const*, int32_t, uint8_t*) {
    return mgNoErr;
}

MgErr UDClassInstCompareDowncast(uint8_t*, uint8_t*) {
    ReportUnsupported(__LINE__);
    return mgNotSupported;
}

void UDClassInstDeflate(DSTM const*, int32_t, uint8_t*) {
    ReportUnsupported(__LINE__);
}

void UDClassInstResetForZeroIteration(uint8_t*, uint8_t*) {
    ReportUnsupported(__LINE__, "Why calling UDClassInstResetForZeroIteration when not supported?");
}

// Gives 1, "not equal", even when both pointers are the same.
int32_t UDClassInstNotEqualTest(uint8_t*, uint8_t*) {
    ReportUnsupported(__LINE__);
    return 1;
}

// With no return value and the index left unwritten, the warning is the only sign that nothing was
// looked up.
void UDClassInstGetDispatchIndex(uint8_t*, unsigned char const*, int32_t*) {
    ReportUnsupported(__LINE__);
}

MgErr UDClassReserveIdx(uint8_t*, int32_t, int32_t, int32_t) {
    ReportUnsupported(__LINE__);
    return mgNotSupported;
}

MgErr UDClassInstGetDispatchReservedDSH(uint8_t*, int32_t, uint8_t**) {
    ReportUnsupported(__LINE__);
    return mgNotSupported;
}

MgErr ZBClassGetListOfKnownHistories(void) {
    return mgNotSupported;
}

MgErr ZBClassAnyMutationHistoryToQanto(void) {
    return mgNotSupported;
}

MgErr ZBClassAnyMutationHistoryFromQanto(void) {
    return mgNotSupported;
}

}  // extern "C"

MgErr InstallUDClassGenCallbacks() {
    static const GenCallbackSlot kSlots[] = {
        ZB_GEN_SLOT(802, UDClassInstCopy),
        ZB_GEN_SLOT(803, UDClassInstSeparateFromDefaultDefault),
        ZB_GEN_SLOT(804, DataContainingUDClassInstSeparateFromDefaultDefault),
        ZB_GEN_SLOT(805, UDClassInstCompareDowncast),
        ZB_GEN_SLOT(806, UDClassInstDeflate),
        ZB_GEN_SLOT(807, UDClassInstResetForZeroIteration),
        ZB_GEN_SLOT(808, UDClassInstNotEqualTest),
        ZB_GEN_SLOT(809, UDClassInstGetDispatchIndex),
        ZB_GEN_SLOT(810, UDClassReserveIdx),
        ZB_GEN_SLOT(811, UDClassInstGetDispatchReservedDSH),
    };
    // The count comes from the array, so a new row needs no second change.
    return InstallGenCallbackSlots(kSlots, sizeof kSlots / sizeof kSlots[0]);
}

