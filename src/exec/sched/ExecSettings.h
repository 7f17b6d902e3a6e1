// The settings the execution system reads once at its initialisation, and
// the setting names it reads them under. The hard-wait pair is the
// occurrence manager's ("HardWaitVeryHigh", "HardWaitTimeCritical").
#pragma once

#include <atomic>
#include <cstdint>

struct ExecSettings {
    std::atomic<int32_t> resettingDlgDelay{1100};  // "resettingDlgDelay"
    std::atomic<int32_t> extFuncCatching{1};       // "extFuncCatching"
    std::atomic<bool> checkQElements{false};       // "checkQElements": queue elements are validated
    std::atomic<bool> useOldData{true};            // "useOldData"
    std::atomic<bool> useOldDataOnArrays{true};    // "useOldDataOnArrays"
    std::atomic<int32_t> fpUpdateRate{10};         // "FPUpdateRate"
    std::atomic<bool> filterExec{true};            // "FilterExec"
    // "resetWaitTimeoutMs": how long a waiting reset waits for the reset list
    // to empty before it names the VI in a report and gives up.
    std::atomic<int32_t> resetWaitTimeoutMs{10000};
};

ExecSettings& GetExecSettings();

// Steps 1 and 13 of the initialisation: each key read over the compiled
// default (a key that is not set keeps it).
void ReadExecStartSettings();
void ReadExecLateSettings();

// Reads a long or a Boolean key given as a C string; the value keeps its
// contents when the key is not set.
void ReadExecLong(char const* key, int32_t* value);
void ReadExecBoolean(char const* key, bool* value);

// "checkQElements".
inline bool CheckQElements() {
    return GetExecSettings().checkQElements.load(std::memory_order_relaxed);
}
