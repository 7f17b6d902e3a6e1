/*
 * Searches the shared default resource manager for a pattern and returns the matches as a string
 * array, a count or both. The find mode is an attribute of that shared session, so one lock covers
 * saving it, setting it, searching and restoring it.
 */
#include "IO/instruments/VisaFind.h"

#include <cstring>
#include <string>

#include "IO/instruments/VisaLib.h"
#include "IO/instruments/VisaNames.h"
#include "data/core/ArraySizing.h"
#include "execsupp/values/RefObjArrays.h"
#include "manager/text/StringLStr.h"
#include "typedesc/builtin/TDTable.h"

namespace {

constexpr int32_t kStringEntry = 15;  // the built-in string type

// The string of slot i of a string array, made or reused, set to the name.
// The slots sit past the array's header, which need not align a handle.
MgErr StoreName(DSHandle names, int32_t i, char const* desc) {
    LStrHandle slot = nullptr;
    size_t const at = static_cast<size_t>(ArrayHeaderSize(GetBuiltInTD(kStringEntry), 1)) + i * sizeof slot;
    std::memcpy(&slot, *names + at, sizeof slot);
    MgErr const err = LStrFromPtr(&slot, static_cast<int32_t>(strnlen(desc, kViDescSize)), desc);
    // LStrFromPtr may have made a new handle, so the slot is written back, after an error too;
    // memcpy copes with an unaligned slot.
    std::memcpy(*names + at, &slot, sizeof slot);
    return err;
}

}  // namespace

extern "C" ViStatus VisaFindRsrc(LStrHandle pattern, DSHandle* names, int32_t* count, int32_t findMode) {
    if (count)
        *count = 0;
    if (!names && !count)
        return kViSuccess;
    if (ViStatus const status = VisaEnsureLoaded())
        return status;
    std::string const text = VisaPatternText(pattern);
    ViSession const rm = gDefaultRMSesn.load();
    std::lock_guard<std::mutex> const lock(FindRsrcRights());
    uint16_t saved = 0;
    ViStatus const savedStatus = VisaCall(kViGetAttribute, rm, ViAttr{kViAttrFindMode}, static_cast<void*>(&saved));
    VisaCall(kViSetAttribute, rm, ViAttr{kViAttrFindMode}, static_cast<ViAttrState>(static_cast<uint32_t>(findMode)));
    ViFindList list = 0;
    uint32_t found = 0;
    char desc[kViDescSize] = {};
    ViStatus status = VisaCall(kViFindRsrc, rm, text.c_str(), &list, &found, desc);
    if (status < 0)
        found = 0;
    // The cap of 268435455 keeps n * 8, the bytes of n 64-bit handles, within int32_t.
    int32_t const n = found > static_cast<uint32_t>(INT32_MAX / 8) ? INT32_MAX / 8 : static_cast<int32_t>(found);
    if (names) {
        MgErr const err = ResizeStrArray(names, n);
        if (status >= 0 && err)
            status = err;
        for (int32_t i = 0; status >= 0 && i < n && *names; ++i) {
            desc[kViDescSize - 1] = 0;
            if (MgErr e = StoreName(*names, i, desc)) {
                status = e;
                break;
            }
            // viFindRsrc has already put the first name in desc, so three matches need two
            // viFindNext calls. When one fails, the array is cut to the names stored so far.
            if (i + 1 < n) {
                status = VisaCall(kViFindNext, list, desc);
                if (status < 0)
                    ResizeStrArray(names, i + 1);
            }
        }
    }
    if (count)
        *count = n;
    // Nothing found is an answer, not a failure: found was set to 0 above, so the array has been
    // emptied.
    if (status == kViErrorRsrcNFound)
        status = kViSuccess;
    if (list)
        VisaCall(kViClose, list);
    if (savedStatus >= 0)
        VisaCall(kViSetAttribute, rm, ViAttr{kViAttrFindMode}, static_cast<ViAttrState>(saved));
    return status;
}
