// The call tracer of extension nodes: a brace-structured trace of calls,
// switched on per level by enablers. Levels: 0 extension-node calls, 1 a
// further level, 2 everything (its enabler enables every level), 3 none.
// The stream keeps its state (line start, depth, counters, current level)
// whether or not it has a text sink; by default it has none and writes
// nothing. Used from one thread at a time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Rect;

namespace xtracer {

inline constexpr int32_t kLevels = 3;
inline constexpr int32_t kNoLevel = 3;

// Written to a stream, ends the line.
struct endl {};

class stream {
public:
    // At line start, depth 0, no enabler, current level 2.
    stream() = default;
    // The same, with the level of the run's own enabler read from runLevel
    // (-1: none) at every test.
    explicit stream(int32_t (*runLevel)()) : m_runLevel(runLevel) {}
    stream(stream const&) = delete;
    stream& operator=(stream const&) = delete;

    void set_level(int32_t level) { m_level = level; }
    int32_t level() const { return m_level; }
    void newline() { m_lineStart = true; }
    // By one while enabled; the depth never goes below 0.
    void indent();
    void unindent();
    // Begins a line: the depth's indentation into the sink, if any.
    void tab(int32_t n);

    // The live enablers of a level (0 outside 0 to 2).
    int32_t count(int32_t level) const;
    // Enabled at a level: its count or that of level 2 is not 0.
    bool enabled(int32_t level) const { return count(level) != 0 || count(2) != 0; }
    bool enabled() const { return enabled(m_level); }
    bool at_line_start() const { return m_lineStart; }
    int32_t depth() const { return m_depth; }
    // How often tab was called.
    int32_t tabs() const { return m_tabs; }

    // Where the text goes; none (null) by default.
    void set_sink(std::string* sink) { m_sink = sink; }
    // One write: while enabled, begins the line when at its start, then
    // hands the text to the sink.
    void write(std::string const& text);
    // Ends the line while enabled.
    void end_line();

    // For the enablers: adds delta to the count of a level of 0 to 2.
    void add(int32_t level, int32_t delta);

private:
    bool m_lineStart = true;
    int32_t m_depth = 0;
    std::vector<int32_t> m_counts = std::vector<int32_t>(kLevels, 0);
    int32_t m_level = 2;
    int32_t (*m_runLevel)() = nullptr;
    int32_t m_tabs = 0;
    std::string* m_sink = nullptr;
};

// The tracer's stream; the run's enabler is the start-up's trace level.
extern stream out;

stream& operator<<(stream& s, char const* text);
stream& operator<<(stream& s, std::string const& text);
stream& operator<<(stream& s, int16_t value);
stream& operator<<(stream& s, endl);
// "{ ", top, ", ", left, ", ", bottom, ", ", right, " }".
stream& operator<<(stream& s, Rect const& r);

// A traced call: opening writes the name and " {" and indents; the last copy
// to go unindents and writes "} // " and the name.
class scope {
public:
    scope() = default;
    scope(std::string const& name, stream& s, int32_t level);
    scope(std::string const& name, int32_t level) : scope(name, out, level) {}
    scope(scope const& other);
    scope& operator=(scope const& other);
    ~scope();

private:
    void Take(scope const& other);
    void Release();

    std::string m_name;
    stream* m_stream = nullptr;
    int32_t* m_count = nullptr;
    int32_t m_level = kNoLevel;
    int32_t m_savedLevel = 0;
};

// Enables a level of a stream while it lives; level 3 (or any other outside
// 0 to 2) changes no count.
class enabler {
public:
    enabler() = default;
    enabler(stream& s, int32_t level);
    explicit enabler(int32_t level) : enabler(out, level) {}
    enabler(enabler const& other) { *this = other; }
    enabler& operator=(enabler const& other);
    ~enabler();

private:
    stream* m_stream = nullptr;
    int32_t m_level = kNoLevel;
};

// Sets gDebugging to 1 or 0 while it lives (its last copy), then restores
// the value it found.
class debugging {
public:
    debugging() = default;
    explicit debugging(bool on) { Engage(on); }
    // Engages only when the tracer's stream is enabled at the level.
    debugging(bool on, int32_t level);
    debugging(debugging const& other);
    debugging& operator=(debugging const& other);
    ~debugging() { Release(); }

private:
    void Engage(bool on);
    void Release();

    int32_t* m_count = nullptr;
    int32_t m_saved = 0;
};

}  // namespace xtracer

// The tab hook of the debug reports: out.tab(1).
void XTracerTab();
