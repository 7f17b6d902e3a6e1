#include "manager/diag/LoadTracer.h"

#include <cstdarg>
#include <new>

#include "manager/diag/FileLoc.h"
#include "manager/format/ZBExcept.h"
#include "manager/report/DebugStream.h"
#include "manager/time/TimeManager.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kSource[] = "manager/LoadTracer";

int32_t Stamp() {
    return static_cast<int32_t>(MilliSecs());
}

}  // namespace

constinit LoadTracer gLoadTracer;

void LoadTracer::Open(char const* fileName) {
    std::unique_ptr<FileLoc> location;
    std::unique_ptr<StringOutput> sink;
    try {
        location = FileLoc::Create(kFileLocLogFile, fileName, 0);
        sink = NewStringOutputFile(*location);
    } catch (ZBExcept const& e) {
        DebugStream(kSource, __LINE__, _rcsid_, kDWarn) << "Cannot open the File Load Timing Log: " << e.diag();
        return;
    } catch (std::bad_alloc const&) {
        DebugStream(kSource, __LINE__, _rcsid_, kDWarn) << "Cannot open the File Load Timing Log: out of memory";
        return;
    }
    DebugStream(kSource, __LINE__, _rcsid_, kDPrintf) << "Writing File Load Timing Log to "
                                                      << location->FullPathAsCStr();
    FileLocMakeLogFolder();
    m_sink = std::move(sink);
    m_sink->Open(StringOutput::kOpenNew);
    m_enabled = 1;
}

void LoadTracer::Close() {
    m_enabled = 0;
    m_sink.reset();
}

void LoadTracer::Log(char const* phase, char const* fileName) {
    if (m_enabled && m_sink)
        m_sink->PrintData(kNameLine, fileName, phase, Stamp());
}

void LoadTracer::Log(char const* phase, Path_t** path) {
    if (m_enabled && m_sink)
        m_sink->PrintData(kPathLine, path, phase, Stamp());
}

void LoadTracer::Printf(char const* format, ...) {
    if (!m_sink)
        return;
    va_list args;
    va_start(args, format);
    m_sink->PrintDataV(format, args);
    va_end(args);
}
