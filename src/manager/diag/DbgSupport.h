// What the diagnostics take from the application and from services of the engine that are
// not part of it yet: the application's identity, the date texts, the operating system's
// name and version texts and the headless alert.
#pragma once

#include <cstdint>

// The application as its interface (GetMGApp) describes it; without one, the engine's own
// launcher "zbrt", version 8.2, a run-time system. Never null.
char const* DbgAppFileName();
char const* DbgAppVersionText();
char const* DbgAppModDateText();
bool DbgAppIsRunTime();

// The current local date and time, "03/07/09 02:05:09 PM", and the same with milliseconds,
// "03/07/09 02:05:09.123 PM"; cut to the buffer.
void DbgDateTimeText(char* buf, int32_t size);
void DbgTimeStampText(char* buf, int32_t size);

// The name and version of the operating system the engine is written against.
char const* DbgOSNameText();
char const* DbgOSVersionText();

// The headless alert: prints "Error Message =" and the text to standard output.
void DbgAlert(char const* text);
