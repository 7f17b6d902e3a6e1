// The target's error log as the host fetches it: the engine's own entries
// in the real-time log and the tail of kOpGetEZBErrorsAck, which carries
// the entries written since the last fetch.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"

struct RTBuild;

// The source of the engine's entries in the real-time log.
inline constexpr int32_t kRTLogSource = 41;
// The most tail bytes one fetch carries; later entries wait for the next.
inline constexpr int32_t kRTErrorLogTailBudget = 1 << 20;

// The log position up to which entries went to the host.
extern uint32_t gLastErrorEnd;

// The number of entries the host has not fetched yet; 0 when the log cannot
// be copied.
uint32_t EZBHasLoggedErrors();

// The tail of kOpGetEZBErrorsAck: u32 N, then per entry the record words 5
// to 8, 3 and 4, and 2, the text and the context text as long strings. The
// header's tailSz counts 44 bytes and the texts per entry (8 more than
// written; the spare bytes are zero). gLastErrorEnd moves past the entries
// sent; those that do not fit the budget, or all of them when the packet
// cannot grow, stay for the next fetch.
MgErr CopyErrorLogToPacket(RTBuild& b);

// One entry of the engine: levels 0 to 2 are its severity, any other 3.
void RTLogEvent(int32_t level, int32_t code, char const* text);

// The entry of an unloaded library handle: code 3 at severity 2,
// "Unloading Handle=" and the handle in hexadecimal.
inline constexpr int32_t kRTUnloadingHandleCode = 3;
void LogUnloadingHandle(void const* handle);

// The entries of a failed open of the bound application, with the Boolean
// of token 243 on: error 1 logs 1079, error 101 logs 1080; other errors,
// or the switch off, log nothing.
inline constexpr int32_t kRTBoundAppUnreadableCode = 1079;
inline constexpr int32_t kRTBoundAppBadTrailerCode = 1080;
void ReportBoundAppOpenError(MgErr error);

// The engine's start-up: the packet builder's error log hooks, the
// download's error entries and those of the bound application's open.
void InstallErrorLogServices();
