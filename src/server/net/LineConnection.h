// A TCP connection for the line protocols of the service locator and the
// network-interface service: connecting, writing whole texts and reading CR
// LF lines, every step with what is left of one deadline.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "manager/report/MgErr.h"
#include "manager/threads/CookieJar.h"

class LineConnection {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr int32_t kLineMax = 1023;

    // timeoutMs from start; -1: none.
    explicit LineConnection(int32_t timeoutMs, Clock::time_point start = Clock::now())
        : m_timeout(timeoutMs), m_start(start) {}
    ~LineConnection() { Close(); }
    LineConnection(LineConnection const&) = delete;
    LineConnection& operator=(LineConnection const&) = delete;

    // Who reports a refused connection: the socket layer, or the caller of a
    // service that may be absent.
    enum class Refusal { kReported, kCallers };
    MgErr Connect(uint32_t host, uint16_t port, Refusal refusal = Refusal::kReported);
    // Repeats partial writes; 1 for a missing text.
    MgErr WriteAll(char const* text, std::size_t size);
    MgErr WriteAll(std::string const& text) { return WriteAll(text.data(), text.size()); }
    // One line cut to at most max bytes (the rest of a longer one is read
    // and dropped, so it cannot pass for a line of its own), without up to
    // two trailing CR or LF.
    MgErr ReadLine(std::string* line, int32_t max = kLineMax);
    void Close();
    bool IsOpen() const { return m_conn != 0; }
    // False once the deadline has passed; left is -1 without one.
    bool TimeLeft(int32_t* left) const;

private:
    // Reads the rest of a line whose first max bytes were taken.
    MgErr SkipRestOfLine();

    int32_t m_timeout;
    Clock::time_point m_start;
    MagicCookie_t m_conn = 0;
};

// Removes a last CR or LF, then once more.
void StripLineEnd(std::string* line);
