// Entries of the error log about what a VI misses: its subVIs and other
// link targets (1004) and the libraries of its external functions (1078,
// or -2223 for the tag library "qltagzb").
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"

class LinkIdentity;
class VirtualInstrument;

inline constexpr int32_t kRTMissingItemCode = 1004;
inline constexpr int32_t kRTMissingLibraryCode = 1078;
inline constexpr int32_t kRTMissingTagLibraryCode = -2223;
inline constexpr int32_t kRTReportDependenciesToken = 243;

// The code of a missing library by its file name (a Pascal string): -2223
// when the name without its last extension is "qltagzb" in any case.
int32_t RTMissingLibraryCode(unsigned char const* fileName);

// Logs each unresolved reference of the VI and of its data space with that
// identity; 0.
MgErr ReportMissingDependencies(LinkIdentity const& id, int32_t word);
// For a downloaded VI; nothing without one.
void ReportVIMissingDependencies(VirtualInstrument* vi);

// With the Boolean of token 243 on: what the top-level VIs of the running
// application's archive miss, reported while the archive lists them first.
// 0, 2 when the listing cannot be made, or its error.
MgErr ReportStartupMissingDependencies();

// The engine's start-up: the download's reports of what a VI misses, and
// those of the application's top-level VIs once they are opened.
void InstallDependencyReportServices();
