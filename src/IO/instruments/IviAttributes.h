// IVI attributes of compiled code: get, set and reset by data type through
// the session's bound driver (bound on first use from the driver
// information string), with the driver's error text appended to the VI's
// error cluster.
#pragma once

#include <cstddef>
#include <cstdint>

#include "IO/instruments/VisaTypes.h"
#include "manager/app/ZBCodeABI.h"
#include "manager/report/LStr.h"
#include "manager/text/ZbString.h"

// Data type codes of attribute values.
inline constexpr int32_t kIviTypeInt32 = 3;
inline constexpr int32_t kIviTypeInt64 = 4;
inline constexpr int32_t kIviTypeReal64 = 0x0A;
inline constexpr int32_t kIviTypeBoolean = 0x21;
inline constexpr int32_t kIviTypeString = 0x30;

inline constexpr int32_t kIviGet = 0;
inline constexpr int32_t kIviSet = 1;
inline constexpr int32_t kIviReset = 2;

inline constexpr ViStatus kIviChannelTooLong = ZB_VI_STATUS(0xBFFA0054u);
inline constexpr size_t kIviMaxChannel = 255;
// The engine's answer for a reset on a driver without "_ResetAttribute".
inline constexpr ViStatus kIviResetNotBound = 15;

extern "C" {

// operation 0 get, 1 set, any other reset. value points to the output of a
// get and the input of a set: int32, int64, double, a Boolean byte or a
// long-string handle. With noCluster set the cluster is never written.
ViStatus IVIAttribute(int32_t operation, uint32_t refnum, LStrHandle channel, char const* driverInfo, ViAttr attr,
                      void* value, int32_t typeCode, ErrorIOClust* error, ConstPStr source, int32_t argIndex,
                      int32_t noCluster);
}  // extern "C"

struct IviDriverFns;

// The two passes of a string attribute: the size with buffer size 0, then
// the text into the handle; a size of 0 or 1 or a failure leaves it null.
ViStatus IVIGetStringAttr(IviDriverFns const& f, ViSession session, char const* channel, ViAttr attr,
                          LStrHandle* out);
