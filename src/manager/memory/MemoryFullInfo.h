// The memory-full notification: the first failed allocation since the last
// alert is kept until the user-interface loop shows the alert.
#pragma once

#include <cstdint>

#include "manager/memory/MemoryManager.h"
#include "manager/report/MgErr.h"

// The alert that shows a Pascal-string text; flag 1 returns at once.
typedef int32_t (*MemFullAlertProc)(uChar const* text, int32_t flag);

extern "C" {

// The memory-full procedure: records `bytes` when no failure is pending.
void MMSetMemFullInfo(uint32_t bytes);
// 1 when a failure is pending, else 0; stores the pending byte count (0 when none).
int32_t MMGetMemFullInfo(uint32_t* pending);
void MMClearMemFullInfo(void);
// When a failure is pending: reports and alerts the index-th installed text
// (or the default one) and forgets the failure.
void MMShowMemFullAlert(int32_t index);
// Installs the alert texts, a handle of concatenated Pascal strings (int32 count,
// then the strings); the record owns it from then on.
void MMSetMemFullMessages(UHandle texts);
void MMDisposeMemFullMessages(void);

}  // extern "C"

// The record's lock, made and destroyed by the early base initialisation and teardown.
MgErr MMInitMemFullInfo();
void MMUninitMemFullInfo();

// The alert procedure; the default prints "Error Message =" and the text to the console.
void MMSetMemFullAlertProc(MemFullAlertProc proc);
