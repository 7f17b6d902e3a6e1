// A raw HTTP/1.0 client written from the protocol alone: sends the request
// bytes as given (optionally one byte at a time with a pause) and reads the
// reply until the server closes, within a deadline.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace wire {

struct HttpExchangeResult {
    bool connected = false;
    bool closedByPeer = false;  // the server closed (end of file or reset) before the deadline
    bool sendFailed = false;    // the server stopped taking the request
    std::string bytes;          // everything received
    int elapsedMs = 0;
};

// byteDelayMs > 0 sends one byte, then waits that long, and so on.
HttpExchangeResult HttpExchange(uint32_t ipv4, uint16_t port, std::string const& request, int timeoutMs,
                                int byteDelayMs = 0);

struct HttpReply {
    bool valid = false;  // a status line and a header ending in an empty line
    std::string statusLine;
    int status = 0;
    std::vector<std::pair<std::string, std::string>> headers;  // in order
    std::string body;
    std::optional<std::string> Header(std::string const& name) const;
    std::vector<std::string> HeaderNames() const;
};
HttpReply ParseHttpReply(std::string const& bytes);

}  // namespace wire
