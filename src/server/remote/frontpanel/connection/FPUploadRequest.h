// What the dispatch keeps of a client's VI upload until its posted load
// runs (FPVIUpload.h); the connection owns the parked ones.
#pragma once

#include <cstdint>
#include <vector>

struct FPUploadRequest {
    uint32_t viRef = 0;   // h0
    uint32_t word20 = 0;  // h20
    uint32_t word24 = 0;  // h24
    std::vector<uint8_t> image;
};
