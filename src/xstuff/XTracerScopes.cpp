#include "manager/diag/ReportHandler.h"
#include "xstuff/XTracer.h"

namespace xtracer {

scope::scope(std::string const& name, stream& s, int32_t level)
    : m_name(name), m_stream(&s), m_count(new int32_t(1)), m_level(level), m_savedLevel(s.level()) {
    s.set_level(level);
    s.newline();
    s << m_name << " {" << endl{};
    s.indent();
}

scope::scope(scope const& other) {
    Take(other);
}

scope& scope::operator=(scope const& other) {
    if (m_count != other.m_count) {
        Release();
        Take(other);
    }
    return *this;
}

scope::~scope() {
    Release();
}

void scope::Take(scope const& other) {
    m_name = other.m_name;
    m_stream = other.m_stream;
    m_count = other.m_count;
    m_level = other.m_level;
    m_savedLevel = other.m_savedLevel;
    if (m_count)
        ++*m_count;
}

void scope::Release() {
    if (!m_count)
        return;
    if (--*m_count == 0) {
        stream& s = *m_stream;
        s.set_level(m_level);
        s.unindent();
        s.newline();
        s << "} // " << m_name << endl{};
        s.set_level(m_savedLevel);
        delete m_count;
    }
    m_count = nullptr;
    m_stream = nullptr;
    m_level = kNoLevel;
}

enabler::enabler(stream& s, int32_t level) : m_stream(&s), m_level(level) {
    s.add(level, 1);
}

enabler& enabler::operator=(enabler const& other) {
    if (m_stream)
        m_stream->add(m_level, -1);
    m_stream = other.m_stream;
    m_level = other.m_level;
    if (m_stream)
        m_stream->add(m_level, 1);
    return *this;
}

enabler::~enabler() {
    if (m_stream)
        m_stream->add(m_level, -1);
}

debugging::debugging(bool on, int32_t level) {
    if (out.enabled(level))
        Engage(on);
}

debugging::debugging(debugging const& other) : m_count(other.m_count), m_saved(other.m_saved) {
    if (m_count)
        ++*m_count;
}

debugging& debugging::operator=(debugging const& other) {
    if (m_count == other.m_count)
        return *this;
    Release();
    m_count = other.m_count;
    m_saved = other.m_saved;
    if (m_count)
        ++*m_count;
    return *this;
}

void debugging::Engage(bool on) {
    m_count = new int32_t(1);
    m_saved = gDebugging.load();
    gDebugging.store(on ? 1 : 0);
}

void debugging::Release() {
    if (m_count && --*m_count == 0) {
        gDebugging.store(m_saved);
        delete m_count;
    }
    m_count = nullptr;
}

}  // namespace xtracer
