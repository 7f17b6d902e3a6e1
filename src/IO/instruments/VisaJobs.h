// Engine-owned buffers of asynchronous transfers. The library reads into or
// writes from a job's own buffer, never a VI's string, so a VI may resize or
// free its string while the job runs. A buffer is freed only once the job's
// completion event has been taken, the library confirmed the job stopped,
// or the library closed the session.
#pragma once

#include <cstdint>
#include <memory>

#include "IO/instruments/VisaTypes.h"

struct VisaJob {
    ViSession session = 0;
    ViJobId id = 0;
    uint32_t size = 0;
    std::unique_ptr<uint8_t[]> data;
};

// A buffer of size bytes for a transfer about to start on the session; null
// without memory.
std::unique_ptr<VisaJob> VMakeJob(ViSession session, uint32_t size);
// Keeps the job the library took under its id.
void VKeepJob(std::unique_ptr<VisaJob> job, ViJobId id);
// The kept job of the session with the id, no longer kept (null: none).
std::unique_ptr<VisaJob> VTakeJob(ViSession session, ViJobId id);
// Frees the jobs of a session the library has closed; 0: of every session.
void VDropJobs(ViSession session);
