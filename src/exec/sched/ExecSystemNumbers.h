// Execution-system numbers: 0 the user-interface system, 1 to 25 the
// standard systems (class base + priority), and extra systems 0x1248xxxx
// whose low half is 26 to 153. Every table is indexed by the low half.
#pragma once

#include <cstdint>

inline constexpr int32_t kUISystem = 0;
inline constexpr int32_t kNumStandardSystems = 26;  // 0 to 25
inline constexpr int32_t kNumExtraSystems = 128;
inline constexpr int32_t kNumSystemSlots = kNumStandardSystems + kNumExtraSystems;
inline constexpr int32_t kExtraSystemTag = 0x1248;
inline constexpr int32_t kExtraSystemBase = kExtraSystemTag << 16;
// The class of extra systems and lent contexts.
inline constexpr int32_t kEntryPointClass = 128000;
// The class byte of a data space that runs where its caller runs.
inline constexpr uint8_t kSameAsCallerClass = 0xFF;
inline constexpr int32_t kStandardClass = 1;
inline constexpr int32_t kNumExecClasses = 6;
inline constexpr int32_t kNumExecPriorities = 5;
inline constexpr int32_t kSubroutinePriority = 5;
inline constexpr int32_t kNormalPriority = 1;

// The class bases: user interface, standard, instrument i/o, data
// acquisition, other 1, other 2.
inline constexpr int32_t gEClassBases[kNumExecClasses] = {0, 1, 6, 11, 16, 21};

// The whole high half is the tag: bit 31 set (a negative number) is no
// extra system.
constexpr bool IsExtraSystem(int32_t n) {
    return (static_cast<uint32_t>(n) >> 16) == kExtraSystemTag &&
           static_cast<uint32_t>((n & 0xFFFF) - kNumStandardSystems) <= kNumExtraSystems - 1;
}

constexpr bool ValidExecSystem(int32_t n) {
    return (n >= 0 && n < kNumStandardSystems) || IsExtraSystem(n);
}

constexpr int32_t SystemSlot(int32_t n) {
    return n & 0xFFFF;
}

// The largest class whose base is at most n (0 to 25).
constexpr int32_t ClassOfSystem(int32_t n) {
    int32_t c = 0;
    while (c + 1 < kNumExecClasses && gEClassBases[c + 1] <= n)
        ++c;
    return c;
}
