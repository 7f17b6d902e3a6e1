#include "xstuff/XTracer.h"

#include "editor/EngineStartup.h"
#include "manager/numeric/Geometry.h"
#include "manager/report/DebugStream.h"

static const char _rcsid_[] = "";

namespace xtracer {

namespace {

bool IsLevel(int32_t level) {
    return level >= 0 && level < kLevels;
}

}  // namespace

stream out(ExtNodeTraceLevel);

void stream::indent() {
    if (enabled())
        ++m_depth;
}

// A scope opened while disabled and closed while enabled would take the
// depth below 0.
void stream::unindent() {
    if (!enabled())
        return;
    if (m_depth == 0) {
        DebugStream("xstuff/xtracer", __LINE__, _rcsid_, kDWarn) << "xtracer depth kept at 0 on unindent";
        return;
    }
    --m_depth;
}

void stream::tab(int32_t) {
    ++m_tabs;
    if (m_sink)
        m_sink->append(static_cast<size_t>(m_depth), '\t');
}

int32_t stream::count(int32_t level) const {
    if (!IsLevel(level))
        return 0;
    int32_t const run = m_runLevel ? m_runLevel() : -1;
    return m_counts[static_cast<size_t>(level)] + (run == level ? 1 : 0);
}

void stream::write(std::string const& text) {
    if (!enabled())
        return;
    if (m_lineStart) {
        tab(0);
        m_lineStart = false;
    }
    if (m_sink)
        m_sink->append(text);
}

void stream::end_line() {
    if (!enabled())
        return;
    if (m_sink)
        m_sink->push_back('\n');
    m_lineStart = true;
}

void stream::add(int32_t level, int32_t delta) {
    if (IsLevel(level))
        m_counts[static_cast<size_t>(level)] += delta;
}

stream& operator<<(stream& s, char const* text) {
    s.write(text ? text : "");
    return s;
}

stream& operator<<(stream& s, std::string const& text) {
    s.write(text);
    return s;
}

stream& operator<<(stream& s, int16_t value) {
    s.write(std::to_string(value));
    return s;
}

stream& operator<<(stream& s, endl) {
    s.end_line();
    return s;
}

stream& operator<<(stream& s, Rect const& r) {
    return s << "{ " << r.top << ", " << r.left << ", " << r.bottom << ", " << r.right << " }";
}

}  // namespace xtracer

void XTracerTab() {
    xtracer::out.tab(1);
}
