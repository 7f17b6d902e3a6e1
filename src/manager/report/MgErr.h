// Error codes returned by the engine's operations.
#pragma once

#include <cstdint>

typedef int32_t MgErr;

enum {
    mgNoErr = 0,          // success
    noErr = mgNoErr,      // the same, short form
    mgArgErr = 1,         // bad argument
    mFullErr = 2,         // memory full
    mZoneErr = 3,         // not a valid handle or pointer of the memory zone
    fnfErr = 7,           // file not found
    bogusError = 42,      // generic failure: no type descriptor, text that cannot be parsed
    cancelErr = 43,       // cancelled by the user: the answer of every prompt and dialog here
    mgNotSupported = 53,  // operation not supported on this platform
    ncInProgress = 55,    // operation goes on in the background; its completion follows
    ncTimeOutErr = 56,    // time-out
    mCorruptErr = 74      // heap corrupt
};
