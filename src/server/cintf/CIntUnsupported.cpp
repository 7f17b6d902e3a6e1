// Automation objects and built-library data do not exist on this target:
// each conversion answers 53 and does nothing.
#include "server/cintf/ZBCInterface.h"

namespace {
// One value for the whole list below, so callers can test for a single error code.
constexpr MgErr kNotSupported = 53;
}  // namespace

// The second argument is a whole parameter list in its own parentheses, which keeps its commas
// from splitting the macro's arguments. The parameters are unnamed and unread, so output pointers
// stay as the caller left them.
#define ZB_CINT_UNSUPPORTED(name, params) \
    MgErr name params {                   \
        return kNotSupported;             \
    }

extern "C" {

// These remain real functions with C linkage, so a program that refers to them still links and
// gets the error when it calls.
ZB_CINT_UNSUPPORTED(ConvertToZBAutoRefnumTDP, (const void*, void*, uint32_t*))
ZB_CINT_UNSUPPORTED(ConvertToZBAutoRefnumTypeDesc, (const void*, void*, uint32_t*))
ZB_CINT_UNSUPPORTED(ConvertToAXDispatchPtrTDP, (const void*, uint32_t, void**))
ZB_CINT_UNSUPPORTED(ConvertToAXDispatchPtrTypeDesc, (const void*, uint32_t, void**))
ZB_CINT_UNSUPPORTED(OleFreeInterfaceFromCookieWrapper, (uint32_t))
ZB_CINT_UNSUPPORTED(BldDllConvertToZBDataWrapperTDP, (const void*, void*, void*))
ZB_CINT_UNSUPPORTED(BldDllConvertToZBDataWrapperTypeDesc, (const void*, void*, void*))
ZB_CINT_UNSUPPORTED(BldDllConvertToAXVariantWrapperTDP, (const void*, void*, void*))
ZB_CINT_UNSUPPORTED(BldDllConvertToAXVariantWrapperTypeDesc, (const void*, void*, void*))
ZB_CINT_UNSUPPORTED(BldDllConvertZBDataToQLCOMWrapperTDP, (const void*, void*, void*))
ZB_CINT_UNSUPPORTED(BldDllConvertZBDataToQLCOMWrapperTypeDesc, (const void*, void*, void*))
ZB_CINT_UNSUPPORTED(BldDllConvertQLCOMToZBDataWrapperTDP, (const void*, void*, void*))
ZB_CINT_UNSUPPORTED(BldDllConvertQLCOMToZBDataWrapperTypeDesc, (const void*, void*, void*))

}  // extern "C"

#undef ZB_CINT_UNSUPPORTED
