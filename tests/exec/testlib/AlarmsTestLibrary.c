/* A stand-in for the alarms library of timed loops: its entry points log
 * each call, so that a test sees which were made and with what. Built with
 * ZB_ALARMS_WITHOUT_DELETE it lacks the alarm-deleting entry. */
#include <stdio.h>
#include <string.h>

#include "manager/app/ZBCodeABI.h"

/* The count gives the length of the text and str is only its first byte. The text is printed by
   count, without relying on a terminator. */
struct LStr {
    int32_t cnt;
    unsigned char str[1];
};

/* Belongs to the loaded library and gathers calls until ZbAlarmsTestReset empties it. */
static char gLog[4096];

static void Log(const char* text) {
    size_t const used = strlen(gLog);
    /* The 2 covers the semicolon and the terminator. With 4090 characters used, a text of 3 still
       fits (4095) and one of 4 does not (4096); it is left out whole, not cut. */
    if (used + strlen(text) + 2 < sizeof gLog) {
        strcat(gLog, text);
        strcat(gLog, ";");
    }
}

/* A timing-source argument of -1 makes the source fail. */
static void NewSource(const char* what, void* source, ZBErrorCluster* error) {
    /* Logged before the failure is decided, so a source that fails still shows in the log. A null
       source counts as success. */
    Log(what);
    if (source && *(const int32_t*)source == -1) {
        error->status = 1;
        error->code = 5000;
    }
}

const char* ZbAlarmsTestLog(void) {
    return gLog;
}

void ZbAlarmsTestReset(void) {
    gLog[0] = '\0';
}

int32_t Wait80__QUARNELL_zbalarms(uintptr_t a, uintptr_t c) {
    char text[64];
    snprintf(text, sizeof text, "Wait80(%lu,%lu)", (unsigned long)a, (unsigned long)c);
    Log(text);
    /* A fixed answer by which a test can tell that the result came from here. */
    return 77;
}

void TSrcNewTSC__QUARNELL_zbalarms(void* source, void* scratch, ZBErrorCluster* error) {
    (void)scratch;
    NewSource("TSrcNewTSC", source, error);
}

void TSrcNewTickTimer__QUARNELL_zbalarms(void* source, void* scratch, ZBErrorCluster* error) {
    (void)scratch;
    NewSource("TSrcNewTickTimer", source, error);
}

/* An alarm parameter of -1 makes the alarm fail; otherwise its reference is 5. */
void AlarmNew__QUARNELL_zbalarms(const char* name, void* param, int32_t* alarm, ZBErrorCluster* error) {
    char text[300];
    snprintf(text, sizeof text, "AlarmNew(%s)", name);
    /* As with the sources, the call is logged even when the alarm then fails. */
    Log(text);
    if (param && *(const int32_t*)param == -1) {
        error->status = 1;
        error->code = 5001;
        return;
    }
    /* Only the third word is written, and only on success; a failure leaves the caller's reference
       as it was. */
    alarm[2] = 5;
}

void TSrcDeleteName__QUARNELL_zbalarms(void* source, void* scratch, ZBErrorCluster* error) {
    (void)source;
    (void)scratch;
    (void)error;
    Log("TSrcDeleteName");
}

#ifndef ZB_ALARMS_WITHOUT_DELETE
void AlarmDeleteRef__QUARNELL_zbalarms(int32_t* alarm, ZBErrorCluster* error) {
    (void)error;
    char text[64];
    snprintf(text, sizeof text, "AlarmDeleteRef(%d)", (int)alarm[2]);
    Log(text);
}
#endif

void AlarmActivate80__QUARNELL_zbalarms(int32_t* alarm, ZBTimedLoopParams* params, int32_t primary,
                                        int32_t secondary, int32_t mode, int32_t nameExtended) {
    char text[400];
    /* Both the handle and the pointer in it may be null; the name is then printed as empty. */
    struct LStr* name = params->alarmName ? *params->alarmName : NULL;
    (void)alarm;
    snprintf(text, sizeof text, "AlarmActivate80(%.*s,%d,%d,%d,%d)", name ? (int)name->cnt : 0,
             name ? (const char*)name->str : "", (int)primary, (int)secondary, (int)mode, (int)nameExtended);
    Log(text);
}

void DeactivateAlarm__QUARNELL_zbalarms(uintptr_t a, uintptr_t b) {
    (void)a;
    (void)b;
    Log("DeactivateAlarm");
}

void AbortAlarm__QUARNELL_zbalarms(uintptr_t a, uintptr_t b) {
    (void)a;
    (void)b;
    Log("AbortAlarm");
}
