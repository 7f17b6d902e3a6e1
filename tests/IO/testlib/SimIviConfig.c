/* The IVI configuration library of the instrument tests: one file handle,
   two logical names, each with its VI, driver, class and prefix, and two
   VISA names; built also without the optional functions
   (ZBSIM_IVICONFIG_REQUIRED_ONLY) and without the required
   "IviIni_GetDriverPrefix" (ZBSIM_IVICONFIG_NO_PREFIX). */
#include <stdint.h>
#include <stdio.h>
#include <string.h>

/* Answers lookups from fixed values, so a result depends on the arguments and, for the VISA names,
   on one cursor. A caller opens a non-empty file name to get the handle kFile, asks for the
   logical names by index and follows a name through its VI, driver, class and prefix. The text
   functions hand their result to Copy, which cuts it to the caller's size. The VISA names are a
   separate walk: the count call gives out the list and rewinds g_nextVisa, and the next call moves
   it on. */
#define EXPORT __attribute__((visibility("default")))

/* The two handles differ, so a file handle passed as a VISA list is refused. kBadHandle also
   answers a bad index and a finished list. */
enum { kFile = 7, kVisaList = 9, kBadHandle = -10 };

static const char* const kLogical[] = {"DMM1", "DMM2"};

/* A size of 0 or a null out writes nothing and still answers 0. A short buffer gets a cut,
   terminated text: size 4 turns "IviDmm" into "Ivi". */
static int32_t Copy(const char* text, int32_t size, char* out) {
    if (size > 0 && out)
        snprintf(out, (size_t)size, "%s", text);
    return 0;
}

/* The file itself is not opened: a null or empty name gives handle 0 and kBadHandle, and other
   text gives kFile. */
EXPORT int32_t IviIni_OpenIniFile(const char* file, uint32_t* handle) {
    *handle = file && *file ? kFile : 0;
    return *handle ? 0 : kBadHandle;
}
EXPORT int32_t IviIni_CloseIniFile(uint32_t handle) { return handle == kFile ? 0 : kBadHandle; }
EXPORT int32_t IviIni_ConfigurationChanged(uint32_t handle, int32_t* changed) {
    *changed = 1;
    return handle == kFile ? 0 : kBadHandle;
}
EXPORT int32_t IviIni_ReloadConfiguration(uint32_t handle) { return handle == kFile ? 0 : kBadHandle; }
/* The index counts from 1: 1 gives "DMM1" and 2 gives "DMM2", while 0 and 3 answer kBadHandle. */
EXPORT int32_t IviIni_GetNthLogicalName(uint32_t handle, int32_t index, int32_t size, char* name) {
    if (handle != kFile || index < 1 || index > 2)
        return kBadHandle;
    return Copy(kLogical[index - 1], size, name);
}
EXPORT int32_t IviIni_GetNumberOfLogicalNames(uint32_t handle, int32_t* count) {
    if (handle != kFile)
        return kBadHandle;
    *count = 2;
    return 0;
}
EXPORT int32_t IviIni_GetLogicalNameVI(uint32_t handle, const char* name, int32_t size, char* vi) {
    (void)handle;
    /* Holds 63 characters and the zero; "DMM1" becomes "DMM1 session", and a longer result is cut
       here before Copy cuts it to size. */
    char text[64];
    snprintf(text, sizeof text, "%s session", name);
    return Copy(text, size, vi);
}
EXPORT int32_t IviIni_GetVIDriver(uint32_t handle, const char* vi, int32_t size, char* driver) {
    (void)handle;
    (void)vi;
    return Copy("simdmm driver", size, driver);
}
EXPORT int32_t IviIni_GetDriverClass(uint32_t handle, const char* driver, int32_t size, char* cls) {
    (void)handle;
    (void)driver;
    return Copy("IviDmm", size, cls);
}
#ifndef ZBSIM_IVICONFIG_NO_PREFIX
EXPORT int32_t IviIni_GetDriverPrefix(uint32_t handle, const char* driver, int32_t size, char* prefix) {
    (void)handle;
    (void)driver;
    return Copy("SIMDMM", size, prefix);
}
#endif

#ifndef ZBSIM_IVICONFIG_REQUIRED_ONLY
static int g_nextVisa;

EXPORT int32_t IviIni_GetNumberOfVisaNames(uint32_t handle, uint32_t* list, int32_t* count) {
    (void)handle;
    *list = kVisaList;
    *count = 2;
    /* Rewinds the one cursor shared by all walks, so a second count call restarts a walk under
       way. */
    g_nextVisa = 0;
    return 0;
}
EXPORT int32_t IviIni_GetNextVisaName(uint32_t list, int32_t size, char* name) {
    static const char* const names[] = {"GPIB0::5::INSTR", "ASRL1::INSTR"};
    if (list != kVisaList || g_nextVisa >= 2)
        return kBadHandle;
    /* The cursor moves on even when size is 0 and nothing is copied; the third call after a rewind
       answers kBadHandle. */
    return Copy(names[g_nextVisa++], size, name);
}
EXPORT int32_t IviIni_CloseVisaNameList(uint32_t list) { return list == kVisaList ? 0 : kBadHandle; }
EXPORT int32_t IviIni_GetNumberOfModularInstruments(uint32_t handle, const char* driver, int32_t* count) {
    (void)handle;
    (void)driver;
    *count = 1;
    return 0;
}
/* The modular instrument's texts, alike for every driver and index. */
#define MODULAR_TEXT(What, text)                                                                           \
    EXPORT int32_t IviIni_GetModularInstrument##What(uint32_t handle, const char* driver, int32_t index, \
                                                     int32_t size, char* name) {                         \
        (void)handle;                                                                                    \
        (void)driver;                                                                                    \
        (void)index;                                                                                     \
        return Copy(text, size, name);                                                                   \
    }
MODULAR_TEXT(Name, "PXI1Slot2")
MODULAR_TEXT(Class, "IviDmm")
MODULAR_TEXT(Prefix, "SIMDMM")
#endif
