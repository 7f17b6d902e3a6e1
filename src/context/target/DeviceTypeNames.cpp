#include "context/target/DeviceTypeNames.h"

unsigned char const gDeviceTypeNames[kDeviceTypeCount][kDeviceTypeNameSize] = {
    "\x09" "LocalHost", "\x02" "RT", "\x04" "FPGA", "\x03" "PDA",
    "\x08" "Embedded",  "\x03" "DSP", "\x02" "XJ",  "\x06" "Custom",
};

unsigned char const* GetDeviceTypeName(DeviceClass kind) {
    const bool known = kind >= kDeviceLocalHost && kind < kDeviceCustom;
    return gDeviceTypeNames[known ? kind : kDeviceCustom];
}
