/*
 * Reads one line from standard input while a scoped guard keeps the terminal's echo off and
 * restores the saved settings on every return path. When input is piped or redirected, the guard
 * does nothing.
 */
#include "platform/PlatformSecretInput.h"

#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>

namespace {

// The terminal's echo off for the life of the object.
class EchoOff {
public:
    EchoOff() {
        m_terminal = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &m_saved) == 0;
        if (!m_terminal)
            return;
        termios quiet = m_saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    ~EchoOff() {
        if (!m_terminal)
            return;
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &m_saved);
        // The user's Enter was not echoed either, so the cursor is moved on here, through stderr
        // to keep standard output free of it.
        std::fputc('\n', stderr);
    }
    EchoOff(EchoOff const&) = delete;
    EchoOff& operator=(EchoOff const&) = delete;

private:
    termios m_saved{};
    bool m_terminal = false;
};

}  // namespace

bool PlatformReadSecretLine(std::string* line) {
    EchoOff const quiet;
    if (!std::getline(std::cin, *line))
        return false;
    // Input with CRLF line ends leaves a carriage return: "abc\r" becomes "abc".
    if (!line->empty() && line->back() == '\r')
        line->pop_back();
    return true;
}
