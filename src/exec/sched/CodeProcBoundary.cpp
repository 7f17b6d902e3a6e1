/*
 * Writes the report line for an exception that one of the header's boundary templates caught.
 */
#include "exec/sched/CodeProcBoundary.h"

static const char _rcsid_[] = "";

namespace codeproc_detail {

void ReportCaughtException(char const* routine, char const* what, _DebugOutputLevel level) {
    DebugStream s("exec/CodeProcBoundary", __LINE__, _rcsid_, level);
    s << "exception caught in " << routine;
    // Null when the exception did not derive from std::exception.
    if (what)
        s << ": " << what;
}

}  // namespace codeproc_detail
