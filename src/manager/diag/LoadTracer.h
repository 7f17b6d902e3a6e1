// The load tracer: a switchable log of the loader's phases, one line for each phase of each
// file with the millisecond tick, written to a file in the log folder while it is open.
#pragma once

#include <cstdint>
#include <memory>

#include "manager/diag/StringOutput.h"

struct Path_t;

class LoadTracer {
public:
    // The file the debug commands open the log on.
    static constexpr char kFileName[] = "LoadTrace.txt";
    // One line: the file, the phase and the tick in milliseconds.
    static constexpr char kNameLine[] = "File:\t%s\tPhase:\t%s\tTimestamp:\t%d\n";
    static constexpr char kPathLine[] = "File:\t%z\tPhase:\t%s\tTimestamp:\t%d\n";

    constexpr LoadTracer() = default;
    LoadTracer(LoadTracer const&) = delete;
    LoadTracer& operator=(LoadTracer const&) = delete;

    // Starts a new log on the named file in the log folder (emptied when it exists). A file that
    // cannot be opened leaves a log that drops its lines.
    void Open(char const* fileName);
    void Close();
    bool IsOpen() const { return m_enabled != 0; }

    void Log(char const* phase, char const* fileName);
    void Log(char const* phase, Path_t** path);
    // Straight to the log's file; nothing while it is closed.
    void Printf(char const* format, ...);

private:
    int32_t m_enabled = 0;
    std::unique_ptr<StringOutput> m_sink;
};

extern LoadTracer gLoadTracer;
