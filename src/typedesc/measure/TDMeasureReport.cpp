/*
 * Writes a fixed text to a debug stream opened with the caller's module, line and level.
 */
#include "typedesc/measure/TDMeasureReport.h"

#include "manager/report/DebugStream.h"

static const char _rcsid_[] = "";

void ReportTDMeasure(char const* module, char const* text, int line, int32_t level) {
    DebugStream(module, line, _rcsid_, static_cast<_DebugOutputLevel>(level)) << text;
}
