/*
 * Defines by macro the automation entry points declared in the header, each a bare return of
 * mgNotSupported that touches no state.
 */
#include "exec/sched/AutomationStubs.h"

// The definitions take their C linkage from the header's extern "C" declarations, so a name added
// here must be declared there too or it gets a C++ mangled name.
#define ZB_AUTOMATION_STUB(name) \
    MgErr name(void) noexcept {  \
        return mgNotSupported;   \
    }

ZB_AUTOMATION_STUB(ClearVariantCookie)
ZB_AUTOMATION_STUB(IsZbVariantOfOleVariantType)
ZB_AUTOMATION_STUB(DoesZbVariantContainOleVariantType)
ZB_AUTOMATION_STUB(OleGetDispatchPtrFromAutoRefNum)
ZB_AUTOMATION_STUB(OleGetAutoRefNumFromDispatchPtr)
ZB_AUTOMATION_STUB(OleQueryInterface)
ZB_AUTOMATION_STUB(FreeAllocDualArgFunc)
ZB_AUTOMATION_STUB(PopDualArgFunc)
ZB_AUTOMATION_STUB(PropAutoPushArgFunc)
ZB_AUTOMATION_STUB(ClearVariantBlock)
ZB_AUTOMATION_STUB(PushDualArgFunc)
ZB_AUTOMATION_STUB(InvokePushArgFunc)
ZB_AUTOMATION_STUB(InvokeFreeAllocArgFunc)
ZB_AUTOMATION_STUB(InvokePopArgFunc)
ZB_AUTOMATION_STUB(OleGetSystemLcid)
ZB_AUTOMATION_STUB(TryCatchCOMWrapperFunction)
ZB_AUTOMATION_STUB(OleCheckHresultStatus)
ZB_AUTOMATION_STUB(OleFreeInterfacePtr)
ZB_AUTOMATION_STUB(OleGetInterfacePtrFromTypeDescriptor)

#undef ZB_AUTOMATION_STUB
