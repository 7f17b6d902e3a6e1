// The trace-log parser over arbitrary bytes: every entry of the trace is
// read, and the parse must end without reading outside the buffer. The
// interrupt routines the seeds name are registered first, so that headers
// can name routines the system knows.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzSupport.h"
#include "manager/diag/TraceLogParser.h"
#include "manager/report/DebugStream.h"

namespace {

void Quiet(char const*, int, char const*, _DebugOutputLevel, char const*) {}

}  // namespace

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, std::size_t size) {
    static bool const s_routines = RegisterTraceInterruptRoutines();
    (void)s_routines;
    SetDebugStreamHandler(Quiet);
    // A copy of exactly the input's size, so that any overrun is caught.
    std::vector<uint8_t> log(data, data + size);
    TraceLogParser parser;
    parser.SetStartHighWord(1);
    parser.Restart();
    std::size_t offset = 0;
    TraceEntry entry;
    for (std::size_t n = 0; parser.Next(log.data(), log.size(), offset, entry); ++n) {
        if (n > size + 4)
            __builtin_trap();  // every entry but the last two consumes bytes
    }
    parser.FillThreadInfo();
    return 0;
}
