/* A script server for the tests. It logs every call it gets, reads an int32
 * from each input datum and the script datum, writes a configured int32 to
 * each output datum, and answers what the controls tell it. Built a second
 * time without the Ex data calls and zbsnBeginExecute. */
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "diagram/nodes/ScriptServerABI.h"

#define ZB_EXPORT __attribute__((visibility("default")))
#ifdef TEST_SCRIPT_PLAIN
#define ZB_EX_EXPORT static __attribute__((unused))
#else
#define ZB_EX_EXPORT ZB_EXPORT
#endif

enum { kLogSize = 2048 };

static char gLog[kLogSize];
static int32_t gSetData, gGetData, gSetScript, gExecute, gWord1, gWord2, gOutput;
/* Copied into the error text on a failure: 0 none, 1 the text, 2 the whole
 * buffer of 'E' without an end. */
static int32_t gTextMode;
static char gText[256];

static void Log(char const* format, long a, long b) {
    size_t const used = strlen(gLog);
    if (used + 1 < kLogSize)
        snprintf(gLog + used, kLogSize - used, format, a, b);
}

static void FillText(char* errorText) {
    if (gTextMode == 1)
        snprintf(errorText, ZB_SCRIPT_ERROR_TEXT_SIZE, "%s", gText);
    else if (gTextMode == 2)
        memset(errorText, 'E', ZB_SCRIPT_ERROR_TEXT_SIZE);
}

static int32_t Int32At(void const* p) {
    int32_t v;
    memcpy(&v, p, sizeof v);
    return v;
}

ZB_EXPORT void TestScriptReset(void) {
    gLog[0] = '\0';
    gSetData = gGetData = gSetScript = gExecute = ZB_SCRIPT_SUCCESS;
    gWord1 = gWord2 = 1;
    gOutput = 0;
    gTextMode = 0;
    gText[0] = '\0';
}

/* Answers of the data calls, zbsnSetScript and zbsnExecute, the result
 * words zbsnExecute leaves, and the value the outputs get. */
ZB_EXPORT void TestScriptAnswer(int32_t setData, int32_t getData, int32_t setScript, int32_t execute, int32_t word1,
                                int32_t word2, int32_t output) {
    gSetData = setData;
    gGetData = getData;
    gSetScript = setScript;
    gExecute = execute;
    gWord1 = word1;
    gWord2 = word2;
    gOutput = output;
}

ZB_EXPORT void TestScriptText(int32_t mode, char const* text) {
    gTextMode = mode;
    snprintf(gText, sizeof gText, "%s", text ? text : "");
}

ZB_EXPORT char const* TestScriptLog(void) {
    return gLog;
}

ZB_EXPORT uintptr_t zbsnInitNew(int32_t arg) {
    Log("init(%ld);", arg, 0);
    return 0x5C;
}

ZB_EXPORT void zbsnCleanup(uintptr_t instance) {
    Log("cleanup(%ld);", (long)instance, 0);
}

ZB_EXPORT void zbsnServerSupportTypes(int32_t* a, int32_t* b, int32_t* c) {
    *a = 11;
    *b = 22;
    *c = 33;
}

ZB_EXPORT int32_t zbsnSetScript(uintptr_t instance, void* script) {
    (void)instance;
    Log("script(%ld);", Int32At(script), 0);
    return gSetScript;
}

ZB_EXPORT int32_t zbsnExecute(uintptr_t instance, int32_t* word1, int32_t* word2, char* errorText) {
    (void)instance;
    Log("execute(%ld,%ld);", *word1, *word2);
    *word1 = gWord1;
    *word2 = gWord2;
    if (gExecute != ZB_SCRIPT_SUCCESS)
        FillText(errorText);
    return gExecute;
}

static int32_t SetData(char const* form, void* datum, int32_t id, uint8_t const* flatType, char* errorText) {
    Log(form, id, Int32At(datum));
    if (!flatType)
        return 0;
    if (gSetData != ZB_SCRIPT_SUCCESS && errorText)
        FillText(errorText);
    return gSetData;
}

static int32_t GetData(char const* form, void* datum, int32_t id, uint8_t const* flatType, char* errorText) {
    Log(form, id, 0);
    if (!flatType)
        return 0;
    if (gGetData != ZB_SCRIPT_SUCCESS) {
        if (errorText)
            FillText(errorText);
        return gGetData;
    }
    memcpy(datum, &gOutput, sizeof gOutput);
    return gGetData;
}

ZB_EXPORT int32_t zbsnSetZembrolData(uintptr_t instance, void* datum, int32_t id, uint8_t* flatType) {
    (void)instance;
    return SetData("set(%ld=%ld);", datum, id, flatType, NULL);
}

ZB_EXPORT int32_t zbsnGetZembrolData(uintptr_t instance, void* datum, int32_t id, uint8_t* flatType) {
    (void)instance;
    return GetData("get(%ld);", datum, id, flatType, NULL);
}

ZB_EX_EXPORT int32_t zbsnSetZembrolDataEx(uintptr_t instance, void* datum, int32_t id, uint8_t* flatType,
                                          char* errorText) {
    (void)instance;
    return SetData("setEx(%ld=%ld);", datum, id, flatType, errorText);
}

ZB_EX_EXPORT int32_t zbsnGetZembrolDataEx(uintptr_t instance, void* datum, int32_t id, uint8_t* flatType,
                                          char* errorText) {
    (void)instance;
    return GetData("getEx(%ld);", datum, id, flatType, errorText);
}

ZB_EX_EXPORT void zbsnBeginExecute(uintptr_t instance) {
    (void)instance;
    Log("begin;", 0, 0);
}

ZB_EXPORT void zbsnEndExecute(uintptr_t instance) {
    (void)instance;
    Log("end;", 0, 0);
}
