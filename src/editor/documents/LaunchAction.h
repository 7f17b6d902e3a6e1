// The launch action (what -2): once per process, after start-up, the
// start-up VIs or the top-level VIs of a built application are opened and
// the banner is written.
#pragma once

#include <cstdint>

// Flags the launch opens with.
enum : int32_t {
    kLaunchPurgeWhenDone = 0x11,
    kLaunchDefault = 0x201,
    kLaunchDebugWait = 0x20,
    kLaunchBuiltApp = 0x100,
    kLaunchStartupVIs = 0x8
};

// Only the first call acts.
void RunLaunchActionOnce();

// The banner: entry 1 of string list 7001 of the application resource file
// formatted with the version text, else the text without a resource file;
// at most 256 characters and a NUL.
void LaunchBanner(char (&banner)[257]);
