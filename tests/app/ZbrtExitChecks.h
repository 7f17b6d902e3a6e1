// What every end-to-end run of zbrt must leave at its exit: no sanitizer
// report, and a memory zone that the owners of its handles emptied. The
// zone's report comes after the debug log is closed: a handle left is a
// warning on the console, quiet or not; with the trace on the console the
// report is its last line.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace zbrt_exit {

// The zone's report when no handle was left.
inline constexpr char kZoneEmptied[] = "Recovered 0 Handles for 0 bytes.";
// The zone's line for each handle left.
inline constexpr char kHandleLeft[] = " still allocated.";

// The ASAN_OPTIONS of a child: the caller's with the leak check on, last so
// that no earlier option turns it off. Made before the fork.
inline std::string ChildAsanOptions() {
    char const* const given = std::getenv("ASAN_OPTIONS");
    return std::string(given ? given : "") + ":detect_leaks=1";
}

// Checks what the child wrote on its console; traced: with the debug trace.
inline void ExpectCleanExit(std::string const& console, bool traced) {
    auto const holds = [&](char const* text) { return console.find(text) != std::string::npos; };
    for (char const* report : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer",
                               "Sanitizer has encountered a fatal error", "runtime error:"})
        EXPECT_FALSE(holds(report)) << report << ":\n" << console;
    EXPECT_FALSE(holds(kHandleLeft)) << "handles left at shutdown:\n" << console;
    if (traced) {
        EXPECT_TRUE(holds(kZoneEmptied)) << "no report of the memory zone's end:\n" << console;
    }
}

}  // namespace zbrt_exit
