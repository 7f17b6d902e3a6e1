// The automation routines of the callback table: this target has no COM
// automation, so each answers mgNotSupported and does nothing else.
#pragma once

#include "manager/report/MgErr.h"

extern "C" {

MgErr ClearVariantCookie(void) noexcept;
MgErr IsZbVariantOfOleVariantType(void) noexcept;
MgErr DoesZbVariantContainOleVariantType(void) noexcept;
MgErr OleGetDispatchPtrFromAutoRefNum(void) noexcept;
MgErr OleGetAutoRefNumFromDispatchPtr(void) noexcept;
MgErr OleQueryInterface(void) noexcept;
MgErr FreeAllocDualArgFunc(void) noexcept;
MgErr PopDualArgFunc(void) noexcept;
MgErr PropAutoPushArgFunc(void) noexcept;
MgErr ClearVariantBlock(void) noexcept;
MgErr PushDualArgFunc(void) noexcept;
MgErr InvokePushArgFunc(void) noexcept;
MgErr InvokeFreeAllocArgFunc(void) noexcept;
MgErr InvokePopArgFunc(void) noexcept;
MgErr OleGetSystemLcid(void) noexcept;
MgErr TryCatchCOMWrapperFunction(void) noexcept;
MgErr OleCheckHresultStatus(void) noexcept;
MgErr OleFreeInterfacePtr(void) noexcept;
MgErr OleGetInterfacePtrFromTypeDescriptor(void) noexcept;

}  // extern "C"
