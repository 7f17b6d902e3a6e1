/*
 * One static handler records for all instances: a plain function pointer carries no object, so it
 * finds the innermost recorder through s_current. Each recorder keeps the handler and the recorder
 * it displaced and puts both back, so recorders must be destroyed in the reverse order of their
 * creation. The mutex guards the report list, and queries return copies or counts, so later
 * reports cannot change a result already handed out.
 */
#include "support/CapturedReports.h"

#include <algorithm>
#include <atomic>

namespace {

std::atomic<CapturedReports*> s_current{nullptr};

}  // namespace

CapturedReports::CapturedReports() : m_previous(GetDebugStreamHandler()), m_outer(s_current.load()) {
    // Set before the handler is installed, so that the first report already finds its recorder.
    s_current.store(this);
    SetDebugStreamHandler(&CapturedReports::Handler);
}

CapturedReports::~CapturedReports() {
    SetDebugStreamHandler(m_previous);
    s_current.store(m_outer);
}

void CapturedReports::Handler(char const* file, int line, char const* tag, _DebugOutputLevel level,
                              char const* text) {
    CapturedReports* self = s_current.load();
    if (!self)
        return;
    // Null strings are recorded as empty, because std::string cannot be built from a null pointer.
    CapturedReport r{file ? file : "", line, tag ? tag : "", level, text ? text : ""};
    std::lock_guard<std::mutex> lock(self->m_mutex);
    self->m_reports.push_back(std::move(r));
}

std::vector<CapturedReport> CapturedReports::all() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_reports;
}

std::size_t CapturedReports::count() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_reports.size();
}

std::size_t CapturedReports::count(_DebugOutputLevel level) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<std::size_t>(std::count_if(m_reports.begin(), m_reports.end(),
                                                  [level](CapturedReport const& r) { return r.level == level; }));
}

bool CapturedReports::contains(std::string const& text) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return std::any_of(m_reports.begin(), m_reports.end(),
                       [&text](CapturedReport const& r) { return r.text.find(text) != std::string::npos; });
}

CapturedReport CapturedReports::last() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_reports.empty() ? CapturedReport{} : m_reports.back();
}

void CapturedReports::clear() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_reports.clear();
}
