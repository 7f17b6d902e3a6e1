// Image-acquisition sessions: the driver's own sessions registered under
// cookies, and driver attributes got and set through two functions bound by
// name from the driver library on first use.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"
#include "manager/text/ZbString.h"

// Value type codes of the attribute calls; any other code is a 32-bit value.
inline constexpr int32_t kPictraFloat64 = 0x0A;
inline constexpr int32_t kPictraBoolean = 0x21;
inline constexpr int32_t kPictraString = 28;

// The driver's attribute functions. The setter's value is a pointer for
// floats and strings and the value itself otherwise.
typedef int32_t (*PictraGetFn)(uint32_t session, uint32_t attribute, void* value);
typedef int32_t (*PictraSetFn)(uint32_t session, uint32_t attribute, uintptr_t value);

extern "C" {

// 1 without a cookie output or for session 0, 2 without memory.
MgErr PictraRegisterNewSesn(ConstPStr driverName, int32_t unused, uint32_t session, uint32_t* cookie);
// 1 for a null or unknown cookie; *session the record's session when nonzero.
MgErr PictraUnRegisterSesn(uint32_t const* cookie, uint32_t* session);
// 0 and *session untouched for no cookie or cookie 0; the jar's error for an
// unknown one.
MgErr PictraReturnIDs(uint32_t const* cookie, uint32_t* session);

// The driver string: four consecutive C strings, the second the driver
// library's file name, the third the getter's name, the fourth the setter's.
MgErr PictraGetAttribute(uint32_t cookie, int32_t unused, char const* driver, uint32_t attribute, void* value,
                         int32_t type);
MgErr PictraSetAttribute(uint32_t cookie, int32_t unused, char const* driver, uint32_t attribute,
                         void const* value, int32_t type);

}  // extern "C"

MgErr PictraInit();
