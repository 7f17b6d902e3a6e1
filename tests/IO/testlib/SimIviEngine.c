/* The engine-style IVI library "ivi.dll" of the instrument tests: generic
   get and set functions by attribute id (10 int32, 11 real64, 12 Boolean,
   13 string), the engine's string get and its error reset. */
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "IO/instruments/VisaTypes.h"

/* Keeps four values in static variables, without a lock, and passes them through untyped
   parameters: the attribute id alone decides how many bytes the get writes and which type the set
   reads from its variable arguments. The string is set through SimEng_SetAttribute but read
   through Ivi_GetAttributeViString. */
#define EXPORT __attribute__((visibility("default")))

enum { kUnknownAttr = (int32_t)0xBFFA0012u };

static int32_t g_int32 = 7;
static double g_real64 = 0.5;
static uint16_t g_boolean;
static char g_string[64] = "engine text";

/* The caller's value needs room for the type of the id: 4 bytes for 10, 8 for 11 and 2 for 12. Id
   13 is refused here. */
EXPORT ViStatus SimEng_GetAttribute(ViSession vi, const char* ch, ViAttr attr, int32_t flags, void* value) {
    (void)vi;
    (void)ch;
    (void)flags;
    switch (attr) {
    case 10: memcpy(value, &g_int32, sizeof g_int32); return 0;
    case 11: memcpy(value, &g_real64, sizeof g_real64); return 0;
    case 12: memcpy(value, &g_boolean, sizeof g_boolean); return 0;
    default: return kUnknownAttr;
    }
}

EXPORT ViStatus SimEng_SetAttribute(ViSession vi, const char* ch, ViAttr attr, int32_t flags, ...) {
    (void)vi;
    (void)ch;
    (void)flags;
    va_list args;
    va_start(args, flags);
    ViStatus status = 0;
    switch (attr) {
    case 10: g_int32 = va_arg(args, int32_t); break;
    case 11: g_real64 = va_arg(args, double); break;
    /* A 16-bit argument is promoted to int when passed through "...", so it has to be read as an
       int and narrowed afterwards. */
    case 12: g_boolean = (uint16_t)va_arg(args, int32_t); break;
    case 13: snprintf(g_string, sizeof g_string, "%s", va_arg(args, const char*)); break;
    default: status = kUnknownAttr;
    }
    va_end(args);
    return status;
}

EXPORT ViStatus Ivi_GetAttributeViString(ViSession vi, const char* ch, ViAttr attr, int32_t flags, int32_t size,
                                         char* value) {
    (void)vi;
    (void)ch;
    (void)flags;
    if (attr != 13)
        return kUnknownAttr;
    /* Size 0 asks for the length with the terminating zero: "engine text" answers 12. */
    if (size == 0)
        return (ViStatus)strlen(g_string) + 1;
    snprintf(value, (size_t)size, "%s", g_string);
    return 0;
}

EXPORT ViStatus Ivi_ClearErrorInfo(ViSession vi) {
    (void)vi;
    return 0;
}
