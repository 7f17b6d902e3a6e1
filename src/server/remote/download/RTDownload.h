// Download of VIs (kOpDownLoad) and libraries (kOpDownLoadZBLib): the tail
// becomes a VI loaded from an in-memory resource file, or a library loaded
// from its image, placed under the download folder and bound to the host's
// channel. Both answer 1 (go on reading) once the acknowledgement is
// posted, 0 when the context or protocol is gone. User-interface thread.
#pragma once

#include <cstdint>

#include "manager/memory/MemoryManager.h"
#include "manager/report/HookCensus.h"
#include "manager/report/MgErr.h"

class DataSpace;
class RTEmbConnection;
class VirtualInstrument;

// The load flags of a downloaded VI: the load's resource file kept.
inline constexpr int32_t kDownloadLoadFlags = 0x2010000;
// The answers of a download.
inline constexpr MgErr kDownloadFailedErr = 1011;
inline constexpr MgErr kDownloadBadVIErr = 1003;
inline constexpr MgErr kDownloadOtherSignatureErr = 1051;
inline constexpr MgErr kDownloadNoSignalErr = 1004;

// Set while a download places and loads a VI, so that the libraries it
// needs may be fetched from the host.
extern int32_t gSafeToFetchDLLs;

// The services of later parts that a download calls.
struct RTDownloadHooks {
    // The panel data block into the data space (direct set); its error.
    HookSlot<MgErr (*)(DataSpace* ds, uint8_t const* data, int32_t size)> unpackPanelData{
        "RTDownloadHooks.unpackPanelData"};
    // Tells the host what the loaded VI misses.
    HookSlot<void (*)(VirtualInstrument* vi)> reportVIMissingDependencies{
        "RTDownloadHooks.reportVIMissingDependencies"};
    // Attaches the probe VI to the node of the signal's data space with the
    // number; makeProbeVI also makes it a probe VI with the flags added.
    HookSlot<MgErr (*)(VirtualInstrument* probe, DataSpace* signal, int32_t node, int32_t number, bool makeProbeVI,
                       uint32_t flags)>
        attachProbe{"RTDownloadHooks.attachProbe"};
    // Gives the front-panel protocol's VI image list a copy of the image.
    HookSlot<void (*)(VirtualInstrument* vi, uint8_t const* image, int32_t size)> keepVIImage{
        "RTDownloadHooks.keepVIImage"};
    // Records the error in the host's error log.
    HookSlot<void (*)(VirtualInstrument* vi, MgErr err)> logDownloadError{"RTDownloadHooks.logDownloadError"};
};

extern RTDownloadHooks gRTDownloadHooks;

// kOpDownLoad (9): the header is the connection's received one.
int32_t FinishDownLoad(RTEmbConnection* conn, uint8_t const* tail, int32_t tailSz);
// kOpDownLoadZBLib (10).
int32_t FinishDownLoadZBLib(RTEmbConnection* conn, uint8_t const* tail, int32_t tailSz);
