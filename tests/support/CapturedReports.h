// Records the debug-stream reports raised while an instance lives.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

#include "manager/report/DebugStream.h"

struct CapturedReport {
    std::string file;
    int line = 0;
    std::string tag;
    _DebugOutputLevel level = kDPrintf;
    std::string text;
};

// Installs a handler that records every report and returns to the caller,
// whatever the level; the previous handler comes back on destruction.
// Instances nest; only the innermost one records.
class CapturedReports {
public:
    CapturedReports();
    ~CapturedReports();
    CapturedReports(CapturedReports const&) = delete;
    CapturedReports& operator=(CapturedReports const&) = delete;

    std::vector<CapturedReport> all() const;
    std::size_t count() const;
    std::size_t count(_DebugOutputLevel level) const;
    // True when some report's text contains the given text.
    bool contains(std::string const& text) const;
    // The latest report; a default report when there is none.
    CapturedReport last() const;
    void clear();

private:
    static void Handler(char const* file, int line, char const* tag, _DebugOutputLevel level, char const* text);

    DebugStreamHandler m_previous;
    CapturedReports* m_outer;
    mutable std::mutex m_mutex;
    std::vector<CapturedReport> m_reports;
};
