// The VI loader: one VI file, open as a resource file, becomes a VI in the
// identity's context with its data space, bound code and link objects, its
// subVIs loaded depth-first through its link references.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"

class LinkIdentity;
class LoadState;
class VirtualInstrument;
struct RsrcFile_t;

// Load-state flag bits the loader reads.
inline constexpr uint32_t kLoadAsType0 = 0x1000;
inline constexpr uint32_t kLoadWithoutCode = 0x2000;
inline constexpr uint32_t kLoadRemotePanelClient = 0x4000;
inline constexpr uint32_t kLoadRemoteExecuted = 0x40000;
inline constexpr uint32_t kLoadGivenLock = 0x10000000;
inline constexpr uint32_t kLoadLockValue = 0x20000000;
inline constexpr uint32_t kLoadSetFlag4Bit = 0x40000000;

// Loads the VI of the open file into the identity's context: the VI, or
// null with the error in *err (0 on success). *file becomes null when the
// loader closed it, which it does unless the load state keeps the file
// (kLoadKeepResFile).
VirtualInstrument* LoadInstrument(MgErr* err, LinkIdentity const& identity, RsrcFile_t** file, LoadState* ls);

// The subVIs of the VI through its link references (last to first, their
// errors ignored), the bad-reference flag and the recalculated error state.
MgErr LoadVIRefees(VirtualInstrument* vi, LoadState* ls);

// The status file's printf, for the "Loading: " lines. Until it is set: no
// status lines.
using LoadStatusPrintfFn = void (*)(char const* format, ...);
void SetLoadStatusPrintf(LoadStatusPrintfFn print);

// Installs LoadInstrument into the hook that finding VIs by path calls, and
// finding or loading by path into the hook that link references load
// their refees through.
void InstallVILoader();
