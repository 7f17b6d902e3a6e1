// Seeds of the web server's request reader: plain, HTTP/0.9, POST with and
// without a body length, panel snapshots and monitors with browser headers,
// and the limits; panel VIs admitted and found, or admitted only.
#include <cstdint>
#include <string>

#include "SeedCorpus.h"

namespace {

// Puts the mode byte first and the request text after it unchanged, so a target must take the mode
// off before it reads the request. Mode 1 with "POST /cgi" starts 01 50 4F 53 54.
Bytes Request(uint8_t mode, std::string const& text) {
    Bytes out;
    out.reserve(text.size() + 1);
    out.push_back(mode);
    // Each char goes through uint8_t because plain char may be signed; the bytes stay the same
    // either way.
    for (char c : text)
        out.push_back(static_cast<uint8_t>(c));
    return out;
}

}  // namespace

void WriteServerWebSeeds(SeedCorpus& corpus) {
    // Mode 0 is the plain case. The panel seeds use the bits 4 and 8: "snap-not-found" has 4
    // alone, and the "-found" seeds have 12, which is 4 + 8. A text must hold no zero byte, since
    // its conversion to std::string stops at the first one.
    struct Seed {
        char const* name;
        uint8_t mode;
        char const* text;
    } const seeds[] = {
        {"get", 0, "GET /index.html HTTP/1.0\r\nUser-Agent: x\r\n\r\n"},
        {"http09", 0, "GET /a%20b+c.html\r\n"},
        {"post", 1, "POST /cgi HTTP/1.0\r\nContent-Length: 4\r\n\r\nbody"},
        {"post-bad-length", 1, "POST /cgi HTTP/1.0\r\nContent-Length: 4x\r\n\r\n"},
        {"snap", 0, "GET /.snap?Main.vi&type=png&depth=10&full&quality=5 HTTP/1.0\r\n"
                    "User-Agent: Mozilla/4.5 (X11)\r\nReferer: http://h/\r\n\r\n"},
        {"monitor", 0, "GET /.monitor?M%41in.vi&refresh=0.5&lifespan=-1&full=on HTTP/1.0\r\n"
                       "User-Agent: Mozilla/4.0 (compatible; MSIE 5.5; Windows)\r\n\r\n"},
        {"fpp", 0, "FPP / HTTP/1.0\r\n\r\n"},
        {"walk", 0, "GET /docs/../x/%2F/.ZB_FrontPanelProtocol.rpvi82?q=1 HTTP/1.0\r\n\r\n"},
        {"limit", 2, "GET / HTTP/1.0\r\nX: 0123456789012345678901234567890123456789012345678901234567890\r\n\r\n"},
        {"tokens", 0, "GET  /\tHTTP/1.x\r\n\r\n"},
        {"snap-found", 12, "GET /.snap?Main.vi&type=jpeg&depth=3&compression=2&quality=75&full=TRUE HTTP/1.0\r\n"
                           "User-Agent: Mozilla/4.05 (X11)\r\n\r\n"},
        {"monitor-found", 12, "GET /.monitor?Main.vi&refresh=2.5&lifespan=30&type&depth=16&full=off HTTP/1.0\r\n"
                              "User-Agent: Mozilla/4.0 (compatible; MSIE 5.0)\r\nReferer: http://h/\r\n\r\n"},
        {"snap-not-found", 4, "GET /.snap?Other.vi HTTP/1.0\r\n\r\n"},
    };
    // The name is what tells the seeds of this target apart, so a new row needs one of its own.
    for (Seed const& s : seeds)
        corpus.Add("WebRequestFuzz", s.name, Request(s.mode, s.text));
}
