/* The IVI driver simulator of the instrument tests: typed attribute
   functions over a small store, named after the driver prefix
   (ZBSIM_IVI_PREFIX), the error text of the last failure, a reset, and the
   specific-driver handle of a class driver. Built with "_GetError", with
   "_GetErrorInfo" and "_error_message" instead (ZBSIM_IVI_ERROR_INFO), and
   without "_GetAttributeViReal64" (ZBSIM_IVI_MISSING). While loaded, the
   environment variable ZBSIM_IVI_LOADED_<prefix> is 1. */
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "IO/instruments/VisaTypes.h"
#include "SimLeave.h"

#define EXPORT __attribute__((visibility("default")))
#define CAT2(a, b) a##b
#define CAT(a, b) CAT2(a, b)
#define FN(suffix) CAT(ZBSIM_IVI_PREFIX, suffix)
#define STR2(x) #x
#define STR(x) STR2(x)

/* The attributes: 1 int32, 2 int64, 3 real64, 4 Boolean (preset 0x100),
   5 string, 6 an empty string, 1050302 the specific prefix. Another id
   fails with kUnknownAttr (97 as an int32 with an oversized error text). */
enum { kUnknownAttr = (int32_t)0xBFFA0012u, kSpecificPrefix = 1050302 };

static pthread_mutex_t g_lock = PTHREAD_MUTEX_INITIALIZER;
static int32_t g_int32;
static int64_t g_int64;
static double g_real64;
static uint16_t g_boolean;
static char g_string[64];
static ViStatus g_lastError;
/* Set by a failed get of attribute 97: the error text then claims nearly
   2 GB and fills whatever buffer it is given. */
static int g_hugeError;

static void Defaults(void) {
    g_int32 = 42;
    g_int64 = 1LL << 40;
    g_real64 = 2.5;
    g_boolean = 0x100;
    strcpy(g_string, "SIM " STR(ZBSIM_IVI_PREFIX));
}

__attribute__((constructor)) static void Loaded(void) {
    Defaults();
    setenv("ZBSIM_IVI_LOADED_" STR(ZBSIM_IVI_PREFIX), "1", 1);
}

__attribute__((destructor)) static void Unloaded(void) {
    setenv("ZBSIM_IVI_LOADED_" STR(ZBSIM_IVI_PREFIX), "0", 1);
}

static ViStatus Fail(void) {
    g_lastError = kUnknownAttr;
    g_hugeError = 0;
    return kUnknownAttr;
}

static void Enter(const char* channel) {
    (void)channel;
    pthread_mutex_lock(&g_lock);
}

EXPORT ViStatus FN(_GetAttributeViInt32)(ViSession vi, const char* ch, ViAttr attr, int32_t* value) {
    (void)vi;
    Enter(ch);
    if (attr != 1) {
        ViStatus const failed = Fail();
        g_hugeError = attr == 97;
        LEAVE(failed);
    }
    *value = g_int32;
    LEAVE(0);
}

/* The get and the set of the numeric attribute id, held in var. */
#define SIM_GET(Type, type, id, var)                                                                   \
    EXPORT ViStatus FN(_GetAttribute##Type)(ViSession vi, const char* ch, ViAttr attr, type* value) { \
        (void)vi;                                                                                     \
        Enter(ch);                                                                                    \
        if (attr != (id))                                                                             \
            LEAVE(Fail());                                                                            \
        *value = (var);                                                                               \
        LEAVE(0);                                                                                     \
    }
#define SIM_SET(Type, type, id, var)                                                                  \
    EXPORT ViStatus FN(_SetAttribute##Type)(ViSession vi, const char* ch, ViAttr attr, type value) { \
        (void)vi;                                                                                    \
        Enter(ch);                                                                                   \
        if (attr != (id))                                                                            \
            LEAVE(Fail());                                                                           \
        (var) = value;                                                                               \
        LEAVE(0);                                                                                    \
    }

SIM_GET(ViInt64, int64_t, 2, g_int64)
#ifndef ZBSIM_IVI_MISSING
SIM_GET(ViReal64, double, 3, g_real64)
#endif
SIM_GET(ViBoolean, uint16_t, 4, g_boolean)
SIM_SET(ViInt32, int32_t, 1, g_int32)
SIM_SET(ViInt64, int64_t, 2, g_int64)
SIM_SET(ViReal64, double, 3, g_real64)
SIM_SET(ViBoolean, uint16_t, 4, g_boolean)

/* The two passes: size 0 answers the size with the terminating zero. */
EXPORT ViStatus FN(_GetAttributeViString)(ViSession vi, const char* ch, ViAttr attr, int32_t size, char* value) {
    (void)vi;
    Enter(ch);
    const char* text = attr == 5 ? g_string : attr == 6 ? "" : attr == kSpecificPrefix ? "simdmm" : NULL;
    if (!text)
        LEAVE(Fail());
    int32_t need = (int32_t)strlen(text) + 1;
    if (size == 0)
        LEAVE(need);
    snprintf(value, (size_t)size, "%s", text);
    LEAVE(0);
}

EXPORT ViStatus FN(_SetAttributeViString)(ViSession vi, const char* ch, ViAttr attr, const char* value) {
    (void)vi;
    Enter(ch);
    if (attr != 5)
        LEAVE(Fail());
    snprintf(g_string, sizeof g_string, "%s", value);
    LEAVE(0);
}

EXPORT ViStatus FN(_ResetAttribute)(ViSession vi, const char* ch, ViAttr attr) {
    (void)vi;
    Enter(ch);
    if (attr != 1)
        LEAVE(Fail());
    g_int32 = 42;
    LEAVE(0);
}

EXPORT ViStatus FN(_GetSpecificDriverCHandle)(ViSession vi, ViSession* specific) {
    *specific = vi + 0x100;
    return 0;
}

#ifndef ZBSIM_IVI_ERROR_INFO
EXPORT ViStatus FN(_GetError)(ViSession vi, ViStatus* code, int32_t size, char* description) {
    (void)vi;
    pthread_mutex_lock(&g_lock);
    char text[64];
    snprintf(text, sizeof text, "Attribute not supported (%d)", (int)g_lastError);
    *code = g_lastError;
    if (g_hugeError) {
        if (size > 0) {
            memset(description, 'x', (size_t)size - 1);
            description[size - 1] = 0;
        }
        LEAVE(size == 0 ? 0x7FFFFFF0 : 0);
    }
    int32_t need = (int32_t)strlen(text) + 1;
    if (size > 0)
        snprintf(description, (size_t)size, "%s", text);
    LEAVE(size == 0 ? need : 0);
}
#else
EXPORT ViStatus FN(_GetErrorInfo)(ViSession vi, ViStatus* primary, ViStatus* secondary, char* elaboration) {
    (void)vi;
    *secondary = 7;
    (void)primary;
    strcpy(elaboration, "channel check");
    return 0;
}

EXPORT ViStatus FN(_error_message)(ViSession vi, ViStatus code, char* message) {
    (void)vi;
    snprintf(message, 256, "message of %d", (int)code);
    return 0;
}
#endif
