#include "IO/instruments/GpibBus.h"

#include <cstring>

namespace {

constexpr int32_t kStatusBits = 16;
constexpr uint16_t kNoResult = 0xFFFF;

// The driver's answer in the status block; the byte count too for the
// calls that move bytes.
enum class Bytes { kNone, kCounted };

MgErr NoDriver(ZBGpibStatusBlock* status, Bytes bytes, UHandle* booleans) {
    if (status) {
        status->word[kZBGpibErrorWord] = kGpibNoDriverErr;
        status->word[kZBGpibCountWord] = 0;
        status->word[kZBGpibStatusWord] = kGpibNoDriverStatus;
        if (bytes == Bytes::kCounted)
            status->word[kZBGpibByteCountWord] = 0;
    }
    return booleans ? GPIBStatusToBooleans(kGpibNoDriverStatus, booleans) : mgNoErr;
}

void ClearReply(LStrHandle* reply) {
    if (reply)
        DSDisposeHandleAndNull(reinterpret_cast<UHandle*>(reply));
}

void ClearResult(uint16_t* result) {
    if (result)
        *result = kNoResult;
}

}  // namespace

extern "C" {

MgErr GPIBStatusToBooleans(uint16_t status, UHandle* booleans) {
    if (!booleans)
        return mgArgErr;
    int32_t const count = kStatusBits;
    if (MgErr const err = DSSetHandleSizeOrNewHandle(booleans, sizeof count + kStatusBits))
        return err;
    unsigned char* const bytes = reinterpret_cast<unsigned char*>(**booleans);
    std::memcpy(bytes, &count, sizeof count);
    for (int32_t bit = 0; bit < kStatusBits; ++bit)
        bytes[sizeof count + bit] = (status >> bit) & 1;
    return mgNoErr;
}

MgErr TradGPIBWrite(int32_t, uint16_t, LStrHandle, int32_t, UHandle* booleans, ZBGpibStatusBlock* status) {
    return NoDriver(status, Bytes::kCounted, booleans);
}

MgErr TradGPIBRead(int32_t, uint16_t, int32_t, int32_t, LStrHandle* data, UHandle* booleans,
                   ZBGpibStatusBlock* status) {
    ClearReply(data);
    return NoDriver(status, Bytes::kCounted, booleans);
}

MgErr TradGPIBClr(int32_t, uint16_t, UHandle* booleans, ZBGpibStatusBlock* status) {
    return NoDriver(status, Bytes::kNone, booleans);
}

MgErr TradGPIBTrg(int32_t, uint16_t, UHandle* booleans, ZBGpibStatusBlock* status) {
    return NoDriver(status, Bytes::kNone, booleans);
}

MgErr TradGPIBWait(int32_t, uint16_t, uint16_t, uint16_t* state, UHandle* booleans, ZBGpibStatusBlock* status) {
    ClearResult(state);
    return NoDriver(status, Bytes::kNone, booleans);
}

MgErr TradGPIBStatus(int32_t, uint16_t, UHandle* booleans, ZBGpibStatusBlock* status) {
    return NoDriver(status, Bytes::kNone, booleans);
}

MgErr TradGPIBSPoll(int32_t, uint16_t, uint16_t* pollByte, UHandle* booleans, ZBGpibStatusBlock* status) {
    ClearResult(pollByte);
    return NoDriver(status, Bytes::kNone, booleans);
}

MgErr TradGPIBMisc(int32_t, int32_t, uint16_t, int32_t, char const*, int32_t, LStrHandle* reply, UHandle* booleans,
                   ZBGpibStatusBlock* status) {
    ClearReply(reply);
    return NoDriver(status, Bytes::kCounted, booleans);
}

MgErr TradGPIBInit(int32_t, void const*, ZBGpibStatusBlock* status) {
    return NoDriver(status, Bytes::kCounted, nullptr);
}

MgErr GPIB4882(int32_t, int32_t, UHandle, int32_t, UHandle* booleans, ZBGpibStatusBlock* status) {
    return NoDriver(status, Bytes::kCounted, booleans);
}

MgErr GPIB4882WaitSRQ(int32_t, UHandle* booleans, ZBGpibStatusBlock* status) {
    return NoDriver(status, Bytes::kCounted, booleans);
}

}  // extern "C"
